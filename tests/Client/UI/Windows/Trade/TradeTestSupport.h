/*
 * Answers the trade controller's questions from plain public arrays, which tests fill before a
 * call and inspect after it. Put places items in the slot grid; the lookups by slot, by position
 * and by display order all read that same grid. The current pair, the pending pairs and the title
 * live in the object, and the pointers handed out lead straight into it, so it must outlive
 * whoever uses them. Clearing a side is only counted.
 */
#pragma once
// The trade controller's game side for its tests: a grid of two sides the test fills with Put, the
// pending pairs and the sale title it keeps, the players it names, and the tooltip records its
// slots give when the test sets an equipment type.
#include "Client/UI/Windows/Trade/TradeControllerSource.h"
#include "Client/UI/Windows/Tooltip/TooltipSources.h"
#include "../FakeTooltipRecord.h"

#include <cstdint>
#include <cwchar>
#include <memory>

namespace tradetest {

class CFakeTrade : public ITradeControllerSource {
public:
    // Puts an item at a bag position into slot n of a side.
    void Put(int32_t side, int32_t n, uint32_t page, uint32_t bagSlot, int32_t price, int32_t state = 0)
    {
        // The slot is reset first, so nothing of an earlier item in it survives a second Put.
        S_TRADE_SLOT_VIEW& s = slots[side][n];
        s = S_TRADE_SLOT_VIEW();
        s.bHasItem = true;
        s.nCount = 1;
        s.nState = state;
        s.position = S_TRADE_POSITION{page, bagSlot};
        s.nItemId = 500 + n;
        s.nPrice = price;
        std::wcsncpy(s.szName, L"Lamp", S_TRADE_SLOT_VIEW::kNameUnits);
    }
    bool GetSlot(int32_t side, int32_t n, S_TRADE_SLOT_VIEW& out) override
    {
        // Emptied before the range check, so a refused call leaves no old data behind. True means
        // only that the slot exists; whether it holds an item is for bHasItem to say.
        out = S_TRADE_SLOT_VIEW();
        if (side < 0 || side >= kSides || n < 0 || n >= kSlots)
            return false;
        out = slots[side][n];
        return true;
    }
    int32_t GetDisplayOrder(int32_t side, int32_t* out) override
    {
        // Lists the occupied slots in rising order: items in slots 1 and 4 give {1, 4} and 2. The
        // caller's array needs room for kSlots numbers.
        int32_t count = 0;
        for (int32_t n = 0; n < kSlots; ++n)
            if (slots[side][n].bHasItem)
                out[count++] = n;
        return count;
    }
    bool FindPosition(const S_TRADE_POSITION& position, int32_t& side, int32_t& n) override
    {
        // The results themselves are the loop variables, so they are right only when true is
        // returned; after a miss they stand one past the end.
        for (side = 0; side < kSides; ++side)
            for (n = 0; n < kSlots; ++n)
                if (slots[side][n].bHasItem && slots[side][n].position == position)
                    return true;
        return false;
    }
    // The slots stay as they are, so a test can still read them after a close.
    void ClearSide(int32_t side) override { ++cleared[side]; }
    void SetSlotState(const S_TRADE_POSITION& position, int32_t state) override
    {
        for (auto& side : slots)
            for (S_TRADE_SLOT_VIEW& s : side)
                if (s.bHasItem && s.position == position)
                    s.nState = state;
    }
    S_TRADE_POSITION* SetCurrentPair(const S_TRADE_POSITION& position) override
    {
        // There is one current pair, so the next call overwrites what an earlier pointer shows.
        current = position;
        return &current;
    }
    S_TRADE_POSITION* AddPendingPair(const S_TRADE_POSITION& position) override
    {
        // Takes the first empty entry; null tells the caller that all are in use.
        for (int32_t n = 0; n < kPairs; ++n)
            if (pairs[n].IsEmpty()) {
                pairs[n] = position;
                return &pairs[n];
            }
        return nullptr;
    }
    void RemovePendingPair(const S_TRADE_POSITION& position) override
    {
        // If position refers to an entry of pairs, clearing that entry empties position as well,
        // and the rest of the loop then only resets entries that are already empty.
        for (S_TRADE_POSITION& p : pairs)
            if (p == position)
                p = S_TRADE_POSITION();
    }
    const wchar_t* GetSaleTitle() override { return title; }
    // Copies at most 10 units into an array of 11 whose last unit stays zero, so a longer title is
    // cut but still terminated.
    void SetSaleTitle(const wchar_t* text) override { std::wcsncpy(title, text, 10); }
    const wchar_t* GetOwnConfirmedTitle() override { return L"Mine"; }
    const wchar_t* GetOtherTitle() override { return L"Theirs"; }
    bool GetOwnPlayer(S_TRADE_PLAYER& out) override
    {
        out = own;
        return true;
    }
    bool GetOtherPlayer(S_TRADE_PLAYER& out) override
    {
        // An id of 0 stands for no player; out is filled either way.
        out = other;
        return other.nId != 0;
    }
    bool GetSelectedTarget(S_TRADE_PLAYER& out) override
    {
        out = target;
        return target.nId != 0;
    }
    uint32_t GetOwnFlags() override { return 0; }
    bool IsHudPanelVisible(int32_t) override { return false; }
    std::unique_ptr<ITooltipItemRecord> MakeTooltipRecord(int32_t side, int32_t n) override
    {
        // A null result is the normal answer until a test sets recordType, and also for an empty
        // slot or one out of range.
        if (recordType < 0 || side < 0 || side >= kSides || n < 0 || n >= kSlots || !slots[side][n].bHasItem)
            return nullptr;
        return std::make_unique<CFakeTooltipRecord>(static_cast<uint32_t>(slots[side][n].nItemId), recordType);
    }
    int GetTooltipCompare() override { return 0; }

    S_TRADE_SLOT_VIEW slots[kSides][kSlots];
    S_TRADE_POSITION current;
    S_TRADE_POSITION pairs[kPairs];
    wchar_t title[11] = {};
    int cleared[kSides] = {};
    S_TRADE_PLAYER own{7, 1, {}};
    S_TRADE_PLAYER other{8, 2, {}};
    S_TRADE_PLAYER target{};
    // The equipment type of the records the slots give; negative: no records.
    int32_t recordType = -1;
};

} // namespace tradetest
