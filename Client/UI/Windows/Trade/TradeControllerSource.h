#pragma once
// What the trade controller reads and asks of the game: the two sides of the trade grid (the own
// sale and the other player's offer) with their display order, prices and slot states, the
// grid's title, current pair and twenty pending pairs, the own player and the other player, the
// selected target and the HUD panels it checks. The program installs the one over its game state
// at game set-up; the fallback answers "nothing there" (empty sides, no players, no free pair).
// Tests install their own.
#include <cstdint>
#include <memory>

class ITooltipItemRecord;

// A bag position {page, slot}: the two words that name an own offered item.
struct S_TRADE_POSITION {
    uint32_t nPage = 0;
    uint32_t nSlot = 0;
    bool IsEmpty() const { return nPage == 0 && nSlot == 0; }
    bool operator==(const S_TRADE_POSITION& o) const { return nPage == o.nPage && nSlot == o.nSlot; }
};

// One slot of a side as the controller shows it.
struct S_TRADE_SLOT_VIEW {
    static constexpr int kNameUnits = 32;
    bool bHasItem = false;
    int32_t nCount = 0;
    int32_t nState = 0;     // 0 a click buys, 1 a click shows the tooltip, 2 a buy is pending
    S_TRADE_POSITION position;
    int32_t nItemId = 0;
    int32_t anValues[2] = {};
    int32_t nPrice = 0;
    wchar_t szName[kNameUnits + 1] = {};
};

// A character as the controller needs it: id, actor kind and name.
struct S_TRADE_PLAYER {
    static constexpr int kNameUnits = 32;
    int32_t nId = 0;
    int32_t nKind = 0;
    wchar_t szName[kNameUnits + 1] = {};
};

class ITradeControllerSource {
public:
    static constexpr int32_t kSides = 2;
    static constexpr int32_t kSlots = 60;
    static constexpr int32_t kPairs = 20;

    virtual ~ITradeControllerSource() = default;

    // False for a side or slot outside the grid; an empty slot answers true without an item.
    virtual bool GetSlot(int32_t side, int32_t slot, S_TRADE_SLOT_VIEW& out) = 0;
    // The slot numbers of the occupied slots of a side in display order (at most kSlots); their count.
    virtual int32_t GetDisplayOrder(int32_t side, int32_t* slots) = 0;
    // The side and slot whose item sits at the bag position; false when none.
    virtual bool FindPosition(const S_TRADE_POSITION& position, int32_t& side, int32_t& slot) = 0;
    virtual void ClearSide(int32_t side) = 0;
    virtual void SetSlotState(const S_TRADE_POSITION& position, int32_t state) = 0;
    // Sets the grid's current pair (the bag position a price request points to); a pointer to it
    // that stays valid.
    virtual S_TRADE_POSITION* SetCurrentPair(const S_TRADE_POSITION& position) = 0;
    // Takes the first free pending pair for the position: a pointer that stays valid while the pair
    // is pending, or null when all are in use.
    virtual S_TRADE_POSITION* AddPendingPair(const S_TRADE_POSITION& position) = 0;
    virtual void RemovePendingPair(const S_TRADE_POSITION& position) = 0;
    // The sale title the window edits (at most 10 characters) and the confirmed titles.
    virtual const wchar_t* GetSaleTitle() = 0;
    virtual void SetSaleTitle(const wchar_t* text) = 0;
    virtual const wchar_t* GetOwnConfirmedTitle() = 0;
    virtual const wchar_t* GetOtherTitle() = 0;
    // The own player, the other player of the grid and the first selected target: false when missing.
    virtual bool GetOwnPlayer(S_TRADE_PLAYER& out) = 0;
    virtual bool GetOtherPlayer(S_TRADE_PLAYER& out) = 0;
    virtual bool GetSelectedTarget(S_TRADE_PLAYER& out) = 0;
    // The own player's flag bits.
    virtual uint32_t GetOwnFlags() = 0;
    virtual bool IsHudPanelVisible(int32_t panelId) = 0;
    // The tooltip record of a slot's item; null without one.
    virtual std::unique_ptr<ITooltipItemRecord> MakeTooltipRecord(int32_t side, int32_t slot) = 0;
    // The TooltipCompare user option.
    virtual int GetTooltipCompare() = 0;
};

// Never null: the fallback when nothing is installed.
ITradeControllerSource& GetTradeControllerSource();
// Installs the source (null puts the fallback back); returns the previous one.
ITradeControllerSource* SetTradeControllerSource(ITradeControllerSource* source);
