// The item offer: listing, taking one entry into the bag (merging into stacks first), into a
// chosen slot, all at once, the end message once the last entry has gone, and a full bag.
#include "Client/GameState/Category20State.h"
#include "Client/GameState/FeatureStates.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/GameState/OfferInventory.h"
#include "Client/TaskTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace CALYXO_TEST_FILE {

namespace {

// A bag of 71 slots: item id and count per slot, stacks up to 99.
class CFakeBag : public IOfferInventory {
public:
    // Two reserved ids steer the branches under test. kUnknownItem has no record, which ends a
    // listing unfilled, and kSingleItem does not stack, which makes its entry carry a count of -1.
    // Every other id stacks.
    bool DescribeItem(int32_t itemId, bool& stacks) override
    {
        stacks = itemId != kSingleItem;
        return itemId != kUnknownItem;
    }
    int32_t MergeIntoBagStacks(const S_OFFER_ENTRY& entry) override
    {
        // left is what still needs a place, but the return value is what was merged. With 50
        // offered and 60 in slot 11, 39 are merged, left drops to 11 and the result is 39.
        int32_t left = entry.nCount;
        for (int32_t s = 11; s <= 70 && left > 0; ++s)
            left -= MergeInto(s, entry.nItemId, left);
        return entry.nCount - left;
    }
    int32_t FindFreeBagSlot() override
    {
        // An item id of 0 marks an empty slot. The lowest one wins, so a test can predict that the
        // first entry lands in slot 11; -1 means all sixty slots are occupied.
        for (int32_t s = 11; s <= 70; ++s)
            if (items[s] == 0)
                return s;
        return -1;
    }
    int32_t GetSlotItemId(int32_t slot) override { return items[slot]; }
    int32_t MergeIntoSlot(int32_t slot, const S_OFFER_ENTRY& entry) override
    {
        // Touches the named slot only. The result is 0 for a full stack, for another item and also
        // for an empty slot, so an empty slot has to be filled through PutInto.
        return MergeInto(slot, entry.nItemId, entry.nCount);
    }
    void PutInto(int32_t slot, const S_OFFER_ENTRY& entry) override
    {
        // Overwrites whatever the slot held and applies no limit of 99, so the slot must be empty
        // beforehand.
        items[slot] = entry.nItemId;
        counts[slot] = entry.nCount;
    }

    void FillAll()
    {
        // Each slot is occupied and each stack is at its limit, so merging and the search for a
        // free slot both fail, even for item 7 itself.
        for (int32_t s = 11; s <= 70; ++s) {
            items[s] = 7;
            counts[s] = 99;
        }
    }

    static constexpr int32_t kSingleItem = 500;
    static constexpr int32_t kUnknownItem = 666;
    // Slot numbers index the arrays directly, so 71 elements make 70 the last valid slot. Zeroes
    // mean that the bag starts empty.
    int32_t items[71] = {};
    int32_t counts[71] = {};

private:
    int32_t MergeInto(int32_t slot, int32_t itemId, int32_t count)
    {
        if (items[slot] != itemId || counts[slot] >= 99)
            return 0;
        // The smaller of the amount offered and the room left. The guard above has already turned
        // away full stacks, so the room is at least 1 here.
        const int32_t added = count < 99 - counts[slot] ? count : 99 - counts[slot];
        counts[slot] += added;
        return added;
    }
};

class OfferState : public CTaskTreeTest {
protected:
    void SetUp() override
    {
        CTaskTreeTest::SetUp();
        // The previous inventory is kept so that TearDown can put it back; the installed pointer
        // refers to a member of this fixture and must not outlive it.
        m_pPrevious = InstallOfferInventory(&bag);
        Attach(g_RootTask, effects);
    }
    void TearDown() override
    {
        InstallOfferInventory(m_pPrevious);
        CTaskTreeTest::TearDown();
    }

