#pragma once
// What the trade controller reads of the game state: the trade grid's two sides, title, current
// and pending pairs and other party, the own player and the selected target, and the HUD panels.
#include "Client/UI/Windows/Trade/TradeControllerSource.h"

class CGameTradeSource : public ITradeControllerSource {
public:
    bool GetSlot(int32_t side, int32_t slot, S_TRADE_SLOT_VIEW& out) override;
    int32_t GetDisplayOrder(int32_t side, int32_t* slots) override;
    bool FindPosition(const S_TRADE_POSITION& position, int32_t& side, int32_t& slot) override;
    void ClearSide(int32_t side) override;
    void SetSlotState(const S_TRADE_POSITION& position, int32_t state) override;
    S_TRADE_POSITION* SetCurrentPair(const S_TRADE_POSITION& position) override;
    S_TRADE_POSITION* AddPendingPair(const S_TRADE_POSITION& position) override;
    void RemovePendingPair(const S_TRADE_POSITION& position) override;
    const wchar_t* GetSaleTitle() override;
    void SetSaleTitle(const wchar_t* text) override;
    const wchar_t* GetOwnConfirmedTitle() override;
    const wchar_t* GetOtherTitle() override;
    bool GetOwnPlayer(S_TRADE_PLAYER& out) override;
    bool GetOtherPlayer(S_TRADE_PLAYER& out) override;
    bool GetSelectedTarget(S_TRADE_PLAYER& out) override;
    uint32_t GetOwnFlags() override;
    bool IsHudPanelVisible(int32_t panelId) override;
    std::unique_ptr<ITooltipItemRecord> MakeTooltipRecord(int32_t side, int32_t slot) override;
    int GetTooltipCompare() override;

private:
    // Copies of the positions the router reads through a pointer after the call.
    S_TRADE_POSITION m_Current;
    S_TRADE_POSITION m_aPending[kPairs];
};

// Installs the source for the trade controller (and removes it again).
void InstallGameTradeSource();
void RemoveGameTradeSource();
