// The graphics task: its tables (gamma, brightness, formats) and, under Wine, the engine it
// brings up on a real window: faked caps, the throttle, the overlay read back, a mode change.
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Client/3D_Engine/Device/DX9Format.h"
#include "Client/3D_Engine/Device/DX9Surface.h"
#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Effect/EffectData.h"
#include "Client/3D_Engine/Effect/EffectObject.h"
#include "Client/3D_Engine/Effect/EffectSystem.h"
#include "Client/Data/UserOptions.h"
#include "Client/App/FrameLoop.h"
#include "Client/App/MainFrame.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Base/TaskMessage.h"
#include "Support/CountingDirect3D.h"
#include "Support/FieldDrawSupport.h"
#include "Support/TestWindow.h"
#include "tools/DataBuilder/Effects/SampleShaders.h"
#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/Effects/EffectFileWriter.h"

namespace CALYXO_TEST_FILE {

namespace {

// One entry of the ramp to check: the option, the position in the ramp, and the 16-bit value
// expected there within the tolerance.
struct S_GAMMA_CASE {
    int nOption;
    int nIndex;
    int nExpected;
    int nTolerance;
};

// At option 50 the ramp is straight, index times 257: 128 gives 32896 and 255 gives 65535. Option
// 0 lowers the middle by 16383 to about 16513 and keeps both ends. Option 100 lifts the start to
// about 12850 and reaches the maximum of 65535 already at index 128.
TEST(GraphicsTaskTables, GammaOptionBendsTheRampAndKeepsTheEndsWhereTheFormulaSays)
{
    const S_GAMMA_CASE cases[] = {
        {50, 0, 0, 0},           {50, 128, 128 * 257, 0},           {50, 255, 65535, 0},
        {0, 0, 0, 0},            {0, 255, 65535, 0},                {0, 128, 128 * 257 - 16383, 8},
        {100, 0, 12850, 4},      {100, 255, 65535, 0},              {100, 128, 65535, 0},
    };
    for (const S_GAMMA_CASE& c : cases) {
        D3DGAMMARAMP ramp;
        ASSERT_TRUE(BuildGammaRamp(c.nOption, ramp));
        EXPECT_NEAR(ramp.red[c.nIndex], c.nExpected, c.nTolerance) << "option " << c.nOption << " at " << c.nIndex;
        EXPECT_EQ(ramp.red[c.nIndex], ramp.green[c.nIndex]);
        EXPECT_EQ(ramp.red[c.nIndex], ramp.blue[c.nIndex]);
    }
    D3DGAMMARAMP untouched;
    // The pattern makes any write visible: after option 101 is refused, an entry must still read
    // 0x5A5A.
    std::memset(&untouched, 0x5A, sizeof(untouched));
    EXPECT_FALSE(BuildGammaRamp(101, untouched));
    EXPECT_EQ(0x5A5A, untouched.red[7]);
}

// The overlay's alpha grows with the distance from 50: 25 steps away give 0x20 and 50 steps give
// 0x40. The colour is black below the middle and white above it. At 50 there is nothing to draw,
// and 101 is out of range and refused.
TEST(GraphicsTaskTables, BrightnessDrawsBlackBelowAndWhiteAboveTheMiddle)
{
    const struct {
        int nOption;
        bool bDrawn;
        uint32_t nColour;
    } cases[] = {{0, true, 0x40000000u}, {25, true, 0x20000000u}, {50, false, 0},
                 {75, true, 0x20FFFFFFu}, {100, true, 0x40FFFFFFu}, {101, false, 0}};
    for (const auto& c : cases) {
        uint32_t argb = 0;
        EXPECT_EQ(c.bDrawn, GetBrightnessOverlayColour(c.nOption, argb)) << c.nOption;
        // The colour is compared only when the function answers true, since the cases without a
        // drawing give no expected colour.
        if (c.bDrawn) {
            EXPECT_EQ(c.nColour, argb) << c.nOption;
        }
    }
}

// The answer 37 covers two cases: the unknown format, and a real Direct3D format such as R8G8B8
// that the table does not hold. Other tests rely on both, using 33 as the index of X8R8G8B8 and
// R8G8B8 as a format that makes the start fail.
TEST(GraphicsTaskTables, FormatIndexFollowsTheEngineTableAndAnswers37OutsideIt)
{
    EXPECT_EQ(33, FindFormatIndex(D3DFMT_X8R8G8B8));
    EXPECT_EQ(1, FindFormatIndex(D3DFMT_A8R8G8B8));
    EXPECT_EQ(5, FindFormatIndex(D3DFMT_D24S8));
    EXPECT_EQ(35, FindFormatIndex(D3DFMT_G16R16));
    EXPECT_EQ(37, FindFormatIndex(D3DFMT_UNKNOWN));
    EXPECT_EQ(37, FindFormatIndex(D3DFMT_R8G8B8));
    EXPECT_STREQ("STD", kGraphicsPassNames[0]);
    EXPECT_STREQ("SHADOW", kGraphicsPassNames[6]);
    EXPECT_STREQ("LOW-W3", kGraphicsPassNames[21]);
}

// Caps of a card below shader model 2.0.
HRESULT OldCardCaps(IDirect3D9* d3d, UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps)
{
    // The real caps are read first and only the two shader versions are replaced, so the rest
    // still describes the device that is then created.
    const HRESULT hr = d3d->GetDeviceCaps(adapter, type, caps);
    caps->VertexShaderVersion = D3DVS_VERSION(1, 1);
    caps->PixelShaderVersion = D3DPS_VERSION(1, 4);
    return hr;
}

// Multisampling with two samples only.
HRESULT TwoSamplesOnly(IDirect3D9*, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE type)
{
    // The adapter, format and window mode are ignored, so the answer depends on the sample count
    // alone.
    return (type == D3DMULTISAMPLE_NONE || type == D3DMULTISAMPLE_2_SAMPLES) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// Gives each test its own window and task and puts the global user options back afterwards. The
// task is not created here, because several tests must first set hooks, options or parameters that
// Create reads. The window is declared before the task and so outlives it.
class GraphicsTaskDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Saved = g_UserOptions;
        g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
        // Byte 166 is the gamma option, and 50 is the value that gives the straight ramp.
        g_UserOptions.OptionBytes[166] = 50;
    }
    void TearDown() override
    {
        // Runs after every test, including those that shut the task down themselves or whose
        // Create failed, so Shutdown has to cope with being called twice and on a task that never
        // started.
        m_Task.Shutdown();
        g_UserOptions = m_Saved;
    }
    // The size is the same 64 by 48 as the window's, and the size checks and pixel positions in
    // the tests below count on it.
    S_GRAPHICS_STARTUP Startup() { return {m_Window.Handle(), 0, 64, 48, 1}; }

