/*
 * Connects the inventory controller to the game's inventory, the exchange and storage state, and
 * the neighbouring controllers. Slot contents are copied into view structs, and the Check methods
 * pass moves to the inventory, which decides whether they are allowed. Calls for skill slots,
 * storage and equipment values look up the controller each time and do nothing if it does not
 * exist. Apart from the enchant value, which is written straight into the item, the inventory's
 * data is only read here.
 */
#include "Client/App/Sources/GameInventorySource.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/Items/ItemSlotSort.h"
#include "Client/GameState/Items/ItemTables.h"
#include "Client/UI/Windows/CodeLevel/EquipmentValueController.h"
#include "Client/UI/Windows/SkillSlots/SkillSlotController.h"
#include "Client/UI/Windows/Storage/StorageController.h"
#include "Client/UI/Windows/Tooltip/TooltipSources.h"

#include <algorithm>

namespace {

CGameInventorySource s_Source;

CInventory& Inventory()
{
    return g_GameStateTask.GetInventory();
}

// Bounds a slot number before it is used as an index; negative numbers such as -1 for "no slot"
// fail too.
bool IsSlot(int32_t slot)
{
    return slot >= 0 && slot < CInventory::kSlots;
}

} // namespace

// False means only that the slot number is out of range. An empty slot returns true with bHasItem
// left at its default, so callers must test that flag before using the item.
bool CGameInventorySource::GetSlot(int32_t slot, S_INVENTORY_SLOT_VIEW& out)
{
    out = S_INVENTORY_SLOT_VIEW();
    if (!IsSlot(slot))
        return false;
    const S_ITEM_SLOT& s = Inventory().GetSlot(slot);
    out.nCount = s.nCount;
    out.nInfoState = s.nMark;
    // A slot counts as filled only with both a count and an item pointer. The count and mark are
    // already copied at this point, so they are reported for an empty slot too.
    if (s.nCount == 0 || !s.pItem)
        return true;
    const S_ITEM_INFO& item = *s.pItem;
    out.bHasItem = true;
    S_INVENTORY_ITEM& v = out.item;
    v.nItemId = item.nItemId;
    v.nIconId = item.anValues[1];       // item-table column 0
    v.nKindCode = item.GetKindId();  // item-table column 1: the windows test 56, 57 and 59
    v.nSkillId = item.anValues[9];      // item-table column 7
    v.nSkillLevel = item.anValues[10];  // item-table column 8
    // An item goes into a quick item slot when its kind has a use cooldown group, which is what
    // makes it usable at all.
    const CTableRowRef kind = FindItemTableRow(g_DataTableRegistry.GetItemKindTable(), item.GetKindId());
    // A kind without a table row gets 0, the same as a kind without a cooldown group.
    v.nQuickWord = kind.IsValid() ? kind.GetInt(2) : 0;
    v.nFlagByte = item.anBytes[3];
    v.nCombineFlag = item.GetCombinationCode();
    v.nBagCapacity = item.GetBagCapacity();
    v.nEnchantValue = item.anValues[42];
    v.anMarks[0] = item.GetCondition();
    v.anMarks[1] = item.GetMaxCondition();
    v.nEquipClass = item.GetEquipClass();
    v.nBlockRowKey = item.GetCompatibilityCode();
    // Copies a fixed number of units regardless of where the name ends, then writes the terminator
    // behind them. The target array therefore needs kNameUnits + 1 units.
    std::copy(std::begin(item.szName), std::begin(item.szName) + S_INVENTORY_ITEM::kNameUnits, v.szName);
    v.szName[S_INVENTORY_ITEM::kNameUnits] = L'\0';
    return true;
}

int32_t CGameInventorySource::GetNoticeSlot()
{
    return Inventory().m_nLastChangedSlot;
}

bool CGameInventorySource::GetNoticeFlag()
{
    return Inventory().m_nChangedSlotWord != 0;
}

