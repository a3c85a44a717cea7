/*
 * Changes the storage slots and stored money together with the own bag and purse, so that both
 * sides of a transfer move in one call. The check methods change nothing: they begin with the own
 * character's state, then test slots, counts and room, and answer 1 or a message id. The apply
 * methods test again only what they need to work on the slots, then merge equal stacks, exchange
 * whole slots or split off a new item. A count of 0 means an empty slot, a positive one a stack,
 * and -1 a single item that cannot stack.
 */
#include "Client/GameState/Items/ItemStorage.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/Items/Inventory.h"

#include <algorithm>

namespace {

// The posture is a two-bit field and is compared whole after masking: 0x100 refuses, while 0x200
// and 0x300 do not.
constexpr uint32_t kPostureBits = 0x300;
constexpr uint32_t kPostureDown = 0x100;
// Five separate flags (bits 16, 17, 19, 20 and 22); one of them set is enough to refuse.
constexpr uint32_t kBusyStates = 0x5B0000;
constexpr int32_t kTextStored = 171;
constexpr int32_t kTextReceived = 168;
constexpr int32_t kInventoryLimit = CInventory::kStackLimit;

// These are inventory slot numbers, sixty in all, which is also the size of the open-slot arrays
// below. A negative number cast to unsigned is far above 70 and fails too.
bool IsBagSlot(uint32_t slot)
{
    return slot >= 11 && slot <= 70;
}

// True when the requested count does not suit the item: a stackable item needs a real number, any
// other needs exactly -1. Asking for 5 of an unstackable item is a mismatch.
bool CountMismatch(const S_ITEM_INFO& item, int32_t n)
{
    return item.IsStackable() ? n == -1 : n != -1;
}

// Only the item id counts, not the instance number or other values. Two empty slots are not the
// same item, as both need a record.
bool SameItem(const S_ITEM_SLOT& a, const S_ITEM_SLOT& b)
{
    return a.pItem && b.pItem && a.pItem->nItemId == b.pItem->nItemId;
}

// A new item in an empty slot with a copy of another slot's information, count n, its mark (2
// becoming 0) and its lock.
bool CopySlotInto(S_ITEM_SLOT& target, const S_ITEM_SLOT& from, int32_t n)
{
    std::unique_ptr<S_ITEM_INFO> item = MakeItem(from.ItemId());
    // The target is still untouched here, so a failure leaves it as it was. Callers lower the
    // source count only after true, and must make sure that from.pItem is set.
    if (!item)
        return false;
    item->Copy(*from.pItem);
    target.pItem = std::move(item);
    target.nCount = n;
    target.nMark = from.nMark == 2 ? 0 : from.nMark;
    target.nLock = from.nLock;
    return true;
}

} // namespace

CInventory& CItemStorage::Inventory() const
{
    return m_Owner.GetInventory();
}

CLocalPlayer* CItemStorage::OwnPlayer() const
{
    CActor* own = m_Owner.GetPlayer();
    return own ? AsLocalPlayer(own) : nullptr;
}

void CItemStorage::Clear()
{
    for (S_ITEM_SLOT& slot : m_aSlots)
        slot.Empty();
    m_nOpen = 0;
    m_nListValue = 0;
    m_nMoney = 0;
}

int32_t CItemStorage::CheckSlot(uint32_t slot) const
{
    // 3080 is a slot outside the storage, 3081 an empty one.
    if (slot >= static_cast<uint32_t>(kSlots))
        return 3080;
    return m_aSlots[slot].nCount == 0 ? 3081 : 1;
}

int32_t CItemStorage::CountOccupied() const
{
    int32_t n = 0;
    // Tests for non-zero rather than positive, because a single item has the count -1.
    for (const S_ITEM_SLOT& slot : m_aSlots)
        n += slot.nCount != 0 ? 1 : 0;
    return n;
}

void CItemStorage::SwapSlots(uint32_t a, uint32_t b)
{
    if (a >= static_cast<uint32_t>(kSlots) || b >= static_cast<uint32_t>(kSlots))
        return;
    SwapItemSlots(m_aSlots[a], m_aSlots[b]);
}

