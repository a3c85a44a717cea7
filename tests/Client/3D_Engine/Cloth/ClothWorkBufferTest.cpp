// The process-wide cloth work buffer: reservation sizes, the first allocator winning, release
// and re-creation, the stack discipline, pushes past the end and failed growth.
#include <gtest/gtest.h>

#include "ClothFixtures.h"
#include "Client/3D_Engine/Cloth/ClothWorkBuffer.h"

namespace CALYXO_TEST_FILE {

namespace {

using namespace qel2;
using clothtest::CTestAllocator;

// Exercises the one work buffer that cloth users share through a common holder. A user attaches
// with InitClothWorkUser, names an allocator, reserves room, and pushes and pops inside the block;
// the last user to release frees it. Because the holder outlives a single test, each test must
// detach the users it attached, or the next SetUp finds a wrong reference count or a leftover
// block.
class ClothWorkBufferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitClothWorkUser(&m_User);
        // Other tests of this program release their users; the holder starts empty.
        ASSERT_EQ(m_User.holder->refCount.load(), 1);
        ASSERT_EQ(m_User.holder->buffer, nullptr);
        SetClothWorkAllocator(&m_User, &m_Allocator);
    }
    void TearDown() override
    {
        if (m_User.holder)
            ReleaseClothWorkUser(&m_User);
        // Read after the release, since it is the last user's release that gives the block back.
        EXPECT_EQ(m_Allocator.m_nLive, 0);
    }
    CTestAllocator m_Allocator;
    S_CLOTH_WORK_USER m_User;
};

TEST_F(ClothWorkBufferTest, FirstReservationTakesAtLeast128KilobytesAndALargerOneExactly)
{
    ASSERT_TRUE(ReserveClothWork(&m_User, 100));
    EXPECT_EQ(m_User.holder->size, 0x20000u);
    EXPECT_EQ(m_User.objectCount, 1u);
    // 50000 is below the 131072 bytes already held, so no new block is needed; the 204800 asked
    // for next is above it and becomes the exact new size.
    ASSERT_TRUE(ReserveClothWork(&m_User, 50000));
    EXPECT_EQ(m_User.holder->size, 0x20000u) << "a reservation the block holds keeps it";
    ASSERT_TRUE(ReserveClothWork(&m_User, 200 * 1024));
    EXPECT_EQ(m_User.holder->size, 200u * 1024u);
    EXPECT_EQ(m_User.objectCount, 3u);
    // Growing replaced the block: the smaller one went back to the allocator.
    EXPECT_EQ(m_Allocator.m_nLive, 1);
}

TEST_F(ClothWorkBufferTest, TheFirstAllocatorStaysTheHolders)
{
    CTestAllocator other;
    S_CLOTH_WORK_USER second;
    InitClothWorkUser(&second);
    SetClothWorkAllocator(&second, &other);
    EXPECT_EQ(second.allocator, &other);
    EXPECT_EQ(m_User.holder->allocator, &m_Allocator);
    ASSERT_TRUE(ReserveClothWork(&second, 10));
    EXPECT_EQ(other.m_nRequests, 0);
    EXPECT_EQ(m_Allocator.m_nLive, 1);
    // Takes the user count from 2 to 1, so the block stays. It also has to happen before the local
    // allocator goes out of scope.
    ReleaseClothWorkUser(&second);
    EXPECT_EQ(m_Allocator.m_nLive, 1) << "another user is still attached";
}

TEST_F(ClothWorkBufferTest, TheLastReleaseFreesTheBlockAndTheNextSetAllocatesAgain)
{
    ASSERT_TRUE(ReserveClothWork(&m_User, 100));
    ReleaseClothWorkUser(&m_User);
    EXPECT_EQ(m_Allocator.m_nLive, 0);
    InitClothWorkUser(&m_User);
    EXPECT_EQ(m_User.holder->buffer, nullptr);
    // The holder forgets its allocator along with the block; otherwise the old one would win over
    // whatever the next user sets.
    EXPECT_EQ(m_User.holder->allocator, nullptr);
    SetClothWorkAllocator(&m_User, &m_Allocator);
    ASSERT_TRUE(ReserveClothWork(&m_User, 100));
    EXPECT_EQ(m_Allocator.m_nLive, 1);
}

