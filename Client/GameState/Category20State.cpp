/*
 * Holds an item offer and moves its items into the inventory. ListEntries fills the array from a
 * listing, and the take calls pass entries on to the inventory; an entry leaves by having its item
 * id set to 0. Each accepted take ends in EndTest, which reports the highest entry still held or
 * sends the end message with the source id.
 */
#include "Client/GameState/Category20State.h"

#include "Client/Base/TaskAddresses.h"
#include "Client/Base/TaskMessage.h"
#include "Client/GameState/OfferInventory.h"

void CCategory20State::ClearEntries()
{
    for (S_OFFER_ENTRY& entry : m_aEntries)
        entry = S_OFFER_ENTRY();
    m_nSourceId = 0;
    m_nWord = 0;
    m_nFilled = 0;
}

bool CCategory20State::HasEntries() const
{
    for (const S_OFFER_ENTRY& entry : m_aEntries)
        if (entry.nItemId != 0)
            return true;
    return false;
}

bool CCategory20State::ListEntries(const S_OFFER_LISTING& listing)
{
    m_nSourceId = listing.nSourceId;
    IOfferInventory& inventory = GetOfferInventory();
    for (int32_t n = kEntries - 1; n >= 0; --n) {
        const int32_t itemId = listing.anItemIds[n];
        if (itemId == 0)
            continue;
        // Emptied before the lookup, so an item that cannot be described leaves its position
        // empty; positions above it stay filled.
        m_aEntries[n] = S_OFFER_ENTRY();
        bool stacks = true;
        if (!inventory.DescribeItem(itemId, stacks))
            return false;
        S_OFFER_ENTRY& entry = m_aEntries[n];
        entry.nItemId = itemId;
        // The -1 keeps a single unstackable item out of both merge paths, which need a count above
        // 0.
        entry.nCount = (!stacks && listing.anCounts[n] == 1) ? -1 : listing.anCounts[n];
        entry.nLook = listing.anValues[n];
        entry.nMark = 1;
    }
    return true;
}

void CCategory20State::SetEntries(const S_OFFER_LISTING& listing)
{
    // Taking the last entry does not reset this flag; ClearEntries does.
    if (m_nFilled != 0)
        return;
    if (ListEntries(listing))
        m_nFilled = 1;
}

void CCategory20State::SetEntriesAndTakeAll(const S_OFFER_LISTING& listing)
{
    if (ListEntries(listing))
        m_nFilled = 1;
    // Taking comes before clearing because the end message needs the source id that ClearEntries
    // zeroes.
    TakeAll();
    ClearEntries();
}

void CCategory20State::TakeIntoBag(int32_t e)
{
    if (e < 0 || e >= kEntries)
        return;
    S_OFFER_ENTRY& entry = m_aEntries[e];
    if (entry.nItemId == 0)
        return;
    IOfferInventory& inventory = GetOfferInventory();
    if (entry.nCount > 0) {
        const int32_t added = inventory.MergeIntoBagStacks(entry);
        // With 5 offered and 3 merged, 2 remain and go on to a free slot; with 5 merged the entry
        // is emptied.
        if (added > 0)
            entry.nCount = added >= entry.nCount ? 0 : entry.nCount - added;
        if (entry.nCount == 0) {
            entry = S_OFFER_ENTRY();
            return;
        }
    }
    const int32_t slot = inventory.FindFreeBagSlot();
    if (slot < 0 || slot >= IOfferInventory::kNoFreeSlot)
        return;   // the bag is full: the entry keeps what is left
    inventory.PutInto(slot, entry);
    entry = S_OFFER_ENTRY();
}

// Indexes the array unchecked, so TakeEntryToSlot tests both ranges first.
void CCategory20State::TakeIntoSlot(int32_t e, int32_t s)
{
    S_OFFER_ENTRY& entry = m_aEntries[e];
    if (entry.nItemId == 0)
        return;
    IOfferInventory& inventory = GetOfferInventory();
    const int32_t held = inventory.GetSlotItemId(s);
    if (held == 0) {
        inventory.PutInto(s, entry);
        entry = S_OFFER_ENTRY();
        return;
    }
    if (held != entry.nItemId || entry.nCount <= 0)
        return;   // another item, or a single one that cannot join a stack: both stay
    const int32_t added = inventory.MergeIntoSlot(s, entry);
    if (added > 0)
        entry.nCount = added >= entry.nCount ? 0 : entry.nCount - added;
    // A partly merged entry stays in the offer with its remainder; no other slot is tried.
    if (entry.nCount == 0)
        entry = S_OFFER_ENTRY();
}

int32_t CCategory20State::EndTest() const
{
    for (int32_t n = kEntries - 1; n >= 0; --n)
        if (m_aEntries[n].nItemId != 0)
            return n;
    // Sent on every call that finds the offer empty, not just the first.
    S_TASK_MESSAGE end(kTaskEffectCommands, TASK_KIND_DATA, kOfferEndCommand, m_nSourceId);
    SendTaskMessage(end);
    return kAllTaken;
}

int32_t CCategory20State::TakeEntry(int32_t e)
{
    TakeIntoBag(e);
    return EndTest();
}

int32_t CCategory20State::TakeEntryToSlot(int32_t e, int32_t s)
{
    if (e < 0 || e >= kEntries || s < 0 || s > kLastSlot)
        return 0;
    TakeIntoSlot(e, s);
    return EndTest();
}

int32_t CCategory20State::TakeAll()
{
    for (int32_t n = 0; n < kEntries; ++n)
        TakeIntoBag(n);
    return EndTest();
}