    // The back buffer's pixel (x, y) as 0xRRGGBB.
    uint32_t ReadBackBufferPixel(int x, int y)
    {
        return testing_support::ReadBackBufferPixels(m_Task.GetDevice()->GetD3DDevice()).At(x, y);
    }

    testing_support::TestWindow m_Window{64, 48, L"Calyxo graphics task test"};
    CGraphicsTask m_Task;
    S_USER_OPTIONS m_Saved;
};

TEST_F(GraphicsTaskDevice, CreateBringsUpDeviceAndSceneWithTheTwentyTwoPasses)
{
    ASSERT_EQ(0, m_Task.Create(Startup()));
    ASSERT_TRUE(m_Task.HasDevice());
    EXPECT_TRUE(m_Task.IsEngineReady());
    ASSERT_NE(nullptr, m_Task.GetScene());
    // The pass at index 13 must carry the hash of its name, which shows that the scene got its
    // passes in the order of the table.
    EXPECT_EQ(qel2::HashPassName("CWATER"), m_Task.GetScene()->GetPassHash(13));
    EXPECT_EQ(9u, m_Task.GetPresentDesc().nWord6);
    // 33 is the table index of X8R8G8B8, the display format set in SetUp.
    EXPECT_EQ(33u, m_Task.GetPresentDesc().nFormat);
    EXPECT_EQ(0u, m_Task.GetPresentDesc().nMultiSample);
    uint32_t w = 0, h = 0;
    EXPECT_TRUE(m_Task.GetBackBufferSize(w, h));
    EXPECT_EQ(64u, w);
    EXPECT_EQ(48u, h);
    S_GRAPHICS_CAPS caps;
    EXPECT_TRUE(m_Task.GetCaps(caps));
    EXPECT_LE(caps.nVertexProcessing, 2);
}

TEST_F(GraphicsTaskDevice, CreateBuildsTheShaderTableFromTheDataFilesAndShutdownEmptiesIt)
{
    const std::filesystem::path root = testing_support::ProcessTempFolder(L"calyxo_graphics_shaders_");
    {
        // The writer lives only in this block, so it has finished and is gone before the index
        // tables are opened for reading.
        tools::CDataFolderWriter writer(root.string());
        tools::AddSampleShaders(writer);
        std::string error;
        ASSERT_TRUE(writer.Finish(error)) << error;
    }
    CFileDataManager files;
    ASSERT_TRUE(files.OpenIndexTables(root.wstring()));
    CResourceManager resources;
    ASSERT_TRUE(resources.Init(&files, kResourceTypeCount));
    // Set before Create, which builds the shader table from this manager's files.
    m_Task.SetResourceManager(&resources);

    ASSERT_EQ(0, m_Task.Create(Startup()));
    CShaderTable& table = m_Task.GetShaderTable();
    EXPECT_NE(table.GetShader(SHADER_SLOT_WATER_ANIM), nullptr);
    EXPECT_NE(table.GetShader(SHADER_SLOT_TERRAIN), nullptr);
    EXPECT_NE(table.GetShader(SHADER_SLOT_SHADOW_CASTER), nullptr);
    EXPECT_NE(table.GetVertexProgram(SHADER_SLOT_SKY_DOME), nullptr);
    // The task goes down while the resource manager it loaded from still lives. The table is a
    // member of the task, so the reference to it stays valid and can be checked for empty slots.
    m_Task.Shutdown();
    EXPECT_EQ(table.GetSlot(SHADER_SLOT_WATER_ANIM), nullptr);
    EXPECT_EQ(table.GetShadowMapper(), nullptr);
    // The manager is local to this test, while TearDown shuts the task down once more after it is
    // gone; the task must not keep a pointer to it.
    m_Task.SetResourceManager(nullptr);
    resources.Shutdown();
    std::error_code ec;
    // The overload with an error code does not throw, so a file still in use cannot fail the test
    // here.
    std::filesystem::remove_all(root, ec);
}

TEST_F(GraphicsTaskDevice, CreateStartsTheEffectSystemAndShutdownReleasesIt)
{
    ASSERT_EQ(0, m_Task.Create(Startup()));
    qel2::CEffectSystem* effects = m_Task.GetEffectSystem();
    ASSERT_NE(nullptr, effects);
    EXPECT_EQ(1024u, effects->GetBucketCount());
    // The capacity may fall short of the requested size by less than 1024 bytes, which leaves room
    // for the pool's own bookkeeping: for 8 MiB it must exceed 8387584.
    EXPECT_GT(effects->GetPoolA().GetCapacity(), 8u * 1048576u - 1024u);
    EXPECT_GT(effects->GetPoolB().GetCapacity(), 2u * 1048576u - 1024u);
    EXPECT_NE(nullptr, effects->GetParticlePool());
    EXPECT_EQ(effects->GetDevice(), m_Task.GetDevice());
    m_Task.Shutdown();
    // The local pointer to the effect system is dangling from here on, so the check asks the task
    // again.
    EXPECT_EQ(nullptr, m_Task.GetEffectSystem());
}

TEST_F(GraphicsTaskDevice, EffectObjectsCarryTheSystemCameraInUserSlotOneAndKeepTheirResources)
{
    ASSERT_EQ(0, m_Task.Create(Startup()));
    qel2::CEffectSystem* effects = m_Task.GetEffectSystem();
    ASSERT_NE(nullptr, effects);
    tools::S_XF1G_FILE file;
    file.containers.resize(2);
    const std::vector<uint8_t> bytes = tools::WriteXf1gFile(file);
    qel2::CByteArrayInputStream stream;
    stream.Open(bytes.data(), 0, uint32_t(bytes.size()));
    // The effect data is loaded into pool B, while the objects made from it are allocated in pool
    // A. That split lets the pool A figures below measure the objects alone.
    qel2::CEffectData* data = qel2::LoadEffectData(&stream, &effects->GetPoolB());
    ASSERT_NE(nullptr, data);
    qel2::CDX9TexContext* set = m_Task.GetDevice()->CreateTexContext(1, 1, 0);
    ASSERT_NE(nullptr, set);
    CResourceRef dataRef, textureRef, noData;
    dataRef.Attach(nullptr, 0, data);
    textureRef.Attach(nullptr, 0, set);
    // The level before any object exists; the use must rise above it with the object and come back
    // to exactly this value.
    const uint32_t poolUsed = effects->GetPoolA().GetUsedSize();
    {
        // The result holds references of its own to the data and the texture set. The block ends
        // its life before those are released and before the pools go away with the task.
        S_GRAPHICS_EFFECT_OBJECT out;
        ASSERT_TRUE(m_Task.CreateEffectObject(out, dataRef, textureRef));
        ASSERT_NE(nullptr, out.pObject);
        EXPECT_GT(effects->GetPoolA().GetUsedSize(), poolUsed);
        EXPECT_EQ(out.pObject->GetAllocator(), static_cast<qel2::IMemoryAllocator*>(&effects->GetPoolA()));
        EXPECT_EQ(out.pObject->GetTextureSet(), set);
        EXPECT_EQ(out.pObject->GetTag(), 0u);
        ASSERT_EQ(out.pObject->GetContainerCount(), 2u);
        for (uint32_t i = 0; i < 2; ++i) {
            qel2::CEffectContainer* c = out.pObject->GetContainer(i);
            EXPECT_EQ(c->GetUserValue(0), reinterpret_cast<uintptr_t>(c));
            // User slot 0 holds the container's own address, slot 1 the address of the effect
            // system's camera, and slot 2 stays 0.
            EXPECT_EQ(c->GetUserValue(1), reinterpret_cast<uintptr_t>(&effects->GetCamera()));
            EXPECT_EQ(c->GetUserValue(2), 0u);
        }
        EXPECT_EQ(out.dataRef.Get(), data);
        EXPECT_EQ(out.textureRef.Get(), set);
        // Without data nothing is made, and the object out held is let go.
        EXPECT_FALSE(m_Task.CreateEffectObject(out, noData, textureRef));
        // The failed call reuses the same result, so the earlier object must be released rather
        // than leaked; the pool's use going back to its first level confirms it.
        EXPECT_EQ(nullptr, out.pObject);
        EXPECT_EQ(effects->GetPoolA().GetUsedSize(), poolUsed);
    }
    // Both references are dropped before Shutdown, while the pool and the device behind the data
    // and the texture set still exist.
    dataRef.Release();
    textureRef.Release();
    m_Task.Shutdown();
    S_GRAPHICS_EFFECT_OBJECT none;
    EXPECT_FALSE(m_Task.CreateEffectObject(none, dataRef, textureRef));
}

TEST_F(GraphicsTaskDevice, AParticleBudgetTheEngineHeapCannotGiveFailsTheStartWithCode29)
{
    // The last value asks for 512 MiB for the particles, more than the engine heap can give. The
    // parameters are read by Create, so they are set before it.
    m_Task.SetEffectSystemParams({1024, 8u * 1048576u, 2u * 1048576u, 512u * 1048576u});
    const int code = m_Task.Create(Startup());
    // Create itself returns 10, and the 29 of the message is 19 + 10. The failed start must also
    // leave no effect system and an engine that is not ready.
    EXPECT_EQ(10, code);
    EXPECT_EQ(nullptr, m_Task.GetEffectSystem());
    EXPECT_FALSE(m_Task.IsEngineReady());
    // The application shows the engine's code plus 19.
    EXPECT_EQ(InitFailureText(19 + code), L"Failed to initialize 3D-system(29)");
}

TEST_F(GraphicsTaskDevice, DisplayFormatOutsideTheTableEndsWithCode5)
{
    // This format is missing from the engine's table, so its index comes out as 37 and the start
    // ends with its own code.
    g_UserOptions.DisplayFormat = D3DFMT_R8G8B8;
    EXPECT_EQ(5, m_Task.Create(Startup()));
    EXPECT_FALSE(m_Task.IsEngineReady());
}

TEST_F(GraphicsTaskDevice, CardBelowShaderModelTwoGetsSoftwareVertexProcessing)
{
    CGraphicsTask::S_D3D_HOOKS hooks;
    // The hook has to be in place before Create, since the caps decide there how the device is
    // made.
    hooks.pfnGetDeviceCaps = OldCardCaps;
    m_Task.SetD3DHooks(hooks);
    ASSERT_EQ(0, m_Task.Create(Startup()));
    const DWORD flags = m_Task.GetDeviceDesc().dwBehaviorFlags;
    // Direct3D accepts only one way of vertex processing for a device, so the hardware flag must
    // be gone and not merely joined by the software flag.
    EXPECT_EQ(0u, flags & D3DCREATE_HARDWARE_VERTEXPROCESSING);
    EXPECT_NE(0u, flags & D3DCREATE_SOFTWARE_VERTEXPROCESSING);
    S_GRAPHICS_CAPS caps;
    ASSERT_TRUE(m_Task.GetCaps(caps));
    EXPECT_EQ(1, caps.nVertexProcessing);
}

TEST_F(GraphicsTaskDevice, AntialiasWordTwoOnTwoSampleHardwareGivesLevelOne)
{
    CGraphicsTask::S_D3D_HOOKS hooks;
    hooks.pfnCheckMultiSample = TwoSamplesOnly;
    m_Task.SetD3DHooks(hooks);
    ASSERT_EQ(0, m_Task.Create(Startup()));
    // Words 1 and 2 both end at level 1 on this hardware, and word 3 gets 0, no antialiasing. The
    // second argument, 33, is the table index of X8R8G8B8.
    EXPECT_EQ(1, m_Task.SelectAntialiasLevel(2, 33));
    EXPECT_EQ(1, m_Task.SelectAntialiasLevel(1, 33));
    EXPECT_EQ(0, m_Task.SelectAntialiasLevel(3, 33));
    EXPECT_FALSE(m_Task.CheckMultiSample(9, 1)) << "an index without a format is refused";
}

TEST_F(GraphicsTaskDevice, ThrottleWaitsOnARealEventQueryUntilTheFrameIsDone)
{
    ASSERT_EQ(0, m_Task.Create(Startup()));
    ASSERT_TRUE(m_Task.BeginScene());
    m_Task.EndScene();
    EXPECT_EQ(1, m_Task.Present());
    // The first call issues the query; the GPU answers once the frame is through.
    bool idle = false;
    // The query is answered asynchronously, so it has to be polled. The loop ends after 5000
    // rounds with a sleep of 1 ms in each, so a query that is never answered fails the test
    // instead of hanging it.
    for (int i = 0; i < 5000 && !idle; ++i) {
        idle = m_Task.IsGpuIdle();
        if (!idle)
            ::Sleep(1);
    }
    EXPECT_TRUE(idle);
    // A new query is issued for the next frame.
    ASSERT_TRUE(m_Task.BeginScene());
    m_Task.EndScene();
    m_Task.Present();
    // Cleared again so that the second loop really polls and does not end on the answer of the
    // first frame.
    idle = false;
    for (int i = 0; i < 5000 && !idle; ++i) {
        idle = m_Task.IsGpuIdle();
        if (!idle)
            ::Sleep(1);
    }
    EXPECT_TRUE(idle);
}

// The frame is cleared to grey 128 and the overlay blended over it with alpha 64 of 255. Black
// leaves 128 * 191 / 255, about 96; white adds 64 to that, about 160. Each range lies around its
// value and allows for rounding, and option 50 leaves the 128 as it was.
TEST_F(GraphicsTaskDevice, BrightnessOverlayDarkensOrLightensTheFrameAndFiftyLeavesIt)
{
    ASSERT_EQ(0, m_Task.Create(Startup()));
    const struct {
        int nOption;
        int nLow;
        int nHigh;
    } cases[] = {{0, 90, 100}, {50, 127, 129}, {100, 155, 165}};
    for (const auto& c : cases) {
        qel2::CDX9GraphicsDevice* d = m_Task.GetDevice();
        // The three colour channels of the clear value are equal, so the order of the channels
        // does not matter here.
        ASSERT_TRUE(d->BeginScene(63, 0xff808080, 1.0f, 0));
        m_Task.DrawBrightnessOverlay(c.nOption);
        d->EndScene();
        const uint32_t pixel = ReadBackBufferPixel(32, 24);
        // The pixel is 0xRRGGBB, so green sits in bits 8 to 15.
        const int green = static_cast<int>((pixel >> 8) & 0xFF);
        EXPECT_GE(green, c.nLow) << "brightness " << c.nOption;
        EXPECT_LE(green, c.nHigh) << "brightness " << c.nOption;
    }
}

TEST_F(GraphicsTaskDevice, GammaRampFollowsTheOptionByte)
{
    // Replaces the 50 from SetUp before Create builds the ramp. The whole ramp is compared with
    // the one for option 0, all three channels at once.
    g_UserOptions.OptionBytes[166] = 0;
    ASSERT_EQ(0, m_Task.Create(Startup()));
    D3DGAMMARAMP expected;
    ASSERT_TRUE(BuildGammaRamp(0, expected));
    EXPECT_EQ(0, std::memcmp(&expected, &m_Task.GetGammaRamp(), sizeof(expected)));
}

// Has static storage so that the hook's lambda can write it without a capture.
float s_fAspect = 0.0f;

TEST_F(GraphicsTaskDevice, ModeChangeResetsToTheNewSizeAndReaspectsTheCameras)
{
    ASSERT_EQ(0, m_Task.Create(Startup()));
    S_GRAPHICS_HOOKS hooks;
    hooks.pfnSetCameraAspects = [](float aspect) { s_fAspect = aspect; };
    m_Task.SetHooks(hooks);
    s_fAspect = 0.0f;
    // The request only marks the change as pending; the reset itself happens in the next
    // UpdateState. Tests and callers that read the new size must therefore wait for that call.
    EXPECT_EQ(1, m_Task.RequestDisplayMode(80, 40, D3DFMT_X8R8G8B8));
    EXPECT_TRUE(m_Task.IsResetPending());
    m_Task.UpdateState();
    EXPECT_FALSE(m_Task.IsResetPending());
    EXPECT_EQ(80u, m_Task.GetPresentDesc().nWidth);
    EXPECT_EQ(40u, m_Task.GetPresentDesc().nHeight);
    // The hook receives width divided by height, 80 / 40 = 2.
    EXPECT_FLOAT_EQ(2.0f, s_fAspect);
    ASSERT_TRUE(m_Task.BeginScene()) << "the reset device draws again";
    m_Task.EndScene();
}

TEST_F(GraphicsTaskDevice, LentTargetsAndSurfacesAreRealDistinctAndReusedNextFrame)
{
    ASSERT_EQ(0, m_Task.Create(Startup()));
    qel2::CDX9GraphicsDevice* device = m_Task.GetDevice();
    CRenderTargetCache& targets = m_Task.GetTargetCache();
    S_RENDER_TARGET a, b;
    ASSERT_TRUE(targets.Acquire(device, a, 32, 32, 1, 1));
    ASSERT_TRUE(targets.Acquire(device, b, 32, 32, 1, 1));
    ASSERT_FALSE(a.texture.IsEmpty());
    EXPECT_NE(a.texture.Get(), b.texture.Get()) << "two borrowers in one frame get two entries";
    EXPECT_NE(nullptr, a.texture.As<qel2::CDX9Texture>()->GetTexture2D());
    // Raw pointers kept only for comparison: they show whether the cache hands out the same
    // entries again after the references are dropped.
    qel2::CResource* first = a.texture.Get();
    qel2::CResource* second = b.texture.Get();
    targets.Release(a.texture);
    targets.Release(b.texture);
    EXPECT_TRUE(a.texture.IsEmpty());
    S_RENDER_TARGET c, d;
    ASSERT_TRUE(targets.Acquire(device, c, 32, 32, 1, 1));
    ASSERT_TRUE(targets.Acquire(device, d, 32, 32, 1, 1));
    // The entries come back in the order they were first made, and the count stays at 2 because
    // the second round creates nothing new.
    EXPECT_EQ(first, c.texture.Get());
    EXPECT_EQ(second, d.texture.Get());
    EXPECT_EQ(2u, targets.GetCount());
    // Everything borrowed goes back before the mode change at the end. Direct3D refuses to reset a
    // device while render targets or depth surfaces are still referenced.
    targets.Release(c.texture);
    targets.Release(d.texture);

    CSurfaceCache& surfaces = m_Task.GetSurfaceCache();
    CResourceRef depth, depth2;
    ASSERT_TRUE(surfaces.Acquire(device, depth, 64, 48, qel2::FORMAT_D24S8, 0));
    ASSERT_NE(nullptr, depth.As<qel2::CDX9Surface>()->GetSurface());
    qel2::CResource* lent = depth.Get();
    surfaces.Release(depth);
    // The same size and format as the first request, so the returned surface fits and is lent
    // again.
    ASSERT_TRUE(surfaces.Acquire(device, depth2, 64, 48, qel2::FORMAT_D24S8, 0));
    EXPECT_EQ(lent, depth2.Get());
    surfaces.Release(depth2);

    // A reset goes through the resolver, which empties the caches.
    EXPECT_EQ(1, m_Task.RequestDisplayMode(80, 40, D3DFMT_X8R8G8B8));
    m_Task.UpdateState();
    EXPECT_EQ(0u, targets.GetCount());
    EXPECT_EQ(0u, surfaces.GetCount());
}

// A pixel of a render-target surface as 0xRRGGBB.
uint32_t ReadTargetPixel(IDirect3DDevice9* d, IDirect3DSurface9* surface, int x, int y)
{
    return testing_support::ReadTargetPixels(d, surface).At(x, y);
}

TEST_F(GraphicsTaskDevice, LentTargetsAreBoundClearedAndRestoredAroundAPass)
{
    S_RENDER_TARGET none;
    CResourceRef noDepth;
    // Before Create the task has no device, and all three calls have to refuse without using one.
    EXPECT_FALSE(m_Task.BindRenderTargetTexture(none, noDepth, 1, 63, 0, 1.0f, 0)) << "no device";
    EXPECT_FALSE(m_Task.BindColourTarget(none, 1, qel2::kClearColor, 0));
    EXPECT_EQ(0, m_Task.RestoreRenderTargets());

    ASSERT_EQ(0, m_Task.Create(Startup()));
    qel2::CDX9GraphicsDevice* device = m_Task.GetDevice();
    IDirect3DDevice9* d = device->GetD3DDevice();
    S_RENDER_TARGET target;
    CResourceRef depth;
    ASSERT_TRUE(m_Task.GetAuxTargetCache().Acquire(device, target, 32, 32, 1, 1));
    ASSERT_TRUE(m_Task.GetSurfaceCache().Acquire(device, depth, 32, 32, qel2::FORMAT_D24S8, 0));
    EXPECT_FALSE(m_Task.BindRenderTargets(nullptr, depth, 1, 63, 0, 1.0f, 0)) << "no colour target";

    ASSERT_TRUE(m_Task.BeginScene());
    // The stack depth and the two bound surfaces are noted so that the restore can be compared
    // with the exact state before the pass.
    const uint32_t stackBefore = device->GetStackDepth();
    qel2::CDX9Surface* colourBefore = device->GetCurrentColorTarget(0);
    qel2::CDX9Surface* depthBefore = device->GetCurrentDepthTarget();
    EXPECT_FALSE(m_Task.BindRenderTargetTexture(target, noDepth, 1, 63, 0xFF0000FF, 1.0f, 0)) << "no depth surface";
    // A refused bind must leave nothing on the stack; a leftover entry would make the next restore
    // return to the wrong targets.
    EXPECT_EQ(stackBefore, device->GetStackDepth());
    // Engine colours are 0xAABBGGRR: red.
    ASSERT_TRUE(m_Task.BindRenderTargetTexture(target, depth, 1, qel2::kClearColor | qel2::kClearDepth, 0xFF0000FF,
                                               1.0f, 0));
    // The bind fills in pSurface with the texture's first level, and the checks and pixel reads
    // that follow use it.
    EXPECT_EQ(target.texture.As<qel2::CDX9Texture>()->GetLevelSurface(0), target.pSurface);
    EXPECT_EQ(target.pSurface, device->GetCurrentColorTarget(0));
    EXPECT_EQ(depth.Get(), device->GetCurrentDepthTarget());
    EXPECT_EQ(1, m_Task.RestoreRenderTargets());
    EXPECT_EQ(stackBefore, device->GetStackDepth());
    EXPECT_EQ(colourBefore, device->GetCurrentColorTarget(0));
    EXPECT_EQ(depthBefore, device->GetCurrentDepthTarget());
    m_Task.EndScene();
    // The clear value 0xFF0000FF has its red in the lowest byte, while the reader answers
    // 0xRRGGBB, so red appears as 0xFF0000.
    EXPECT_EQ(0xFF0000u, ReadTargetPixel(d, target.pSurface->GetSurface(), 5, 7));

    // The colour target alone keeps the depth surface bound before.
    ASSERT_TRUE(m_Task.BeginScene());
    IDirect3DSurface9* boundDepth = nullptr;
    IDirect3DSurface9* keptDepth = nullptr;
    // Direct3D adds a reference to the surface it returns here. Both pointers are released below,
    // after the comparison; a forgotten one would keep the surface alive past shutdown.
    d->GetDepthStencilSurface(&boundDepth);
    ASSERT_TRUE(m_Task.BindColourTarget(target, 1, qel2::kClearColor, 0xFF00FF00));
    EXPECT_EQ(target.pSurface, device->GetCurrentColorTarget(0));
    d->GetDepthStencilSurface(&keptDepth);
    EXPECT_NE(nullptr, keptDepth);
    EXPECT_EQ(boundDepth, keptDepth);
    if (boundDepth)
        boundDepth->Release();
    if (keptDepth)
        keptDepth->Release();
    EXPECT_EQ(1, m_Task.RestoreRenderTargets());
    m_Task.EndScene();
    // Green has the same place in both colour orders. Column 31 is the last of the 32, so the
    // clear is seen to reach the edge.
    EXPECT_EQ(0x00FF00u, ReadTargetPixel(d, target.pSurface->GetSurface(), 31, 0));

    m_Task.GetAuxTargetCache().Release(target.texture);
    m_Task.GetSurfaceCache().Release(depth);
}

TEST_F(GraphicsTaskDevice, WaterLevelCommandStoresThePayloadFloat)
{
    float level = 125.5f;
    uint32_t bits;
    // The message carries the bit pattern of the float, not its value; a plain conversion to an
    // integer would lose the half of 125.5. No device is needed for this command, so Create is not
    // called.
    std::memcpy(&bits, &level, sizeof(bits));
    static_cast<CTaskNode&>(m_Task).HandleMessage(S_TASK_MESSAGE(kTaskGraphics, TASK_KIND_DATA, 5, static_cast<TaskPayloadWord>(bits)));
    EXPECT_FLOAT_EQ(125.5f, m_Task.GetWaterLevel());
}

} // namespace

