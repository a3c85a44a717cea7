// The inventory's slots, small operations, the copy into a slot and the item offer's take into
// the bag.
#include "Client/GameState/Items/Inventory.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Base/ServiceSlot.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/GameState/Items/ItemTables.h"
#include "Client/GameState/Category20State.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/Items/ItemStorage.h"

#include <algorithm>

namespace {

// Shows nothing: what the inventory's own tests and tools see without the handlers' messages.
class CNoItemMessages : public IItemMessages {
};
CNoItemMessages s_NoMessages;
CServiceSlot<IItemMessages> s_MessageSlot(s_NoMessages);

// Shared by every GetSlot call with a bad index, so that a reference can be returned without a
// null check at the caller.
const S_ITEM_SLOT s_EmptySlot;

// The row is looked up by the item's kind id, not its item id. It may be invalid, so callers test
// IsValid before reading a column.
CTableRowRef KindRowOf(const S_ITEM_INFO& item)
{
    return FindItemTableRow(g_DataTableRegistry.GetItemKindTable(), item.GetKindId());
}

} // namespace

void IItemMessages::ShowItemMessage(int32_t, const wchar_t*, const wchar_t*, int32_t, const wchar_t*)
{
}

void IItemMessages::ShowAmountMessage(int32_t, const wchar_t*, int32_t)
{
}

IItemMessages* SetItemMessages(IItemMessages* messages)
{
    return s_MessageSlot.Install(messages);
}

IItemMessages& GetItemMessages()
{
    return s_MessageSlot.Get();
}

CInventory::CInventory(CGameStateTask& owner) : m_Owner(owner)
{
    Reset();
}

CInventory::~CInventory()
{
    Clear();
}

// Gives the full starting state, and the constructor relies on it. Clear does less: it empties the
// slots and the inspected equipment but leaves cooldowns, registered slots and the pending use as
// they are.
void CInventory::Reset()
{
    // The slots own their items, so zeroing a slot deletes what it held.
    for (S_ITEM_SLOT& slot : m_aSlots)
        slot.Empty();
    for (S_ITEM_SLOT& slot : m_aInspected)
        slot.Empty();
    m_nInspectedId = 0;
    m_anInspectedShown[0] = m_anInspectedShown[1] = 1;
    std::fill(std::begin(m_afCooldowns), std::end(m_afCooldowns), 0.0f);
    std::fill(std::begin(m_anRegistered), std::end(m_anRegistered), 0);
    m_anOwnShown[0] = m_anOwnShown[1] = 1;
    m_nLastChangedSlot = 0;
    m_nPendingUse = 0;
    m_nChangedSlotWord = 0;
    m_nConditionRestored = 0;
}

void CInventory::Clear()
{
    for (S_ITEM_SLOT& slot : m_aSlots)
        slot.Empty();
    ClearInspectedEquipment();
}

void CInventory::ClearInspectedEquipment()
{
    for (S_ITEM_SLOT& slot : m_aInspected)
        slot.Empty();
    m_nInspectedId = 0;
    m_anInspectedShown[0] = m_anInspectedShown[1] = 1;
}

CActor* CInventory::OwnActor() const
{
    return m_Owner.GetPlayer();
}

CLocalPlayer* CInventory::OwnPlayer() const
{
    CActor* own = OwnActor();
    return own ? AsLocalPlayer(own) : nullptr;
}

const S_ITEM_SLOT& CInventory::GetSlot(int32_t slot) const
{
    return slot >= 0 && slot < kSlots ? m_aSlots[slot] : s_EmptySlot;
}

S_ITEM_INFO* CInventory::GetSlotItem(int32_t slot) const
{
    return slot >= 0 && slot < kSlots ? m_aSlots[slot].pItem.get() : nullptr;
}

// Answers 1 for a filled slot, 2033 for an index out of range and 2047 for an empty slot. The
// index is unsigned, so a negative number passed in becomes huge and fails the range test too.
int32_t CInventory::CheckSlot(uint32_t slot) const
{
    if (slot >= static_cast<uint32_t>(kSlots))
        return 2033;
    const S_ITEM_SLOT& s = m_aSlots[slot];
    return (s.pItem || s.nCount != 0) ? 1 : 2047;
}

