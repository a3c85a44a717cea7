#include "Client/GameState/OfferInventory.h"

#include "Client/Base/ServiceSlot.h"
#include "Shared/StandIn/StandIn.h"

namespace {

class CNoOfferInventory : public IOfferInventory {
public:
    bool DescribeItem(int32_t, bool& stacks) override
    {
        stacks = true;
        return true;
    }
    int32_t MergeIntoBagStacks(const S_OFFER_ENTRY&) override { return 0; }
    int32_t FindFreeBagSlot() override { return kFirstBagSlot; }
    int32_t GetSlotItemId(int32_t) override { return 0; }
    int32_t MergeIntoSlot(int32_t, const S_OFFER_ENTRY&) override { return 0; }
    void PutInto(int32_t, const S_OFFER_ENTRY&) override
    {
        CALYXO_STAND_IN("inventory: a taken offer entry only leaves the offer, the bag does not change");
    }

private:
    static constexpr int32_t kFirstBagSlot = 11;
};

CNoOfferInventory s_NoInventory;
CServiceSlot<IOfferInventory> s_Slot(s_NoInventory);

} // namespace

IOfferInventory* InstallOfferInventory(IOfferInventory* inventory)
{
    return s_Slot.Install(inventory);
}

IOfferInventory& GetOfferInventory()
{
    return s_Slot.Get();
}
