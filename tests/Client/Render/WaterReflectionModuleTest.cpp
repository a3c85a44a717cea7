// The water module on a real device: a field stand-in draws a red quad above the water level
// and a green one below it through a small vertex program with the slot camera's current
// view-projection, and the halves' targets are read back. Also the clip planes as numbers, the
// flat reflection, the water level that turns the module off and the caches over frames.
#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Device/DX9Surface.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/UserOptions.h"
#include "Client/Render/Field/FieldRenderModule.h"
#include "Client/Render/Field/GameFieldHost.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Shaders/ShaderTable.h"
#include "Client/Render/Passes/WaterReflectionModule.h"
#include "Client/Render/Shaders/WaterShader.h"
#include "Support/DevicePixels.h"
#include "Support/FieldDrawSupport.h"
#include "Support/TestWindow.h"
#include "tools/DataBuilder/Effects/SampleShaders.h"
#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/Shaders/ShaderAssembler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// The level lies between the two quads, green from 2 to 8 and red from 22 to 30, so a clip at the
// water removes exactly one of them.
constexpr float kLevel = 10.0f;
// The colours to look for in the images read back, without the alpha byte that the vertex colours
// carry.
constexpr uint32_t kRed = 0xFF0000u;
constexpr uint32_t kGreen = 0x00FF00u;

// At namespace scope so that the captureless lookup lambda in SetUp and the static LookFrom can
// both reach it.
qel2::CCamera s_Camera;

