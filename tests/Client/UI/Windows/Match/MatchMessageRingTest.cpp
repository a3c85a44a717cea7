// The match message ring: sixteen slots, a write index that becomes -1 when full, and popping
// that frees the oldest slot.
#include "Client/UI/Windows/Match/MatchMessageRing.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

TEST(MatchMessageRing, FillsSixteenSlotsThenRefusesUntilOneIsPopped)
{
    CMatchMessageRing ring;
    ring.Clear();
    EXPECT_TRUE(ring.IsEmpty());
    for (int32_t i = 0; i < CMatchMessageRing::kSlots; ++i)
        EXPECT_TRUE(ring.Push(0, i));
    EXPECT_EQ(16, ring.Count());
    EXPECT_FALSE(ring.Push(0, 99));
    EXPECT_TRUE(ring.Pop());
    EXPECT_EQ(15, ring.Count());
    EXPECT_EQ(1, ring.Head().nValue);
    EXPECT_TRUE(ring.Push(0, 16));
    EXPECT_EQ(16, ring.Count());
}

TEST(MatchMessageRing, WrapsAroundAndEmptiesInOrder)
{
    CMatchMessageRing ring;
    ring.Clear();
    for (int32_t i = 0; i < 10; ++i)
        ring.Push(1, i);
    for (int32_t i = 0; i < 8; ++i)
        ring.Pop();
    for (int32_t i = 10; i < 20; ++i)
        EXPECT_TRUE(ring.Push(1, i));
    EXPECT_EQ(12, ring.Count());
    std::vector<int32_t> order;
    while (!ring.IsEmpty()) {
        order.push_back(ring.Head().nValue);
        ring.Pop();
    }
    std::vector<int32_t> expected;
    for (int32_t i = 8; i < 20; ++i)
        expected.push_back(i);
    EXPECT_EQ(expected, order);
    EXPECT_FALSE(ring.Pop());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
