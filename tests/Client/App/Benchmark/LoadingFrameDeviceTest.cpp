// The loading frame on a real device: drawn and presented, then read back from the back buffer
// (the device copies on present, so the presented picture stays there): white text at (10, 10) on
// black, "Now Loading" with one, two and three dots.
#include "Client/App/LoadingFrame.h"
#include "Client/UI/Draw/UIFont.h"
#include "Client/UI/Draw/UIRenderer.h"
#include "Support/DevicePixels.h"
#include "Support/SmallDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr uint32_t kWidth = 256;
constexpr uint32_t kHeight = 64;

// The lit pixels of a frame: their bounding box, and whether any is not a grey (white text
// blended over black gives only greys).
struct S_LIT {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int count = 0;
    int white = 0;
    int coloured = 0;
    std::vector<bool> columns;   // a lit pixel in the column
};

S_LIT Measure(const testing_support::S_TARGET_PIXELS& px)
{
    S_LIT lit;
    lit.columns.assign(px.nWidth, false);
    for (uint32_t y = 0; y < px.nHeight; ++y)
        for (uint32_t x = 0; x < px.nWidth; ++x) {
            const uint32_t p = px.At(static_cast<int>(x), static_cast<int>(y));
            if (p == 0)
                continue;
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            ++lit.count;
            lit.white += p == 0xFFFFFF;
            lit.coloured += std::abs(r - g) > 2 || std::abs(g - b) > 2;
            lit.columns[x] = true;
            lit.left = std::min(lit.left, static_cast<int>(x));
            lit.right = std::max(lit.right, static_cast<int>(x));
            lit.top = std::min(lit.top, static_cast<int>(y));
            lit.bottom = std::max(lit.bottom, static_cast<int>(y));
        }
    return lit;
}

// Runs of lit columns that begin right of column `from`.
int ColumnGroupsAfter(const S_LIT& lit, int from)
{
    int groups = 0;
    for (size_t x = static_cast<size_t>(from) + 1; x < lit.columns.size(); ++x)
        if (lit.columns[x] && !lit.columns[x - 1])
            ++groups;
    return groups;
}

class LoadingFrameDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Gpu.SetSwapEffect(D3DSWAPEFFECT_COPY);
        std::string why;
        ASSERT_TRUE(m_Gpu.Open(500, why)) << why;
        m_Gpu.Device()->SetDefaultRenderStates();
        ASSERT_TRUE(g_UIFont.Init());
        g_UIRenderer.SetScreenSize(kWidth, kHeight);
    }
    void TearDown() override
    {
        g_UIRenderer.ReleaseCaches();
        m_Gpu.Close();
    }
    // A frame as the replay's preloading draws it, read back after it was presented.
    testing_support::S_TARGET_PIXELS Presented(int dotIndex)
    {
        // Something else on the buffer first, so that the frame's own clear is what is seen.
        m_Gpu.Device()->Clear(63, 0xFF3060A0u, 1.0f, 0);
        DrawLoadingFrame(*m_Gpu.Device(), dotIndex);
        return testing_support::ReadBackBufferPixels(m_Gpu.Device()->GetD3DDevice());
    }

    testing_support::SmallDevice m_Gpu{L"Calyxo loading frame test", kWidth, kHeight};
};

} // namespace

TEST_F(LoadingFrameDeviceTest, ShowsWhiteNowLoadingAtTheTopLeftOnBlackWithOneTwoAndThreeDots)
{
    S_LIT frames[3];
    for (int dots = 0; dots < 3; ++dots) {
        SCOPED_TRACE("dot index " + std::to_string(dots));
        const testing_support::S_TARGET_PIXELS px = Presented(dots);
        ASSERT_EQ(px.nWidth, kWidth);
        ASSERT_EQ(px.nHeight, kHeight);
        const S_LIT lit = Measure(px);
        frames[dots] = lit;
        EXPECT_EQ(px.At(0, 0), 0u) << "the frame is cleared to black";
        EXPECT_EQ(px.At(kWidth - 1, kHeight - 1), 0u);
        ASSERT_GT(lit.count, 100) << "the text is drawn";
        EXPECT_GT(lit.white, 0) << "opaque white glyph pixels";
        EXPECT_EQ(lit.coloured, 0) << "nothing but white text on black";
        // The text starts at (10, 10) (glyphs one pixel in) and is one line of size 14.
        EXPECT_GE(lit.left, 10);
        EXPECT_LE(lit.left, 14);
        EXPECT_GE(lit.top, 10);
        EXPECT_LE(lit.top, 16);
        EXPECT_LE(lit.bottom, 10 + 14 + 6);
        EXPECT_LT(lit.right, 10 + 120) << "a short line";
    }
    // Each frame is the one before with one more dot: the same start, one more group of lit
    // columns at its right end, and a dot is small.
    EXPECT_EQ(frames[1].left, frames[0].left);
    EXPECT_EQ(frames[2].left, frames[0].left);
    EXPECT_LT(frames[0].right, frames[1].right);
    EXPECT_LT(frames[1].right, frames[2].right);
    EXPECT_EQ(ColumnGroupsAfter(frames[1], frames[0].right), 1);
    EXPECT_EQ(ColumnGroupsAfter(frames[2], frames[0].right), 2);
    EXPECT_LE(frames[1].right - frames[0].right, 8);
    // A dot index outside 0..2 shows one dot.
    EXPECT_EQ(Measure(Presented(5)).right, frames[0].right);
}

}  // namespace CALYXO_TEST_FILE
