/*
 * Fills the target windows' views from the game state: the two target records lead to actors, and
 * the inspected id leads to a player character. Names and the profile text are copied into buffers
 * of the one source object, and the views only point at them, so a later fill of the same buffer
 * changes the text of an earlier view. Choices made in the windows go the other way, to the target
 * selector, the slot controller and the HUD's target frame.
 */
#include "Client/App/Sources/GameTargetSource.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Base/TaskMessage.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/Items/Inventory.h"
#include "Client/Replay/PacketRecorder.h"
#include "Client/UI/Windows/SkillSlots/SkillSlotController.h"
#include "Client/UI/Windows/Target/TargetController.h"

#include <algorithm>

namespace {
CGameTargetSource s_Source;

template <size_t N>
void CopyText(wchar_t (&dest)[N], const wchar_t* text)
{
    size_t i = 0;
    // The bound keeps one unit free for the zero: with N = 4, "abcdef" is cut to "abc" and the
    // zero goes to index 3. A null text gives an empty string.
    for (; text != nullptr && text[i] != 0 && i + 1 < N; ++i)
        dest[i] = text[i];
    dest[i] = 0;
}

// For buffers known only by pointer, such as the name row handed to Fill. The capacity must be at
// least 1, because the closing zero is written in any case.
void CopyText(wchar_t* dest, size_t capacity, const wchar_t* text)
{
    size_t i = 0;
    for (; text != nullptr && text[i] != 0 && i + 1 < capacity; ++i)
        dest[i] = text[i];
    dest[i] = 0;
}
} // namespace

bool CGameTargetSource::Fill(CActor* actor, S_TARGET_ACTOR& out, wchar_t* name)
{
    // Cleared before the actor test, so a failed fill leaves a blank view and not the previous
    // target.
    out = S_TARGET_ACTOR();
    if (actor == nullptr)
        return false;
    out.nId = actor->GetId();
    out.nKind = actor->GetKind();
    // The name buffer must hold 26 units, which is 25 characters and the zero.
    CopyText(name, 26, actor->m_Name.text);
    out.pszName = name;
    // The actor keeps no colour of its own yet: every name is drawn in the first colour.
    out.nNameColour = 1;
    // An actor this cast refuses keeps the gauge values from the reset above.
    if (const CActiveActor* active = AsActorKindsExcept5_8_11_12(actor)) {
        out.nGaugeA = active->m_nGauge1;
        out.nGaugeAMax = active->m_nGauge1Max;
        out.nGaugeB = active->m_nGauge2;
        out.nGaugeBMax = active->m_nGauge2Max;
    }
    if (CCharacter* character = AsCharacter(actor)) {
        // The limit keeps the loop inside anEffectIds; conditions beyond the first
        // kTargetEffectCount are not shown.
        const int32_t count = std::min(character->m_Conditions.GetCount(), kTargetEffectCount);
        // Missing entries are skipped and the ids packed together: if entry 1 of three is null,
        // entries 0 and 2 land in places 0 and 1, and nEffectCount ends at 2.
        for (int32_t i = 0; i < count; ++i)
            if (const S_CONDITION* entry = character->m_Conditions.GetEntry(i))
                out.anEffectIds[out.nEffectCount++] = entry->nSkillId;
    }
    if (const CPlayerCharacter* player = AsPlayerCharacter(actor)) {
        out.nClass = player->GetClassCode();
        out.nLevel = player->m_nLevelByte;
    } else if (out.nKind == 3) {
        // This cast is not checked at run time; it depends on kind 3 being used for
        // CCharacterKind3 objects alone.
        out.nTypeByte = static_cast<const CCharacterKind3*>(AsCharacter(actor))->m_nTypeByte;
    }
    return true;
}

bool CGameTargetSource::GetTargetActor(int which, S_TARGET_ACTOR& out)
{
    const S_TARGET& record = which == 0 ? g_GameStateTask.m_CurrentTarget : g_GameStateTask.m_SecondTarget;
    if (record.nId == 0)
        return false;
    // Each of the two targets has its own name buffer, so both views can be held at once. A record
    // whose actor is no longer found makes Fill return false.
    return Fill(g_GameStateTask.FindActor(static_cast<uint32_t>(record.nId)), out, m_szNames[which == 0 ? 0 : 1]);
}

int32_t CGameTargetSource::GetMainRecordId()
{
    // The id comes from the record itself, so it can be non-zero while GetTargetActor finds no
    // actor for it.
    return g_GameStateTask.m_CurrentTarget.nId;
}

int32_t CGameTargetSource::GetMainRecordType()
{
    return g_GameStateTask.m_CurrentTarget.nType;
}

