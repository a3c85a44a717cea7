#pragma once
// Items passing between characters: the exchange with a partner (each side offers up to ten items
// and money, both lock and confirm, and on the second confirmation the items and money change
// hands), another character's offered list of forty positions with the purchase list collected
// from it, and the own sale list of up to ten entries. The replies of category 11 and the notices
// of category 138 call the operations below; offered inventory slots are locked (1 for the
// exchange, 2 for the sale list). Positions and entries that arrive from requests are checked
// against their arrays; one outside them changes nothing.
#include "Client/GameState/Items/ItemSlot.h"

#include <cstdint>

class CGameStateTask;
class CInventory;
class CLocalPlayer;

// {count, index}: an inventory slot or an offered-list position; {0, -1} is free.
struct S_TRADE_ENTRY {
    int32_t nCount = 0;
    int32_t nIndex = -1;
};

// A partner's item as notices 138/4 and 138/5 carry it.
struct S_PARTNER_ITEM {
    uint32_t nPartnerId = 0;
    int32_t nSlot = 0;
    int32_t nCount = 0;
    int32_t nItemId = 0;
    S_ITEM_DETAILS details;
};

// The offered list as notice 138/11 carries it: position n holds anItemIds[n] (0: nothing).
struct S_OFFERED_LIST {
    uint32_t nOwnerId = 0;
    int32_t anItemIds[40] = {};
    int32_t anCounts[40] = {};
    int32_t anTotalPrices[40] = {};
    int32_t anLooks[40] = {};
};

class CCategory11State {
public:
    static constexpr int32_t kOfferEntries = 10;
    static constexpr int32_t kListPositions = 40;
    static constexpr int32_t kStackLimit = 99;
    // The item value that holds a list or sale price.
    static constexpr int kListPriceValue = 6;
    // Texts of text table 3.
    enum : int32_t { TEXT_MONEY_GAINED = 167, TEXT_PAID = 169, TEXT_MONEY_GIVEN = 1362, TEXT_GIVEN = 1361, TEXT_SOLD = 164 };

    explicit CCategory11State(CGameStateTask& owner) : m_Owner(owner) {}
    CCategory11State(const CCategory11State&) = delete;
    CCategory11State& operator=(const CCategory11State&) = delete;

    // Back to a client with no exchange and no list (the items are deleted).
    void Clear();

    // Replies of category 11 (status 1).
    void SetOwnRequest(uint32_t targetId);                 // 11/1
    void AnswerInvitation(uint8_t accept);                 // 11/2
    void SetOwnMoney(uint32_t amount) { m_nOwnMoney = amount; }   // 11/3
    // 11/4, 11/5: entry e takes n of inventory slot s; the entry's previous slot is returned
    // (-1 when none). Nothing for e outside 0..9 or s outside 0..70 (-1 returned).
    int32_t SetOwnOfferEntry(int32_t e, int32_t s, int32_t n);
    // 11/6: the entry's slot is returned (-1 when none or e outside 0..9).
    int32_t RemoveOwnOfferEntry(int32_t e);
    void SetOwnLocked() { m_nOwnLocked = 1; }              // 11/7
    void Unlock();                                         // 11/8
    void CancelExchange();                                 // 11/9
    void ConfirmOwn();                                     // 11/10
    void ClearPurchaseList();                              // 11/12, 11/17
    void AddPurchase(int32_t position, int32_t count);     // 11/14
    void RemovePurchase(int32_t entry, int32_t oneUnit);   // 11/15
    void BuyPurchaseList();                                // 11/16
    // 11/18: the entry listed (10 when none was free or s is outside 0..70).
    int32_t AddSaleEntry(int32_t price, int32_t s, int32_t n);
    // 11/19: the inventory slot returned (-1 when none).
    int32_t RemoveSaleEntry(int32_t e);
    void SettleSaleList();                                 // 11/20
    void CloseList();                                      // 11/21, 138/21, list failures

    // Notices of category 138: 1 when applied, 0 when refused.
    int32_t SetInvitation(uint32_t inviterId);             // 138/1
    int32_t SetAnswer(uint32_t characterId, int32_t code); // 138/2
    int32_t SetPartnerMoney(uint32_t characterId, uint32_t amount);   // 138/3
    int32_t SetPartnerItem(const S_PARTNER_ITEM& item, int32_t longForm);   // 138/4, 138/5
    int32_t RemovePartnerItem(uint32_t characterId, int32_t slot);    // 138/6
    int32_t SetPartnerLocked(uint32_t characterId);        // 138/7
    int32_t SetPartnerUnlocked(uint32_t characterId);      // 138/8
    int32_t OtherSideCancelled(uint32_t characterId);      // 138/9
    int32_t SetPartnerConfirmed(uint32_t characterId);     // 138/10
    int32_t SetOfferedList(const S_OFFERED_LIST& list);    // 138/11