// Collects the hook calls in the order they come. It is cleared before each part of the test, so
// that only the steps of that part are compared.
std::string s_ShutdownSteps;

TEST_F(GraphicsTaskDevice, ShutDownStopsSoundBeforeTheEngineGoesAndReleasesItAfterTheResources)
{
    ASSERT_EQ(0, m_Task.Create(Startup()));
    S_GRAPHICS_HOOKS hooks;
    hooks.pfnUpdateSound = [](float) { s_ShutdownSteps += "update "; };
    hooks.pfnStopSound = [] {
        // Each hook also notes whether the engine instance still exists at that moment, so one
        // string shows both the order of the calls and the state around them.
        s_ShutdownSteps += qel2::CDX9System::GetInstance() ? "stop(engine) " : "stop(no engine) ";
    };
    hooks.pfnReleaseSound = [] {
        s_ShutdownSteps += qel2::CDX9System::GetInstance() ? "release(engine)" : "release(no engine)";
    };
    m_Task.SetHooks(hooks);
    s_ShutdownSteps.clear();
    m_Task.UpdateState();
    // rfind with position 0 can match only at the start of the text, which makes this a test for
    // the prefix.
    EXPECT_EQ(s_ShutdownSteps.rfind("update", 0), 0u) << "every frame updates the sound";
    s_ShutdownSteps.clear();
    m_Task.Shutdown();
    EXPECT_EQ(s_ShutdownSteps, "stop(engine) release(engine)");
    // TearDown calls Shutdown again, and with empty hooks that second run no longer reaches the
    // lambdas of this test.
    m_Task.SetHooks(S_GRAPHICS_HOOKS());
}

