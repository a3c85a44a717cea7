#include "Client/GameState/Items/ItemSlotSort.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t kLongestRange = 50;

uint64_t InstanceNumber(const S_ITEM_INFO& item)
{
    return (static_cast<uint64_t>(item.nInstanceHigh) << 32) | item.nInstanceLow;
}

} // namespace

bool CompareItemSlots(const S_ITEM_SLOT& a, const S_ITEM_SLOT& b)
{
    if (!a.pItem)
        return false;
    if (!b.pItem)
        return true;
    const uint32_t keyA = static_cast<uint32_t>(a.pItem->GetKindSortKey());
    const uint32_t keyB = static_cast<uint32_t>(b.pItem->GetKindSortKey());
    if (keyA != keyB)
        return keyA < keyB;
    const uint32_t idA = static_cast<uint32_t>(a.pItem->nItemId);
    const uint32_t idB = static_cast<uint32_t>(b.pItem->nItemId);
    if (idA != idB)
        return idA < idB;
    if (a.nCount != b.nCount)
        return a.nCount > b.nCount;
    return InstanceNumber(*a.pItem) < InstanceNumber(*b.pItem);
}

bool SortItemSlots(uint8_t* list, int32_t start, int32_t end, const S_ITEM_SLOT* slots)
{
    // The caller's byte list holds kLongestRange entries: a longer range would be written past it.
    if (!list || !slots || start < 0 || start >= end || end - start > kLongestRange)
        return false;
    const int32_t n = end - start;
    // Positions relative to start, sorted stably by the slots they name.
    std::vector<int32_t> order(static_cast<size_t>(n));
    for (int32_t p = 0; p < n; ++p)
        order[static_cast<size_t>(p)] = p;
    std::stable_sort(order.begin(), order.end(), [&](int32_t x, int32_t y) {
        return CompareItemSlots(slots[start + x], slots[start + y]);
    });
    for (int32_t p = 0; p < n; ++p)
        list[p] = static_cast<uint8_t>(order[static_cast<size_t>(p)]);
    // The permutation as sequential exchanges: after exchanging j-1 with list[j-1], the element
    // that stood at j-1 is at list[j-1], so every later entry naming j-1 is redirected there.
    bool moves = false;
    for (int32_t j = 1; j <= n; ++j) {
        for (int32_t k = j; k < n; ++k) {
            if (list[k] == j - 1) {
                list[k] = list[j - 1];
                moves = true;
            }
        }
    }
    return moves;
}