// Only equipment slots 0 and 1 have a shown state. The slot test comes first and so protects the
// array access; other slots give false.
bool CGameInventorySource::GetSlotStateFlag(int32_t equipmentSlot)
{
    return (equipmentSlot == 0 || equipmentSlot == 1) && Inventory().m_anOwnShown[equipmentSlot] != 0;
}

bool CGameInventorySource::IsStorageOpen()
{
    return g_GameStateTask.GetItemStorage().IsOpen();
}

bool CGameInventorySource::IsCooldownRunning()
{
    // The inventory also reports which cooldown is running; only the yes or no is wanted here.
    int32_t index = 0;
    return Inventory().GetRunningCooldown(index);
}

// True only if both the length and the time left are reported. The second query is skipped when
// the first returns 0, so remaining is then still 0.
bool CGameInventorySource::GetSlotCooldown(int32_t slot, float& total, float& remaining)
{
    total = remaining = 0.0f;
    if (!IsSlot(slot))
        return false;
    const uint32_t s = static_cast<uint32_t>(slot);
    return Inventory().GetCooldownLength(s, total) != 0 && Inventory().GetCooldownLeft(s, remaining) != 0;
}

uint32_t CGameInventorySource::GetMoney()
{
    // The money belongs to the local player class. The cast gives null both for a missing player
    // and for another class, and the answer is then 0.
    const auto* player = dynamic_cast<const CLocalPlayer*>(g_GameStateTask.GetPlayer());
    return player != nullptr ? static_cast<uint32_t>(player->m_nMoney) : 0;
}

// The exchange's own side: the money offered stands beside the money (red while the character
// has less), and the ten offered entries are the listed items whose tooltips follow their slots.
uint32_t CGameInventorySource::GetFeeAmount()
{
    return g_GameStateTask.GetCategory11State().GetOwnMoney();
}

// Turns an offer entry into the bag slot it refers to. The stored index is checked as well, so an
// entry that names no valid slot gives -1, just like an entry number out of range.
int32_t CGameInventorySource::GetListedItemSlot(int32_t entry)
{
    if (entry < 0 || entry >= CCategory11State::kOfferEntries)
        return -1;
    const int32_t slot = g_GameStateTask.GetCategory11State().GetOwnOffer(entry).nIndex;
    return IsSlot(slot) ? slot : -1;
}

// Changes the item in the slot directly, in the same value GetSlot reports as nEnchantValue, so
// the next read shows it. An empty slot is ignored.
void CGameInventorySource::SetEnchantValue(int32_t slot, int32_t value)
{
    if (S_ITEM_SLOT* s = Inventory().EditSlot(slot))
        if (s->pItem)
            s->pItem->anValues[42] = value;
}

// Builds a new record that the caller owns, or null for an invalid or empty slot. Only the item id
// is passed on, so the record is not given this particular item's condition or enchant value.
std::unique_ptr<ITooltipItemRecord> CGameInventorySource::MakeTooltipRecord(int32_t slot)
{
    if (!IsSlot(slot))
        return nullptr;
    const S_ITEM_SLOT& s = Inventory().GetSlot(slot);
    if (s.nCount == 0 || !s.pItem)
        return nullptr;
    return GetTooltipSources().CreateRecord(static_cast<uint32_t>(s.pItem->nItemId));
}

// The result is the inventory's own code, and slotX and slotY are filled by it. The casts turn a
// negative slot into a very large number, -1 into 4294967295, so the inventory sees it as too high
// rather than below zero.
int32_t CGameInventorySource::CheckEquip(int32_t bagSlot, int32_t equipmentSlot, int32_t& slotX, int32_t& slotY)
{
    return Inventory().CheckEquip(static_cast<uint32_t>(bagSlot), static_cast<uint32_t>(equipmentSlot), slotX, slotY);
}

int32_t CGameInventorySource::CheckUnequip(int32_t equipmentSlot, int32_t bagSlot, int32_t& slotX, int32_t& slotY)
{
    return Inventory().CheckUnequip(static_cast<uint32_t>(equipmentSlot), static_cast<uint32_t>(bagSlot), slotX, slotY);
}