// Transforms points to clip space and checks that their dot product with the plane equals the
// signed height over the water plus a shift of 0.03 times w. The sign of the height follows the
// side kept, that of the shift the side the eye is on.
TEST(WaterClipPlane, KeepsTheSideOfTheWaterAskedForAndShiftsByThreeHundredths)
{
    qel2::CCamera camera;
    camera.Setup(S_VECTOR4{0, 30, -60, 1}, S_VECTOR4{0, 0, 0, 1}, S_VECTOR4{0, 1, 0, 0}, 0.0f, 0.9f, 1.0f, 1000.0f,
                 1.0f, 1.0f);
    const struct {
        bool keepAbove, eyeBelow;
    } cases[] = {{true, false}, {false, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        float plane[4];
        MakeWaterClipPlane(plane, camera.mViewProjection, kLevel, c.keepAbove, c.eyeBelow);
        // A point's clip coordinates against the plane: the world height over the water, plus
        // the shift times w.
        for (float y : {0.0f, 5.0f, 15.0f, 40.0f}) {
            const float p[4] = {3.0f, y, 7.0f, 1.0f};
            float clip[4] = {};
            // Row vector times matrix, the same convention as the vertex program further down.
            for (int k = 0; k < 4; ++k)
                for (int j = 0; j < 4; ++j)
                    clip[k] += p[j] * camera.mViewProjection.m[j][k];
            const float d = clip[0] * plane[0] + clip[1] * plane[1] + clip[2] * plane[2] + clip[3] * plane[3];
            // Positive on the side that is kept: at y = 15 it is 5 when keeping above and -5 when
            // keeping below.
            const float height = c.keepAbove ? y - kLevel : kLevel - y;
            const float shift = c.eyeBelow ? -0.03f : 0.03f;
            // The tolerance grows with w because the clip coordinates do. At w = 50 the shift is
            // 1.5 and the tolerance 0.051, so a missing or reversed shift still fails.
            EXPECT_NEAR(d, height + shift * clip[3], 1e-3f * std::fabs(clip[3]) + 1e-3f)
                << "keep above " << c.keepAbove << ", eye below " << c.eyeBelow << ", y " << y;
        }
    }
}

// Draws a red quad above the water and a green one below it in passes 5 and 9.
class ColourQuadField : public CFieldRenderModule {
public:
    ColourQuadField() : CFieldRenderModule(FIELD_VARIANT_SM2, GetGameFieldHost()) {}
    // TearDown has normally called Close already. Close nulls its pointers, so this second call
    // then finds nothing to release.
    ~ColourQuadField() override { Close(); }
    // The programs go before the device does.
    void Close()
    {
        if (m_pVs)
            m_pVs->Release();
        if (m_pPs)
            m_pPs->Release();
        m_pVs = nullptr;
        m_pPs = nullptr;
        m_pDevice = nullptr;
    }
    // Assembles and creates both programs, stopping at the first step that fails. The device
    // pointer is kept without a reference of its own, so Close has to run before the device goes.
    bool Prepare(IDirect3DDevice9* d)
    {
        m_pDevice = d;
        std::vector<uint32_t> vs, ps;
        std::string error;
        // Computes x * c0 + y * c1 + z * c2 + c3, a row vector with w = 1 times the matrix whose
        // four rows are in c0 to c3. The colour passes through unchanged.
        const char* vsText = "vs_2_0\n"
                             "dcl_position v0\n"
                             "dcl_color v1\n"
                             "mul r0, v0.x, c0\n"
                             "mad r0, v0.y, c1, r0\n"
                             "mad r0, v0.z, c2, r0\n"
                             "add oPos, r0, c3\n"
                             "mov oD0, v1\n";
        const char* psText = "ps_2_0\n"
                             "dcl v0\n"
                             "mov oC0, v0\n";
        return tools::AssembleShaderSource(vsText, vs, error) && tools::AssembleShaderSource(psText, ps, error) &&
               SUCCEEDED(d->CreateVertexShader(reinterpret_cast<const DWORD*>(vs.data()), &m_pVs)) &&
               SUCCEEDED(d->CreatePixelShader(reinterpret_cast<const DWORD*>(ps.data()), &m_pPs));
    }
    // Looks the camera up by slot at the time of the call, so the quads are projected with
    // whatever the module has put into that camera for the pass.
    int32_t Draw(int32_t pass, int32_t cameraSlot, bool, float) override
    {
        // Recorded before the early return, so passes that draw nothing here still show up in the
        // order the tests compare.
        m_Passes.push_back(pass);
        qel2::CCamera* camera = GetGameFieldHost().GetCamera(cameraSlot);
        if ((pass != 5 && pass != 9) || !camera || !m_pDevice)
            return 1;
        // The layout has to match the vertex format set below: three floats of position, then a
        // 32-bit diffuse colour, 16 bytes in all.
        struct S_VERTEX {
            float x, y, z;
            D3DCOLOR colour;
        };
        // Both quads stand upright in the plane z = 0 and list their corners in triangle strip
        // order: lower left, lower right, upper left, upper right.
        const S_VERTEX quads[2][4] = {
            {{-10, 22, 0, 0xFFFF0000u}, {10, 22, 0, 0xFFFF0000u}, {-10, 30, 0, 0xFFFF0000u}, {10, 30, 0, 0xFFFF0000u}},
            {{-10, 2, 0, 0xFF00FF00u}, {10, 2, 0, 0xFF00FF00u}, {-10, 8, 0, 0xFF00FF00u}, {10, 8, 0, 0xFF00FF00u}},
        };
        m_pDevice->SetVertexShader(m_pVs);
        m_pDevice->SetPixelShader(m_pPs);
        m_pDevice->SetVertexShaderConstantF(0, &camera->mViewProjection.m[0][0], 4);
        m_pDevice->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        // Without culling the quads show whichever way the current camera turns their winding.
        m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        // Blending would mix the quad colours with the background, and Count matches exact values
        // only.
        m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        for (const auto& quad : quads)
            m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(S_VERTEX));
        // Leaves no program bound, so later draws do not pick these up and Close can release them.
        m_pDevice->SetVertexShader(nullptr);
        m_pDevice->SetPixelShader(nullptr);
        return 1;
    }

    std::vector<int32_t> m_Passes;

private:
    IDirect3DDevice9* m_pDevice = nullptr;
    IDirect3DVertexShader9* m_pVs = nullptr;
    IDirect3DPixelShader9* m_pPs = nullptr;
};

// Draws nothing and records the passes asked for, so a test can tell whether the module called the
// actors at all.
class NoActors : public CActorRenderModule {
public:
    bool Init() override { return true; }
    void DrawPass(int32_t pass, int32_t) override { m_Passes.push_back(pass); }
    int DrawActorInSlot(int32_t, int32_t) override { return 0; }
    void Release() override {}
    std::vector<int32_t> m_Passes;
};

