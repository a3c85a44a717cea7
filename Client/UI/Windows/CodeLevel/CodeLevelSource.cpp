/*
 * Keeps one process-wide pointer to the installed game-state reader and hands out either that
 * object or a built-in fallback, so callers can use the reference without a null test. The pointer
 * is not owned: replacing it deletes nothing, and the installer has to keep its object alive while
 * it is set.
 */
#include "Client/UI/Windows/CodeLevel/CodeLevelSource.h"

namespace {

class CNoCodes : public ICodeLevelSource {
public:
    bool HasPlayer() override { return false; }
    int32_t GetCurrentCode() override { return 0; }
    int32_t GetFirstGroupCode() override { return 0; }
    int32_t GetCodeValue(int32_t) override { return 0; }
    int32_t GetCodeProgress(int32_t) override { return 0; }
    bool IsCodeAvailable(int32_t) override { return false; }
    bool GetEquipmentValues(int32_t, int32_t& current, int32_t& maximum) override
    {
        current = maximum = 0;
        return false;
    }
    int32_t GetChangedInventorySlot() override { return -1; }
};

CNoCodes s_NoCodes;
ICodeLevelSource* s_pSource = nullptr;

} // namespace

ICodeLevelSource& GetCodeLevelSource()
{
    return s_pSource ? *s_pSource : s_NoCodes;
}

ICodeLevelSource* SetCodeLevelSource(ICodeLevelSource* source)
{
    // The previous pointer is returned raw, null included, so a caller can pass it back later to
    // restore the earlier state.
    ICodeLevelSource* previous = s_pSource;
    s_pSource = source;
    return previous;
}
