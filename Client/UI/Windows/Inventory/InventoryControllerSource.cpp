/*
 * Gives the inventory controller one shared access point to its source and a stateless fallback
 * for when none is installed. Callers fetch the current source by reference and call through the
 * interface, so they need no null check. Installing a source swaps what later fetches return, so a
 * reference kept across a swap still points at the earlier one.
 */
#include "Client/UI/Windows/Inventory/InventoryControllerSource.h"

#include "Client/Base/ServiceSlot.h"
#include "Client/UI/Windows/Tooltip/TooltipSources.h"

namespace {

// The controller goes ahead only on 1 or a few blocking codes, so this value stops an action
// before a request is sent.
constexpr int32_t kRefused = 2000;

// No game: every slot is empty, every check refuses, the neighbours take nothing.
class CNoInventorySource : public IInventoryControllerSource {
public:
    bool GetSlot(int32_t slot, S_INVENTORY_SLOT_VIEW& out) override
    {
        // Reset before the range test, so a false answer also leaves count 0 and no item in the
        // view.
        out = S_INVENTORY_SLOT_VIEW();
        // Slots 0 and 70 answer true although empty, while -1 and 71 answer false, which lets a
        // caller tell empty from out of range.
        return slot >= 0 && slot <= 70;
    }
    int32_t GetNoticeSlot() override { return 0; }
    bool GetNoticeFlag() override { return false; }
    bool GetSlotStateFlag(int32_t /*equipmentSlot*/) override { return false; }
    bool IsStorageOpen() override { return false; }
    bool IsCooldownRunning() override { return false; }
    bool GetSlotCooldown(int32_t /*slot*/, float& total, float& remaining) override
    {
        total = remaining = 0.0f;
        return false;
    }
    uint32_t GetMoney() override { return 0; }
    uint32_t GetFeeAmount() override { return 0; }
    // -1 rather than 0, because 0 is a real slot.
    int32_t GetListedItemSlot(int32_t /*entry*/) override { return -1; }
    void SetEnchantValue(int32_t /*slot*/, int32_t /*value*/) override {}
    std::unique_ptr<ITooltipItemRecord> MakeTooltipRecord(int32_t /*slot*/) override { return nullptr; }
    int32_t CheckEquip(int32_t, int32_t, int32_t&, int32_t&) override { return kRefused; }
    int32_t CheckUnequip(int32_t, int32_t, int32_t&, int32_t&) override { return kRefused; }
    int32_t CheckMove(int32_t, int32_t, int32_t) override { return kRefused; }
    int32_t CheckUse(int32_t) override { return kRefused; }
    int32_t CheckDiscard(int32_t, int32_t) override { return kRefused; }
    int32_t CheckCombine(int32_t, int32_t) override { return kRefused; }
    int32_t CheckEnchant(int32_t, int32_t) override { return kRefused; }
    bool SortSlots(uint8_t*, int32_t, int32_t) override { return false; }
    void BeginItemSkillTargeting(int32_t, int32_t, int32_t) override {}
    void UseItemSkill(int32_t, int32_t, int32_t) override {}
    void RefreshSkillSlotTotals() override {}
    void RefreshSkillSlotLists() override {}
    void CancelSkillSlotAction() override {}
    void DepositToStorage(int32_t) override {}
    void TakeOutOfStorage(int32_t, int32_t, int32_t) override {}
    void ResetStorageSelection() override {}
    void RefreshEquipmentList() override {}
};

// Must stay above s_Source, which takes it by name in its constructor; objects in one source unit
// are initialised in the order they are defined.
CNoInventorySource s_NoSource;
CServiceSlot<IInventoryControllerSource> s_Source(s_NoSource);

} // namespace

IInventoryControllerSource& GetInventoryControllerSource()
{
    return s_Source.Get();
}

IInventoryControllerSource* SetInventoryControllerSource(IInventoryControllerSource* source)
{
    return s_Source.Install(source);
}