namespace {

// The frame step over the graphics task, as the application drives it, on a manual clock: the
// run's replay ends after a fixed game time and then opens the finish window.
class CRunToFinishHost : public ILoopHost {
public:
    // The task is only borrowed; it belongs to the test fixture and has to outlive this host.
    explicit CRunToFinishHost(CGraphicsTask& task) : m_Task(task) {}
    bool IsGpuIdle() override { return m_Task.IsGpuIdle(); }
    void AbandonGpuWait() override
    {
        m_Task.AbandonGpuWait();
        // Counts the waits given up, which the test later compares with the number of queries the
        // device made.
        ++nAbandoned;
    }
    void Present() override
    {
        m_Task.Present();
        ++nPresents;
    }
    void UpdateTasks(float seconds) override
    {
        fGameSeconds += seconds;
        // The flag lets the finish open once only. The number of presents at that moment is kept,
        // so the test can tell whether frames still come after it.
        if (!bFinishShown && fGameSeconds >= kRunSeconds) {
            bFinishShown = true;
            nFinishAtPresent = nPresents;
        }
    }
    void RenderScene() override
    {
        // EndScene belongs only to a scene that was really begun; when BeginScene refuses, the
        // frame is skipped.
        if (m_Task.BeginScene())
            m_Task.EndScene();
    }
    static constexpr float kRunSeconds = 3.0f;
    float fGameSeconds = 0.0f;
    bool bFinishShown = false;
    int nPresents = 0;
    // -1 means that the finish window has not opened yet.
    int nFinishAtPresent = -1;
    int nAbandoned = 0;

private:
    CGraphicsTask& m_Task;
};

// A clock that stands still until the test moves it, so the run does not depend on how fast the
// machine is.
class CStepClock : public IClockSource {
public:
    uint32_t NowMs() override { return now; }
    uint32_t now = 0;
};

} // namespace