void CItemStorage::ApplyDeposit(int32_t amount)
{
    // Without the own actor neither side changes: the money would leave the character nowhere.
    // An amount of 0 or less is refused, as a negative one would move money the other way.
    CLocalPlayer* own = OwnPlayer();
    if (!own || amount <= 0)
        return;
    const int64_t sum = static_cast<int64_t>(m_nMoney) + amount;
    // What does not fit under the limit stays in the purse. With 999999000 stored and 5000 paid
    // in, the sum is 1000004000 and the excess 4001, so 999 move: the storage ends at 999999999
    // and the purse loses 999.
    const int64_t excess = sum > kMoneyLimit ? sum - kMoneyLimit : 0;
    m_nMoney = static_cast<uint32_t>(sum - excess);
    own->m_nMoney = static_cast<int32_t>(std::max<int64_t>(0, own->m_nMoney + excess - amount));
    // Reports what really moved, 999 in the example above, and not the amount asked for.
    GetItemMessages().ShowAmountMessage(kTextStored, own->m_Name.text, static_cast<int32_t>(amount - excess));
}

void CItemStorage::ApplyWithdraw(int32_t amount)
{
    // As for a deposit: a negative amount would move money the other way.
    CLocalPlayer* own = OwnPlayer();
    if (!own || amount <= 0)
        return;
    const int64_t sum = static_cast<int64_t>(own->m_nMoney) + amount;
    // Here the limit caps the purse. With 999999990 carried and 100 withdrawn, the excess is 91,
    // so the purse gains 9 and the storage loses 9.
    const int64_t excess = sum > kMoneyLimit ? sum - kMoneyLimit : 0;
    own->m_nMoney = static_cast<int32_t>(sum - excess);
    m_nMoney = static_cast<uint32_t>(std::max<int64_t>(0, static_cast<int64_t>(m_nMoney) + excess - amount));
    GetItemMessages().ShowAmountMessage(kTextReceived, own->m_Name.text, static_cast<int32_t>(amount - excess));
}

// Has three outcomes, tried in this order: merging into a stack of the same item, exchanging the
// two slots whole, or splitting n items off into an empty storage slot.
int32_t CItemStorage::ApplyPut(uint32_t i, uint32_t s, int32_t n)
{
    S_ITEM_SLOT* bag = Inventory().EditSlot(static_cast<int32_t>(i));
    if (!bag || s >= static_cast<uint32_t>(kSlots) || bag->nCount == 0 || !bag->pItem || n == 0)
        return 0;
    S_ITEM_SLOT& kept = m_aSlots[s];
    if (bag->nCount > 0 && kept.nCount > 0 && SameItem(*bag, kept)) {
        // The merge works on copies of the counts, so the old bag count is still there to work out
        // the moved number. The message is given the bag slot, so it goes out before that slot can
        // be emptied.
        int32_t source = bag->nCount;
        int32_t destination = kept.nCount;
        MergeItemStack(source, destination, std::min(n, bag->nCount), kStackLimit);
        Inventory().ShowItemMessage(CInventory::TEXT_PUT_IN, i, bag->nCount - source);
        bag->nCount = source;
        kept.nCount = destination;
        if (bag->nCount == 0)
            bag->Empty();
        return 1;
    }
    // An occupied target cannot take a part, so the slots change places whatever n is. A single
    // item comes here too, as n = -1 is not below its count of -1.
    if (kept.nCount != 0 || n >= bag->nCount) {
        Inventory().ShowItemMessage(CInventory::TEXT_PUT_IN, i, bag->nCount);
        SwapItemSlots(*bag, kept);
        // After the exchange the bag slot holds what the storage had; a non-zero count means
        // something came back.
        if (bag->nCount != 0)
            Inventory().ShowItemMessage(CInventory::TEXT_TAKEN_OUT, i, bag->nCount);
        return 1;
    }
    // Refuses a negative n for a stack: -1 against a count of 10 passes the test above and would
    // otherwise raise the bag count.
    if (n < 1 || !CopySlotInto(kept, *bag, n))
        return 0;
    bag->nCount -= n;
    Inventory().ShowItemMessage(CInventory::TEXT_PUT_IN, i, n);
    return 1;
}

