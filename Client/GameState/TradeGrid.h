#pragma once
// The trade grid: two sides of up to sixty priced items, side 0 the own character's, side 1 one
// other character's. A slot names its item instance by two words and holds the item, its count
// and its price (stackable items of one id share a price). The grid keeps a display order per
// side, a title of up to 10 characters, twenty instance-word pairs of buys in progress and the
// other party's id. The category-11 replies and category-138 notices change it; the sale windows
// read it.
#include "Client/GameState/Items/ItemInfo.h"

#include <cstdint>
#include <memory>

class CGameStateTask;
struct S_TARGET;

struct S_TRADE_WORDS {
    uint32_t nLow = 0;
    uint32_t nHigh = 0;
    bool IsEmpty() const { return nLow == 0 && nHigh == 0; }
    bool operator==(const S_TRADE_WORDS& o) const { return nLow == o.nLow && nHigh == o.nHigh; }
};

struct S_TRADE_SLOT {
    int32_t nCount = 0;      // -1 for an item that does not stack
    int32_t nChanged = 0;    // 1 once the details arrived
    S_TRADE_WORDS words;     // 0, 0: empty
    std::unique_ptr<S_ITEM_INFO> pItem;
    int32_t nWord = 0;
};

// One entry of a side's list (reply 11/46) or of a slot notice.
struct S_TRADE_GRID_ITEM {
    S_TRADE_WORDS words;
    int32_t nItemId = 0;
    int32_t nCount = 0;
    int32_t nPrice = 0;
};

class CTradeGrid {
public:
    static constexpr int32_t kSides = 2;
    static constexpr int32_t kSlots = 60;
    static constexpr int32_t kPairs = 20;
    static constexpr int32_t kTitleUnits = 10;
    // The item value that holds a grid price.
    static constexpr int kGridPriceValue = 5;

    explicit CTradeGrid(CGameStateTask& owner) : m_Owner(owner) {}
    CTradeGrid(const CTradeGrid&) = delete;
    CTradeGrid& operator=(const CTradeGrid&) = delete;

    // Deletes every item, then zeroes slots, order, title, pairs and the other party.
    void Clear();

    // Reading (positions outside the arrays answer as the accessors below say).
    const S_TRADE_SLOT& GetSlot(int32_t side, int32_t n) const;
    int32_t GetOrder(int32_t side, int32_t n) const;
    const S_TRADE_WORDS& GetPair(int32_t n) const { return m_aPairs[n >= 0 && n < kPairs ? n : 0]; }
    static int32_t GetSlotPrice(const S_TRADE_SLOT& slot);
    // The first instance word of slot n's item; 0 for n outside the side or a slot without one.
    uint32_t GetSlotFirstWord(int32_t side, int32_t n) const;
    int32_t FindSide(const S_TRADE_WORDS& words) const;
    const S_ITEM_INFO* FindItem(const S_TRADE_WORDS& words) const;
    S_TRADE_SLOT* FindSlot(const S_TRADE_WORDS& words, int32_t& side);
    int32_t GetStackTotal(int32_t side, int32_t n) const;
    int32_t GetDisplayRank(int32_t side, int32_t slotNumber) const;
    const wchar_t* GetTitle() const { return m_szTitle; }
    uint32_t GetOtherPartyId() const { return m_nOtherPartyId; }
    const S_TRADE_WORDS& GetCurrentPair() const { return m_CurrentPair; }
    void SetCurrentPair(const S_TRADE_WORDS& words) { m_CurrentPair = words; }

    // Changes for the windows.
    void SetTitle(const wchar_t* text);
    int32_t AddPair(const S_TRADE_WORDS& words);
    void RemovePair(const S_TRADE_WORDS& words);
    void ClearSide(int32_t side);
    void SetCountByWords(const S_TRADE_WORDS& words, int32_t count);
    void SetSlotState(const S_TRADE_WORDS& words, int32_t state);
    int32_t BuildOrder(int32_t side, int32_t* buffer, int32_t n);

    // Server-driven.
    int32_t SetSlot(int32_t side, int32_t slot, const S_TRADE_GRID_ITEM& item);
    void UpdateSlot(int32_t side, const S_TRADE_GRID_ITEM& item);
    void Compact(int32_t side);
    void SpreadPrice(int32_t side, const S_TRADE_SLOT& priced);
    // Reply 11/46 for the character named by its request: the side filled from the entries.
    void ApplySideReply(uint32_t characterId, const char* utf8Title, const S_TRADE_GRID_ITEM* items, int32_t count);
    // Reply 11/47: the long details for the first slot with the words.
    void ApplyDetailsReply(const S_TRADE_WORDS& words, const S_ITEM_DETAILS& details);
    // Reply 11/45: a new price for the first slot with the words, spread over its side.
    void ApplyPriceReply(const S_TRADE_WORDS& words, int32_t price);
    // Reply 11/51: the own player's title becomes the grid's.
    void ApplyTitleReply();
    // Notice 138/50: 1 when applied, 0 when the sender was refused.
    int32_t ApplySlotNotice(uint32_t senderIndex, const S_TRADE_GRID_ITEM& item);
    // Notice 138/51: the sender's title; 1 when applied.
    int32_t ApplyTitleNotice(uint32_t senderIndex, const char* utf8Title);

private:
    S_TRADE_SLOT& Slot(int32_t side, int32_t n) { return m_aSlots[side][n]; }
    static void EmptySlot(S_TRADE_SLOT& slot);

    CGameStateTask& m_Owner;
    S_TRADE_SLOT m_aSlots[kSides][kSlots];
    int32_t m_anOrder[kSides][kSlots] = {};
    wchar_t m_szTitle[kTitleUnits + 1] = {};
    S_TRADE_WORDS m_CurrentPair;
    int32_t m_nWindowWord = 0;
    S_TRADE_WORDS m_aPairs[kPairs];
    uint32_t m_nOtherPartyId = 0;
};

// The order of two trade slots: a slot with an item first, then the kind sort key, the item id
// and the instance words as one unsigned 64-bit number (high word second), all ascending.
bool CompareTradeSlots(const S_TRADE_SLOT& a, const S_TRADE_SLOT& b);