TEST_F(GraphicsTaskDevice, AnEventQueryThatNeverSignalsStillLetsTheRunReachItsFinishWindow)
{
    test3d::CCountingDirect3D* d3d = test3d::CCountingDirect3D::Create();
    ASSERT_NE(nullptr, d3d);
    // The counting Direct3D must be handed over before Create, because the device to be stalled is
    // made through it.
    m_Task.ExchangeDirect3D(d3d); // released by the task at shutdown
    ASSERT_EQ(0, m_Task.Create(Startup()));
    test3d::CCountingDevice* device = d3d->m_pLastDevice;
    ASSERT_NE(nullptr, device);
    // From the next query on, no frame is ever reported done.
    device->m_bStallEventQueries = true;
    // The query made during Create is older than the stall flag. Giving up the wait replaces it
    // with one that stays unanswered.
    m_Task.AbandonGpuWait();
    // Taken after that replacement, so the comparison at the end counts only the queries made
    // inside the loop.
    const int queriesBefore = device->Calls("EventQueryMade");
    ASSERT_FALSE(m_Task.IsGpuIdle());

    CStepClock clock;
    CRunToFinishHost host(m_Task);
    CFrameLoop loop(clock, host);
    loop.ArmLoopTimers(16, 200);
    // 0 stands for not seen yet. The clock is moved to 10 before the first step, so 0 can never be
    // a real finish time.
    uint32_t finishAt = 0;
    // Every idle phase 10 ms apart, for at most a minute of the program's time.
    for (int step = 0; step < 6000; ++step) {
        clock.now += 10;
        loop.StepFrame();
        if (host.bFinishShown && finishAt == 0)
            finishAt = clock.now;
        // The loop runs on for 5000 ms of clock time after the finish, which gives the finish
        // window's frames time to be presented.
        if (finishAt != 0 && clock.now - finishAt > 5000)
            break;
    }
    // If the loop waited for ever on the query, no task update would come, the game time would
    // stand still and the finish would never open.
    ASSERT_TRUE(host.bFinishShown) << "the frames stopped: " << host.nPresents << " presents";
    // The run's three seconds of game time pass in frames at most the wait limit apart.
    EXPECT_LE(finishAt, 3000u + CFrameLoop::kGpuWaitLimitMs + 100u);
    // More than one further present is required, so a single frame already under way when the
    // window opened is not enough.
    EXPECT_GT(host.nPresents, host.nFinishAtPresent + 1) << "the finish window's frames are presented";
    EXPECT_GT(host.nAbandoned, 0);
    // The two counts must agree exactly: a missing query would leave the loop waiting on the old
    // one, and extra ones would be made without a wait given up.
    EXPECT_EQ(queriesBefore + host.nAbandoned, device->Calls("EventQueryMade")) << "each wait given up makes a new query";
}