// Fills up stored stacks of the same item first and puts the rest into the first empty slot. The
// result is 1 even if nothing found room; 0 means there was no usable bag item.
int32_t CItemStorage::ApplyPutAll(uint32_t i)
{
    S_ITEM_SLOT* bag = Inventory().EditSlot(static_cast<int32_t>(i));
    if (!bag || bag->nCount == 0 || !bag->pItem)
        return 0;
    int32_t moved = 0;
    if (bag->nCount >= 1) {
        for (S_ITEM_SLOT& kept : m_aSlots) {
            if (kept.nCount <= 0 || !SameItem(*bag, kept))
                continue;
            const int32_t before = bag->nCount;
            MergeItemStack(bag->nCount, kept.nCount, bag->nCount, kStackLimit);
            // Adds up over several stacks, so that the player gets one message with the total.
            moved += before - bag->nCount;
            if (bag->nCount == 0) {
                Inventory().ShowItemMessage(CInventory::TEXT_PUT_IN, *kept.pItem, moved);
                bag->Empty();
                return 1;
            }
        }
    }
    for (S_ITEM_SLOT& kept : m_aSlots) {
        if (kept.nCount != 0)
            continue;
        const int32_t count = bag->nCount;
        // Must come before the exchange, which takes the item out of the bag slot. A single item
        // counts as 1; a stack adds its rest to what was merged, so 100 merged and 20 left give
        // 120.
        Inventory().ShowItemMessage(CInventory::TEXT_PUT_IN, *bag->pItem, count < 0 ? moved + 1 : moved + count);
        SwapItemSlots(*bag, kept);
        return 1;
    }
    // No slot was empty: the rest stays in the bag and only the merged part is reported.
    if (moved > 0)
        Inventory().ShowItemMessage(CInventory::TEXT_PUT_IN, i, moved);
    return 1;
}

int32_t CItemStorage::ApplyTake(uint32_t s, uint32_t i, int32_t n)
{
    S_ITEM_SLOT* bag = Inventory().EditSlot(static_cast<int32_t>(i));
    if (!bag || s >= static_cast<uint32_t>(kSlots) || m_aSlots[s].nCount == 0 || !m_aSlots[s].pItem || n == 0)
        return 0;
    S_ITEM_SLOT& kept = m_aSlots[s];
    // The inventory's stack limit applies here, not the storage's 999. A bag stack that is already
    // full is not merged but falls through to the exchange.
    if (kept.nCount > 0 && bag->nCount > 0 && SameItem(*bag, kept) && bag->nCount < kInventoryLimit) {
        const int32_t before = bag->nCount;
        MergeItemStack(kept.nCount, bag->nCount, std::min(n, kept.nCount), kInventoryLimit);
        Inventory().ShowItemMessage(CInventory::TEXT_TAKEN_OUT, i, bag->nCount - before);
        if (kept.nCount == 0)
            kept.Empty();
        return 1;
    }
    if (bag->nCount != 0 || kept.nCount < 1) {
        // Each message is sent while the bag slot holds the item it is about: the outgoing one
        // before the exchange, the incoming one after it.
        if (bag->nCount != 0)
            Inventory().ShowItemMessage(CInventory::TEXT_PUT_IN, i, bag->nCount);
        SwapItemSlots(*bag, kept);
        Inventory().ShowItemMessage(CInventory::TEXT_TAKEN_OUT, i, bag->nCount);
        return 1;
    }
    // The bag slot is empty and the stored count at least 1 here. The lower bound of 1 turns a
    // negative n into a single item.
    const int32_t placed = std::max(1, std::min({n, kept.nCount, kInventoryLimit}));
    if (!CopySlotInto(*bag, kept, placed))
        return 0;
    kept.nCount -= placed;
    Inventory().ShowItemMessage(CInventory::TEXT_TAKEN_OUT, i, placed);
    if (kept.nCount == 0)
        kept.Empty();
    return 1;
}

