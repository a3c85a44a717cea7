// The game shadow mapper: the focus list and the bounds-test run live in buffers of the mapper's
// allocator from their Begin to the engine step that reads them, keep to the counts they were
// opened with, and the "sbias" row follows the two parameters.
#include "Client/Render/Passes/GameShadowMapper.h"

#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/3D_Engine/Shaders/ParamBlock.h"

#include <gtest/gtest.h>

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Both corners are points with w = 1; the smaller coordinates must come first, since nothing here
// sorts them.
qel2::S_SHADOW_BOX Box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    return qel2::S_SHADOW_BOX{{x0, y0, z0, 1.0f}, {x1, y1, z1, 1.0f}, nullptr};
}

// A camera at (0, 50, 200) looking at the origin, 90 degrees, near 1, far 1000.
qel2::S_CAMERA ViewCamera()
{
    qel2::S_CAMERA c = {};
    c.vEye = {0.0f, 50.0f, 200.0f, 1.0f};
    c.vTarget = {0.0f, 0.0f, 0.0f, 1.0f};
    c.vUp = {0.0f, 1.0f, 0.0f, 0.0f};
    c.fNear = 1.0f;
    c.fFar = 1000.0f;
    c.fFov = 1.5707964f;
    c.fAspect = 1.0f;
    // The view-projection matrix is set to the identity and is not derived from the eye, target
    // and angle above. Numbers expected from a fit therefore rest on this identity.
    for (int i = 0; i < 4; ++i)
        c.mViewProjection.m[i][i] = 1.0f;
    return c;
}

// The first vector points straight down with w = 0, and BeginFocus is expected to choose the
// directional technique for this pair.
const S_VECTOR4 kSunDown[2] = {{0.0f, -1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};

class GameShadowMapperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The heap works inside this buffer, so it gets its full 64 KB before Init and must not be
        // resized afterwards.
        m_Buffer.resize(1u << 16);
        ASSERT_TRUE(m_Heap.Init(m_Buffer.data(), static_cast<uint32_t>(m_Buffer.size()), 4, 4, 16));
        m_pMapper = CGameShadowMapper::Create(&m_Heap);
        ASSERT_NE(nullptr, m_pMapper);
    }
    // Runs after each test and so checks them all for leaks. The mapper has to go first, because
    // its own memory comes from the counted heap.
    void TearDown() override
    {
        if (m_pMapper) {
            EXPECT_EQ(0, m_pMapper->Release());
        }
        EXPECT_EQ(0, m_Heap.CountAllocations()) << "the mapper, its block and its lists are all returned";
    }

    // Declared before the heap that uses it, so it is destroyed after it.
    std::vector<uint8_t> m_Buffer;
    qel2::CMemoryAllocator m_Heap;
    CGameShadowMapper* m_pMapper = nullptr;
};

TEST_F(GameShadowMapperTest, FocusObjectsBeyondTheCountGivenAtBeginAreIgnored)
{
    ASSERT_TRUE(m_pMapper->BeginFocus(2, ViewCamera(), kSunDown));
    EXPECT_EQ(qel2::SHADOW_TECHNIQUE_DIRECTIONAL, m_pMapper->GetTechnique());
    m_pMapper->AddFocus(Box(-10, 0, -10, 10, 20, 10));
    m_pMapper->AddFocus(Box(-5, 0, -5, 5, 5, 5));
    // The third box exceeds the two announced. Were it stored, the caster bounds below would widen
    // from 10 to 500.
    m_pMapper->AddFocus(Box(-500, 0, -500, 500, 500, 500));
    EXPECT_EQ(2u, m_pMapper->GetFocusCount());
    EXPECT_EQ(0, m_pMapper->GetFocusAllowance());
    m_pMapper->CollectCasters();
    // Only the first two boxes bound the casters: x stays within -10..10.
    EXPECT_FLOAT_EQ(-10.0f, m_pMapper->GetCasterMin().x);
    EXPECT_FLOAT_EQ(10.0f, m_pMapper->GetCasterMax().x);
    EXPECT_FALSE(m_pMapper->IsFocusOpen());
}

TEST_F(GameShadowMapperTest, ACountOfZeroReservesNothingAndSucceeds)
{
    const int32_t before = m_Heap.CountAllocations();
    EXPECT_TRUE(m_pMapper->BeginFocus(0, ViewCamera(), kSunDown));
    EXPECT_EQ(before, m_Heap.CountAllocations());
    // With a count of zero there is no list to write to, so the add must be dropped without
    // touching memory.
    m_pMapper->AddFocus(Box(-10, 0, -10, 10, 20, 10));
    EXPECT_EQ(0u, m_pMapper->GetFocusCount());
}

TEST_F(GameShadowMapperTest, TestBoundsAfterTheBudgetIsSpentAnswersFalseWithoutAskingTheEngine)
{
    ASSERT_TRUE(m_pMapper->BeginFocus(1, ViewCamera(), kSunDown));
    m_pMapper->AddFocus(Box(-10, 0, -10, 10, 20, 10));
    m_pMapper->CollectCasters();
    // A budget of one test, which the next call uses up.
    ASSERT_TRUE(m_pMapper->BeginBoundsTests(1));
    EXPECT_TRUE(m_pMapper->TestBounds(Box(-5, -10, -5, 5, 5, 5)));
    // Kept to show that the refused box leaves the bounds alone: it reaches down to y = -30, below
    // the first box's -10, so accepting it would move the minimum.
    const S_VECTOR4 grown = m_pMapper->GetReceiverMin();
    // A second box that the engine would accept and that would grow the receivers' bounds.
    EXPECT_FALSE(m_pMapper->TestBounds(Box(-8, -30, -8, 8, 5, 8)));
    EXPECT_FLOAT_EQ(grown.x, m_pMapper->GetReceiverMin().x);
    EXPECT_FLOAT_EQ(grown.y, m_pMapper->GetReceiverMin().y);
    EXPECT_FLOAT_EQ(grown.z, m_pMapper->GetReceiverMin().z);
    m_pMapper->FitProjection();
    // The same box was accepted above, so the refusal comes from the closed run and not from the
    // box.
    EXPECT_FALSE(m_pMapper->TestBounds(Box(-5, -10, -5, 5, 5, 5))) << "the run is closed";
}

