/*
 * Answers the tooltip popup's questions from the live game state. Item records wrap one
 * S_ITEM_INFO each and translate the tooltip's column numbers into that structure's value and byte
 * arrays. The sources object creates such records, looks up skills and reads the current player
 * afresh on each question, so nothing about the character is cached here. One static object serves
 * as both the tooltip sources and the item tooltip context, and the install and remove functions
 * set or clear both roles together.
 */
#include "Client/App/Sources/GameTooltipSources.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/Items/Inventory.h"
#include "Client/GameState/Items/ItemInfo.h"

namespace {
// Static storage keeps the installed pointers valid for as long as the program runs.
CGameTooltipSources s_Sources;
} // namespace

// ---- Records -----------------------------------------------------------------------------------

CGameTooltipItemRecord::CGameTooltipItemRecord() : m_pItem(std::make_unique<S_ITEM_INFO>()) {}

CGameTooltipItemRecord::CGameTooltipItemRecord(const S_ITEM_INFO& item) : m_pItem(std::make_unique<S_ITEM_INFO>(item))
{
}

// Defaulted here and not in the header, because the unique_ptr needs the complete S_ITEM_INFO to
// delete it and the header only declares that type.
CGameTooltipItemRecord::~CGameTooltipItemRecord() = default;

uint32_t CGameTooltipItemRecord::GetItemId() const
{
    return static_cast<uint32_t>(m_pItem->nItemId);
}

void CGameTooltipItemRecord::Load(uint32_t itemId)
{
    m_pItem->Assign(static_cast<int32_t>(itemId));
}

// A record of the same class is copied whole. From any other implementation only the item id can
// be taken, so the contents are loaded again by id and whatever else that record held is not
// carried over.
void CGameTooltipItemRecord::CopyFrom(const ITooltipItemRecord& other)
{
    if (const auto* game = dynamic_cast<const CGameTooltipItemRecord*>(&other))
        m_pItem->Copy(*game->m_pItem);
    else
        Load(other.GetItemId());
}

// Turns a tooltip column into an index of anValues or anBytes. Runs of neighbouring columns share
// one offset: column 17 reads value 21 and column 23 reads value 26. Columns 13 to 16, column 35
// and anything outside 0 to 41 have no counterpart and give 0.
int32_t CGameTooltipItemRecord::GetColumn(int column) const
{
    const S_ITEM_INFO& i = *m_pItem;
    // The record keeps the item table's columns under its value numbers (its Load says which).
    if (column >= 0 && column <= 3)
        return i.anValues[column + 1];
    if (column >= 7 && column <= 12)
        return i.anValues[column + 2];
    if (column >= 17 && column <= 21)
        return i.anValues[column + 4];
    if (column >= 23 && column <= 29)
        return i.anValues[column + 3];
    if (column >= 30 && column <= 32)
        return i.anValues[column + 4];
    if (column >= 38 && column <= 41)
        return i.anValues[column - 23];
    // The single columns that break the runs. Column 22, for example, reads value 33, which lies
    // between the runs ending at value 32 and starting at value 34.
    switch (column) {
    case 4: return i.anBytes[1];
    case 5: return i.anBytes[3];
    case 6: return i.anValues[7];
    case 22: return i.anValues[33];
    case 33: return i.anBytes[2];
    case 34: return i.anValues[38];
    case 36: return i.anValues[40];
    case 37: return i.anValues[19];
    default: return 0;
    }
}

// Only columns 34 and 36 have a second part. Part 0 gives the same value as GetColumn, and any
// other part number gives the value after it.
int32_t CGameTooltipItemRecord::GetPairValue(int column, int part) const
{
    if (column == 34)
        return m_pItem->anValues[part == 0 ? 38 : 39];
    if (column == 36)
        return m_pItem->anValues[part == 0 ? 40 : 41];
    return 0;
}

int32_t CGameTooltipItemRecord::GetDetailColumn(int column) const
{
    if (column == 0)
        return m_pItem->GetEquipClass();
    if (column == 1)
        return m_pItem->GetKindCode();
    return 0;
}

int32_t CGameTooltipItemRecord::GetFlagWord() const
{
    // The flag the server's detail records set last (value 43).
    return m_pItem->anValues[43];
}

