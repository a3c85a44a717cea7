// The off-screen world target, the glare rectangle, the tone setters and the lens flare: which
// targets a frame makes per option set, the HDR format fallback, a chain that cannot be made,
// one copy of the world onto the back buffer, and the flare's sprites.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Device/DX9Format.h"
#include "Client/3D_Engine/Device/DX9Surface.h"
#include "Client/Data/FieldScene.h"
#include "Client/Data/UserOptions.h"
#include "Client/Render/Sky/CelestialBodies.h"
#include "Client/Render/Environment/EnvironmentTask.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Sky/LensFlare.h"
#include "Client/Render/Passes/RenderModules.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/Render/Passes/WorldPostEffects.h"
#include "Client/Render/Shaders/BuiltinPrograms.h"
#include "Client/Base/TaskMessage.h"
#include "Support/CountingDirect3D.h"
#include "Support/TestWindow.h"

namespace CALYXO_TEST_FILE {

namespace {

// The factor falls in a straight line from 1 at 0.455 to 0.25 at 0.483: 0.469 is half way, so 1 -
// 0.5 x 0.75 = 0.625. It holds 0.25 through 0.55 and is back at 1 by 0.6.
TEST(LensFlareTest, DayFactorPullsTheSpritesTowardsTheSunAroundDusk)
{
    const struct {
        float t;
        float k;
    } cases[] = {{0.3f, 1.0f}, {0.455f, 1.0f}, {0.469f, 0.625f}, {0.483f, 0.25f}, {0.5f, 0.25f}, {0.55f, 0.25f},
                 {0.6f, 1.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(c.k, LensFlareDayFactor(c.t), 1e-4f) << c.t;
}

// With the sun in the middle the line along which the sprites are spread has no length, so every
// sprite is centred on (320, 240) whatever its own position on the line.
TEST(LensFlareTest, SunAtTheCentreGivesFullSizeSpritesThereWithOnlyTheirAlpha)
{
    CLensFlare flare;
    const uint8_t sun[4] = {200, 100, 50, 255};
    // Element 0 has no sprite in this array, so there is one sprite fewer than elements and
    // element i is found at index i - 1.
    S_LENS_FLARE_SPRITE sprites[kLensFlareElementCount - 1];
    ASSERT_TRUE(flare.BuildSprites(320, 240, 640, 480, 1.0f, sun, sprites));
    for (int i = 1; i < kLensFlareElementCount; ++i) {
        const S_LENS_FLARE_SPRITE& s = sprites[i - 1];
        const S_LENS_FLARE_ELEMENT& e = flare.GetElement(i);
        const int32_t side = e.nSize * 15;
        EXPECT_EQ(side, s.nRight - s.nLeft) << i;
        EXPECT_EQ(side, s.nBottom - s.nTop) << i;
        EXPECT_EQ(320 - side / 2, s.nLeft) << i;
        EXPECT_EQ(240 - side / 2, s.nTop) << i;
        // At the centre the sprites carry no colour, neither the sun's nor the element's; only the
        // alpha remains.
        EXPECT_EQ(0, s.anColour[0] + s.anColour[1] + s.anColour[2]) << i;
        // Half the sun's alpha plus half the element's, cut to a whole number: an element alpha of
        // 100 gives 127.5 + 50, stored as 177.
        EXPECT_EQ(static_cast<int>(255 * 0.5f + e.anColour[3] * 0.5f), s.anColour[3]) << i;
        EXPECT_EQ(e.nTexture, s.nTexture) << i;
    }
}

TEST(LensFlareTest, DuskFactorScalesTheLineFromTheSunAndFarSunsDrawNothing)
{
    CLensFlare flare;
    const uint8_t sun[4] = {255, 255, 255, 255};
    S_LENS_FLARE_SPRITE sprites[kLensFlareElementCount - 1];
    // Sun at (120, 140) on 640 x 480: the line to the centre is (400, 200) long, 0.625 of it at 0.469.
    ASSERT_TRUE(flare.BuildSprites(120, 140, 640, 480, LensFlareDayFactor(0.469f), sun, sprites));
    const S_LENS_FLARE_SPRITE& last = sprites[kLensFlareElementCount - 2]; // position 0.9
    // The side is read back from the sprite, so the checks below compare centres and do not depend
    // on the sprite's size.
    const int32_t side = last.nRight - last.nLeft;
    // The line is twice the step of (200, 100) from the sun to the centre. The expected centre is
    // 0.9 x 400 x 0.625 + 120 = 345 across and 0.9 x 200 x 0.625 + 140 = 252.5, cut to 252, down.
    EXPECT_EQ(static_cast<int32_t>(0.9f * 400.0f * 0.625f + 120.0f), last.nLeft + side / 2);
    EXPECT_EQ(static_cast<int32_t>(0.9f * 200.0f * 0.625f + 140.0f), last.nTop + side / 2);
    // Beyond the half-diagonal (400) from the centre.
    EXPECT_FALSE(flare.BuildSprites(-90, 240, 640, 480, 1.0f, sun, sprites));
}

TEST(LensFlareTest, SunBehindTheCameraOrOffTheAcceptedRegionIsNotLocated)
{
    qel2::CCamera camera;
    camera.Setup(S_VECTOR4{0.0f, 0.0f, 0.0f, 1.0f}, S_VECTOR4{0.0f, 0.0f, -1.0f, 1.0f}, S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f},
                 0.0f, 0.8f, 10.0f, 40000.0f, 640.0f / 480.0f, 1.0f);
    // The camera has to be updated before the sun can be located through its matrices.
    camera.Update(false, false);
    auto sunAt = [](float x, float y, float z) {
        // The flare reads (0, 1, 0, 1) through the sun's matrix: a translation to the sun's place.
        S_MATRIX44 m = {};
        m.m[0][0] = m.m[2][2] = m.m[3][3] = 1.0f;
        m.m[3][0] = x;
        m.m[3][1] = y - 1.0f;
        m.m[3][2] = z;
        return m;
    };
    int32_t mx = 0, my = 0;
    ASSERT_TRUE(LocateLensFlareSun(sunAt(0.0f, 0.0f, -1000.0f), camera, 640, 480, mx, my));
    EXPECT_NEAR(320, mx, 1);
    EXPECT_NEAR(240, my, 1);
    // The same line of sight as the accepted sun, but behind the eye. Without a check of the side,
    // the projection would mirror the point and place it on the screen's centre too.
    EXPECT_FALSE(LocateLensFlareSun(sunAt(0.0f, 0.0f, 1000.0f), camera, 640, 480, mx, my));
    // A landscape screen accepts a sun up to W - H above the top edge, not farther.
    EXPECT_TRUE(LocateLensFlareSun(sunAt(0.0f, 500.0f, -1000.0f), camera, 640, 480, mx, my)) << my;
    // The margin W - H is 160 pixels here. A sun five times as high as it is far ahead lands well
    // beyond it.
    EXPECT_FALSE(LocateLensFlareSun(sunAt(0.0f, 5000.0f, -1000.0f), camera, 640, 480, mx, my)) << my;
}

// The rectangle reaches 0.125 to either side of the sun, 0.15 above and 0.1 below it, and each
// edge is then clamped. For (0.8, -0.5, -1) the division gives (-0.8, 0.5), the centre is (0.1,
// 0.25), and the left edge of -0.025 becomes 0.
TEST(GlareRectTest, SunsOffScreenOrBehindTheCameraGiveRectanglesClampedToTheScreen)
{
    const struct {
        float x, y, w;
        S_GLARE_RECT expected;
    } cases[] = {
        {0.0f, 0.0f, 1.0f, {0.375f, 0.35f, 0.625f, 0.6f}},
        {-3.0f, 4.0f, 1.0f, {0.0f, 0.0f, 0.0f, 0.0f}},  // far left and above
        {0.0f, 0.0f, -1.0f, {0.375f, 0.35f, 0.625f, 0.6f}}, // behind: mirrored through the centre
        {0.8f, -0.5f, -1.0f, {0.0f, 0.1f, 0.225f, 0.35f}}, // behind, mirrored to the left
        {5.0f, -5.0f, 1.0f, {1.0f, 1.0f, 1.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        const S_GLARE_RECT r = GlareRectFromSun(c.x, c.y, c.w);
        EXPECT_NEAR(c.expected.uMin, r.uMin, 1e-5f) << c.x << " " << c.y << " " << c.w;
        EXPECT_NEAR(c.expected.vMin, r.vMin, 1e-5f) << c.x << " " << c.y << " " << c.w;
        EXPECT_NEAR(c.expected.uMax, r.uMax, 1e-5f) << c.x << " " << c.y << " " << c.w;
        EXPECT_NEAR(c.expected.vMax, r.vMax, 1e-5f) << c.x << " " << c.y << " " << c.w;
        // Checked apart from the expected values, which allow a small error: no edge may pass the
        // texture's border even by rounding.
        for (float v : {r.uMin, r.vMin, r.uMax, r.vMax}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, 1.0f);
        }
    }
}

// One setter feeds two records. The HDR record takes the three arguments as given at indexes 4, 3
// and 18, while the bloom record gets 2.6 from 2.0 and 0.2 from 0.4, and the third argument
// unchanged.
TEST(WorldPostEffectsTest, ToneSettersWriteTheBloomAndHdrRecords)
{
    CWorldPostEffects effects;
    EXPECT_FLOAT_EQ(0.9f, effects.GetHdrParameter(3));
    EXPECT_FLOAT_EQ(0.016667f, effects.GetHdrParameter(7));
    // Compared as a whole number because these bits read as a float are a NaN, which equals
    // nothing, itself included.
    EXPECT_EQ(0xFFFFFFFFu, effects.GetHdrWords()[21]);
    effects.SetToneParameters(2.0f, 0.4f, 0.3f);
    effects.SetHdrParameter12(5.0f);
    EXPECT_FLOAT_EQ(2.6f, effects.GetBloomParameters().fBrightScale);
    EXPECT_FLOAT_EQ(0.2f, effects.GetBloomParameters().fBrightThreshold);
    EXPECT_FLOAT_EQ(0.3f, effects.GetBloomParameters().fBloomScale);
    const struct {
        int index;
        float value;
    } hdr[] = {{3, 0.4f}, {4, 2.0f}, {12, 5.0f}, {18, 0.3f}, {0, 0.0f}, {1, 0.65f}, {20, 1.0f}};
    for (const auto& h : hdr)
        EXPECT_FLOAT_EQ(h.value, effects.GetHdrParameter(h.index)) << h.index;
}

// Counts its draws instead of drawing, so a test can tell that the overlay ran once per frame.
class RecordingOverlay : public CWorldOverlay {
public:
    void Draw(int32_t) override { ++m_nDraws; }
    int m_nDraws = 0;
};

// Answers null for every render module and for the shadow, which leaves the scene task with
// nothing but the overlay. The copies counted in a frame then come from the world target alone.
class OverlayOnlySource : public IRenderModuleSource {
public:
    CRenderModule* CreateModule(int32_t) override { return nullptr; }
    CShadowModule* CreateBlobShadow() override { return nullptr; }
    // The new overlay goes to the caller and the source keeps only a plain pointer for reading the
    // count. A second call would replace that pointer.
    CWorldOverlay* CreateOverlay() override { return m_pOverlay = new RecordingOverlay; }
    RecordingOverlay* m_pOverlay = nullptr;
};

// Kept outside the test because the camera lookup is a lambda without captures, which can only
// reach objects of static storage.
qel2::CCamera s_Camera;

// Runs the global graphics task and post effects on a small real device whose calls are counted.
// Both are shared by every test in the process, so SetUp puts the mode and glare into a known
// state and TearDown undoes the rest.
class WorldTargetDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Saved = g_UserOptions;
        g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
        // The graphics task's device over the counting wrapper: the tests count the copies it makes.
        m_pD3D = test3d::CCountingDirect3D::Create();
        ASSERT_NE(nullptr, m_pD3D) << "Direct3DCreate9 failed: no OpenGL driver for Wine?";
        // The counting wrapper must be in place before Create, because the device is made through
        // whichever interface the task holds at that moment.
        m_pPreviousD3D = g_GraphicsTask.ExchangeDirect3D(m_pD3D);
        ASSERT_EQ(0, g_GraphicsTask.Create({m_Window.Handle(), 0, 64, 48, 1}));
        m_pCounting = m_pD3D->m_pLastDevice;
        ASSERT_NE(nullptr, m_pCounting);
        m_pDevice = g_GraphicsTask.GetDevice();
        // Setting the mode also lifts the mark left by a chain that could not be made, so an
        // earlier failure does not carry over into this test.
        g_WorldPostEffects.SetPostEffectMode(0);
        g_WorldPostEffects.SetGlareEnabled(false);
    }
    void TearDown() override
    {
        // The effects let go of their targets while the device still exists. Only after the
        // shutdown does the previous Direct3D interface return to the task.
        g_WorldPostEffects.ReleaseAllPostEffects();
        g_WorldPostEffects.SetPostEffectMode(0);
        g_WorldPostEffects.SetGlareEnabled(false);
        g_GraphicsTask.Shutdown();
        g_GraphicsTask.ExchangeDirect3D(m_pPreviousD3D);
        g_UserOptions = m_Saved;
    }
    // One world frame of the target alone: begin, nothing drawn, the chain, the targets back.
    void TargetFrame()
    {
        ASSERT_TRUE(g_GraphicsTask.BeginScene());
        // The depth is taken before the world target is pushed, so an equal depth after the chain
        // proves that each push was matched by a pop.
        const uint32_t depth = m_pDevice->GetStackDepth();
        g_WorldPostEffects.BeginWorldTarget(m_pDevice);
        // Read between the begin and the chain, because the chain takes the target off the device
        // again.
        m_bBound = g_WorldPostEffects.IsWorldTargetBound();
        const qel2::CDX9Surface* colour = g_WorldPostEffects.GetWorldColourTarget().As<qel2::CDX9Surface>();
        // -1 stands for a frame without a colour target of its own, drawn straight to the back
        // buffer.
        m_nFormat = colour ? colour->GetFormat() : -1;
        g_WorldPostEffects.ApplyPostEffects(m_pDevice);
        EXPECT_EQ(depth, m_pDevice->GetStackDepth()) << "the world target is popped again";
        ReturnTargets();
        g_GraphicsTask.EndScene();
    }
    // Lends both targets back to the surface cache. It is also called after frames that made no
    // target, when both handles are empty.
    static void ReturnTargets()
    {
        g_GraphicsTask.GetSurfaceCache().Release(g_WorldPostEffects.GetWorldColourTarget());
        g_GraphicsTask.GetSurfaceCache().Release(g_WorldPostEffects.GetWorldDepthTarget());
    }

    testing_support::TestWindow m_Window{64, 48, L"Calyxo world target test"};
    S_USER_OPTIONS m_Saved;
    test3d::CCountingDirect3D* m_pD3D = nullptr;
    IDirect3D9* m_pPreviousD3D = nullptr;
    test3d::CCountingDevice* m_pCounting = nullptr;
    qel2::CDX9GraphicsDevice* m_pDevice = nullptr;
    bool m_bBound = false;
    int m_nFormat = -1;
};

TEST_F(WorldTargetDeviceTest, OnlyGlareAntialiasOrAChainMakeAnOffScreenTarget)
{
    ASSERT_TRUE(g_WorldPostEffects.InitPostEffects(m_pDevice, 0, 0));
    // A premise of the test: antialiasing alone would call for an off-screen target and hide the
    // effect of the glare switch.
    ASSERT_EQ(0, g_GraphicsTask.GetAntialiasLevel());
    TargetFrame();
    EXPECT_FALSE(m_bBound);
    EXPECT_EQ(-1, m_nFormat);
    EXPECT_EQ(0u, g_GraphicsTask.GetSurfaceCache().GetCount()) << "mode 0, glare off, antialias 0";

    g_WorldPostEffects.SetGlareEnabled(true);
    TargetFrame();
    EXPECT_TRUE(m_bBound);
    EXPECT_EQ(qel2::FORMAT_A8R8G8B8, m_nFormat);
    // The target went back at the end of the frame, yet the cache keeps the surface for the next
    // one, so the count stays at 1.
    EXPECT_EQ(1u, g_GraphicsTask.GetSurfaceCache().GetCount());
}

// Covers three ways a frame can meet a target its predecessor never returned: it can use it again,
// it needs none, or it needs another format. In the last two the old surface must leave the cache,
// or it would stay there as lent.
TEST_F(WorldTargetDeviceTest, AColourTargetStillHeldThatTheNextFrameCannotUseLeavesTheSurfaceCache)
{
    ASSERT_TRUE(g_WorldPostEffects.InitPostEffects(m_pDevice, 0, 0));
    CSurfaceCache& cache = g_GraphicsTask.GetSurfaceCache();
    // A frame that ends before its colour target goes back: begun and its chain run only.
    auto heldFrame = [&] {
        ASSERT_TRUE(g_GraphicsTask.BeginScene());
        g_WorldPostEffects.BeginWorldTarget(m_pDevice);
        // In HDR mode the chain is left out, so the target also stays bound on the device and the
        // next begin has to take it off.
        if (!g_WorldPostEffects.IsHdrMode())
            g_WorldPostEffects.ApplyPostEffects(m_pDevice);
        g_GraphicsTask.EndScene();
        ASSERT_FALSE(g_WorldPostEffects.GetWorldColourTarget().IsEmpty());
    };
    g_WorldPostEffects.SetGlareEnabled(true);
    heldFrame();
    // Still needed: the held surface is lent again.
    TargetFrame();
    EXPECT_TRUE(m_bBound);
    // Still one surface: the held one was used again instead of a second being made beside it.
    EXPECT_EQ(1u, cache.GetCount());
    // Not needed: the world goes to the back buffer and the held surface goes for good.
    heldFrame();
    g_WorldPostEffects.SetGlareEnabled(false);
    TargetFrame();
    EXPECT_FALSE(m_bBound);
    EXPECT_TRUE(g_WorldPostEffects.GetWorldColourTarget().IsEmpty());
    EXPECT_EQ(0u, cache.GetCount()) << "the held target went back to the cache";

    if (g_WorldPostEffects.GetPostEffectsSupported() == 0)
        return; // no HDR chain without pixel shaders
    // An HDR frame whose held target has another format than the one chosen now.
    g_WorldPostEffects.SetPostEffectMode(2);
    heldFrame();
    ASSERT_NE(nullptr, g_WorldPostEffects.GetHdrEffect());
    const qel2::CDX9Surface* held = g_WorldPostEffects.GetWorldColourTarget().As<qel2::CDX9Surface>();
    ASSERT_NE(nullptr, held);
    if (held->GetFormat() == qel2::FORMAT_A8R8G8B8)
        return; // the device blends into no half-float target: one format only
    // Refused only after the held frame, so that frame's target has the half-float format and the
    // next choice must differ from it.
    m_pD3D->m_RefusedFormats = {D3DFMT_A16B16G16R16F};
    ASSERT_TRUE(g_GraphicsTask.BeginScene());
    g_WorldPostEffects.BeginWorldTarget(m_pDevice); // takes the held frame's target off the device too
    const qel2::CDX9Surface* colour = g_WorldPostEffects.GetWorldColourTarget().As<qel2::CDX9Surface>();
    EXPECT_EQ(qel2::FORMAT_A8R8G8B8, colour ? colour->GetFormat() : -1);
    // One surface means the half-float target was dropped when the A8R8G8B8 one was made; with
    // both kept there would be two.
    EXPECT_EQ(1u, cache.GetCount()) << "the held target of the first format stayed in the cache";
    g_WorldPostEffects.ApplyPostEffects(m_pDevice);
    ReturnTargets();
    g_GraphicsTask.EndScene();
    m_pD3D->m_RefusedFormats.clear();
}

// The wrapper's list of refused formats stands in for a weaker device. With the first format
// refused the chain is still made on the second; with both refused the frame goes on without a
// chain.
TEST_F(WorldTargetDeviceTest, HdrFallsBackToA8R8G8B8WhenTheDeviceCannotBlendHalfFloats)
{
    ASSERT_TRUE(g_WorldPostEffects.InitPostEffects(m_pDevice, 0, 0));
    if (g_WorldPostEffects.GetPostEffectsSupported() == 0)
        GTEST_SKIP() << "no pixel shaders on this device";
    int format = -1;
    m_pD3D->m_RefusedFormats = {D3DFMT_A16B16G16R16F};
    ASSERT_TRUE(g_WorldPostEffects.ChooseHdrFormat(format));
    EXPECT_EQ(qel2::FORMAT_A8R8G8B8, format);
    g_WorldPostEffects.SetPostEffectMode(2);
    TargetFrame();
    // The fallback changes only the format of the target; the HDR chain itself must still exist.
    ASSERT_NE(nullptr, g_WorldPostEffects.GetHdrEffect());
    EXPECT_TRUE(m_bBound);
    EXPECT_EQ(qel2::FORMAT_A8R8G8B8, m_nFormat);
    // Neither format: no HDR chain, for good until the mode is set again.
    g_WorldPostEffects.ReleasePostEffects();
    m_pD3D->m_RefusedFormats = {D3DFMT_A16B16G16R16F, D3DFMT_A8R8G8B8};
    // Asking for the format only reports the failure. The frame that follows tries to make the
    // chain, fails and clears the flag checked below.
    EXPECT_FALSE(g_WorldPostEffects.ChooseHdrFormat(format));
    TargetFrame();
    EXPECT_EQ(nullptr, g_WorldPostEffects.GetHdrEffect());
    EXPECT_FALSE(g_WorldPostEffects.IsHdrAllowed());
    m_pD3D->m_RefusedFormats.clear();
}

// A failed attempt is remembered so that it is not repeated in every frame. The test first makes
// the attempt fail, then removes the cause and shows that only setting the mode again brings the
// chain.
TEST_F(WorldTargetDeviceTest, BloomWithoutShaderSupportIsNotRetriedUntilTheModeIsSetAgain)
{
    // Without the set-up the shader level counts as 0.
    g_WorldPostEffects.SetPostEffectMode(1);
    ASSERT_EQ(0, g_WorldPostEffects.GetPostEffectsSupported());
    TargetFrame();
    EXPECT_FALSE(g_WorldPostEffects.IsBloomAllowed());
    EXPECT_EQ(nullptr, g_WorldPostEffects.GetBloomEffect());
    // With no chain, glare or antialiasing left, the world is drawn straight to the back buffer.
    EXPECT_FALSE(m_bBound);
    // With the shader level known, the flag still holds the chain back.
    ASSERT_TRUE(g_WorldPostEffects.InitPostEffects(m_pDevice, 0, 0));
    TargetFrame();
    EXPECT_EQ(nullptr, g_WorldPostEffects.GetBloomEffect());
    if (g_WorldPostEffects.GetPostEffectsSupported() == 0)
        return;
    // The same mode as before: the call itself clears the mark, not a change of value.
    g_WorldPostEffects.SetPostEffectMode(1);
    TargetFrame();
    EXPECT_NE(nullptr, g_WorldPostEffects.GetBloomEffect());
    EXPECT_TRUE(m_bBound);
}

TEST_F(WorldTargetDeviceTest, SceneRenderTaskCopiesTheWorldOnceAndDrawsTheOverlayOverIt)
{
    CSceneRenderTask task;
    OverlayOnlySource source;
    task.SetModuleSource(&source);
    // After this message the task has asked the source for its overlay, which the next line relies
    // on.
    task.OnCommand(S_TASK_MESSAGE(kTaskSceneRender, TASK_KIND_DATA, 4));
    ASSERT_NE(nullptr, source.m_pOverlay);
    s_Camera.Setup(S_VECTOR4{0.0f, 0.0f, 0.0f, 1.0f}, S_VECTOR4{0.0f, 0.0f, -1.0f, 1.0f},
                   S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, 0.8f, 10.0f, 40000.0f, 1.0f, 1.0f);
    task.SetCameraLookup([](int) -> qel2::CCamera* { return &s_Camera; });
    task.SetCameraSlot(0);
    // Without glare the world is drawn on the back buffer and nothing is copied. With glare it is
    // drawn off screen and must reach the back buffer in exactly one copy.
    const struct {
        bool glare;
        int copies;
    } cases[] = {{false, 0}, {true, 1}};
    for (const auto& c : cases) {
        g_WorldPostEffects.SetGlareEnabled(c.glare);
        // The wrapper's counts run on over the whole test, so each case compares with the value
        // before its own frame.
        const int before = m_pCounting->Calls("StretchRect");
        const int overlays = source.m_pOverlay->m_nDraws;
        ASSERT_TRUE(g_GraphicsTask.BeginScene());
        const uint32_t depth = m_pDevice->GetStackDepth();
        task.Draw();
        EXPECT_EQ(depth, m_pDevice->GetStackDepth());
        g_GraphicsTask.EndScene();
        EXPECT_EQ(c.copies, m_pCounting->Calls("StretchRect") - before) << "glare " << c.glare;
        // The overlay is drawn once in either case, whether or not a copy of the world came before
        // it.
        EXPECT_EQ(overlays + 1, source.m_pOverlay->m_nDraws) << "glare " << c.glare;
        // Nothing is left held after the frame.
        EXPECT_TRUE(g_WorldPostEffects.GetWorldColourTarget().IsEmpty());
    }
    // Sent after the last look at the overlay, since the source's pointer does not keep it alive.
    task.OnCommand(S_TASK_MESSAGE(kTaskSceneRender, TASK_KIND_DATA, 14));
}

TEST_F(WorldTargetDeviceTest, ReleasingEverythingLetsTheTargetsAndTheChainsGo)
{
    ASSERT_TRUE(g_WorldPostEffects.InitPostEffects(m_pDevice, 0, 0));
    // The lens flare is made by the set-up, and so must be gone after the release below.
    EXPECT_NE(nullptr, g_WorldPostEffects.GetLensFlare());
    g_WorldPostEffects.SetGlareEnabled(true);
    ASSERT_TRUE(g_GraphicsTask.BeginScene());
    g_WorldPostEffects.BeginWorldTarget(m_pDevice);
    EXPECT_TRUE(g_WorldPostEffects.IsWorldTargetBound());
    // Called in the middle of a frame, with the world target still bound: the release has to take
    // it off the device before letting it go, and the scene must still be able to end.
    g_WorldPostEffects.ReleaseAllPostEffects();
    EXPECT_FALSE(g_WorldPostEffects.IsWorldTargetBound());
    EXPECT_TRUE(g_WorldPostEffects.GetWorldColourTarget().IsEmpty());
    EXPECT_EQ(nullptr, g_WorldPostEffects.GetLensFlare());
    EXPECT_FALSE(g_WorldPostEffects.IsInitialised());
    g_GraphicsTask.EndScene();
}

} // namespace


namespace {

// The sun of the environment task placed along a direction from a camera at the origin.
void PlaceSun(qel2::CCamera& camera, float t)
{
    // The glare is handed a camera but no sun, so the test places the environment task's own sun
    // rather than one of its own.
    CSunBody& sun = g_EnvironmentTask.GetSun();
    ASSERT_TRUE(sun.Init());
    sun.Update(t, &camera, 1000.0f);
}

// Adds to the base fixture what the glare needs: the environment task running and visible, the
// set-up done and the glare switched on. The base SetUp comes first because the set-up needs its
// device.
class GlareDeviceTest : public WorldTargetDeviceTest {
protected:
    void SetUp() override
    {
        WorldTargetDeviceTest::SetUp();
        g_GraphicsTask.AttachRenderTasks();
        ASSERT_TRUE(ActivateEnvironmentTask());
        ASSERT_TRUE(g_GraphicsTask.IsEnvironmentVisible());
        ASSERT_TRUE(g_WorldPostEffects.InitPostEffects(m_pDevice, 0, 0));
        g_WorldPostEffects.SetGlareEnabled(true);
    }
    // One frame: the world target, the glare for the camera, the chain and the targets back.
    void GlareFrame(qel2::CCamera& camera)
    {
        ASSERT_TRUE(g_GraphicsTask.BeginScene());
        const uint32_t depth = m_pDevice->GetStackDepth();
        g_WorldPostEffects.BeginWorldTarget(m_pDevice);
        // The glare is drawn between the begin and the chain, while the world target is still
        // bound.
        g_WorldPostEffects.DrawGlare(m_pDevice, nullptr, 0, &camera);
        g_WorldPostEffects.ApplyPostEffects(m_pDevice);
        EXPECT_EQ(depth, m_pDevice->GetStackDepth());
        ReturnTargets();
        g_GraphicsTask.EndScene();
    }
};

TEST_F(GlareDeviceTest, ASunBehindTheCameraGivesAClampedRectangleAndTheFrameStillEnds)
{
    // The sun at 13:30 lies towards +z and up; the camera looks along -z, away from it, and then
    // towards it.
    qel2::CCamera camera;
    const struct {
        float z;
        bool clampedToAnEdge;
    } cases[] = {{-1.0f, true}, {1.0f, false}};
    for (const auto& c : cases) {
        camera.Setup(S_VECTOR4{0.0f, 0.0f, 0.0f, 1.0f}, S_VECTOR4{0.0f, 0.5f, c.z, 1.0f},
                     S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, 0.8f, 10.0f, 40000.0f, 64.0f / 48.0f, 1.0f);
        camera.Update(false, false);
        // Placed after the camera's update, because the sun's own update takes the camera.
        PlaceSun(camera, 0.3125f);
        GlareFrame(camera);
        const S_GLARE_RECT r = g_WorldPostEffects.GetLastGlareRect();
        for (float v : {r.uMin, r.vMin, r.uMax, r.vMax}) {
            EXPECT_GE(v, 0.0f) << c.z;
            EXPECT_LE(v, 1.0f) << c.z;
        }
        // Comparing floats exactly is sound here: clamping stores 0 or 1 itself, while an edge
        // inside the screen lies between them.
        const bool atEdge = r.uMin == 0.0f || r.vMin == 0.0f || r.uMax == 1.0f || r.vMax == 1.0f;
        EXPECT_EQ(c.clampedToAnEdge, atEdge) << c.z << ": " << r.uMin << " " << r.vMin << " " << r.uMax << " " << r.vMax;
    }
}

// The built-in programs, answered once the test says the effect programs exist.
class LateProgramSource : public IScreenQuadPrograms {
public:
    bool AreEffectShadersAvailable() override { return m_bMade; }
    bool GetPrograms(S_SCREEN_QUAD_PROGRAMS& out) override
    {
        const CBuiltinProgram* quad = GetScreenQuadProgram();
        const CBuiltinProgram* colour = GetColorPixelProgram();
        const CBuiltinProgram* texture = GetTexturePixelProgram();
        // Reports failure before writing anything, so the caller's record is either complete or
        // untouched.
        if (!quad || !colour || !texture)
            return false;
        out.pQuadVertex = quad->GetVertexShader();
        out.pColourPixel = colour->GetPixelShader();
        out.hColour = colour->GetHandle(PIXEL_COLOR);
        out.pTexturePixel = texture->GetPixelShader();
        return true;
    }
    // Switched by the test between two frames, with no new set-up in between, so the effects have
    // to ask again.
    bool m_bMade = false;
};

TEST_F(GlareDeviceTest, NoGlareUntilTheAlphaCanBeClearedAndProgramsMadeLaterAreTaken)
{
    // The world's own alpha must never stand in for the sun's visibility: before the effect
    // programs exist the glare measures nothing, and once they exist the quad clears the alpha
    // and the sun region is measured, without a second set-up.
    ASSERT_TRUE(CreateBuiltinPrograms(m_pDevice));
    LateProgramSource source;
    // The effects are given the address of a local object, so the test has to take it back before
    // it ends.
    g_WorldPostEffects.SetPrograms(&source);
    ASSERT_TRUE(g_WorldPostEffects.InitPostEffects(m_pDevice, 0, 0));
    qel2::CCamera camera;
    camera.Setup(S_VECTOR4{0.0f, 0.0f, 0.0f, 1.0f}, S_VECTOR4{0.0f, 0.5f, 1.0f, 1.0f}, S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f},
                 0.0f, 0.8f, 10.0f, 40000.0f, 64.0f / 48.0f, 1.0f);
    camera.Update(false, false);
    PlaceSun(camera, 0.3125f);
    for (bool made : {false, true}) {
        source.m_bMade = made;
        const int copies = m_pCounting->Calls("StretchRect");
        const int shaders = m_pCounting->Calls("SetPixelShader");
        GlareFrame(camera);
        // Both counts must rise once the programs exist and stay still before that. The copies
        // show that the sun region was measured, the pixel shader calls that the quad was drawn.
        EXPECT_EQ(made, m_pCounting->Calls("StretchRect") > copies) << "programs made " << made;
        EXPECT_EQ(made, m_pCounting->Calls("SetPixelShader") > shaders) << "programs made " << made;
    }
    // The effects go first, while the source and its programs still exist; then the source is
    // taken away, and the programs are released last.
    g_WorldPostEffects.ReleaseAllPostEffects();
    g_WorldPostEffects.SetPrograms(nullptr);
    ReleaseBuiltinPrograms();
}

TEST_F(GlareDeviceTest, HdrAndGlareRunAtThePresetSize)
{
    // The fixture's device is 64 x 48, so it is replaced by one with a 1280 x 1024 back buffer on
    // the same window. TearDown shuts this one down.
    g_GraphicsTask.Shutdown();
    ASSERT_EQ(0, g_GraphicsTask.Create({m_Window.Handle(), 0, 1280, 1024, 1}));
    // The old pointer ended with the shutdown and must be fetched again. The counting device is
    // not fetched, as this test reads no call counts.
    m_pDevice = g_GraphicsTask.GetDevice();
    ASSERT_TRUE(g_WorldPostEffects.InitPostEffects(m_pDevice, 0, 0));
    g_WorldPostEffects.SetPostEffectMode(2);
    qel2::CCamera camera;
    camera.Setup(S_VECTOR4{0.0f, 0.0f, 0.0f, 1.0f}, S_VECTOR4{0.0f, 0.5f, 1.0f, 1.0f}, S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f},
                 0.0f, 0.8f, 10.0f, 40000.0f, 1280.0f / 1024.0f, 1.0f);
    camera.Update(false, false);
    PlaceSun(camera, 0.3125f);
    // Several frames, so that the later ones run on targets already in the cache as well as on new
    // ones.
    for (int frame = 0; frame < 3; ++frame)
        GlareFrame(camera);
    EXPECT_NE(nullptr, g_WorldPostEffects.GetHdrEffect());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
