// The scattering rows from a shading record, the texture factor of a colour, the waving tables
// and the first-word material key test.
#include "Client/Render/Shaders/ScatteringShader.h"

#include "Client/Render/Environment/EnvironmentShading.h"
#include "Client/Render/Shaders/TextureFactorShader.h"
#include "Client/Render/Shaders/WavingScatteringShader.h"

#include <gtest/gtest.h>

#include <cmath>

namespace CALYXO_TEST_FILE {

namespace {

// Compares shader values worked out by the render code with numbers that can be checked by hand:
// scattering rows, a packed colour and the waving tables. Shading builds a zeroed record whose
// colours and light direction hold distinct numbers, so a swapped channel gives a wrong result,
// and only the fog density and the scattering switch vary. The tables are read back through the
// same sample numbering for a sine and for a short pulse.
S_ENVIRONMENT_SHADING Shading(float fogDensity, int32_t scattering)
{
    S_ENVIRONMENT_SHADING e = {};
    e.aDirLights[0].vDirection = {0.6f, -0.8f, 0.0f, 0.0f};
    e.fFogDensity = fogDensity;
    e.fInScatterStrength = 2.0f;
    e.vInScatterColour = {0.5f, 0.25f, 1.0f, 0.0f};
    e.vScatterFogColour = {0.3f, 0.4f, 0.5f, 0.75f};
    e.nScattering = scattering;
    return e;
}

TEST(ScatteringRows, FollowTheShadingRecordAndTheViewsDepthColumn)
{
    S_MATRIX44 view = {};
    // Each cell holds 10 * row + column, so column 2 reads 2, 12, 22, 32 and row 1 scales to
    // 0.0012. A transposed read would give 20, 21, 22, 23 instead.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            view.m[r][c] = static_cast<float>(10 * r + c);
    const struct {
        float fogDensity;
        int32_t scattering;
    } cases[] = {{0.002f, 1}, {0.5f, 0}};
    for (const auto& c : cases) {
        const S_SCATTERING_VALUES v = ComputeScatteringValues(Shading(c.fogDensity, c.scattering), &view);
        for (int r = 0; r < 4; ++r)
            EXPECT_FLOAT_EQ((10.0f * r + 2.0f) * 0.0001f, v.afViewDepth[r]) << "row " << r;
        EXPECT_FLOAT_EQ(0.6f, v.afLightDir[0]);
        EXPECT_FLOAT_EQ(-0.8f, v.afLightDir[1]);
        EXPECT_FLOAT_EQ(0.0f, v.afLightDir[2]);
        EXPECT_FLOAT_EQ(c.fogDensity * 1.442695f, v.afParams[0]);
        EXPECT_FLOAT_EQ(0.75f * 1.442695f, v.afParams[1]);
        EXPECT_FLOAT_EQ(c.scattering ? 1.0f : 0.0f, v.afParams[2]);
        // The strength 2 makes k about 0.119366, so red is about 0.059683. Both fog densities must
        // give the same k: a non-zero density does not scale the in-scatter.
        const float k = 2.0f * 0.059683103f;
        EXPECT_FLOAT_EQ(0.5f * k, v.afInScatter[0]);
        EXPECT_FLOAT_EQ(0.25f * k, v.afInScatter[1]);
        EXPECT_FLOAT_EQ(1.0f * k, v.afInScatter[2]);
        EXPECT_FLOAT_EQ(0.3f, v.afFog[0]);
        EXPECT_FLOAT_EQ(0.4f, v.afFog[1]);
        EXPECT_FLOAT_EQ(0.5f, v.afFog[2]);
    }
}

TEST(ScatteringRows, NoFogGivesNoInScatterAndAZeroFirstParameter)
{
    const S_SCATTERING_VALUES v = ComputeScatteringValues(Shading(0.0f, 1), nullptr);
    for (float x : v.afInScatter)
        EXPECT_EQ(0.0f, x);
    EXPECT_EQ(0.0f, v.afParams[0]);
    EXPECT_FLOAT_EQ(0.75f * 1.442695f, v.afParams[1]) << "the distance factor still counts";
    for (float x : v.afViewDepth)
        EXPECT_EQ(0.0f, x) << "no camera, no depth row";
}

TEST(TextureFactor, ChannelsAreTruncatedAndPackedAsArgb)
{
    // Input order is red, green, blue, alpha, while alpha lands in the top byte. 0.5 * 255 = 127.5
    // is cut to 7F, and 0.999 gives 254.7, cut to FE; 2.0 and -1.0 are clamped to FF and 00.
    const struct {
        float colour[4];
        uint32_t expected;
    } cases[] = {
        {{1.0f, 0.5f, 0.0f, 1.0f}, 0xFFFF7F00u},
        {{1.0f, 1.0f, 1.0f, 1.0f}, 0xFFFFFFFFu},
        {{0.0f, 0.0f, 0.0f, 0.0f}, 0x00000000u},
        {{0.2f, 0.4f, 0.6f, 0.5f}, 0x7F336699u},
        {{2.0f, -1.0f, 0.999f, 1.0f}, 0xFFFF00FEu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, TextureFactorOf(c.colour)) << std::hex << c.expected;
}

TEST(WavingTables, SampleKOfRowJComponentIIsFifteenIPlusJAndRowFifteenWrapsAround)
{
    float sine[kWavingTableRows][4];
    BuildWavingTable(WavingSine, sine);
    for (int j = 0; j < 15; ++j)
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(std::sin(2.0 * 3.14159265358979 * (15 * i + j) / 60.0), sine[j][i], 1e-5) << j << " " << i;
    EXPECT_NEAR(1.0f, sine[15][0], 1e-5f);   // sample 15: a quarter turn
    EXPECT_NEAR(0.0f, sine[15][1], 1e-5f);   // sample 30
    EXPECT_NEAR(-1.0f, sine[15][2], 1e-5f);  // sample 45
    // Component 3 of row 15 would be sample 15 * 3 + 15 = 60, which wraps to 0.
    EXPECT_NEAR(0.0f, sine[15][3], 1e-5f);   // sample 0

    float pulse[kWavingTableRows][4];
    BuildWavingTable(WavingPulse, pulse);
    // Samples 0..6 lie in the pulse (x up to 0.1), the rest are 1.
    for (int k = 0; k < 60; ++k) {
        // Sample 1 has x = 1/60 and gives about 1.733. At sample 6 the sine has made a full turn,
        // so both branches give 1 and rounding at the 0.1 limit does no harm.
        const double x = k / 60.0;
        const double expected = x <= 0.1 ? 1.0 + std::sin(20.0 * 3.14159265358979 * x) * std::exp(-10.0 * x) : 1.0;
        // This inverts the layout: sample 34 sits in row 4, component 2.
        EXPECT_NEAR(expected, pulse[k % 15][k / 15], 1e-5) << "sample " << k;
    }
    EXPECT_NEAR(1.0f, pulse[15][3], 1e-5f) << "sample 0 starts the pulse at 1";
}

} // namespace

}  // namespace CALYXO_TEST_FILE
