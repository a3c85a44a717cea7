// Light presets on real scene contexts and the blend of a model's light set between presets.
#include <gtest/gtest.h>

#include <cstring>

#include "Client/3D_Engine/Shaders/LightSet.h"
#include "Client/3D_Engine/Scene/SceneContext.h"
#include "Client/Data/UserOptions.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Environment/LightPresets.h"
#include "Support/TestWindow.h"

namespace CALYXO_TEST_FILE {

namespace {

// Runs light presets against contexts made on a real scene and reads the resulting light records
// back from context memory. The fixture brings up the global graphics task and a default shading
// record, which the tests pass to each preset or update. One test applies presets directly through
// handles, another lets a model's light set blend over several updates, and the last works with no
// scene at all.
void ExpectVector(const S_VECTOR4& expected, const S_VECTOR4& actual, const char* what)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x) << what;
    EXPECT_FLOAT_EQ(expected.y, actual.y) << what;
    EXPECT_FLOAT_EQ(expected.z, actual.z) << what;
    EXPECT_FLOAT_EQ(expected.w, actual.w) << what;
}

class LightPresetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before anything can fail: a fatal failure in SetUp skips the test body but still
        // runs TearDown, which restores from this copy.
        m_Saved = g_UserOptions;
        g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
        ASSERT_EQ(0, g_GraphicsTask.Create({m_Window.Handle(), 0, 64, 48, 1}));
        SetEnvironmentShadingDefaults(m_Shading);
    }
    void TearDown() override
    {
        g_GraphicsTask.Shutdown();
        g_UserOptions = m_Saved;
    }

    // As a member the window is built before SetUp and destroyed after TearDown, so it outlives
    // the graphics task that draws to it.
    testing_support::TestWindow m_Window{64, 48, L"Calyxo light preset test"};
    S_USER_OPTIONS m_Saved;
    S_ENVIRONMENT_SHADING m_Shading;
};

TEST_F(LightPresetsTest, PresetsSixNineAndTwelveChangeTheContextAsTheirKindSays)
{
    // The first three values equal the offsets set on the handle in the loop, so an ambient kept
    // from preset 2 is easy to recognise.
    const S_VECTOR4 ambient2 = {0.25f, 0.5f, 0.75f, 1.0f};
    const struct {
        int32_t nKind;
        // Capacity follows from the kind in the key and stays apart from the count word: kind 6
        // has room for 0x9002 but ends at 0x8000.
        uint32_t nCapacity;
        uint16_t nCountWord; // after the preset
        S_VECTOR4 vAmbient;
    } cases[] = {
        // Lights off, ambient kept.
        {6, 0x9002, 0x8000, ambient2},
        // Ambient only, left as it was.
        {9, 0x8000, 0x8000, ambient2},
        // The red constants.
        {12, 0x9002, 0x9002, {1.0f, 0.0f, 0.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        S_LIGHT_HANDLE handle;
        ASSERT_TRUE(CreateContextForKey(g_GraphicsTask.GetScene(), handle, uint32_t(c.nKind) << 10));
        auto* context = handle.Ref.As<qel2::CSceneContext>();
        EXPECT_EQ(c.nCapacity, context->GetCapacity()) << c.nKind;
        // Start from preset 2's lights with an offset ambient.
        handle.afOffset[0] = 0.25f;
        handle.afOffset[1] = 0.5f;
        handle.afOffset[2] = 0.75f;
        S_LIGHT_HANDLE two;
        two.Ref = handle.Ref;
        std::memcpy(two.afOffset, handle.afOffset, sizeof(two.afOffset));
        // The same context goes under a key of kind 2, so preset 2 can be applied to it whatever
        // kind it was made for. Attach does not count, hence the AddRef after it; handle still
        // holds the context in between.
        two.Ref.Attach(nullptr, 2u << 10, context);
        context->AddRef();
        ApplyLightPreset(two, m_Shading);

        ApplyLightPreset(handle, m_Shading);
        EXPECT_EQ(c.nCountWord, context->GetCountWord()) << c.nKind;
        ExpectVector(c.vAmbient, *context->GetAmbientSlot(), "ambient");
        if (c.nKind == 12) {
            // Each directional light takes two vectors, direction then colour, so two lights fill
            // indices 0 to 3.
            const S_VECTOR4* lights = context->GetRecords(qel2::LIGHT_DIRECTIONAL);
            for (int i = 0; i < 2; ++i) {
                ExpectVector({1.0f, 0.0f, 0.0f, 0.0f}, lights[2 * i], "direction");
                ExpectVector({1.0f, 0.0f, 0.0f, 1.0f}, lights[2 * i + 1], "colour");
            }
        }
    }
}

TEST_F(LightPresetsTest, ALightSetBlendsFromPresetTwoToThreeInOneSecondThenReadsTheLiveRecord)
{
    CModelLightSet set;
    S_LIGHT_HANDLE handle;
    ASSERT_TRUE(CreateDefaultContext(g_GraphicsTask.GetScene(), handle));
    // The set now writes to the same context that lights points into, so each Update can be read
    // straight from the records.
    set.GetContextRef() = handle.Ref;
    auto* context = handle.Ref.As<qel2::CSceneContext>();
    const S_VECTOR4* lights = context->GetRecords(qel2::LIGHT_DIRECTIONAL);

    // Preset 2 lights from straight down, preset 3 slanted.
    set.SetLightPreset(3, m_Shading);
    EXPECT_EQ(2, set.GetPreviousPreset());
    const struct {
        float fDt;
        float fX; // the first light's direction x after the step
        int32_t nPrevious;
    } steps[] = {{0.5f, 0.0f, 2}, {0.5f, 0.3535f, 2}, {0.0f, 0.707f, 3}};
    // Each update writes with the weight reached so far and only then adds its time. The first
    // writes weight 0, giving x = 0; the second writes 0.5, giving 0.5 * 0.707 = 0.3535; the
    // third, with no time added, writes the full 0.707 and makes 3 the previous preset.
    for (const auto& s : steps) {
        set.Update(s.fDt, m_Shading);
        EXPECT_NEAR(s.fX, lights[0].x, 1e-4f) << s.fDt;
        EXPECT_EQ(s.nPrevious, set.GetPreviousPreset());
    }
    EXPECT_FLOAT_EQ(1.0f, set.GetWeight());
    // Now static: a change of the shading record shows at the next update.
    m_Shading.aDirLights[4].vColour = {0.1f, 0.2f, 0.3f, 0.4f};
    set.Update(0.1f, m_Shading);
    ExpectVector({0.1f, 0.2f, 0.3f, 0.4f}, lights[1], "live colour");
}

// Needs no device, so it stands outside the fixture under its own suite name; googletest does not
// allow TEST and TEST_F in one suite.
TEST(LightPresets, ContextsNeedAScene)
{
    S_LIGHT_HANDLE handle;
    EXPECT_FALSE(CreateContextForKey(nullptr, handle, 2u << 10));
    EXPECT_FALSE(CreateDefaultContext(nullptr, handle));
    EXPECT_TRUE(handle.Ref.IsEmpty());
    // A missing context makes the preset do nothing.
    S_ENVIRONMENT_SHADING shading;
    SetEnvironmentShadingDefaults(shading);
    ApplyLightPreset(handle, shading);
    CModelLightSet set;
    // The set was given no context, so the update has nowhere to write and the current preset
    // stays at its initial 2.
    set.Update(1.0f, shading);
    EXPECT_EQ(2, set.GetCurrentPreset());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
