// The inventory controller's source over the game state: the amount beside the money and the
// listed items come from the category-11 state's exchange offer, and enchanting with a material
// is the look-change check.
#include "Client/App/Sources/GameInventorySource.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/ActorWorld.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/Items/ItemSlot.h"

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

// The slot view's kind is the item's own kind id (item-table column 1), which names the
// materials (56, 59) and the items used without a skill (57), not the kind table's code.
TEST_F(GameInventorySource, TheSlotViewCarriesTheItemsKindId)
{
    CInventory& inventory = g_GameStateTask.GetInventory();
    S_ITEM_SLOT* material = inventory.EditSlot(11);
    material->pItem = MakeItem(108);
    material->pItem->anValues[2] = 59;
    material->pItem->anKindValues[2] = 3;
    material->nCount = 2;
    S_INVENTORY_SLOT_VIEW view;
    ASSERT_TRUE(source.GetSlot(11, view));
    ASSERT_TRUE(view.bHasItem);
    EXPECT_EQ(59, view.item.nKindCode);
}

// A kind-59 material applied to an item worn in an equipment slot: the look change refuses it with
// 6403, where the combination check would have answered for the material's missing code.
TEST_F(GameInventorySource, EnchantingAWornItemIsRefusedByTheLookChangeCheck)
{
    constexpr uint32_t kOwnId = 0x01000001u;
    IActorWorld* previousWorld = SetActorWorld(&g_GameStateTask);
    g_GameStateTask.SetOwnPlayerId(kOwnId);
    g_GameStateTask.FindOrCreateActor(kOwnId);
    CActor* actor = g_GameStateTask.FindActor(kOwnId);
    CLocalPlayer* own = actor ? AsLocalPlayer(actor) : nullptr;
    SetActorWorld(previousWorld);
    ASSERT_NE(nullptr, own);
    own->m_nStateWord = 0;
    CInventory& inventory = g_GameStateTask.GetInventory();
    S_ITEM_SLOT* material = inventory.EditSlot(11);
    material->pItem = MakeItem(108);
    material->pItem->anValues[2] = 59;   // the item's kind id
    material->nCount = 2;
    S_ITEM_SLOT* worn = inventory.EditSlot(2);
    worn->pItem = MakeItem(101);
    worn->nCount = -1;
    EXPECT_EQ(6403, source.CheckEnchant(11, 2));
    g_GameStateTask.ClearGameState();
    g_GameStateTask.SetOwnPlayerId(0);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
