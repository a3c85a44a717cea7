// The process-wide cloth work buffer: reservation sizes, the first allocator winning, release
// and re-creation, the stack discipline, pushes past the end and failed growth.
#include <gtest/gtest.h>

#include "ClothFixtures.h"
#include "Client/3D_Engine/Cloth/ClothWorkBuffer.h"

namespace {

using namespace qel2;
using clothtest::CTestAllocator;

class ClothWorkBufferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitClothWorkUser(&m_user);
        // Other tests of this program release their users; the holder starts empty.
        ASSERT_EQ(m_user.holder->refCount.load(), 1);
        ASSERT_EQ(m_user.holder->buffer, nullptr);
        SetClothWorkAllocator(&m_user, &m_allocator);
    }
    void TearDown() override
    {
        if (m_user.holder)
            ReleaseClothWorkUser(&m_user);
        EXPECT_EQ(m_allocator.m_nLive, 0);
    }
    CTestAllocator m_allocator;
    S_CLOTH_WORK_USER m_user;
};

TEST_F(ClothWorkBufferTest, FirstReservationTakesAtLeast128KilobytesAndALargerOneExactly)
{
    ASSERT_TRUE(ReserveClothWork(&m_user, 100));
    EXPECT_EQ(m_user.holder->size, 0x20000u);
    EXPECT_EQ(m_user.objectCount, 1u);
    ASSERT_TRUE(ReserveClothWork(&m_user, 50000));
    EXPECT_EQ(m_user.holder->size, 0x20000u) << "a reservation the block holds keeps it";
    ASSERT_TRUE(ReserveClothWork(&m_user, 200 * 1024));
    EXPECT_EQ(m_user.holder->size, 200u * 1024u);
    EXPECT_EQ(m_user.objectCount, 3u);
    EXPECT_EQ(m_allocator.m_nLive, 1);
}

TEST_F(ClothWorkBufferTest, TheFirstAllocatorStaysTheHolders)
{
    CTestAllocator other;
    S_CLOTH_WORK_USER second;
    InitClothWorkUser(&second);
    SetClothWorkAllocator(&second, &other);
    EXPECT_EQ(second.allocator, &other);
    EXPECT_EQ(m_user.holder->allocator, &m_allocator);
    ASSERT_TRUE(ReserveClothWork(&second, 10));
    EXPECT_EQ(other.m_nRequests, 0);
    EXPECT_EQ(m_allocator.m_nLive, 1);
    ReleaseClothWorkUser(&second);
    EXPECT_EQ(m_allocator.m_nLive, 1) << "another user is still attached";
}

TEST_F(ClothWorkBufferTest, TheLastReleaseFreesTheBlockAndTheNextSetAllocatesAgain)
{
    ASSERT_TRUE(ReserveClothWork(&m_user, 100));
    ReleaseClothWorkUser(&m_user);
    EXPECT_EQ(m_allocator.m_nLive, 0);
    InitClothWorkUser(&m_user);
    EXPECT_EQ(m_user.holder->buffer, nullptr);
    EXPECT_EQ(m_user.holder->allocator, nullptr);
    SetClothWorkAllocator(&m_user, &m_allocator);
    ASSERT_TRUE(ReserveClothWork(&m_user, 100));
    EXPECT_EQ(m_allocator.m_nLive, 1);
}

TEST_F(ClothWorkBufferTest, PushesAndPopsAreNestedAndTheCursorReturnsToTheStart)
{
    ASSERT_TRUE(ReserveClothWork(&m_user, 100));
    S_CLOTH_WORK_BUFFER* h = m_user.holder;
    uint8_t* a = static_cast<uint8_t*>(PushClothWork(h, 100));
    ASSERT_EQ(a, h->buffer);
    uint8_t* b = static_cast<uint8_t*>(PushClothWork(h, 32));
    EXPECT_EQ(b, a + 112 + 16) << "100 bytes round up to 112, then the 16-byte gap";
    EXPECT_EQ(h->cursor, b + 48);
    PopClothWork(h);
    EXPECT_EQ(h->cursor, b);
    PopClothWork(h);
    EXPECT_EQ(h->cursor, h->buffer);
    {
        CClothWorkScope outer(h, 64);
        CClothWorkScope inner(h, 64);
        EXPECT_TRUE(outer && inner);
    }
    EXPECT_EQ(h->cursor, h->buffer);
}

TEST_F(ClothWorkBufferTest, APushPastTheEndAnswersNullAndMovesNothing)
{
    ASSERT_TRUE(ReserveClothWork(&m_user, 100));
    S_CLOTH_WORK_BUFFER* h = m_user.holder;
    EXPECT_EQ(PushClothWork(h, 0x20000), nullptr) << "the gap does not fit";
    EXPECT_EQ(h->cursor, h->buffer);
    ASSERT_NE(PushClothWork(h, 0x20000 - 16), nullptr);
    EXPECT_EQ(PushClothWork(h, 0), nullptr);
    PopClothWork(h);
    EXPECT_EQ(h->cursor, h->buffer);
}

TEST_F(ClothWorkBufferTest, AFailedGrowthKeepsTheOldBlockAndCountsNoObject)
{
    ASSERT_TRUE(ReserveClothWork(&m_user, 100));
    uint8_t* old = m_user.holder->buffer;
    m_allocator.m_bFail = true;
    EXPECT_FALSE(ReserveClothWork(&m_user, 300 * 1024));
    EXPECT_EQ(m_user.holder->buffer, old);
    EXPECT_EQ(m_user.holder->cursor, old);
    EXPECT_EQ(m_user.holder->size, 0x20000u);
    EXPECT_EQ(m_user.objectCount, 1u);
    EXPECT_TRUE(ReserveClothWork(&m_user, 1000)) << "what the old block holds still reserves";
}

TEST_F(ClothWorkBufferTest, AFailedFirstAllocationLeavesNoBlock)
{
    m_allocator.m_bFail = true;
    EXPECT_FALSE(ReserveClothWork(&m_user, 100));
    EXPECT_EQ(m_user.holder->buffer, nullptr);
    EXPECT_EQ(m_user.objectCount, 0u);
}

TEST_F(ClothWorkBufferTest, MovingToAnotherAllocatorReplacesTheBlockOnlyWhenItCanAllocate)
{
    ASSERT_TRUE(ReserveClothWork(&m_user, 100));
    CTestAllocator other;
    other.m_bFail = true;
    SetWorkBufferAllocator(m_user.holder, &other);
    EXPECT_EQ(m_user.holder->allocator, &m_allocator);
    other.m_bFail = false;
    SetWorkBufferAllocator(m_user.holder, &other);
    EXPECT_EQ(m_user.holder->allocator, &other);
    EXPECT_EQ(m_allocator.m_nLive, 0);
    EXPECT_EQ(other.m_nLastSize, 0x20000u);
    SetWorkBufferAllocator(m_user.holder, nullptr);
    EXPECT_EQ(other.m_nLive, 0);
    EXPECT_EQ(m_user.holder->buffer, nullptr);
}

}  // namespace