// Each test gets its own data folder, device and module. The tests draw through Reflect or
// Refract, read the target back with Read and count exact colours, while the recorded passes show
// what the module asked the field and the actors to draw.
class WaterReflectionModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Saved = g_UserOptions;
        // Set before Create, so the device is made with this display format.
        g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
        m_Root = testing_support::ProcessTempFolder(L"calyxo_water_");
        tools::CDataFolderWriter writer(m_Root.string());
        // The shader files have to be on disk before the index tables are opened, and the resource
        // manager has to be in place before the graphics task is created.
        tools::AddSampleShaders(writer);
        std::string error;
        ASSERT_TRUE(writer.Finish(error)) << error;
        ASSERT_TRUE(m_Files.OpenIndexTables(m_Root.wstring()));
        ASSERT_TRUE(m_Resources.Init(&m_Files, kResourceTypeCount));
        g_GraphicsTask.SetResourceManager(&m_Resources);
        ASSERT_EQ(0, g_GraphicsTask.Create({m_Window.Handle(), 0, 64, 48, 1}));
        S_GRAPHICS_CAPS caps = {};
        ASSERT_TRUE(g_GraphicsTask.GetCaps(caps));
        // Skipping here leaves out the test body, but TearDown still runs, so it has to cope with
        // a field that was never prepared.
        if (caps.nVsLevel < 3 || caps.nPsLevel < 3)
            GTEST_SKIP() << "the device has no shader model 2";
        // A level of 0 turns the module off, so the drawing tests depend on this value.
        g_GraphicsTask.GetShading().fWaterLevel = kLevel;
        LookFrom(20.0f);
        // Only slot 0 has a camera. The lookup returns its address, so changes the module makes to
        // the camera reach the field's draws.
        SetFieldCameraLookup([](int32_t slot) -> qel2::CCamera* { return slot == 0 ? &s_Camera : nullptr; });
        ASSERT_TRUE(m_Field.Prepare(g_GraphicsTask.GetDevice()->GetD3DDevice()));
    }
    void TearDown() override
    {
        // The module's targets and the field's programs belong to the device, so both go before
        // Shutdown. The resource manager is detached only after it.
        m_Module.ReleaseTargets();
        m_Field.Close();
        SetFieldCameraLookup(nullptr);
        g_GraphicsTask.GetShading().fWaterLevel = 0.0f;
        g_GraphicsTask.Shutdown();
        g_GraphicsTask.SetResourceManager(nullptr);
        g_UserOptions = m_Saved;
        std::error_code ec;
        // The error code overload keeps a folder that cannot be removed from throwing out of
        // TearDown.
        std::filesystem::remove_all(m_Root, ec);
    }

    // The slot camera looks along +z at the quads from the given height.
    static void LookFrom(float height)
    {
        // Eye and target share the height, so the view is level, 50 units in front of the quads.
        // Half of the 0.9 field of view covers about 50 x tan(0.45) = 24 units, so from height 20
        // the view spans about -4 to 44 and holds both quads before any clipping.
        s_Camera.Setup(S_VECTOR4{0.0f, height, -50.0f, 1.0f}, S_VECTOR4{0.0f, height, 0.0f, 1.0f},
                       S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, 0.9f, 1.0f, 1000.0f, 1.0f, 1.0f);
    }

    static testing_support::S_TARGET_PIXELS Read(qel2::CDX9Texture* texture)
    {
        // A missing texture gives an empty image, so a test then fails on its size or count checks
        // instead of reading through null.
        if (!texture || !texture->GetLevelSurface(0))
            return {};
        return testing_support::ReadTargetPixels(g_GraphicsTask.GetDevice()->GetD3DDevice(),
                                                 texture->GetLevelSurface(0)->GetSurface());
    }
    static int Count(const testing_support::S_TARGET_PIXELS& image, uint32_t colour)
    {
        int n = 0;
        // Each comparison adds 0 or 1, so only exact matches count and blended edge pixels do not.
        for (uint32_t p : image.pixels)
            n += p == colour;
        return n;
    }

    // Wraps the draw in a scene of its own, which is ended whether or not the module drew. The
    // result is false if the scene could not begin or the module declined.
    bool Reflect(CActorRenderModule* actors)
    {
        if (!g_GraphicsTask.BeginScene())
            return false;
        const bool drawn = m_Module.DrawReflection(0, nullptr, actors, &m_Field);
        g_GraphicsTask.EndScene();
        return drawn;
    }
    bool Refract(CActorRenderModule* actors)
    {
        if (!g_GraphicsTask.BeginScene())
            return false;
        const bool drawn = m_Module.DrawRefraction(0, nullptr, actors, &m_Field);
        g_GraphicsTask.EndScene();
        return drawn;
    }

    // Members are destroyed in reverse order, so the window outlives everything declared after it.
    testing_support::TestWindow m_Window{64, 48, L"Calyxo water"};
    S_USER_OPTIONS m_Saved;
    std::filesystem::path m_Root;
    // Declared before the resource manager, which is given its address in SetUp, so the files are
    // destroyed after the manager.
    CFileDataManager m_Files;
    CResourceManager m_Resources;
    ColourQuadField m_Field;
    NoActors m_Actors;
    CGameWaterReflectionModule m_Module;
};

} // namespace

