/*
 * Keeps the installed source behind GetTradeControllerSource and, while none is installed, answers
 * with a fallback that reports an empty grid. With the fallback, opening a sale, setting a price
 * and clicking an item send no request, because no player is found, no position matches and no
 * slot holds an item.
 */
#include "Client/UI/Windows/Trade/TradeControllerSource.h"

#include "Client/UI/Windows/Tooltip/TooltipSources.h"

namespace {

class CNoTrade : public ITradeControllerSource {
public:
    bool GetSlot(int32_t side, int32_t slot, S_TRADE_SLOT_VIEW& out) override
    {
        // The view is reset even for a place outside the grid, so that a caller does not read
        // values left from an earlier slot.
        out = S_TRADE_SLOT_VIEW();
        return side >= 0 && side < kSides && slot >= 0 && slot < kSlots;
    }
    int32_t GetDisplayOrder(int32_t, int32_t*) override { return 0; }
    bool FindPosition(const S_TRADE_POSITION&, int32_t&, int32_t&) override { return false; }
    void ClearSide(int32_t) override {}
    void SetSlotState(const S_TRADE_POSITION&, int32_t) override {}
    S_TRADE_POSITION* SetCurrentPair(const S_TRADE_POSITION& position) override
    {
        // The position needs real storage even here, because callers pass the returned address on
        // in a price command.
        m_Current = position;
        return &m_Current;
    }
    S_TRADE_POSITION* AddPendingPair(const S_TRADE_POSITION&) override { return nullptr; }
    void RemovePendingPair(const S_TRADE_POSITION&) override {}
    const wchar_t* GetSaleTitle() override { return L""; }
    void SetSaleTitle(const wchar_t*) override {}
    const wchar_t* GetOwnConfirmedTitle() override { return L""; }
    const wchar_t* GetOtherTitle() override { return L""; }
    bool GetOwnPlayer(S_TRADE_PLAYER&) override { return false; }
    bool GetOtherPlayer(S_TRADE_PLAYER&) override { return false; }
    bool GetSelectedTarget(S_TRADE_PLAYER&) override { return false; }
    uint32_t GetOwnFlags() override { return 0; }
    bool IsHudPanelVisible(int32_t) override { return false; }
    std::unique_ptr<ITooltipItemRecord> MakeTooltipRecord(int32_t, int32_t) override { return nullptr; }
    int GetTooltipCompare() override { return 0; }

private:
    S_TRADE_POSITION m_Current;
};

CNoTrade s_NoTrade;
// Not owned: whoever installs a source keeps it alive until another one or null is set.
ITradeControllerSource* s_pSource = nullptr;

} // namespace

ITradeControllerSource& GetTradeControllerSource()
{
    return s_pSource ? *s_pSource : s_NoTrade;
}

ITradeControllerSource* SetTradeControllerSource(ITradeControllerSource* source)
{
    ITradeControllerSource* previous = s_pSource;
    s_pSource = source;
    return previous;
}