// Page 0 has 20 slots without any bag. Pages 1 and 2 are as large as the bag items in slots 9 and
// 10 allow, and closed without one. The limit of 20 keeps a page from running into the slots of
// the next.
int32_t CInventory::GetPageCapacity(int32_t page) const
{
    if (page == 0)
        return 20;
    if (page != 1 && page != 2)
        return 0;
    const S_ITEM_INFO* bag = m_aSlots[page == 1 ? 9 : 10].pItem.get();
    return bag ? std::max(0, std::min(bag->GetBagCapacity(), 20)) : 0;
}

// Visits the usable bag slots page by page until the callback returns false, which ends the whole
// walk and not just the page. Pages start 20 slots apart whatever their capacity: if page 1 holds
// 8, the walk covers 31 to 38 and goes on at 51.
template <class F>
void CInventory::ForEachOpenBagSlot(F each) const
{
    for (int32_t page = 0; page < 3; ++page) {
        const int32_t first = kFirstBagSlot + 20 * page;
        const int32_t n = GetPageCapacity(page);
        for (int32_t slot = first; slot < first + n; ++slot)
            if (!each(slot))
                return;
    }
}

int32_t CInventory::CountItem(int32_t itemId) const
{
    int32_t total = 0;
    ForEachOpenBagSlot([&](int32_t slot) {
        const S_ITEM_SLOT& s = m_aSlots[slot];
        // A count of -1 marks a single item, so it adds one: slots with 5 and -1 of the same item
        // make 6.
        if (s.pItem && s.pItem->nItemId == itemId)
            total += s.nCount == -1 ? 1 : s.nCount;
        return true;
    });
    return total;
}

int32_t CInventory::CountOccupied(int32_t page) const
{
    if (page < 0 || page > 2)
        return 0;
    const int32_t first = kFirstBagSlot + 20 * page;
    int32_t n = 0;
    // Tests for a count other than 0 rather than above 0, because a single item with count -1
    // fills its slot as well.
    for (int32_t slot = first; slot < first + GetPageCapacity(page); ++slot)
        n += m_aSlots[slot].nCount != 0 ? 1 : 0;
    return n;
}

int32_t CInventory::FindFreeBagSlot()
{
    int32_t found = kNoSlot;
    ForEachOpenBagSlot([&](int32_t slot) {
        // Returning true here means "go on searching". The first slot with count 0 ends the walk,
        // and found stays kNoSlot if there is none.
        if (m_aSlots[slot].nCount != 0)
            return true;
        found = slot;
        return false;
    });
    return found;
}

void CInventory::TickCooldowns(float elapsed)
{
    for (float& timer : m_afCooldowns)
        if (timer > 0.0f)
            timer -= elapsed;
}

bool CInventory::GetRunningCooldown(int32_t& index) const
{
    // Searches from the top, so when several timers run the highest index wins. The index is
    // zero-based, one less than the group number in the item kind table.
    for (int32_t i = kCooldowns - 1; i >= 0; --i) {
        if (m_afCooldowns[i] > 0.0f) {
            index = i;
            return true;
        }
    }
    index = -1;
    return false;
}

// Returns the cooldown group from column 2 of the item's kind row, counted from 1, or 0 for an
// empty slot, a missing row or a group out of range. The row itself goes back through kind, so
// that GetCooldownLength can read it without a second lookup.
int32_t CInventory::CooldownGroupOf(uint32_t slot, CTableRowRef& kind) const
{
    const S_ITEM_INFO* item = slot < static_cast<uint32_t>(kSlots) ? m_aSlots[slot].pItem.get() : nullptr;
    if (!item || m_aSlots[slot].nCount == 0)
        return 0;
    kind = KindRowOf(*item);
    const int32_t group = kind.IsValid() ? kind.GetInt(2) : 0;
    return group >= 1 && group <= kCooldowns ? group : 0;
}

int32_t CInventory::GetCooldownLeft(uint32_t slot, float& time) const
{
    time = 0.0f;
    CTableRowRef kind;
    const int32_t group = CooldownGroupOf(slot, kind);
    if (group == 0)
        return 0;
    // Groups count from 1 and the timers from 0. CooldownGroupOf has already limited the group to
    // 1 to kCooldowns, so the index is in range.
    time = m_afCooldowns[group - 1];
    return 1;
}