int32_t CGameTargetSource::GetOwnPlayerId()
{
    return static_cast<int32_t>(g_GameStateTask.GetOwnPlayerId());
}

void CGameTargetSource::SelectTarget(int32_t id)
{
    g_GameStateTask.m_TargetSelector.SelectById(id);
}

void CGameTargetSource::OnTargetChosen(int32_t id)
{
    if (CSkillSlotController* slots = FindSkillSlotController())
        slots->OnTargetChosen(id);
}

bool CGameTargetSource::FindInspectedPlayer(S_INSPECTED_PLAYER& out)
{
    // The id is 0 when there is no inspected player. The test for 0 below keeps that from matching
    // a replay id of 0, and GetPlayerCharacter then answers false.
    uint32_t id = g_GameStateTask.GetInventory().GetInspectedId();
    // A replayed session inspected the recorded player: that is this run's own player.
    if (id != 0 && id == GetReplayPlayerId())
        id = g_GameStateTask.GetOwnPlayerId();
    return GetPlayerCharacter(static_cast<int32_t>(id), out);
}

bool CGameTargetSource::GetPlayerCharacter(int32_t id, S_INSPECTED_PLAYER& out)
{
    out = S_INSPECTED_PLAYER();
    CActor* actor = id != 0 ? g_GameStateTask.FindActor(static_cast<uint32_t>(id)) : nullptr;
    const CPlayerCharacter* player = actor != nullptr ? AsPlayerCharacter(actor) : nullptr;
    // Covers id 0, an unknown id and an actor that is no player character. The text buffers are
    // not touched in these cases, so an earlier view's texts stay as they were.
    if (player == nullptr)
        return false;
    out.nId = id;
    // FindInspectedPlayer ends up here too, so both calls share this buffer and the profile's, and
    // the later call replaces the texts of the earlier one.
    CopyText(m_szInspectedName, actor->m_Name.text);
    out.pszName = m_szInspectedName;
    out.nLevel = player->m_nLevelByte;
    // What the inspection notice gave the player: its two look bytes and its rank byte.
    out.anBytes[0] = player->m_anLookBytes[0];
    out.anBytes[1] = player->m_anLookBytes[1];
    out.nRankKey = player->m_nShowFlagB;
    CopyText(m_szProfile, player->GetText());
    out.pszProfile = m_szProfile;
    return true;
}

S_INSPECTION_STATE CGameTargetSource::GetInspectionState()
{
    // What notice 129/58 kept of the last inspection: the chat-related bytes are the table key
    // and the value 1..3, the chat text the inspection text.
    S_INSPECTION_STATE state;
    state.nByte = g_GameStateTask.m_anChatBytes[0];
    state.nValue = g_GameStateTask.m_anChatBytes[1];
    // Not a copy, unlike the names: the pointer leads to the game state's own text and follows its
    // changes.
    state.pszText = g_GameStateTask.m_szChatText;
    return state;
}

bool CGameTargetSource::GetInspectedItem(int32_t slot, S_INSPECTED_ITEM& out)
{
    out = S_INSPECTED_ITEM();
    if (slot < 0 || slot >= CInventory::kEquipmentSlots)
        return false;
    int32_t flag0 = 0, flag1 = 0;
    // The call reports two flags along with the equipment; they are not needed for one item and
    // are dropped here.
    const S_ITEM_SLOT& s = g_GameStateTask.GetInventory().GetInspectedEquipment(flag0, flag1)[slot];
    if (s.nCount == 0 || !s.pItem)
        return false;
    out.nIconId = s.pItem->anValues[1];  // item-table column 0
    out.nCount = s.nCount;
    out.anMarks[0] = s.pItem->GetCondition();
    out.anMarks[1] = s.pItem->GetMaxCondition();
    return true;
}

void CGameTargetSource::GetInspectedSlotFlags(int32_t& flag0, int32_t& flag1)
{
    // Called only for the two flags it fills; the equipment it returns is ignored.
    g_GameStateTask.GetInventory().GetInspectedEquipment(flag0, flag1);
}

void CGameTargetSource::NameHudTarget(int32_t id)
{
    // The id travels in the payload word itself, so no memory has to outlive the message.
    S_TASK_MESSAGE msg(kTaskHudTargetFramePanel, TASK_KIND_DATA, CTargetController::kHudTargetCommand,
                       static_cast<TaskPayloadWord>(id));
    SendTaskMessage(msg);
}

void InstallGameTargetSource()
{
    SetTargetSource(&s_Source);
}

void RemoveGameTargetSource()
{
    SetTargetSource(nullptr);
}
