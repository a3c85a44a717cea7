/*
 * Holds one pointer to the source the storage UI reads through and resolves it at each lookup, so
 * a newly installed source answers from the next lookup on. While the pointer is null, lookups
 * land on a static object without state, whose refusals stop the controller's item and money
 * actions before a request is built. The pointer does not own its target: whoever installs a
 * source must keep it alive until it is replaced.
 */
#include "Client/UI/Windows/Storage/StorageControllerSource.h"

#include "Client/UI/Windows/Tooltip/TooltipSources.h"

namespace {

constexpr int32_t kRefused = 2000;

class CNoStorage : public IStorageControllerSource {
public:
    bool GetSlot(int32_t slot, S_INVENTORY_SLOT_VIEW& out) override
    {
        // Reset before the range test, so a caller that ignores the result, say for slot -1, reads
        // a fresh view instead of old data.
        out = S_INVENTORY_SLOT_VIEW();
        return slot >= 0 && slot < 50;
    }
    bool IsOpen() override { return false; }
    int32_t GetKeeperId() override { return 0; }
    int32_t GetChangedSlot() override { return 0; }
    uint32_t GetStoredMoney() override { return 0; }
    uint32_t GetCarriedMoney() override { return 0; }
    int32_t CheckDeposit(int32_t, int32_t, int32_t) override { return kRefused; }
    int32_t CheckDepositAuto(int32_t) override { return kRefused; }
    int32_t CheckWithdraw(int32_t, int32_t, int32_t) override { return kRefused; }
    int32_t CheckWithdrawAuto(int32_t) override { return kRefused; }
    int32_t CheckMove(int32_t, int32_t, int32_t) override { return kRefused; }
    int32_t CheckMoneyDeposit(uint32_t) override { return kRefused; }
    int32_t CheckMoneyWithdraw(uint32_t) override { return kRefused; }
    bool SortSlots(uint8_t*) override { return false; }
    std::unique_ptr<ITooltipItemRecord> MakeTooltipRecord(int32_t) override { return nullptr; }
    int GetTooltipCompare() override { return 0; }
};

CNoStorage s_NoStorage;
IStorageControllerSource* s_pSource = nullptr;

} // namespace

IStorageControllerSource& GetStorageControllerSource()
{
    return s_pSource ? *s_pSource : s_NoStorage;
}

IStorageControllerSource* SetStorageControllerSource(IStorageControllerSource* source)
{
    IStorageControllerSource* previous = s_pSource;
    s_pSource = source;
    return previous;
}