// Leaves the storage slot alone. The caller must lower or empty it after true, and must not after
// false, or items would be doubled or lost.
bool CItemStorage::CopyIntoInventory(uint32_t s, uint32_t i, int32_t n)
{
    if (Inventory().CopyItemInto(i, CInventory::SOURCE_STORAGE, s, n) == 0)
        return false;
    Inventory().ShowItemMessage(CInventory::TEXT_TAKEN_OUT, i, n);
    return true;
}

int32_t CItemStorage::ApplyTakeAll(uint32_t s)
{
    if (s >= static_cast<uint32_t>(kSlots) || m_aSlots[s].nCount == 0 || !m_aSlots[s].pItem)
        return 0;
    S_ITEM_SLOT& kept = m_aSlots[s];
    if (kept.nCount < 0) {
        const int32_t free = Inventory().FindFreeBagSlot();
        if (free == CInventory::kNoSlot)
            return 1;   // no room: the item stays
        if (CopyIntoInventory(s, static_cast<uint32_t>(free), kept.nCount))
            kept.Empty();
        return 1;
    }
    int32_t open[60];
    const int32_t count = Inventory().GetOpenBagSlots(open);
    // Topping up existing stacks comes first, so that free bag slots are used only for what is
    // left over.
    for (int32_t k = 0; k < count; ++k) {
        S_ITEM_SLOT* bag = Inventory().EditSlot(open[k]);
        if (bag->nCount <= 0 || !SameItem(*bag, kept))
            continue;
        const int32_t before = bag->nCount;
        MergeItemStack(kept.nCount, bag->nCount, kept.nCount, kInventoryLimit);
        if (bag->nCount > before)
            Inventory().ShowItemMessage(CInventory::TEXT_TAKEN_OUT, static_cast<uint32_t>(open[k]),
                                        bag->nCount - before);
        if (kept.nCount == 0) {
            kept.Empty();
            return 1;
        }
    }
    // A stored stack can exceed what one bag slot takes, so it is dealt out in parts. The free
    // slot is looked up anew each time because the last part filled the previous one.
    while (kept.nCount > 0) {
        const int32_t free = Inventory().FindFreeBagSlot();
        if (free == CInventory::kNoSlot)
            break;   // the rest stays in the storage
        const int32_t part = std::min(kept.nCount, kInventoryLimit);
        if (!CopyIntoInventory(s, static_cast<uint32_t>(free), part))
            break;
        kept.nCount -= part;
    }
    if (kept.nCount == 0)
        kept.Empty();
    return 1;
}

int32_t CItemStorage::SplitOrMerge(uint32_t a, uint32_t b, int32_t n)
{
    // A slot split or merged onto itself would corrupt its count: both ends are the same record.
    if (a >= static_cast<uint32_t>(kSlots) || b >= static_cast<uint32_t>(kSlots) || a == b)
        return 0;
    S_ITEM_SLOT& from = m_aSlots[a];
    S_ITEM_SLOT& to = m_aSlots[b];
    // A single item has nothing to split, so n is ignored.
    if (from.nCount == -1) {
        SwapItemSlots(from, to);
        return 1;
    }
    if (to.nCount == 0) {
        if (n == from.nCount) {
            SwapItemSlots(from, to);
            return 1;
        }
        // A split takes 1 to count - 1 items of a real item; anything else would leave a zero or
        // negative count, so it is refused.
        if (n >= 1 && n < from.nCount && from.pItem) {
            if (!CopySlotInto(to, from, n))
                return 0;
            from.nCount -= n;
            return 1;
        }
        return 0;
    }
    // A full target stack has no room to merge and falls through to the exchange: 10 moved onto
    // 999 swaps the two stacks.
    if (from.nCount > 0 && to.nCount > 0 && SameItem(from, to) && to.nCount != kStackLimit) {
        MergeItemStack(from.nCount, to.nCount, std::max(0, std::min(n, from.nCount)), kStackLimit);
        if (from.nCount == 0)
            from.Empty();
        return 1;
    }
    SwapItemSlots(from, to);
    return 1;
}

