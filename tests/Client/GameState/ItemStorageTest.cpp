// The item storage: money with its cap, putting and taking items with the two stack limits, and
// the checks.
#include "ItemTablesFixture.h"

#include "Client/GameState/Items/ItemStorage.h"

namespace CALYXO_TEST_FILE {

namespace {

using namespace items;

// Drives the item storage of a game-state task against the small item tables of the fixture. Tests
// write slot contents directly, through Keep for the storage and Put for the bag, so a stack can
// start at a chosen count, then call a check and its matching apply with the same arguments. A
// result of 1 means accepted, and the counts on both sides are read back: what does not fit stays
// at its source. Bag stacks fill to 99 and storage stacks to 999.
class StorageState : public CItemFixture {
protected:
    CItemStorage& Storage() { return task->GetItemStorage(); }
    void Keep(int32_t slot, int32_t itemId, int32_t count)
    {
        S_ITEM_SLOT* s = Storage().EditSlot(slot);
        ASSERT_NE(nullptr, s);
        s->pItem = MakeItem(itemId);
        s->nCount = count;
    }
};

TEST_F(StorageState, ADepositBeyondTheCapStoresWhatFits)
{
    Storage().SetMoney(999999995u);
    own->m_nMoney = 100;
    Storage().ApplyDeposit(10);
    // 999999995 plus 10 would pass the cap of 999999999, so 4 go in and 100 - 4 = 96 remain.
    EXPECT_EQ(999999999u, Storage().GetMoney());
    EXPECT_EQ(96, own->m_nMoney);   // the 6 that did not fit stay with the character
}

TEST_F(StorageState, ADepositWithoutTheOwnActorChangesNeitherSide)
{
    Storage().SetMoney(500u);
    task->SetOwnPlayerId(0);
    Storage().ApplyDeposit(10);
    EXPECT_EQ(500u, Storage().GetMoney());
}

TEST_F(StorageState, TakingOneHundredFiftyPlacesNinetyNine)
{
    Keep(0, kPotion, 150);
    EXPECT_EQ(1, Storage().CheckTake(0, 11, 150));   // an empty bag slot takes what fits
    EXPECT_EQ(1, Storage().ApplyTake(0, 11, 150));
    EXPECT_EQ(99, Inventory().GetSlot(11).nCount);
    EXPECT_EQ(51, Storage().GetSlot(0)->nCount);
}

TEST_F(StorageState, TakingAllOfTwoHundredFiftyFillsThreeSlots)
{
    Keep(0, kPotion, 250);
    EXPECT_EQ(1, Storage().CheckTakeAll(0));
    EXPECT_EQ(1, Storage().ApplyTakeAll(0));
    EXPECT_EQ(99, Inventory().GetSlot(11).nCount);
    EXPECT_EQ(99, Inventory().GetSlot(12).nCount);
    // 250 splits into 99 + 99 + 52.
    EXPECT_EQ(52, Inventory().GetSlot(13).nCount);
    EXPECT_EQ(0, Storage().GetSlot(0)->nCount);
}

TEST_F(StorageState, PuttingFortyOnNineHundredEightyStoresNineteen)
{
    Put(11, kPotion, 40);
    Keep(3, kPotion, 980);
    EXPECT_EQ(1, Storage().CheckPut(11, 3, 40));
    EXPECT_EQ(1, Storage().ApplyPut(11, 3, 40));
    // 980 + 19 reaches 999, which leaves 40 - 19 = 21 in the bag.
    EXPECT_EQ(999, Storage().GetSlot(3)->nCount);
    EXPECT_EQ(21, Inventory().GetSlot(11).nCount);
}

TEST_F(StorageState, ChecksRefuseWithTheirCodes)
{
    Put(11, kPotion, 5);
    Keep(0, kSword, -1);
    struct Case { int32_t result, expected; };
    // The calls run while the array is filled, so they all see one state; the loop just compares
    // results.
    const Case cases[] = {
        {Storage().CheckPut(5, 0, 1), 2033},     {Storage().CheckPut(11, 50, 1), 3080},
        {Storage().CheckPut(11, 1, 9), 3000},    {Storage().CheckPut(12, 1, 0), 2047},
        {Storage().CheckPut(11, 1, 2), 1},       {Storage().CheckTake(1, 12, 1), 3081},
        {Storage().CheckTake(0, 12, -1), 1},     {Storage().CheckMoveInside(0, 60, 1), 3080},
        {Storage().CheckWithdraw(0), 3000},      {Storage().CheckDeposit(5), 3073},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.result);
    own->m_nStateWord = 0x100;
    EXPECT_EQ(3048, Storage().CheckPut(11, 1, 2));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
