#pragma once
// What the skill and item requests ask of the own inventory before they go out. The inventory
// implements it and the game set-up installs it; until then every bag has a free slot.
#include <cstdint>

class IInventoryBag {
public:
    // Inventory slots 11..70 are the bag; a full bag answers this.
    static constexpr int32_t kNoFreeSlot = 71;
    static constexpr int32_t kFirstBagSlot = 11;

    virtual ~IInventoryBag() = default;
    // The first free bag slot, or kNoFreeSlot.
    virtual int32_t FindFreeBagSlot();
};

IInventoryBag& GetInventoryBag();
// Installs the bag (null: none) and returns the one installed before, null for none.
IInventoryBag* SetInventoryBag(IInventoryBag* bag);