TEST_F(GraphicsTaskDevice, AStalledQueryIsMadeAgainWhenTheWaitIsGivenUpAndALostDeviceCountsAsIdle)
{
    test3d::CCountingDirect3D* d3d = test3d::CCountingDirect3D::Create();
    ASSERT_NE(nullptr, d3d);
    m_Task.ExchangeDirect3D(d3d);
    ASSERT_EQ(0, m_Task.Create(Startup()));
    test3d::CCountingDevice* device = d3d->m_pLastDevice;
    ASSERT_NE(nullptr, device);
    device->m_bStallEventQueries = true;
    // Counted before the wait is given up, so that exactly one new query can be expected from that
    // call.
    const int queries = device->Calls("EventQueryMade");
    m_Task.AbandonGpuWait();
    EXPECT_EQ(queries + 1, device->Calls("EventQueryMade")) << "a new query for the next frame";
    // Asked twice because the first call may issue the query and the second then polls it; neither
    // may report the frame as done.
    EXPECT_FALSE(m_Task.IsGpuIdle());
    EXPECT_FALSE(m_Task.IsGpuIdle());
    // The device is lost: nothing waits on it, so the present can bring it back.
    device->m_hrCooperativeLevel = D3DERR_DEVICELOST;
    EXPECT_TRUE(m_Task.IsGpuIdle());
    // The stall is still on, so once the device answers normally again the task must go back to
    // waiting and not keep the idle answer from the lost state.
    device->m_hrCooperativeLevel = D3D_OK;
    EXPECT_FALSE(m_Task.IsGpuIdle()) << "a new frame is waited on once the device is back";
}

}  // namespace CALYXO_TEST_FILE
