// The sample patterns of the post-effect passes and the star tables, computed on the processor.
#include "Client/3D_Engine/PostEffect/SamplePatterns.h"
#include "Client/3D_Engine/PostEffect/StarStreaks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace CALYXO_TEST_FILE {

using namespace qel2;

// Offsets are fractions of the texture measured from the middle of the block. For width 4 a texel
// is 0.25, so the steps -1.5, -0.5, 0.5 and 1.5 give -0.375, -0.125, 0.125 and 0.375.
TEST(PostEffectPatterns, Grid4x4OfAFourTexelSquareHitsItsSixteenTexelCentres)
{
    S_PE_VEC4 o[16];
    MakeGrid4x4Offsets(4.0f, 4.0f, o);
    const float expected[4] = {-0.375f, -0.125f, 0.125f, 0.375f};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // The inner index moves x and the outer one y, so a swapped layout fails here.
            EXPECT_FLOAT_EQ(o[i * 4 + j][0], expected[j]);
            EXPECT_FLOAT_EQ(o[i * 4 + j][1], expected[i]);
            EXPECT_EQ(o[i * 4 + j][2], 0.0f);
            EXPECT_EQ(o[i * 4 + j][3], 0.0f);
        }
    S_PE_VEC4 g[4];
    // Unequal sizes tell the axes apart: half a texel is 0.5 / 8 = 0.0625 across and 0.5 / 2 =
    // 0.25 down.
    MakeGrid2x2Offsets(8.0f, 2.0f, g);
    EXPECT_FLOAT_EQ(g[0][0], -0.0625f);
    EXPECT_FLOAT_EQ(g[0][1], -0.25f);
    EXPECT_FLOAT_EQ(g[3][0], 0.0625f);
    EXPECT_FLOAT_EQ(g[3][1], 0.25f);
}

TEST(PostEffectPatterns, DiamondWeightsSumToTheMultiplierWithTheGaussianShape)
{
    S_PE_VEC4 o[13];
    S_PE_VEC4 vw[13];
    float sw[13];
    MakeDiamondGaussTaps(10.0f, 20.0f, o, vw, sw, 1.0f);
    float total = 0.0f;
    for (int i = 0; i < 13; ++i) {
        total += sw[i];
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(vw[i][c], sw[i]);
        // Multiplying by the texture size turns the offset back into whole texels. The exact
        // comparisons below rely on the product rounding to 0, 1 or 2.
        const float x = o[i][0] * 10.0f;
        const float y = o[i][1] * 20.0f;
        const float d = std::fabs(x) + std::fabs(y);
        // The 13 taps fall into four classes: the centre, four at distance 1, four diagonal ones
        // and four at distance 2 on an axis. 0.1839 + 4 (0.1115 + 0.0676 + 0.0249) is 1 within
        // rounding.
        const float expected = d == 0.0f ? 0.1839f : (d == 1.0f ? 0.1115f : (std::fabs(x) == 1.0f ? 0.0676f : 0.0249f));
        EXPECT_NEAR(sw[i], expected, 0.00006f) << "tap " << i;
    }
    EXPECT_NEAR(total, 1.0f, 1e-6f);
    // x outer, y inner: from (-2, 0) to (2, 0).
    EXPECT_FLOAT_EQ(o[0][0], -0.2f);
    EXPECT_FLOAT_EQ(o[0][1], 0.0f);
    // The columns hold 1, 3, 5, 3 and 1 taps, which puts the centre at index 6.
    EXPECT_FLOAT_EQ(o[6][0], 0.0f);
    EXPECT_FLOAT_EQ(o[6][1], 0.0f);
    EXPECT_FLOAT_EQ(o[12][0], 0.2f);
}