TEST_F(GameShadowMapperTest, CollectingCastersTwiceFreesTheFocusListOnce)
{
    const int32_t before = m_Heap.CountAllocations();
    ASSERT_TRUE(m_pMapper->BeginFocus(1, ViewCamera(), kSunDown));
    // The focus list is a single allocation, made at Begin and given back by CollectCasters.
    EXPECT_EQ(before + 1, m_Heap.CountAllocations());
    m_pMapper->AddFocus(Box(-10, 0, -10, 10, 20, 10));
    m_pMapper->CollectCasters();
    EXPECT_EQ(before, m_Heap.CountAllocations());
    const S_VECTOR4 min = m_pMapper->GetCasterMin();
    m_pMapper->CollectCasters();
    EXPECT_EQ(before, m_Heap.CountAllocations());
    EXPECT_FLOAT_EQ(min.x, m_pMapper->GetCasterMin().x) << "the second call runs no collection";
}

TEST_F(GameShadowMapperTest, FittingTwiceFreesTheRunOnceAndTheSecondFitKeepsTheMatrix)
{
    ASSERT_TRUE(m_pMapper->BeginFocus(1, ViewCamera(), kSunDown));
    m_pMapper->AddFocus(Box(-10, 0, -10, 10, 20, 10));
    m_pMapper->CollectCasters();
    // Counted after CollectCasters has returned the focus list, so the one extra allocation that
    // follows is the bounds-test run alone.
    const int32_t before = m_Heap.CountAllocations();
    ASSERT_TRUE(m_pMapper->BeginBoundsTests(4));
    EXPECT_EQ(before + 1, m_Heap.CountAllocations());
    EXPECT_TRUE(m_pMapper->TestBounds(Box(-5, -10, -5, 5, 5, 5)));
    m_pMapper->FitProjection();
    EXPECT_EQ(before, m_Heap.CountAllocations());
    const S_MATRIX44 fitted = m_pMapper->GetShadowMatrix();
    EXPECT_NE(1.0f, fitted.m[0][0]) << "the fit replaced the identity";
    // Without an open run nothing is fitted, even with changed receiver bounds.
    m_pMapper->ResetReceiverBounds();
    // Had this call fitted again from the reset bounds, the matrix could differ from the saved one
    // and the last check would show it.
    m_pMapper->FitProjection();
    EXPECT_EQ(before, m_Heap.CountAllocations());
    EXPECT_FLOAT_EQ(fitted.m[0][0], m_pMapper->GetShadowMatrix().m[0][0]);
}

TEST_F(GameShadowMapperTest, ListsFailToOpenWhenTheAllocatorHasNoRoomAndLaterCallsAreHarmless)
{
    // Fill the heap until not even the small run buffer fits.
    std::vector<void*> taken;
    // The mapper was created in SetUp, so it already has its memory and only the lists it opens
    // now can fail. The blocks are freed at the end, or TearDown would count them as leaks.
    while (void* p = m_Heap.Alloc(32))
        taken.push_back(p);
    EXPECT_FALSE(m_pMapper->BeginFocus(4, ViewCamera(), kSunDown));
    m_pMapper->AddFocus(Box(-10, 0, -10, 10, 20, 10));
    m_pMapper->CollectCasters();
    EXPECT_FALSE(m_pMapper->BeginBoundsTests(4));
    EXPECT_FALSE(m_pMapper->TestBounds(Box(-5, -10, -5, 5, 5, 5)));
    m_pMapper->FitProjection();
    for (void* p : taken)
        m_Heap.Free(p);
}

// The first parameter is halved into x and the second goes into y unchanged: 4.0 gives 2.0, and
// 1.0 with 0.003 gives 0.5 and 0.003. The flip changes the sign of both.
TEST_F(GameShadowMapperTest, TheBiasRowFollowsTheParametersAndTheFlipNegatesThem)
{
    CParamBlock* block = m_pMapper->GetParamBlock();
    ASSERT_NE(nullptr, block);
    const struct {
        float first, second;
        bool flip;
        float x, y;
    } cases[] = {{1.0f, 0.003f, false, 0.5f, 0.003f}, {1.0f, 0.003f, true, -0.5f, -0.003f}, {4.0f, 0.0f, false, 2.0f, 0.0f}};
    for (const auto& c : cases) {
        m_pMapper->SetParameters(c.first, c.second);
        m_pMapper->SetFlip(c.flip);
        // The setters come first and the row is read only after this call. One mapper serves all
        // the cases, so the third also shows that a flip can be taken back.
        m_pMapper->ApplyParameters();
        const float* v = block->GetRow(0)->value.f;
        EXPECT_FLOAT_EQ(c.x, v[0]);
        EXPECT_FLOAT_EQ(c.y, v[1]);
        EXPECT_FLOAT_EQ(1.0f, v[2]) << "z keeps the default";
        EXPECT_FLOAT_EQ(0.8f, v[3]) << "w keeps the default";
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