TEST_F(ClothWorkBufferTest, PushesAndPopsAreNestedAndTheCursorReturnsToTheStart)
{
    ASSERT_TRUE(ReserveClothWork(&m_User, 100));
    S_CLOTH_WORK_BUFFER* h = m_User.holder;
    uint8_t* a = static_cast<uint8_t*>(PushClothWork(h, 100));
    ASSERT_EQ(a, h->buffer);
    uint8_t* b = static_cast<uint8_t*>(PushClothWork(h, 32));
    EXPECT_EQ(b, a + 112 + 16) << "100 bytes round up to 112, then the 16-byte gap";
    // 32 is already a multiple of 16, so only the gap is added: 32 + 16 = 48.
    EXPECT_EQ(h->cursor, b + 48);
    // A pop takes no size; it undoes the latest push, putting the cursor back where that push
    // began.
    PopClothWork(h);
    EXPECT_EQ(h->cursor, b);
    PopClothWork(h);
    EXPECT_EQ(h->cursor, h->buffer);
    {
        // Scopes end in reverse order of declaration, so inner pops before outer, as the stack
        // needs.
        CClothWorkScope outer(h, 64);
        CClothWorkScope inner(h, 64);
        EXPECT_TRUE(outer && inner);
    }
    EXPECT_EQ(h->cursor, h->buffer);
}

TEST_F(ClothWorkBufferTest, APushPastTheEndAnswersNullAndMovesNothing)
{
    ASSERT_TRUE(ReserveClothWork(&m_User, 100));
    S_CLOTH_WORK_BUFFER* h = m_User.holder;
    EXPECT_EQ(PushClothWork(h, 0x20000), nullptr) << "the gap does not fit";
    EXPECT_EQ(h->cursor, h->buffer);
    // The largest push that fits: 131056 bytes plus the 16-byte gap fill the block exactly.
    ASSERT_NE(PushClothWork(h, 0x20000 - 16), nullptr);
    // Even an empty push needs its gap, and the block is full.
    EXPECT_EQ(PushClothWork(h, 0), nullptr);
    // One pop is enough, because the refused pushes left nothing to undo.
    PopClothWork(h);
    EXPECT_EQ(h->cursor, h->buffer);
}

TEST_F(ClothWorkBufferTest, AFailedGrowthKeepsTheOldBlockAndCountsNoObject)
{
    ASSERT_TRUE(ReserveClothWork(&m_User, 100));
    uint8_t* old = m_User.holder->buffer;
    m_Allocator.m_bFail = true;
    EXPECT_FALSE(ReserveClothWork(&m_User, 300 * 1024));
    EXPECT_EQ(m_User.holder->buffer, old);
    EXPECT_EQ(m_User.holder->cursor, old);
    EXPECT_EQ(m_User.holder->size, 0x20000u);
    EXPECT_EQ(m_User.objectCount, 1u);
    // The allocator is still failing here, so success shows that no allocation was tried.
    EXPECT_TRUE(ReserveClothWork(&m_User, 1000)) << "what the old block holds still reserves";
}

TEST_F(ClothWorkBufferTest, AFailedFirstAllocationLeavesNoBlock)
{
    m_Allocator.m_bFail = true;
    EXPECT_FALSE(ReserveClothWork(&m_User, 100));
    EXPECT_EQ(m_User.holder->buffer, nullptr);
    EXPECT_EQ(m_User.objectCount, 0u);
}

TEST_F(ClothWorkBufferTest, MovingToAnotherAllocatorReplacesTheBlockOnlyWhenItCanAllocate)
{
    ASSERT_TRUE(ReserveClothWork(&m_User, 100));
    CTestAllocator other;
    other.m_bFail = true;
    // The new allocator must supply a block before the old one is given up; as it fails, the
    // holder stays as it was.
    SetWorkBufferAllocator(m_User.holder, &other);
    EXPECT_EQ(m_User.holder->allocator, &m_Allocator);
    other.m_bFail = false;
    SetWorkBufferAllocator(m_User.holder, &other);
    EXPECT_EQ(m_User.holder->allocator, &other);
    EXPECT_EQ(m_Allocator.m_nLive, 0);
    // The replacement has the size of the old block, not the 100 bytes once reserved.
    EXPECT_EQ(other.m_nLastSize, 0x20000u);
    // A null allocator gives the block back, so nothing is live in the local allocator when it
    // goes out of scope.
    SetWorkBufferAllocator(m_User.holder, nullptr);
    EXPECT_EQ(other.m_nLive, 0);
    EXPECT_EQ(m_User.holder->buffer, nullptr);
}

}  // namespace

}  // namespace CALYXO_TEST_FILE
