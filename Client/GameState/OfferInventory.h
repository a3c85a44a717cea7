#pragma once
// What the item offer and the skill requests ask of the own inventory: whether an item exists
// and stacks, merging into bag stacks of the same item, the first free bag slot and placing an
// entry into a slot. The game state's inventory (CInventory) answers unless another is installed
// (tests install fakes).
#include <cstdint>

struct S_OFFER_ENTRY;

class IOfferInventory {
public:
    // Inventory slots 11..70 are the bag; a full bag answers this.
    static constexpr int32_t kNoFreeSlot = 71;

    // False when no item record can be made for the id; stacks tells whether counts add up.
    virtual bool DescribeItem(int32_t itemId, bool& stacks) = 0;
    // Merges the entry into bag slots holding the same item, in the bag's fill order, each up to
    // 99; returns how many went in.
    virtual int32_t MergeIntoBagStacks(const S_OFFER_ENTRY& entry) = 0;
    // The first free bag slot (11..70), or kNoFreeSlot when the bag is full.
    virtual int32_t FindFreeBagSlot() = 0;
    // The item id an inventory slot (0..70) holds; 0 for an empty slot.
    virtual int32_t GetSlotItemId(int32_t slot) = 0;
    // Merges the entry into the stack of the slot up to 99; returns how many went in.
    virtual int32_t MergeIntoSlot(int32_t slot, const S_OFFER_ENTRY& entry) = 0;
    // Copies the whole entry into an empty slot.
    virtual void PutInto(int32_t slot, const S_OFFER_ENTRY& entry) = 0;

protected:
    ~IOfferInventory() = default;
};

// Installs an inventory (null puts the game state's back); returns the one installed before,
// null for the game state's.
IOfferInventory* InstallOfferInventory(IOfferInventory* inventory);
IOfferInventory& GetOfferInventory();
