// The trade grid: stack totals and the display order, the slots' first words, a price spread
// over a side, the pairs of buys in progress, a side filled from its reply, and slot notices
// from a stranger.
#include "ItemTablesFixture.h"

#include "Client/GameState/TradeGrid.h"

namespace CALYXO_TEST_FILE {

namespace {

using namespace items;

constexpr uint32_t kOther = 0x01000030u;

S_TRADE_GRID_ITEM Item(uint32_t low, int32_t itemId, int32_t count, int32_t price)
{
    S_TRADE_GRID_ITEM item;
    item.words = {low, 1};
    item.nItemId = itemId;
    item.nCount = count;
    item.nPrice = price;
    return item;
}

class TradeGridState : public CItemFixture {
protected:
    CTradeGrid& Grid() { return task->GetTradeGrid(); }
    // The own side: potions of 5 and 7 in slots 0 and 2, a sword in slot 1.
    void FillOwnSide()
    {
        const S_TRADE_GRID_ITEM items[] = {Item(10, kPotion, 5, 20), Item(11, kSword, -1, 300), Item(12, kPotion, 7, 20)};
        Grid().ApplySideReply(kOwnId, "", items, 3);
    }
};

TEST_F(TradeGridState, StackTotalsCountEveryStackAndTheOrderListsOneOfThem)
{
    FillOwnSide();
    EXPECT_EQ(12, Grid().GetStackTotal(0, 0));
    EXPECT_EQ(12, Grid().GetStackTotal(0, 2));
    EXPECT_EQ(-1, Grid().GetStackTotal(0, 1));
    EXPECT_EQ(0, Grid().GetStackTotal(0, 60));
    int32_t order[CTradeGrid::kSlots] = {};
    EXPECT_EQ(2, Grid().BuildOrder(0, order, CTradeGrid::kSlots));
    // The sword's kind sorts before the potion's.
    EXPECT_EQ(1, order[0]);
    EXPECT_EQ(0, order[1]);
    EXPECT_EQ(0, Grid().BuildOrder(0, order, 59));
    EXPECT_EQ(2, Grid().GetDisplayRank(0, 0));
    EXPECT_EQ(-1, Grid().GetDisplayRank(0, 2));
}

// A slot's first instance word: that of the item it holds, 0 for an empty slot and for numbers
// outside the side.
TEST_F(TradeGridState, ASlotsFirstWordIsItsItemsInstanceWord)
{
    FillOwnSide();
    const struct {
        int32_t side, n;
        uint32_t word;
    } cases[] = {{0, 0, 10}, {0, 1, 11}, {0, 2, 12}, {0, 3, 0}, {0, 60, 0}, {0, -1, 0}, {1, 0, 0}, {2, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.word, Grid().GetSlotFirstWord(c.side, c.n)) << c.side << ", " << c.n;
}

TEST_F(TradeGridState, APriceReplySpreadsOverTheSameStackableItem)
{
    FillOwnSide();
    Grid().SetCurrentPair({10, 1});
    Grid().ApplyPriceReply({12, 1}, 35);
    EXPECT_EQ(35, CTradeGrid::GetSlotPrice(Grid().GetSlot(0, 0)));
    EXPECT_EQ(35, CTradeGrid::GetSlotPrice(Grid().GetSlot(0, 2)));
    EXPECT_EQ(300, CTradeGrid::GetSlotPrice(Grid().GetSlot(0, 1)));
    EXPECT_TRUE(Grid().GetCurrentPair().IsEmpty());
}

TEST_F(TradeGridState, APairHeldAlreadyIsNotAddedTwice)
{
    EXPECT_EQ(0, Grid().AddPair({3, 1}));
    EXPECT_EQ(-1, Grid().AddPair({3, 1}));
    EXPECT_EQ(1, Grid().AddPair({4, 1}));
    for (uint32_t n = 5; n < 5 + CTradeGrid::kPairs - 2; ++n)
        EXPECT_LE(0, Grid().AddPair({n, 1}));
    EXPECT_EQ(-1, Grid().AddPair({100, 1}));   // all twenty in use
    Grid().RemovePair({3, 1});
    EXPECT_EQ(0, Grid().AddPair({100, 1}));
}

TEST_F(TradeGridState, ItemsWithoutTheTradeFlagStayOffTheGrid)
{
    const S_TRADE_GRID_ITEM items[] = {Item(20, kCap, -1, 10), Item(21, kPotion, 3, 10)};
    Grid().ApplySideReply(kOwnId, "", items, 2);
    // The cap's slot stays empty and the potion moves up.
    EXPECT_EQ(kPotion, Grid().GetSlot(0, 0).pItem ? Grid().GetSlot(0, 0).pItem->nItemId : 0);
    EXPECT_TRUE(Grid().GetSlot(0, 1).words.IsEmpty());
}

TEST_F(TradeGridState, AnotherCharactersSideTakesItsTitle)
{
    CPlayerCharacter* other = static_cast<CPlayerCharacter*>(task->FindOrCreateActor(kOther));
    ASSERT_NE(nullptr, other);
    const S_TRADE_GRID_ITEM items[] = {Item(30, kHerb, 4, 8)};
    Grid().ApplySideReply(kOther, "Herbs", items, 1);
    EXPECT_EQ(kOther, Grid().GetOtherPartyId());
    EXPECT_STREQ(L"Herbs", other->GetTitle());
    EXPECT_EQ(1, Grid().FindSide({30, 1}));
    EXPECT_NE(nullptr, Grid().FindItem({30, 1}));
}

TEST_F(TradeGridState, ASlotNoticeFromANonTargetIsRefused)
{
    task->FindOrCreateActor(kOther);
    const S_TRADE_GRID_ITEM items[] = {Item(30, kHerb, 4, 8)};
    Grid().ApplySideReply(kOther, "", items, 1);
    // The other party is not the current target: nothing changes.
    EXPECT_EQ(0, Grid().ApplySlotNotice(5000, Item(30, kHerb, 0, 0)));
    EXPECT_EQ(4, Grid().GetSlot(1, 0).nCount);
}

TEST_F(TradeGridState, ASlotUpdateWithCountZeroEmptiesAndCompacts)
{
    FillOwnSide();
    Grid().UpdateSlot(0, Item(10, kPotion, 0, 20));
    EXPECT_EQ(kSword, Grid().GetSlot(0, 0).pItem->nItemId);
    EXPECT_EQ(7, Grid().GetSlot(0, 1).nCount);
    EXPECT_TRUE(Grid().GetSlot(0, 2).words.IsEmpty());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
