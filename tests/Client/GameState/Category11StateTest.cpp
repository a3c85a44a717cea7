// The exchange, the offered list with its purchase list and the sale list: stacking of purchases,
// one-unit removal, the confirmations that complete an exchange, an offer cancelled, and entries
// and positions outside their arrays.
#include "ItemTablesFixture.h"

#include "Client/GameState/Category11State.h"

namespace CALYXO_TEST_FILE {

namespace {

using namespace items;

constexpr uint32_t kPartner = 0x01000020u;

// Runs the trade state on the item fixture's own player and inventory, so money and slot effects
// can be read directly beside the trade's own lists.
class TradeState : public CItemFixture {
protected:
    CCategory11State& Trade() { return task->GetCategory11State(); }
    // An offered list with potions at position 0 (unit price 10) and a sword at position 1.
    void OfferPotions()
    {
        // Prices are given per list position, not per unit: 2000 for 200 potions makes the unit
        // price of 10 that the purchase totals use.
        S_OFFERED_LIST list;
        list.nOwnerId = kPartner;
        list.anItemIds[0] = kPotion;
        list.anCounts[0] = 200;
        list.anTotalPrices[0] = 2000;
        list.anItemIds[1] = kSword;
        list.anCounts[1] = 1;
        list.anTotalPrices[1] = 700;
        ASSERT_EQ(1, Trade().SetOfferedList(list));
    }
    // An exchange open with the partner.
    void OpenExchange()
    {
        // The invitation must come first, because the answer applies to the partner it recorded.
        // Answer 1 opens the exchange.
        Trade().SetInvitation(kPartner);
        Trade().AnswerInvitation(1);
        ASSERT_TRUE(Trade().IsActive());
    }
};

TEST_F(TradeState, OneHundredFiftyTakeTwoEntriesAndTenMoreFillTheSecond)
{
    OfferPotions();
    // An entry holds at most 99 units, so 150 split into 99 and 51, at 10 each 1500 in total.
    Trade().AddPurchase(0, 150);
    EXPECT_EQ(99, Trade().GetPurchase(0).nCount);
    EXPECT_EQ(51, Trade().GetPurchase(1).nCount);
    EXPECT_EQ(2, Trade().GetPurchaseEntries());
    EXPECT_EQ(1500u, Trade().GetPurchaseTotal());
    // The ten go into the entry that still has room, 51 + 10 = 61, and no third entry is opened.
    Trade().AddPurchase(0, 10);
    EXPECT_EQ(99, Trade().GetPurchase(0).nCount);
    EXPECT_EQ(61, Trade().GetPurchase(1).nCount);
    EXPECT_EQ(2, Trade().GetPurchaseEntries());
    EXPECT_EQ(1600u, Trade().GetPurchaseTotal());
}

TEST_F(TradeState, RemovingOneUnitFreesAnEntryOfOne)
{
    OfferPotions();
    Trade().AddPurchase(0, 1);
    Trade().AddPurchase(1, 1);   // the sword does not stack: one entry of -1
    EXPECT_EQ(-1, Trade().GetPurchase(1).nCount);
    Trade().RemovePurchase(0, 1);
    EXPECT_EQ(0, Trade().GetPurchase(0).nCount);
    // A freed entry has count 0 and index -1. The sword stays at entry 1 instead of moving up, so
    // only its 700 remains in the total.
    EXPECT_EQ(-1, Trade().GetPurchase(0).nIndex);
    EXPECT_EQ(1, Trade().GetPurchaseEntries());
    EXPECT_EQ(700u, Trade().GetPurchaseTotal());
}

TEST_F(TradeState, TheSecondConfirmationCompletesTheExchange)
{
    OpenExchange();
    Put(20, kPotion, 20);
    own->m_nMoney = 100;
    Trade().SetOwnMoney(30);
    // The result is -1 here although the offer takes effect, and also -1 for refused positions
    // further down, so the slots have to be looked at to tell the two apart.
    EXPECT_EQ(-1, Trade().SetOwnOfferEntry(0, 20, 20));
    S_PARTNER_ITEM item;
    item.nPartnerId = kPartner;
    item.nSlot = 3;
    item.nCount = 4;
    item.nItemId = kPotion;
    ASSERT_EQ(1, Trade().SetPartnerItem(item, 0));
    ASSERT_EQ(1, Trade().SetPartnerMoney(kPartner, 50));

    EXPECT_EQ(1, Trade().SetPartnerConfirmed(kPartner));
    EXPECT_EQ(1, Trade().SetPartnerConfirmed(kPartner));   // again: only the flag
    EXPECT_TRUE(Trade().IsPartnerConfirmed());
    EXPECT_TRUE(Trade().IsActive());
    // One side's confirmation moves nothing: the 30 offered are still part of the player's 100.
    EXPECT_EQ(100, own->m_nMoney);

    // With the partner already confirmed, this call settles both sides at once: money, outgoing
    // stack and incoming items.
    Trade().ConfirmOwn();
    EXPECT_FALSE(Trade().IsActive());
    EXPECT_EQ(120, own->m_nMoney);                     // 100 - 30 + 50
    EXPECT_EQ(0, Inventory().GetSlot(20).nCount);       // the whole stack left
    EXPECT_EQ(kPotion, Inventory().GetSlot(11).ItemId());   // the partner's potions arrived
    EXPECT_EQ(4, Inventory().GetSlot(11).nCount);
    // A completed exchange leaves 1 as the last partner, whereas a cancelled or refused one leaves
    // the partner's id.
    EXPECT_EQ(1, Trade().GetLastPartner());
}

TEST_F(TradeState, OfferingFiveOfTwentyAndCancellingRestoresTheSlot)
{
    OpenExchange();
    Put(15, kPotion, 20);
    Trade().SetOwnOfferEntry(2, 15, 5);
    // The offered five leave the slot at once, 20 - 5 = 15, and the lock value 1 marks it as part
    // of an exchange. Cancelling has to undo both.
    EXPECT_EQ(15, Inventory().GetSlot(15).nCount);
    EXPECT_EQ(1, Inventory().GetSlot(15).nLock);
    Trade().CancelExchange();
    EXPECT_EQ(20, Inventory().GetSlot(15).nCount);
    EXPECT_EQ(0, Inventory().GetSlot(15).nLock);
    EXPECT_EQ(-1, Trade().GetOwnOffer(2).nIndex);
    EXPECT_EQ(static_cast<int32_t>(kPartner), Trade().GetLastPartner());
}

TEST_F(TradeState, EntriesAndPositionsOutsideTheirArraysChangeNothing)
{
    OfferPotions();
    Put(15, kPotion, 20);
    struct Case { int32_t entry, slot; };
    // Entries 10 and -1 are tried with a valid slot, and slots 71 and -1 with a valid entry, so
    // each bound is tested alone.
    for (const Case c : {Case{10, 15}, Case{-1, 15}, Case{0, 71}, Case{0, -1}}) {
        EXPECT_EQ(-1, Trade().SetOwnOfferEntry(c.entry, c.slot, 5)) << c.entry << " " << c.slot;
        EXPECT_EQ(20, Inventory().GetSlot(15).nCount);
    }
    EXPECT_EQ(-1, Trade().RemoveOwnOfferEntry(10));
    for (const int32_t position : {40, -1, 1000}) {
        Trade().AddPurchase(position, 5);
        EXPECT_EQ(0, Trade().GetPurchaseEntries()) << position;
    }
    Trade().RemovePurchase(12, 0);
    EXPECT_EQ(0u, Trade().GetPurchaseTotal());
    // A refused sale entry is reported as kOfferEntries, not as -1 like the other refusals here.
    EXPECT_EQ(CCategory11State::kOfferEntries, Trade().AddSaleEntry(100, 71, 1));
    EXPECT_EQ(-1, Trade().RemoveSaleEntry(10));
    EXPECT_EQ(0u, Trade().GetSaleTotal());
}

TEST_F(TradeState, ARefusedInvitationRemembersTheInviterAndOpensNothing)
{
    Trade().SetInvitation(kPartner);
    Trade().AnswerInvitation(0);
    EXPECT_FALSE(Trade().IsActive());
    // Refusing clears the current partner, but the inviter is still remembered as the last one.
    EXPECT_EQ(0u, Trade().GetPartnerId());
    EXPECT_EQ(static_cast<int32_t>(kPartner), Trade().GetLastPartner());
}

TEST_F(TradeState, ASaleListedAndSettledPaysTheSaleTotal)
{
    Put(12, kPotion, 30);
    own->m_nMoney = 5;
    // The 40 is the price of all ten units together, as the sale total below shows. The result is
    // the entry used, here the first.
    EXPECT_EQ(0, Trade().AddSaleEntry(40, 12, 10));
    EXPECT_EQ(20, Inventory().GetSlot(12).nCount);
    // A slot in the sale list is locked with 2, distinct from the 1 of an exchange.
    EXPECT_EQ(2, Inventory().GetSlot(12).nLock);
    EXPECT_EQ(40u, Trade().GetSaleTotal());
    // Settling pays 5 + 40 = 45 and releases the lock. The ten units already taken out of the slot
    // are sold, so its count stays 20.
    Trade().SettleSaleList();
    EXPECT_EQ(45, own->m_nMoney);
    EXPECT_EQ(0, Inventory().GetSlot(12).nLock);
    EXPECT_EQ(20, Inventory().GetSlot(12).nCount);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