    // Fills the listing from position 0 without a bounds check, so callers must stay within the
    // arrays of S_OFFER_LISTING. The fixed value 3 is what the first test reads back as nLook.
    static S_OFFER_LISTING Listing(uint32_t source, std::initializer_list<std::pair<int32_t, int32_t>> items)
    {
        S_OFFER_LISTING listing;
        listing.nSourceId = source;
        int n = 0;
        for (const auto& item : items) {
            listing.anItemIds[n] = item.first;
            listing.anCounts[n] = item.second;
            listing.anValues[n] = 3;
            ++n;
        }
        return listing;
    }

    size_t EndMessages() const
    {
        // Counts only the end command, so other messages reaching the effects node do not disturb
        // the tests.
        size_t n = 0;
        for (const S_TASK_MESSAGE& m : effects.received)
            n += m.nSubId == CCategory20State::kOfferEndCommand ? 1 : 0;
        return n;
    }

    // Must stay declared before offer, which is constructed with a reference to it; members are
    // built in declaration order and destroyed in reverse.
    CFeatureStates owner;
    CCategory20State offer{owner};
    CFakeBag bag;
    CRecordingNode effects{kTaskEffectCommands, nullptr, "effects"};

private:
    IOfferInventory* m_pPrevious = nullptr;
};

TEST_F(OfferState, ListingFillsTheEntriesAndASecondListingChangesNothing)
{
    offer.SetEntries(Listing(42, {{1001, 5}, {CFakeBag::kSingleItem, 1}}));
    EXPECT_TRUE(offer.IsFilled());
    EXPECT_EQ(42u, offer.GetSourceId());
    EXPECT_EQ(1001, offer.GetEntry(0).nItemId);
    EXPECT_EQ(5, offer.GetEntry(0).nCount);
    EXPECT_EQ(3, offer.GetEntry(0).nLook);
    EXPECT_EQ(1, offer.GetEntry(0).nMark);
    EXPECT_EQ(-1, offer.GetEntry(1).nCount);   // a single item that does not stack
    EXPECT_EQ(0, offer.GetEntry(2).nItemId);

    // The first listing is still filled, so the second is ignored as a whole: neither its source
    // id nor its item gets in.
    offer.SetEntries(Listing(43, {{2002, 9}}));
    EXPECT_EQ(42u, offer.GetSourceId());
    EXPECT_EQ(1001, offer.GetEntry(0).nItemId);
}

TEST_F(OfferState, AnItemWithoutARecordEndsTheListingUnfilled)
{
    // The valid first item does not save the listing; one unknown item anywhere in it leaves the
    // offer unfilled.
    offer.SetEntries(Listing(42, {{1001, 5}, {CFakeBag::kUnknownItem, 1}}));
    EXPECT_FALSE(offer.IsFilled());
    // A later listing is taken.
    offer.SetEntries(Listing(44, {{1001, 2}}));
    EXPECT_TRUE(offer.IsFilled());
    EXPECT_EQ(44u, offer.GetSourceId());
}

// 50 offered, 60 of the same item in the bag: 39 go into that stack, 11 into the first free slot.
TEST_F(OfferState, TakingAStackFillsTheBagStackFirstThenAFreeSlot)
{
    bag.items[11] = 1001;
    bag.counts[11] = 60;
    offer.SetEntries(Listing(42, {{1001, 50}}));
    EXPECT_EQ(CCategory20State::kAllTaken, offer.TakeEntry(0));
    EXPECT_EQ(99, bag.counts[11]);
    EXPECT_EQ(1001, bag.items[12]);
    EXPECT_EQ(11, bag.counts[12]);
    EXPECT_EQ(0, offer.GetEntry(0).nItemId);
}

TEST_F(OfferState, OnlyTheLastTakenEntrySendsTheEndWithTheSourceId)
{
    offer.SetEntries(Listing(42, {{1001, 5}, {1002, 6}}));
    // 1 reports an entry taken while others remain. kAllTaken is returned for the last one,
    // together with the end message.
    EXPECT_EQ(1, offer.TakeEntry(0));
    EXPECT_EQ(0u, EndMessages());
    EXPECT_EQ(CCategory20State::kAllTaken, offer.TakeEntry(1));
    ASSERT_EQ(1u, EndMessages());
    EXPECT_EQ(42, static_cast<int32_t>(effects.received.back().anParam[0]));
}

TEST_F(OfferState, AFullBagKeepsTheEntryAndSendsNoEnd)
{
    bag.FillAll();
    offer.SetEntries(Listing(42, {{1001, 5}}));
    // Neither a stack nor a free slot can take the item, so the result is 0 and the entry keeps
    // its full count.
    EXPECT_EQ(0, offer.TakeEntry(0));
    EXPECT_EQ(1001, offer.GetEntry(0).nItemId);
    EXPECT_EQ(5, offer.GetEntry(0).nCount);
    EXPECT_EQ(0u, EndMessages());
    EXPECT_EQ(0, offer.TakeAll());
    EXPECT_EQ(0u, EndMessages());
}

TEST_F(OfferState, TakingIntoAChosenSlotMergesOnlyTheSameItem)
{
    // Slot 20 has room for 9 more of item 1001, and slot 21 holds a different item.
    bag.items[20] = 1001;
    bag.counts[20] = 90;
    bag.items[21] = 3003;
    bag.counts[21] = 1;
    offer.SetEntries(Listing(42, {{1001, 20}, {1002, 4}}));
    // Another item in the slot: both stay.
    EXPECT_EQ(1, offer.TakeEntryToSlot(1, 21));
    EXPECT_EQ(3003, bag.items[21]);
    EXPECT_EQ(1002, offer.GetEntry(1).nItemId);
    // The same item: 9 join the stack, 11 stay offered.
    EXPECT_EQ(1, offer.TakeEntryToSlot(0, 20));
    EXPECT_EQ(99, bag.counts[20]);
    EXPECT_EQ(11, offer.GetEntry(0).nCount);
    // An empty slot takes the whole entry.
    EXPECT_EQ(0, offer.TakeEntryToSlot(1, 30));
    EXPECT_EQ(1002, bag.items[30]);
    EXPECT_EQ(4, bag.counts[30]);
    // Out of range: nothing, no end test.
    EXPECT_EQ(0, offer.TakeEntryToSlot(8, 30));
    // Slot 71 is one past the last slot, while the call before it uses an entry index out of
    // range. Entry 0 still holds 11, so no end message is due at any point in this test.
    EXPECT_EQ(0, offer.TakeEntryToSlot(0, 71));
    EXPECT_EQ(11, offer.GetEntry(0).nCount);
    EXPECT_EQ(0u, EndMessages());
}

TEST_F(OfferState, TakingAllAtOnceListsTakesAndClears)
{
    offer.SetEntriesAndTakeAll(Listing(77, {{1001, 5}, {1002, 6}}));
    EXPECT_EQ(1001, bag.items[11]);
    EXPECT_EQ(1002, bag.items[12]);
    EXPECT_FALSE(offer.IsFilled());
    // The source id is back to 0 afterwards, yet the end message checked below still carries 77.
    EXPECT_EQ(0u, offer.GetSourceId());
    ASSERT_EQ(1u, EndMessages());
    EXPECT_EQ(77, static_cast<int32_t>(effects.received.back().anParam[0]));
}

// Without a fake, the game state's own inventory takes the entry into its first bag slot.
TEST_F(OfferState, WithoutAFakeTheGameStateInventoryTakesTheEntry)
{
    InstallOfferInventory(nullptr);
    offer.SetEntries(Listing(42, {{1001, 5}}));
    EXPECT_EQ(CCategory20State::kAllTaken, offer.TakeEntry(0));
    CInventory& inventory = g_GameStateTask.GetInventory();
    EXPECT_EQ(1001, inventory.GetSlot(11).ItemId());
    EXPECT_EQ(5, inventory.GetSlot(11).nCount);
    // g_GameStateTask is global and outlives this test, so the item would otherwise stay in slot
    // 11 for later tests.
    inventory.Clear();
}

} // namespace

}  // namespace CALYXO_TEST_FILE
