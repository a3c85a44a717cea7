#pragma once
// Sorting a range of item slots (a bag page or the storage): the order of the slots, and the swap
// list that the sort request carries and the confirmation applies (exchange slot start + p with
// slot start + list[p], for p = 0, 1, 2, ... in order).
#include "Client/GameState/Items/ItemSlot.h"

#include <cstdint>

// True when slot a must come before slot b: filled before empty, then by kind sort key, item id
// (both unsigned, ascending), larger counts first, and the instance number (high word second).
bool CompareItemSlots(const S_ITEM_SLOT& a, const S_ITEM_SLOT& b);

// Fills list[0 .. end-start-1] with the swap list that sorts slots[start .. end-1]; true when any
// item changes place, false when the range is sorted already or the arguments are unusable (a
// null list or slots, start not below end, or a range longer than 50). The slots are not changed.
bool SortItemSlots(uint8_t* list, int32_t start, int32_t end, const S_ITEM_SLOT* slots);