    // Reading.
    bool IsActive() const { return m_nActive != 0; }
    bool IsInvitationPending() const { return m_nInvitationPending != 0; }
    bool IsOwnRequestPending() const { return m_nOwnRequestPending != 0; }
    uint32_t GetPartnerId() const { return m_nPartnerId; }
    uint32_t GetInviterId() const { return m_nInviterId; }
    uint32_t GetRequestTargetId() const { return m_nRequestTargetId; }
    uint32_t GetListOwnerId() const { return m_nListOwnerId; }
    int32_t GetLastPartner() const { return m_nLastPartner; }
    int32_t GetLastAnswer() const { return m_nLastAnswer; }
    int32_t GetLastPartnerSlot() const { return m_nLastPartnerSlot; }
    uint32_t GetOwnMoney() const { return m_nOwnMoney; }
    uint32_t GetPartnerMoney() const { return m_nPartnerMoney; }
    uint32_t GetPurchaseTotal() const { return m_nPurchaseTotal; }
    uint32_t GetSaleTotal() const { return m_nSaleTotal; }
    int32_t GetPurchaseEntries() const { return m_nPurchaseEntries; }
    bool IsOwnLocked() const { return m_nOwnLocked != 0; }
    bool IsOwnConfirmed() const { return m_nOwnConfirmed != 0; }
    bool IsPartnerLocked() const { return m_nPartnerLocked != 0; }
    bool IsPartnerConfirmed() const { return m_nPartnerConfirmed != 0; }
    const S_TRADE_ENTRY& GetOwnOffer(int32_t e) const { return m_aOwnOffer[Entry(e)]; }
    const S_TRADE_ENTRY& GetPurchase(int32_t e) const { return m_aPurchase[Entry(e)]; }
    const S_TRADE_ENTRY& GetSale(int32_t e) const { return m_aSale[Entry(e)]; }
    const S_ITEM_SLOT* GetPartnerSlot(int32_t e) const { return e >= 0 && e < kOfferEntries ? &m_aPartner[e] : nullptr; }
    const S_ITEM_SLOT* GetListSlot(int32_t p) const { return p >= 0 && p < kListPositions ? &m_aList[p] : nullptr; }

private:
    static int32_t Entry(int32_t e) { return e >= 0 && e < kOfferEntries ? e : 0; }
    CInventory& Inventory() const;
    CLocalPlayer* OwnPlayer() const;
    // Unlocks inventory slot s and gives it back n unless it holds a single item.
    void ReturnToSlot(int32_t s, int32_t n);
    uint32_t UnitPrice(int32_t position) const;
    void FreePurchase(int32_t e);
    void ReleaseSaleList();
    void CompleteExchange();
    void EndExchange();

    CGameStateTask& m_Owner;
    uint32_t m_nListOwnerId = 0;
    S_TRADE_ENTRY m_aOwnOffer[kOfferEntries];
    S_ITEM_SLOT m_aPartner[kOfferEntries];
    S_ITEM_SLOT m_aList[kListPositions];
    S_TRADE_ENTRY m_aPurchase[kOfferEntries];
    S_TRADE_ENTRY m_aSale[kOfferEntries];
    int32_t m_nActive = 0;
    int32_t m_nOwnRequestPending = 0;
    int32_t m_nInvitationPending = 0;
    uint32_t m_nOwnMoney = 0;
    uint32_t m_nPartnerMoney = 0;
    uint32_t m_nRequestTargetId = 0;
    uint32_t m_nInviterId = 0;
    uint32_t m_nPartnerId = 0;
    int32_t m_nLastPartnerSlot = 0;
    int32_t m_nOwnLocked = 0;
    int32_t m_nOwnConfirmed = 0;
    int32_t m_nPartnerLocked = 0;
    int32_t m_nPartnerConfirmed = 0;
    int32_t m_nLastAnswer = 0;
    int32_t m_nLastPartner = 0;
    uint32_t m_nPurchaseTotal = 0;
    uint32_t m_nSaleTotal = 0;
    int32_t m_nPurchaseEntries = 0;
};