int32_t CItemStorage::ApplyItemDetails(const S_ITEM_DETAILS& details, uint32_t slot, int32_t longForm)
{
    return slot < static_cast<uint32_t>(kSlots) ? ApplySlotDetails(m_aSlots[slot], details, longForm) : 0;
}

int32_t CItemStorage::ApplySwapList(const uint8_t* list, int32_t start, int32_t end)
{
    if (!list || start < 0 || start >= end || end > kSlots)
        return 0;
    // Each exchange works on the result of the ones before, so the order must not change. For
    // slots A, B, C and the list 2, 2, 2, the first step gives C, B, A and the second C, A, B; the
    // last names its own place. SwapSlots skips targets outside the storage.
    for (int32_t i = start; i < end; ++i)
        SwapSlots(static_cast<uint32_t>(i), static_cast<uint32_t>(start + list[i - start]));
    return 1;
}

int32_t CItemStorage::RemoveSlot(uint32_t slot)
{
    if (slot >= static_cast<uint32_t>(kSlots) || m_aSlots[slot].nCount == 0)
        return 0;
    m_aSlots[slot].Empty();
    m_nLastChangedSlot = static_cast<int32_t>(slot);
    return 1;
}

// A result of 1 also guarantees an own player, which the money checks rely on when they use
// OwnPlayer() without a null test.
int32_t CItemStorage::CheckOwnState() const
{
    const CLocalPlayer* own = OwnPlayer();
    if (!own)
        return 3000;
    if ((own->m_nStateWord & kPostureBits) == kPostureDown)
        return 3048;
    if ((own->m_nStateWord & kBusyStates) != 0)
        return 2004;
    return 1;
}

int32_t CItemStorage::CheckDeposit(uint32_t amount) const
{
    const int32_t state = CheckOwnState();
    if (state != 1)
        return state;
    // Only a storage that is already full is refused. A deposit that would pass the limit is
    // allowed, and ApplyDeposit moves just the part that fits.
    if (m_nMoney > kMoneyLimit - 1)
        return 3073;
    if (amount == 0)
        return 3000;
    // Raised to 0 before the cast, since a negative purse would become a huge unsigned number and
    // pass.
    if (static_cast<uint32_t>(std::max(0, OwnPlayer()->m_nMoney)) < amount)
        return 3073;
    return 1;
}

int32_t CItemStorage::CheckWithdraw(uint32_t amount) const
{
    const int32_t state = CheckOwnState();
    if (state != 1)
        return state;
    if (static_cast<uint32_t>(std::max(0, OwnPlayer()->m_nMoney)) > kMoneyLimit - 1)
        return 3072;
    if (amount == 0)
        return 3000;
    if (m_nMoney < amount)
        return 3072;
    return 1;
}

int32_t CItemStorage::CheckPut(uint32_t i, uint32_t s, int32_t n) const
{
    const int32_t state = CheckOwnState();
    if (state != 1)
        return state;
    if (!IsBagSlot(i))
        return 2033;
    if (s >= static_cast<uint32_t>(kSlots))
        return 3080;
    const S_ITEM_SLOT& bag = Inventory().GetSlot(static_cast<int32_t>(i));
    const S_ITEM_SLOT& kept = m_aSlots[s];
    // Runs before the empty test, so asking for 1 from an empty bag slot answers 3000, not 2047.
    if (bag.nCount < n)
        return 3000;
    if (bag.nCount == 0 || !bag.pItem)
        return 2047;
    if (bag.nLock != 0)
        return 3084;
    if (kept.nCount == 0)
        return 1;
    if (CountMismatch(*bag.pItem, n))
        return 3000;
    // An occupied target means an exchange, which brings the stored stack into the bag; 100 or
    // more are refused. The last test below has the same bound for two different stacks.
    if (bag.nCount < 0)
        return kept.nCount > 99 ? 3083 : 1;
    if (SameItem(bag, kept))
        return kept.nCount < kStackLimit ? 1 : 3000;
    return kept.nCount < 100 ? 1 : 3000;
}