int32_t CInventory::GetCooldownLength(uint32_t slot, float& time) const
{
    time = 0.0f;
    CTableRowRef kind;
    if (CooldownGroupOf(slot, kind) == 0)
        return 0;
    // The full length comes from column 3 of the kind row, not from the running timer.
    time = static_cast<float>(kind.GetInt(3));
    return 1;
}

void CInventory::SetCooldowns(const int32_t* values, int32_t count)
{
    // A null list counts as empty and a longer one is cut. Timers without a value are set to 0, so
    // the call replaces the whole set and leaves no old cooldown running.
    const int32_t n = values ? std::max(0, std::min(count, kCooldowns)) : 0;
    for (int32_t i = 0; i < kCooldowns; ++i)
        m_afCooldowns[i] = i < n ? static_cast<float>(values[i]) : 0.0f;
}

void CInventory::SetRegisteredSlots(const int32_t* slots, int32_t count)
{
    const int32_t n = slots ? std::max(0, std::min(count, kRegisteredSlots)) : 0;
    for (int32_t i = 0; i < kRegisteredSlots; ++i)
        m_anRegistered[i] = i < n ? slots[i] : 0;
}

int32_t CInventory::SetRegisteredSlot(uint32_t slot, uint32_t entry)
{
    if (entry >= static_cast<uint32_t>(kRegisteredSlots) || slot >= static_cast<uint32_t>(kSlots))
        return 0;
    m_anRegistered[entry] = static_cast<int32_t>(slot);
    return 1;
}

int32_t CInventory::ClearRegisteredSlot(uint32_t entry)
{
    if (entry >= static_cast<uint32_t>(kRegisteredSlots))
        return 0;
    m_anRegistered[entry] = 0;
    return 1;
}

int32_t CInventory::SwapRegisteredSlots(uint32_t a, uint32_t b)
{
    if (a >= static_cast<uint32_t>(kRegisteredSlots) || b >= static_cast<uint32_t>(kRegisteredSlots))
        return 0;
    std::swap(m_anRegistered[a], m_anRegistered[b]);
    return 1;
}

// Returns the pending value in either case but clears it only on a match: with 7 pending, a call
// with 7 returns 7 and leaves 0, while a call with 5 returns 7 and keeps it. The caller compares
// the result to learn whether its own request was the pending one.
int32_t CInventory::TakePendingUse(int32_t value)
{
    const int32_t pending = m_nPendingUse;
    if (pending == value)
        m_nPendingUse = 0;
    return pending;
}

// The pointer leads into the member array, so later changes to the inspected equipment show
// through it.
const S_ITEM_SLOT* CInventory::GetInspectedEquipment(int32_t& flag0, int32_t& flag1) const
{
    flag0 = m_anInspectedShown[0];
    flag1 = m_anInspectedShown[1];
    return m_aInspected;
}

void CInventory::SwapSlots(uint32_t a, uint32_t b)
{
    if (a >= static_cast<uint32_t>(kSlots) || b >= static_cast<uint32_t>(kSlots))
        return;
    SwapItemSlots(m_aSlots[a], m_aSlots[b]);
}

int32_t CInventory::SlotOfPlace(int32_t page, int32_t place)
{
    // Pages below 4 are 20 slots each from slot 11 on, so page 2, place 5 gives 40 + 11 + 5 = 56.
    // From page 4 on, the place is already the slot number. The sum is 64 bits wide so that large
    // input cannot overflow before the range check.
    const int64_t slot = page < 4 ? static_cast<int64_t>(page) * 20 + 11 + place : place;
    return slot >= 0 && slot < kSlots ? static_cast<int32_t>(slot) : kNoSlot;
}

