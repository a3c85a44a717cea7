#pragma once
// What the item offer asks of the own inventory when the player takes offered entries: whether an
// item exists and stacks, merging into bag stacks of the same item, the first free bag slot and
// placing an entry into a slot. The inventory implements it and installs it at game set-up; until
// then the fallback answers that every item stacks, no stack takes anything, bag slot 11 is free
// and a placed entry goes nowhere, so a taken entry only leaves the offer.
#include <cstdint>

struct S_OFFER_ENTRY;

class IOfferInventory {
public:
    // False when no item record can be made for the id; stacks tells whether counts add up.
    virtual bool DescribeItem(int32_t itemId, bool& stacks) = 0;
    // Merges the entry into bag slots holding the same item, in the bag's fill order, each up to
    // 99; returns how many went in.
    virtual int32_t MergeIntoBagStacks(const S_OFFER_ENTRY& entry) = 0;
    // The first free bag slot (11..70), or -1 when the bag is full.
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

// Installs the inventory (null puts the fallback back); returns the one installed before, null
// for the fallback.
IOfferInventory* InstallOfferInventory(IOfferInventory* inventory);
IOfferInventory& GetOfferInventory();