int32_t CItemStorage::CheckPutAll(uint32_t i) const
{
    const int32_t state = CheckOwnState();
    if (state != 1)
        return state;
    if (!IsBagSlot(i))
        return 2033;
    const S_ITEM_SLOT& bag = Inventory().GetSlot(static_cast<int32_t>(i));
    if (bag.nCount == 0 || !bag.pItem)
        return 2047;
    if (bag.nLock != 0)
        return 3084;
    // One empty slot or one stack with room is enough, as ApplyPutAll leaves in the bag what does
    // not fit.
    for (int32_t s = kSlots - 1; s >= 0; --s) {
        const S_ITEM_SLOT& kept = m_aSlots[s];
        if (kept.nCount == 0 || (bag.nCount > 0 && SameItem(bag, kept) && kept.nCount < kStackLimit))
            return 1;
    }
    return 3082;
}

int32_t CItemStorage::CheckTake(uint32_t s, uint32_t i, int32_t n) const
{
    const int32_t state = CheckOwnState();
    if (state != 1)
        return state;
    if (s >= static_cast<uint32_t>(kSlots))
        return 3080;
    if (!IsBagSlot(i))
        return 2033;
    const S_ITEM_SLOT& kept = m_aSlots[s];
    const S_ITEM_SLOT& bag = Inventory().GetSlot(static_cast<int32_t>(i));
    if (kept.nCount == 0 || !kept.pItem)
        return 3081;
    if (bag.nCount == 0)
        return 1;
    if (CountMismatch(*kept.pItem, n))
        return 3000;
    if (kept.nCount < 0)
        return 1;
    if (kept.nCount < n)
        return 3083;
    // Either the stacks merge, or the slots are exchanged, which works only for the whole stored
    // stack and below 100. For a different item, 40 of 40 is accepted, 10 of 40 and 150 of 150 are
    // not.
    if ((SameItem(bag, kept) && bag.nCount < kInventoryLimit) || (n == kept.nCount && n < 100))
        return 1;
    return 3000;
}

int32_t CItemStorage::CheckTakeAll(uint32_t s) const
{
    const int32_t state = CheckOwnState();
    if (state != 1)
        return state;
    if (s >= static_cast<uint32_t>(kSlots))
        return 3080;
    const S_ITEM_SLOT& kept = m_aSlots[s];
    if (kept.nCount == 0 || !kept.pItem)
        return 3081;
    int32_t open[60];
    const int32_t count = Inventory().GetOpenBagSlots(open);
    for (int32_t k = 0; k < count; ++k) {
        const S_ITEM_SLOT& bag = Inventory().GetSlot(open[k]);
        // Room for a part is enough, as ApplyTakeAll keeps the rest in the storage.
        if (bag.nCount == 0 || (kept.nCount > 0 && SameItem(bag, kept) && bag.nCount < kInventoryLimit))
            return 1;
    }
    return 2018;
}

int32_t CItemStorage::CheckMoveInside(uint32_t a, uint32_t b, int32_t n) const
{
    const int32_t state = CheckOwnState();
    if (state != 1)
        return state;
    if (a >= static_cast<uint32_t>(kSlots) || b >= static_cast<uint32_t>(kSlots))
        return 3080;
    const S_ITEM_SLOT& from = m_aSlots[a];
    const S_ITEM_SLOT& to = m_aSlots[b];
    if (from.nCount < n)
        return 3083;
    if (from.nCount == 0 || !from.pItem)
        return 3081;
    if (CountMismatch(*from.pItem, n))
        return 3000;
    if (to.nCount != 0 && to.pItem) {
        // SplitOrMerge exchanges whole slots when the target is full or holds another item, so a
        // partial count is refused in both cases.
        if (SameItem(from, to) && to.nCount == kStackLimit && n != from.nCount)
            return 3000;
        if (!SameItem(from, to) && n != from.nCount)
            return 3000;
    }
    return 1;
}
