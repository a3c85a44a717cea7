// The inventory controller's source over the game state: the amount beside the money and the
// listed items come from the category-11 state's exchange offer.
#include "Client/App/Sources/GameInventorySource.h"
#include "Client/GameState/GameStateTask.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

class GameInventorySource : public ::testing::Test {
protected:
    void SetUp() override { g_GameStateTask.ClearGameState(); }
    void TearDown() override { g_GameStateTask.ClearGameState(); }

    CGameInventorySource source;
};

TEST_F(GameInventorySource, TheAmountBesideTheMoneyIsTheOwnMoneyOffer)
{
    EXPECT_EQ(0u, source.GetFeeAmount());
    g_GameStateTask.GetCategory11State().SetOwnMoney(1250);
    EXPECT_EQ(1250u, source.GetFeeAmount());
    g_GameStateTask.ClearGameState();
    EXPECT_EQ(0u, source.GetFeeAmount());
}

TEST_F(GameInventorySource, ListedItemsAreTheSlotsOfTheOwnOfferEntries)
{
    CCategory11State& trade = g_GameStateTask.GetCategory11State();
    EXPECT_EQ(-1, trade.SetOwnOfferEntry(3, 14, 0));
    struct S_CASE {
        int32_t entry;
        int32_t slot;
    } cases[] = {{3, 14}, {0, -1}, {9, -1}, {-1, -1}, {10, -1}};
    for (const S_CASE& c : cases)
        EXPECT_EQ(c.slot, source.GetListedItemSlot(c.entry)) << c.entry;
}

} // namespace

}  // namespace CALYXO_TEST_FILE