// Fills an empty slot with a new item made after the source; the source keeps its own. Each case
// builds the item completely before moving it into the target, so a failure returns 0 with the
// target unchanged. The count is the caller's and is not compared with the source's.
int32_t CInventory::CopyItemInto(uint32_t slot, int32_t source, uint32_t sourceSlot, int32_t count)
{
    if (slot >= static_cast<uint32_t>(kSlots) || m_aSlots[slot].nCount != 0)
        return 0;
    S_ITEM_SLOT& target = m_aSlots[slot];
    switch (source) {
    case SOURCE_INVENTORY: {
        const S_ITEM_SLOT* from = sourceSlot < static_cast<uint32_t>(kSlots) ? &m_aSlots[sourceSlot] : nullptr;
        if (!from || !from->pItem)
            return 0;
        std::unique_ptr<S_ITEM_INFO> item = MakeItem(from->pItem->nItemId);
        if (!item)
            return 0;
        item->Copy(*from->pItem);
        target.pItem = std::move(item);
        target.nMark = from->nMark;
        target.nLock = from->nLock;
        break;
    }
    case SOURCE_OFFER: {
        // The entry is fetched by reference, so the index has to be checked first; the storage and
        // trade cases get a pointer and test it for null instead.
        if (sourceSlot >= static_cast<uint32_t>(CCategory20State::kEntries))
            return 0;
        const S_OFFER_ENTRY& entry = m_Owner.GetFeatureStates().m_Category20.GetEntry(static_cast<int32_t>(sourceSlot));
        if (entry.nItemId == 0)
            return 0;
        std::unique_ptr<S_ITEM_INFO> item = MakeItem(entry.nItemId);
        if (!item)
            return 0;
        // An offer entry has no item object to copy from. The new item comes from the id alone,
        // and its look is carried over in value 37, as in PutInto.
        item->anValues[37] = entry.nLook;
        target.pItem = std::move(item);
        target.nMark = entry.nMark;
        target.nLock = 0;
        break;
    }
    case SOURCE_STORAGE: {
        const S_ITEM_SLOT* from = m_Owner.GetItemStorage().GetSlot(static_cast<int32_t>(sourceSlot));
        if (!from || !from->pItem)
            return 0;
        std::unique_ptr<S_ITEM_INFO> item = MakeItem(from->pItem->nItemId);
        if (!item)
            return 0;
        item->Copy(*from->pItem);
        target.pItem = std::move(item);
        target.nMark = from->nMark;
        target.nLock = from->nLock;
        break;
    }
    case SOURCE_PARTNER_OFFER:
    case SOURCE_OFFERED_LIST: {
        // The exchange partner's offer slot, or the offered list's position, copied whole.
        const CCategory11State& trade = m_Owner.GetCategory11State();
        const S_ITEM_SLOT* from = source == SOURCE_PARTNER_OFFER ? trade.GetPartnerSlot(static_cast<int32_t>(sourceSlot))
                                                                 : trade.GetListSlot(static_cast<int32_t>(sourceSlot));
        if (!from || !from->pItem)
            return 0;
        std::unique_ptr<S_ITEM_INFO> item = MakeItem(from->pItem->nItemId);
        if (!item)
            return 0;
        item->Copy(*from->pItem);
        target.pItem = std::move(item);
        target.nMark = from->nMark;
        // The lock is not taken over from a trade slot, unlike in copies from the inventory or the
        // storage.
        target.nLock = 0;
        break;
    }
    default: return 0;
    }
    // Reached only after a case has placed an item, since every failure returns earlier. Setting
    // the count last means no slot is marked filled without its item.
    target.nCount = count;
    return 1;
}

void CInventory::ShowItemMessage(int32_t textId, uint32_t slot, int32_t count, uint32_t characterId) const
{
    if (slot >= static_cast<uint32_t>(kSlots))
        return;
    const S_ITEM_SLOT& s = m_aSlots[slot];
    if (!s.pItem || s.nCount == 0)
        return;
    ShowItemMessage(textId, *s.pItem, count, characterId);
}

void CInventory::ShowItemMessage(int32_t textId, const S_ITEM_INFO& item, int32_t count, uint32_t characterId) const
{
    // -1 stands for one item; any other negative count is a stack shrinking by two or more, which
    // would read "received -3": it shows nothing.
    if (count == 0 || count > kStackLimit || count < -1)
        return;
    const int32_t shown = count == -1 ? 1 : count;
    CActor* own = OwnActor();
    const wchar_t* ownName = own ? own->m_Name.text : L"";
    const wchar_t* other = nullptr;
    // Only this text names a second character. If that character's actor cannot be found, no
    // message is shown at all; the other texts pass null for the name.
    if (textId == TEXT_GIVEN_TO) {
        CActor* character = m_Owner.FindActor(m_Owner.MapId(characterId));
        if (!character)
            return;
        other = character->m_Name.text;
    }
    GetItemMessages().ShowItemMessage(textId, ownName, item.szName, shown, other);
}