int32_t CGameInventorySource::CheckMove(int32_t from, int32_t to, int32_t count)
{
    return Inventory().CheckMove(static_cast<uint32_t>(from), static_cast<uint32_t>(to), count);
}

int32_t CGameInventorySource::CheckUse(int32_t slot)
{
    return Inventory().CheckUse(static_cast<uint32_t>(slot));
}

// Discarding has no check of its own; it uses the inventory's general test of a count against a
// slot.
int32_t CGameInventorySource::CheckDiscard(int32_t slot, int32_t count)
{
    return Inventory().CheckCount(static_cast<uint32_t>(slot), count);
}

int32_t CGameInventorySource::CheckCombine(int32_t slotA, int32_t slotB)
{
    return Inventory().CheckItemCombine(static_cast<uint32_t>(slotA), static_cast<uint32_t>(slotB));
}

// Enchanting applies a kind-59 material to the look of an item: the look-change check decides.
int32_t CGameInventorySource::CheckEnchant(int32_t source, int32_t target)
{
    return Inventory().CheckLookChange(static_cast<uint32_t>(source), static_cast<uint32_t>(target));
}

bool CGameInventorySource::SortSlots(uint8_t* list, int32_t start, int32_t end)
{
    // The end may equal kSlots while the start must be a real slot, so a range can reach up to the
    // last slot.
    if (!IsSlot(start) || end > CInventory::kSlots)
        return false;
    // The sorter gets the address of slot 0 and not of the start slot, so start and end are
    // numbers in the whole inventory. This relies on the slots lying one after another in memory.
    return SortItemSlots(list, start, end, &Inventory().GetSlot(0));
}

// Only starts the choice of a target for the item's skill; UseItemSkill is the path that uses it
// without that step. Both pass the slot along so the controller knows which item the skill belongs
// to.
void CGameInventorySource::BeginItemSkillTargeting(int32_t slot, int32_t skillId, int32_t skillLevel)
{
    if (CSkillSlotController* slots = FindSkillSlotController())
        slots->BeginItemSkillTargeting(slot, skillId, skillLevel);
}

void CGameInventorySource::UseItemSkill(int32_t slot, int32_t skillId, int32_t skillLevel)
{
    if (CSkillSlotController* slots = FindSkillSlotController())
        slots->UseItemSkill(slot, skillId, skillLevel);
}

void CGameInventorySource::RefreshSkillSlotTotals()
{
    if (CSkillSlotController* slots = FindSkillSlotController())
        slots->RefreshSlotTotals();
}

// Reports a changed bag to the skill slots, whereas RefreshSkillSlotTotals only has their totals
// renewed.
void CGameInventorySource::RefreshSkillSlotLists()
{
    if (CSkillSlotController* slots = FindSkillSlotController())
        slots->OnBagChanged();
}

void CGameInventorySource::CancelSkillSlotAction()
{
    if (CSkillSlotController* slots = FindSkillSlotController())
        slots->CancelPendingAction();
}

// The storage controller picks the storage slot itself, so only the bag slot is given. Taking out
// needs both slots and a count.
void CGameInventorySource::DepositToStorage(int32_t bagSlot)
{
    if (CStorageController* storage = FindStorageController())
        storage->DepositAuto(bagSlot);
}

void CGameInventorySource::TakeOutOfStorage(int32_t storageSlot, int32_t bagSlot, int32_t count)
{
    if (CStorageController* storage = FindStorageController())
        storage->WithdrawToBag(storageSlot, bagSlot, count);
}

// Resetting the selection means cancelling the storage window's quantity entry.
void CGameInventorySource::ResetStorageSelection()
{
    if (CStorageController* storage = FindStorageController())
        storage->CancelQuantity();
}

void CGameInventorySource::RefreshEquipmentList()
{
    if (CEquipmentValueController* values = FindEquipmentValueController())
        values->Rebuild();
}

// The controller receives a pointer to the static object and must not delete it. After the remove
// call the pointer is null.
void InstallGameInventorySource()
{
    SetInventoryControllerSource(&s_Source);
}

void RemoveGameInventorySource()
{
    SetInventoryControllerSource(nullptr);
}
