// The storage notices: the list it opens with and an item that arrives in a slot.
#include "Client/GameState/Items/ItemStorage.h"

#include "Client/GameState/Items/Inventory.h"

#include <algorithm>

// Slots that the list does not name keep their contents. A failing entry returns before the open
// flag is set, but the list value and money are already taken over.
int32_t CItemStorage::ApplyList(int32_t listValue, uint32_t money, const S_ITEM_LIST& list)
{
    m_nListValue = listValue;
    SetMoney(money);
    // A missing entry array or a negative count is read as an empty list, which still opens the
    // storage.
    const int32_t count = list.pEntries ? std::max(0, list.nCount) : 0;
    for (int32_t i = 0; i < count; ++i) {
        const S_ITEM_LIST_ENTRY& e = list.pEntries[i];
        if (e.nSlot < 0 || e.nSlot >= kSlots)
            return 0;
        S_ITEM_SLOT& s = m_aSlots[e.nSlot];
        s.Empty();
        std::unique_ptr<S_ITEM_INFO> item = MakeItem(e.nItemId);
        if (!item)
            return 0;
        item->SetSlotValues(e.anValues);
        item->nInstanceLow = e.nInstanceLow;
        item->nInstanceHigh = e.nInstanceHigh;
        // Needs the item record, so it must come before the move below.
        s.nCount = StoredCount(*item, e.nCount);
        s.pItem = std::move(item);
    }
    m_nOpen = 1;
    return 1;
}

int32_t CItemStorage::ApplyItemNotice(const S_ITEM_NOTICE& notice, int32_t longForm)
{
    if (notice.nPlace < 0 || notice.nPlace >= kSlots)
        return 0;
    S_ITEM_SLOT& s = m_aSlots[notice.nPlace];
    // A slot that holds another item takes the new one whole, as the bag does.
    if (s.nCount == 0 || !s.pItem || s.ItemId() != notice.nItemId) {
        // Made before the slot is emptied, so that a failure keeps the old item.
        std::unique_ptr<S_ITEM_INFO> item = MakeItem(notice.nItemId);
        if (!item)
            return 0;
        s.Empty();
        s.pItem = std::move(item);
    }
    if (longForm != 0)
        s.pItem->ApplyLongDetails(notice.details);
    else
        s.pItem->ApplyShortDetails(notice.details);
    // The notice's count replaces the old one and is not added to it. The item must be in place by
    // now, as it decides how the count is stored.
    s.nCount = StoredCount(*s.pItem, notice.nCount);
    s.nMark = 1;
    m_nLastChangedSlot = notice.nPlace;
    return 1;
}
