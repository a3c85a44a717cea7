#pragma once
// One slot of any item container (the inventory, the storage, the feature states): the item it
// owns, its count (0 empty, -1 one item that does not stack, else a stack), its mark (1 refreshed
// by the server, 2 a mark that never travels with the item) and its lock (1 offered in the
// exchange, 2 listed for sale).
#include "Client/GameState/Items/ItemInfo.h"

#include <cstdint>
#include <memory>

struct S_ITEM_SLOT {
    std::unique_ptr<S_ITEM_INFO> pItem;
    int32_t nCount = 0;
    int32_t nMark = 0;
    int32_t nLock = 0;

    bool IsEmpty() const { return nCount == 0; }
    int32_t ItemId() const { return pItem ? pItem->nItemId : 0; }
    // Deletes the item and sets the four words to 0.
    void Empty()
    {
        pItem.reset();
        nCount = nMark = nLock = 0;
    }
};

// Exchanges the contents of two slots; a mark of 2 in either becomes 0.
void SwapItemSlots(S_ITEM_SLOT& a, S_ITEM_SLOT& b);
// Moves n items from a source stack into a destination stack of at most limit: when they fit the
// destination takes n and the source loses n; otherwise only limit - destination move.
void MergeItemStack(int32_t& source, int32_t& destination, int32_t n, int32_t limit);
// The server's details of the slot's item in the short or long form, and mark 1; 0 for an empty
// slot.
int32_t ApplySlotDetails(S_ITEM_SLOT& slot, const S_ITEM_DETAILS& details, int32_t longForm);
// A new item with the id, filled from the tables; null when it cannot be made.
std::unique_ptr<S_ITEM_INFO> MakeItem(int32_t itemId);
// The count a slot stores for a server count: 1 of an item that does not stack is -1.
int32_t StoredCount(const S_ITEM_INFO& item, int32_t count);
