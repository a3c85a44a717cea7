#include "Client/Net/Handlers/TargetsSkills/TargetNoticeServices.h"

#include "Client/Base/ServiceSlot.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Base/TaskMessage.h"
#include "Client/Data/TextTables.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/Items/ItemInfo.h"
#include "Client/GameState/Items/ItemTables.h"
#include "Client/GameState/PartyManager.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/UIServices.h"

#include <string>

namespace {

constexpr int32_t kPanelTextCommand = 0x5007C;
constexpr int kSystemMessageKind = 1;
constexpr int32_t kItemGainText = 157;
// The display kind of the item-obtained line.
constexpr int kItemGainKind = 5;

} // namespace

bool ITargetNoticeServices::FindPartySlot(int32_t actorId, int32_t& slot)
{
    // A party member's slot in the own party; outside a party (or in a raid) nobody has one.
    const CPartyManager& party = g_GameStateTask.GetPartyManager();
    if (party.GetMode() != CPartyManager::MODE_PARTY || actorId == 0 || !party.IsMember(actorId))
        return false;
    slot = party.GetMemberIndex(actorId);
    return true;
}

bool ITargetNoticeServices::FindRaidSlot(int32_t actorId, int32_t& slot)
{
    // A member of the own group of the raid: its place in that group.
    const CPartyManager& party = g_GameStateTask.GetPartyManager();
    int place = -1;
    if (actorId == 0 || !party.GetOwnGroupColumn(actorId, place))
        return false;
    slot = place;
    return true;
}

void ITargetNoticeServices::ShowPanelText(const wchar_t* text)
{
    // The text goes to the chat panel's address. This program attaches no chat panel, so the
    // message finds no task and the text is shown nowhere.
    S_TASK_MESSAGE msg(kTaskHudTextPanel, TASK_KIND_DATA, kPanelTextCommand, reinterpret_cast<TaskPayloadWord>(text),
                       1);
    SendTaskMessage(msg);
}

void ITargetNoticeServices::PrintActorSystemMessage(int32_t textId, const wchar_t* name, int32_t amount)
{
    const wchar_t* format = GetText3(textId);
    if (!format || !*format)
        return;
    wchar_t line[UI_TEXT_CAPACITY];
    FormatText(line, UI_TEXT_CAPACITY, format, name ? name : L"", amount);
    GetUIServices().ShowSystemMessage(line, kSystemMessageKind);
}

void ITargetNoticeServices::ShowActorItemMessage(const wchar_t* name, int32_t itemId, int32_t count)
{
    // Only an item the name table knows is told; its name is cut to the item name's length.
    const CTableRowRef row = FindItemTableRow(g_DataTableRegistry.GetItemTextTable(), itemId);
    if (!row.IsValid())
        return;
    const wchar_t* format = GetText3(kItemGainText);
    if (!format || !*format)
        return;
    std::wstring itemName = row.GetText(0);
    if (itemName.size() > static_cast<size_t>(S_ITEM_INFO::kNameUnits))
        itemName.resize(S_ITEM_INFO::kNameUnits);
    wchar_t line[UI_TEXT_CAPACITY];
    FormatText(line, UI_TEXT_CAPACITY, format, name ? name : L"", itemName.c_str(), count);
    GetUIServices().ShowSystemMessage(line, kItemGainKind);
}

namespace {
ITargetNoticeServices s_DefaultServices;
CServiceSlot<ITargetNoticeServices> s_Slot(s_DefaultServices);
} // namespace

ITargetNoticeServices& GetTargetNoticeServices()
{
    return s_Slot.Get();
}

ITargetNoticeServices* SetTargetNoticeServices(ITargetNoticeServices* services)
{
    return s_Slot.Install(services);
}
