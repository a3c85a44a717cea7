// The sky module's dome draws during a weather transition, its glow and moon under a suppressed
// sky, its glow texture and time lookup, and the star field's file checks on a real device.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Data/Files/MemoryBlockInputStream.h"
#include "Client/Render/Environment/EnvironmentTask.h"
#include "Client/Render/Sky/GradientSkyModule.h"
#include "Client/Render/Sky/SkyLayers.h"
#include "Client/Render/Sky/StarField.h"
#include "Support/SmallDevice.h"
#include "tools/DataWriters/World/SkyDataWriters.h"

namespace CALYXO_TEST_FILE {

namespace {

// Outside a transition p is ignored and one draw at full weight is planned. During one, the table
// fits min(1, 2(1 - p)) for the current gradient and min(1, 2p) for the next: p = 0.25 gives 1 and
// 0.5, p = 0.75 gives 0.5 and 1. At least one gradient is therefore at full weight in each case.
TEST(SkyModuleTest, ATransitionDrawsBothGradientsWithTheirWeights)
{
    struct Case {
        bool transition;
        float p;
        int count;
        S_DOME_DRAW draws[2];
    };
    const Case cases[] = {
        {false, 0.6f, 1, {{false, 1.0f}, {}}},
        {true, 0.25f, 2, {{false, 1.0f}, {true, 0.5f}}},
        {true, 0.5f, 2, {{false, 1.0f}, {true, 1.0f}}},
        {true, 0.75f, 2, {{false, 0.5f}, {true, 1.0f}}},
    };
    for (const Case& c : cases) {
        S_DOME_DRAW out[2] = {};
        // An assertion rather than an expectation, because the loop below reads as many entries of
        // out as the case expects.
        ASSERT_EQ(c.count, PlanDomeDraws(c.transition, c.p, out)) << c.p;
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(c.draws[i].bNext, out[i].bNext) << c.p << " draw " << i;
            EXPECT_FLOAT_EQ(c.draws[i].fWeight, out[i].fWeight) << c.p << " draw " << i;
        }
    }
}

TEST(SkyModuleTest, ASuppressedSkyDrawsNoGlowInTheShaderVariant)
{
    // Without a device a draw that goes ahead fails at once (0); a skipped one answers 1.
    CEnvironmentTask environment;
    // The first constructor argument picks the variant. Both modules share one environment, so a
    // single flag change reaches both.
    CGradientSkyModule shader(true, environment);
    CGradientSkyModule fixed(false, environment);
    environment.SetSkySuppressed(1);
    EXPECT_EQ(1, shader.DrawSunGlow(0, 1));
    EXPECT_EQ(0, fixed.DrawSunGlow(0, 1));
    // Lifting the suppression brings the 0 back, which shows that the earlier 1 came from the flag
    // alone.
    environment.SetSkySuppressed(0);
    EXPECT_EQ(0, shader.DrawSunGlow(0, 1));
}

TEST(SkyModuleTest, GlowTexelsFadeOutThenDarkenTowardsTheRim)
{
    // Left uninitialised, so the zeros expected at 45 and 50 have to be written by the builder.
    uint32_t texels[128];
    BuildGlowTexels(texels);
    EXPECT_EQ(0xFFFFFFFFu, texels[0]);
    EXPECT_EQ(0xFFFFFFFFu, texels[1]);          // 0.8^0
    EXPECT_EQ(0xCCFFFFFFu, texels[2]);          // trunc(0.8 x 255) = 204
    EXPECT_EQ(0u, texels[45]);
    EXPECT_EQ(0u, texels[50]);
    EXPECT_EQ(0xB1000000u, texels[127]);        // trunc(77 / 87 x 200) = 177
    float v[4];
    ScaleFactorVector(0.5f, v);
    EXPECT_FLOAT_EQ(0.390625f, v[0]);
    EXPECT_FLOAT_EQ(0.0f, v[1]);
}

// Serves files from memory. Open hands out a new stream for a known id and null for an unknown
// one, and Close deletes the stream, so each opened stream has to come back through Close.
class CStarFiles : public IFileDataManager {
public:
    std::map<uint32_t, tools::Bytes> files;
    int Load(uint32_t id, IFileRequest* request) override
    {
        // A request fails within the call itself, so nothing stays pending after Load returns.
        request->OnFailed(id, 1);
        return request->Finish(id);
    }
    CSizedInputStream* Open(uint32_t id) override
    {
        auto it = files.find(id);
        return it == files.end() ? nullptr
                                 : new CMemoryBlockInputStream(it->second.data(), static_cast<uint32_t>(it->second.size()));
    }
    void Close(CSizedInputStream* stream) override { delete stream; }
};

TEST(SkyModuleTest, AStarFileOfOnlyACountOfZeroFailsInit)
{
    testing_support::SmallDevice small(L"Calyxo star field test");
    std::string why;
    ASSERT_TRUE(small.Open(16, why)) << why;
    S_STAR_FIELD params;
    CStarFiles files;
    files.files[kStarPointsFileId] = tools::BuildStarPoints({});
    CStarField empty(&params);
    EXPECT_FALSE(empty.Init(small.Device(), &files));
    EXPECT_EQ(0u, empty.GetPointCount());

    // Replaces the bytes under the same id, so the second field reads three default stars where
    // the first read none.
    files.files[kStarPointsFileId] = tools::BuildStarPoints(std::vector<tools::S_STAR_DESC>(3));
    CStarField three(&params);
    three.Init(small.Device(), &files); // no texture set here: the result is false, the points load
    EXPECT_EQ(3u, three.GetPointCount());

    // Invisible stars touch no render state.
    params.fVisibility = 0.0f;
    // Copied by value: GetStates refers to the device's own record, and a reference would compare
    // that record with itself.
    const qel2::S_DX9_RENDER_STATES before = small.Device()->GetStates();
    EXPECT_TRUE(three.Draw(small.Device(), nullptr, 100.0f));
    EXPECT_EQ(0, std::memcmp(&before, &small.Device()->GetStates(), sizeof(before)));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
