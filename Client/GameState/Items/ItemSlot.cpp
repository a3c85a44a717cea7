/*
 * Holds the shared slot operations: swapping and merging contents, making items, turning server
 * counts into stored ones, and laying details over an occupied slot.
 */
#include "Client/GameState/Items/ItemSlot.h"

#include <new>
#include <utility>

void SwapItemSlots(S_ITEM_SLOT& a, S_ITEM_SLOT& b)
{
    std::swap(a.pItem, b.pItem);
    std::swap(a.nCount, b.nCount);
    std::swap(a.nMark, b.nMark);
    std::swap(a.nLock, b.nLock);
    if (a.nMark == 2)
        a.nMark = 0;
    if (b.nMark == 2)
        b.nMark = 0;
}

void MergeItemStack(int32_t& source, int32_t& destination, int32_t n, int32_t limit)
{
    // The sum is taken in 64 bits so that two large counts cannot overflow.
    if (static_cast<int64_t>(n) + destination <= limit) {
        destination += n;
        source -= n;
        return;
    }
    // The source is worked out first, while the old destination is still known: 10 onto 95 with a
    // limit of 100 leaves 5 and 100.
    source = source + destination - limit;
    destination = limit;
}

std::unique_ptr<S_ITEM_INFO> MakeItem(int32_t itemId)
{
    std::unique_ptr<S_ITEM_INFO> item(new (std::nothrow) S_ITEM_INFO());
    if (item)
        item->Assign(itemId);
    return item;
}

int32_t StoredCount(const S_ITEM_INFO& item, int32_t count)
{
    return (!item.IsStackable() && count == 1) ? -1 : count;
}

int32_t ApplySlotDetails(S_ITEM_SLOT& slot, const S_ITEM_DETAILS& details, int32_t longForm)
{
    if (slot.nCount == 0 || !slot.pItem)
        return 0;
    if (longForm != 0)
        slot.pItem->ApplyLongDetails(details);
    else
        slot.pItem->ApplyShortDetails(details);
    slot.nMark = 1;
    return 1;
}