const wchar_t* CGameTooltipItemRecord::GetText(EText which) const
{
    switch (which) {
    case TEXT_NAME: return m_pItem->szName;
    case TEXT_SUBTITLE: return m_pItem->szTextB;
    case TEXT_DESCRIPTION: return m_pItem->szTextA;
    case TEXT_CATEGORY_NAME: return m_pItem->szKindName;
    case TEXT_ATTACHED_NAME: return m_pItem->szShortText;
    }
    // A selector outside the listed ones gives an empty string, not null.
    return L"";
}

// ---- Sources -----------------------------------------------------------------------------------

ITooltipItemWindow* CGameTooltipSources::CreateItemWindow(float fontSize, int32_t titleText, int32_t windowId)
{
    return GetBuiltInTooltipSources().CreateItemWindow(fontSize, titleText, windowId);
}

ITooltipSkillWindow* CGameTooltipSources::CreateSkillWindow(float fontSize, int32_t titleText, int32_t windowId)
{
    return GetBuiltInTooltipSources().CreateSkillWindow(fontSize, titleText, windowId);
}

std::unique_ptr<ITooltipItemRecord> CGameTooltipSources::CreateRecord(uint32_t itemId)
{
    auto record = std::make_unique<CGameTooltipItemRecord>();
    record->Load(itemId);
    return record;
}

// The result points at the single m_Worn record, so a second call changes what an earlier result
// shows. A caller that needs two worn items at once must copy the first. The state word is zeroed
// before the checks, so it reads 0 whenever null is returned.
const ITooltipItemRecord* CGameTooltipSources::GetWornItem(int32_t slot, int32_t* stateWord)
{
    if (stateWord != nullptr)
        *stateWord = 0;
    if (slot < 0 || slot >= CInventory::kEquipmentSlots)
        return nullptr;
    const CInventory& inventory = g_GameStateTask.GetInventory();
    const S_ITEM_INFO* item = inventory.GetSlotItem(slot);
    if (item == nullptr)
        return nullptr;
    if (stateWord != nullptr)
        *stateWord = inventory.GetSlot(slot).nMark;
    m_Worn.GetItem().Copy(*item);
    return &m_Worn;
}

bool CGameTooltipSources::HasSkill(uint32_t skillId)
{
    return FindSkill(skillId) != nullptr;
}

const CSkillRecord* CGameTooltipSources::FindSkill(uint32_t skillId) const
{
    return g_GameStateTask.GetSkillBook().FindSkill(skillId);
}

bool CGameTooltipSources::HasOwnCharacter() const
{
    // A dynamic_cast of a null pointer gives null, so a missing player and a player of another
    // actor class are both covered by this one test. The sex, class and level getters use the same
    // cast and return 0 in those cases, so a 0 from them is only conclusive together with this
    // answer.
    return dynamic_cast<const CPlayerCharacter*>(g_GameStateTask.GetPlayer()) != nullptr;
}

int32_t CGameTooltipSources::GetOwnSex() const
{
    const auto* player = dynamic_cast<const CPlayerCharacter*>(g_GameStateTask.GetPlayer());
    return player != nullptr ? player->GetEffectiveSex() : 0;
}

int32_t CGameTooltipSources::GetOwnClass() const
{
    const auto* player = dynamic_cast<const CPlayerCharacter*>(g_GameStateTask.GetPlayer());
    return player != nullptr ? player->GetClassCode() : 0;
}

int32_t CGameTooltipSources::GetOwnLevel() const
{
    const auto* player = dynamic_cast<const CPlayerCharacter*>(g_GameStateTask.GetPlayer());
    return player != nullptr ? player->m_nLevelByte : 0;
}

uint8_t CGameTooltipSources::GetOwnCodeByte(uint8_t code) const
{
    // Casts to CLocalPlayer, not CPlayerCharacter as the getters above do, because the code bytes
    // are read through that class.
    const auto* player = dynamic_cast<const CLocalPlayer*>(g_GameStateTask.GetPlayer());
    return player != nullptr ? player->GetCodeByte(code) : 0;
}

void InstallGameTooltipSources()
{
    SetTooltipSources(&s_Sources);
    SetItemTooltipContext(&s_Sources);
}

void RemoveGameTooltipSources()
{
    SetItemTooltipContext(nullptr);
    SetTooltipSources(nullptr);
}