int32_t CInventory::GetOpenBagSlots(int32_t (&slots)[60]) const
{
    int32_t n = 0;
    ForEachOpenBagSlot([&](int32_t slot) {
        slots[n++] = slot;
        // Stops after 60 slots, the three pages of 20, which also keeps n inside the caller's
        // array.
        return n < 60;
    });
    return n;
}

bool CInventory::DescribeItem(int32_t itemId, bool& stacks)
{
    // A temporary item is made just to ask it whether it stacks, and is deleted on return. For an
    // id that makes no item, stacks is left untouched.
    std::unique_ptr<S_ITEM_INFO> item = MakeItem(itemId);
    if (!item)
        return false;
    stacks = item->IsStackable();
    return true;
}

// Spreads the entry over the stacks of the same item already in the open bag slots and returns how
// many units found room. The entry itself is not changed, so the caller has to work out the rest:
// 10 offered and 4 returned leave 6 to place.
int32_t CInventory::MergeIntoBagStacks(const S_OFFER_ENTRY& entry)
{
    int32_t left = entry.nCount;
    int32_t added = 0;
    if (left <= 0)
        return 0;
    ForEachOpenBagSlot([&](int32_t slot) {
        S_ITEM_SLOT& s = m_aSlots[slot];
        // Skips empty slots and also single items, whose count of -1 must not be treated as a
        // stack size.
        if (s.nCount <= 0 || s.ItemId() != entry.nItemId)
            return true;
        const int32_t before = s.nCount;
        MergeItemStack(left, s.nCount, left, kStackLimit);
        // The growth of the stack is what counts: one that goes from 5 to 9 adds 4 and shows a
        // message for 4, while a full stack adds nothing and shows none.
        if (s.nCount > before) {
            added += s.nCount - before;
            ShowItemMessage(TEXT_RECEIVED, static_cast<uint32_t>(slot), s.nCount - before);
        }
        return left > 0;
    });
    return added;
}

int32_t CInventory::GetSlotItemId(int32_t slot)
{
    // The count decides, not the item pointer. An index out of range goes through the shared empty
    // slot.
    return GetSlot(slot).nCount != 0 ? GetSlot(slot).ItemId() : 0;
}

// Does for one chosen slot what MergeIntoBagStacks does for the whole bag. It returns the units
// added, and 0 when the slot is out of reach, empty, a single item or holds another item.
int32_t CInventory::MergeIntoSlot(int32_t slot, const S_OFFER_ENTRY& entry)
{
    S_ITEM_SLOT* s = EditSlot(slot);
    if (!s || s->nCount <= 0 || entry.nCount <= 0 || s->ItemId() != entry.nItemId)
        return 0;
    int32_t left = entry.nCount;
    const int32_t before = s->nCount;
    MergeItemStack(left, s->nCount, left, kStackLimit);
    const int32_t added = s->nCount - before;
    if (added > 0)
        ShowItemMessage(TEXT_RECEIVED, static_cast<uint32_t>(slot), added);
    return added;
}

// Puts the whole entry into an empty slot. Nothing is returned, so an occupied slot or an id that
// makes no item goes unreported; a caller that must know has to look at the slot afterwards.
void CInventory::PutInto(int32_t slot, const S_OFFER_ENTRY& entry)
{
    S_ITEM_SLOT* s = EditSlot(slot);
    if (!s || s->nCount != 0)
        return;
    std::unique_ptr<S_ITEM_INFO> item = MakeItem(entry.nItemId);
    if (!item)
        return;
    item->anValues[37] = entry.nLook;
    s->pItem = std::move(item);
    s->nCount = entry.nCount;
    s->nMark = entry.nMark;
    s->nLock = 0;
    // Has to come last: the message reads the item from the slot and shows nothing while the slot
    // is still empty.
    ShowItemMessage(TEXT_RECEIVED, static_cast<uint32_t>(slot), entry.nCount);
}