TEST(PostEffectPatterns, LineOfFifteenIsNotNormalised)
{
    S_PE_VEC4 o[16];
    S_PE_VEC4 w[16];
    MakeLineGaussTaps15(16, false, 40.0f, o, w, 3.0f, 2.0f);
    EXPECT_NEAR(w[0][0], 0.2660f, 0.00006f);
    EXPECT_NEAR(w[7][0], 0.0175f, 0.00006f);
    // Taps 1 to 7 go one way from the centre and 8 to 14 mirror them, so 14 pairs with 7.
    EXPECT_EQ(w[14][0], w[7][0]);
    EXPECT_EQ(w[3][3], 1.0f);
    float total = 0.0f;
    for (int i = 0; i < 15; ++i) {
        total += w[i][1];
        EXPECT_EQ(o[i][0], 0.0f);
    }
    // The sum stays just below the multiplier 2 because the tails past seven texels are cut off
    // and not shared out again.
    EXPECT_NEAR(total, 1.98f, 0.01f);
    EXPECT_FLOAT_EQ(o[1][1], 1.0f / 40.0f);
    EXPECT_FLOAT_EQ(o[8][1], -1.0f / 40.0f);
}

TEST(PostEffectPatterns, PairedLineStandsForTexelPairs)
{
    S_PE_VEC4 o[8];
    S_PE_VEC4 w[8];
    MakePairedLineGaussTaps7(8, true, 16.0f, o, w, 3.0f, 2.0f);
    // Each value after the first adds two neighbouring line weights: texels 1 and 2, 3 and 4, then
    // 5 and 6.
    const float expected[4] = {0.2660f, 0.4646f, 0.2707f, 0.1023f};
    float total = 0.0f;
    for (int i = 0; i < 7; ++i) {
        const int k = i <= 3 ? i : i - 3;
        EXPECT_NEAR(w[i][0], expected[k], 0.0001f) << "tap " << i;
        EXPECT_EQ(w[i][3], 1.0f);
        total += w[i][0];
    }
    EXPECT_NEAR(total, 1.94f, 0.01f);
    // Tap 0 sits half a texel right and down, whatever the axis.
    EXPECT_FLOAT_EQ(o[0][0], 0.5f / 16.0f);
    EXPECT_FLOAT_EQ(o[0][1], 0.5f / 16.0f);
    // Tap 2 lies midway between texels 3 and 4, where one bilinear fetch averages both.
    EXPECT_FLOAT_EQ(o[2][0], 3.5f / 16.0f);
    EXPECT_EQ(o[2][1], 0.0f);
    EXPECT_FLOAT_EQ(o[6][0], -5.5f / 16.0f);
}

TEST(PostEffectPatterns, StarTablesAndColours)
{
    const S_STAR_TYPE& t = GetStarType(kStarTypeInUse);
    EXPECT_EQ(t.fGate1, 1.0f);
    EXPECT_EQ(t.fGate2, 2.0f);
    EXPECT_EQ(t.nLineSet, 2);
    EXPECT_FLOAT_EQ(t.fRotation, 0.43633232f);
    const S_STAR_LINES& l = GetStarLines(2);
    EXPECT_EQ(l.nLines, 4);
    EXPECT_EQ(l.nPasses, 3);
    EXPECT_FLOAT_EQ(l.fAttenuation, 0.95f);
    EXPECT_FLOAT_EQ(GetStarLines(3).fInclination, 0.034906585f);

    S_STAR_COLORS c;
    FillStarColors(0.5f, c);
    for (int k = 0; k < 8; ++k)
        for (int ch = 0; ch < 3; ++ch) {
            // Row 2 has no hue left, so the eight colours share one grey.
            EXPECT_FLOAT_EQ(c[2][k][ch], 0.63f); // s = 1: uniform grey
            EXPECT_EQ(c[0][k][3], 0.0f);
        }
    // Row 0, colour 2 (base red 1.0): 0.5 (0.21 + 0.6667) + 0.315.
    EXPECT_NEAR(c[0][2][0], 0.5f * (0.63f / 3.0f + 2.0f / 3.0f) + 0.315f, 1e-6f);
}

}  // namespace CALYXO_TEST_FILE