// The eye at 20 is mirrored at level 10 to 2 x 10 - 20 = 0. The green quad would be in front of
// that eye too, so its absence shows that the clip plane worked.
TEST_F(WaterReflectionModuleTest, ReflectionKeepsWhatLiesAboveTheWaterSeenFromTheMirroredCamera)
{
    ASSERT_TRUE(Reflect(&m_Actors));
    const testing_support::S_TARGET_PIXELS image = Read(m_Module.GetReflectionTexture());
    ASSERT_EQ(image.nWidth, 512u);
    ASSERT_EQ(image.nHeight, 512u);
    EXPECT_GT(Count(image, kRed), 100);
    EXPECT_EQ(Count(image, kGreen), 0);
    // The mirrored eye sits at 0 and looks level: the quad from 22 to 30 fills rows above the
    // middle of the image only.
    EXPECT_EQ(image.LitInRows(image.nHeight / 2 + 1, static_cast<int>(image.nHeight)), 0);
    // Passes 5, 1 and 6 of the field, pass 1 of the actors; the slot camera is given back.
    EXPECT_EQ(m_Field.m_Passes, (std::vector<int32_t>{5, 1, 6}));
    EXPECT_EQ(m_Actors.m_Passes, (std::vector<int32_t>{1}));
    // The module borrows the slot camera for the mirrored view. A height of 0 here would mean it
    // was not put back.
    EXPECT_FLOAT_EQ(s_Camera.vEye.y, 20.0f);
    EXPECT_FLOAT_EQ(s_Camera.fFov, 0.9f);
    // The water shaders project with the mirrored camera.
    CWaterShader* water = AsWaterShader(g_GraphicsTask.GetShaderTable().GetShader(19));
    ASSERT_NE(water, nullptr);
    // An identity matrix has 1 at this place, so another value shows that a projection was set.
    EXPECT_NE(water->GetProjection().m[0][0], 1.0f);
}

// The eye at 5 is under the level of 10, so the side kept is reversed: green stays and red is
// clipped.
TEST_F(WaterReflectionModuleTest, WithTheEyeBelowTheWaterTheReflectionKeepsTheOtherSide)
{
    LookFrom(5.0f);
    ASSERT_TRUE(Reflect(&m_Actors));
    const testing_support::S_TARGET_PIXELS image = Read(m_Module.GetReflectionTexture());
    EXPECT_GT(Count(image, kGreen), 100);
    EXPECT_EQ(Count(image, kRed), 0);
}

// Leaving out the actors drops pass 1 of the field as well, not only the actors' own pass.
TEST_F(WaterReflectionModuleTest, WithoutActorsOnlyTheFarPassesAreDrawn)
{
    ASSERT_TRUE(Reflect(nullptr));
    EXPECT_EQ(m_Field.m_Passes, (std::vector<int32_t>{5, 6}));
}

