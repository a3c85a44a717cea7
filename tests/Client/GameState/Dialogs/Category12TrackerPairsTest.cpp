// The twenty pairs of the category-12 state as tracker pairs: a pair per listed entry, five
// tracker slots handed out lowest first, and what happens when the pairs or slots run out.
#include "Client/GameState/FeatureStates.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

// Works on the pair table inside a fresh set of feature states for each test. An entry first needs
// a pair and can then be given a tracker slot through it; the slot can be released while the pair
// stays. Pairs and slots are both reused from the lowest free place, and -1 answers when none is
// left or the id is unknown.
class Category12TrackerPairs : public ::testing::Test {
protected:
    CFeatureStates states;
    CCategory12State& state = states.m_Category12;
};

TEST_F(Category12TrackerPairs, AnEntryKeepsItsPairAndAddingGivesTheFirstFreeOne)
{
    EXPECT_EQ(0, state.AddPair(0xC001));
    EXPECT_EQ(1, state.AddPair(0xC002));
    EXPECT_EQ(0, state.AddPair(0xC001)) << "the id already holds pair 0";
    state.DropPair(0xC001);
    EXPECT_EQ(-1, state.FindPairIndex(0xC001));
    EXPECT_EQ(0, state.AddPair(0xC003));
    EXPECT_EQ(-1, state.AddPair(0)) << "id 0 marks a free pair";
}

TEST_F(Category12TrackerPairs, AllTwentyPairsInUseGiveMinusOne)
{
    for (int32_t i = 0; i < CCategory12State::kPairTableSize; ++i)
        ASSERT_EQ(i, state.AddPair(0xC000 + i + 1));
    EXPECT_EQ(-1, state.AddPair(0xD000));
    EXPECT_EQ(-1, state.FindPairIndex(0xD000));
    // No slot has been handed out yet, so the refusal comes from the missing pair and not from a
    // lack of slots.
    EXPECT_EQ(-1, state.AssignTrackerSlot(0xD000));
}

TEST_F(Category12TrackerPairs, SlotsGoLowestFirstAndRunOutAfterFive)
{
    for (int32_t i = 1; i <= 6; ++i)
        state.AddPair(0xC000 + i);
    for (int32_t i = 1; i <= 5; ++i)
        EXPECT_EQ(i - 1, state.AssignTrackerSlot(0xC000 + i));
    EXPECT_EQ(-1, state.AssignTrackerSlot(0xC006));
    EXPECT_EQ(2, state.AssignTrackerSlot(0xC003)) << "a held slot is kept";
    // Releasing slot 1 frees it for 0xC006, which was refused before. An empty slot reads as entry
    // 0, whereas an entry without a slot reads as slot -1.
    state.ReleaseTrackerSlot(0xC002);
    EXPECT_EQ(-1, state.GetTrackerSlot(0xC002));
    EXPECT_EQ(0, state.GetEntryBySlot(1));
    EXPECT_EQ(1, state.AssignTrackerSlot(0xC006));
    EXPECT_EQ(0xC006, state.GetEntryBySlot(1));
    // 0xC006 was the sixth id added, so slot 1 now leads to pair 5. Slots run from 0 to 4, so
    // asking for slot 5 finds nothing.
    EXPECT_EQ(5, state.FindPairBySlot(1));
    EXPECT_EQ(-1, state.FindPairBySlot(5));
    state.Reset();
    EXPECT_EQ(-1, state.FindPairBySlot(0));
    EXPECT_EQ(0, state.m_nFocusedEntry);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