TEST_F(WaterReflectionModuleTest, RefractionKeepsWhatLiesBelowTheWaterAndSetsTheDepthRange)
{
    ASSERT_TRUE(Refract(&m_Actors));
    const testing_support::S_TARGET_PIXELS image = Read(m_Module.GetRefractionTexture());
    ASSERT_EQ(image.nWidth, 512u);
    EXPECT_GT(Count(image, kGreen), 100);
    EXPECT_EQ(Count(image, kRed), 0);
    EXPECT_EQ(m_Field.m_Passes, (std::vector<int32_t>{9}));
    // The kept view-projection is the refracted camera's: its eye 10 x 1.33299 above the water.
    qel2::CCamera refracted;
    // Built from the slot camera after the draw, so the comparison also relies on the module
    // having restored that camera. The refracted eye is at 10 + 13.33 = 23.33.
    MakeRefractedCamera(refracted, s_Camera, kLevel);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(m_Module.GetRefractionViewProjection().m[r][c], refracted.mViewProjection.m[r][c], 1e-4f);
    EXPECT_FLOAT_EQ(s_Camera.vEye.y, 20.0f);
    CWaterShader* water = AsWaterShader(g_GraphicsTask.GetShaderTable().GetShader(19));
    ASSERT_NE(water, nullptr);
    // The last two values of the row are the ones the refraction sets, the lower bound of -2000
    // and the water level.
    const float* range = water->GetDepthRangeBlock()->GetRow(0)->value.f;
    EXPECT_FLOAT_EQ(range[2], -2000.0f);
    EXPECT_FLOAT_EQ(range[3], kLevel);
    // Without actors the refraction draws nothing.
    m_Field.m_Passes.clear();
    // The call still succeeds without actors; only the field's passes are missing.
    ASSERT_TRUE(Refract(nullptr));
    EXPECT_TRUE(m_Field.m_Passes.empty());
}

// Needs neither field nor actors. The target is 32 x 32 instead of 512 x 512, and all 1024 pixels
// must hold the colour with its alpha byte left off.
TEST_F(WaterReflectionModuleTest, FlatReflectionIsOneColour)
{
    ASSERT_TRUE(g_GraphicsTask.BeginScene());
    ASSERT_TRUE(m_Module.DrawFlatReflection(0xFF3366CCu));
    g_GraphicsTask.EndScene();
    const testing_support::S_TARGET_PIXELS image = Read(m_Module.GetReflectionTexture());
    ASSERT_EQ(image.nWidth, 32u);
    EXPECT_EQ(Count(image, 0x3366CCu), 32 * 32);
}

TEST_F(WaterReflectionModuleTest, WaterLevelZeroRendersNothing)
{
    // Overrides the level from SetUp. Both halves then decline before a target is taken or a field
    // pass is drawn.
    g_GraphicsTask.GetShading().fWaterLevel = 0.0f;
    EXPECT_FALSE(Reflect(&m_Actors));
    EXPECT_FALSE(Refract(&m_Actors));
    EXPECT_EQ(m_Module.GetReflectionTexture(), nullptr);
    EXPECT_TRUE(m_Field.m_Passes.empty());
}

// The first frame sets the baseline of two targets, one for each half. The later frames must get
// the same texture back and leave both cache counts unchanged, or the caches would grow with every
// frame.
TEST_F(WaterReflectionModuleTest, TheCachesKeepTheSameEntriesFromFrameToFrame)
{
    size_t targets = 0, surfaces = 0;
    qel2::CDX9Texture* first = nullptr;
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(Reflect(&m_Actors));
        ASSERT_TRUE(Refract(&m_Actors));
        if (frame == 0) {
            first = m_Module.GetReflectionTexture();
            targets = g_GraphicsTask.GetTargetCache().GetCount();
            surfaces = g_GraphicsTask.GetSurfaceCache().GetCount();
            EXPECT_EQ(targets, 2u);
        } else {
            EXPECT_EQ(m_Module.GetReflectionTexture(), first);
            EXPECT_EQ(g_GraphicsTask.GetTargetCache().GetCount(), targets);
            EXPECT_EQ(g_GraphicsTask.GetSurfaceCache().GetCount(), surfaces);
        }
        // Lets go of the targets at the end of each frame, so the next one has to fetch them from
        // the cache again. The module's own pointers are null in between.
        m_Module.ReleaseTargets();
        EXPECT_EQ(m_Module.GetReflectionTexture(), nullptr);
        EXPECT_EQ(m_Module.GetRefractionTexture(), nullptr);
    }
}

}  // namespace CALYXO_TEST_FILE
