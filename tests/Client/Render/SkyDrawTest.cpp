// The sky module on a real device, through a recording wrapper of Direct3D, with the sample sky
// programs, textures and environment table: the weather cross-fade draws both gradients with
// their weights, a suppressed sky draws no glow or moon, invisible stars touch no device state,
// the sun glow shows where the sun stands, the clouds of a cloudy sky cover some of the dome, and a
// star file that cannot be read whole fails the star field's set-up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/UserOptions.h"
#include "Client/Base/GameClock.h"
#include "Client/Render/Environment/EnvironmentServices.h"
#include "Client/Render/Environment/EnvironmentShading.h"
#include "Client/Render/Environment/EnvironmentTask.h"
#include "Client/Render/Sky/GradientSkyModule.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Passes/RenderTargetCache.h"
#include "Client/Render/Sky/CloudRenderers.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/Render/Sky/SkyLayers.h"
#include "Client/Render/Sky/StarField.h"
#include "Client/Base/TaskMessage.h"
#include "Client/Data/Files/IFileDataManager.h"
#include "Client/Data/Files/MemoryBlockInputStream.h"
#include "Support/CountingDirect3D.h"
#include "Support/FieldDrawSupport.h"
#include "Support/TestWindow.h"
#include "tools/DataBuilder/Effects/SampleShaders.h"
#include "tools/DataBuilder/World/SampleSky.h"
#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/World/SkyDataWriters.h"

namespace CALYXO_TEST_FILE {

namespace {

qel2::CCamera s_SkyCamera;

class CSkyServices : public IEnvironmentServices {
public:
    qel2::CCamera* GetCamera(int32_t slot) override { return slot == 0 ? &s_SkyCamera : nullptr; }
};

// A stream that gives its full size but delivers only the first bytes of it, as a file cut short
// on the disk does.
class CCutStream : public CMemoryBlockInputStream {
public:
    CCutStream(const tools::Bytes& whole, uint32_t delivered)
        : CMemoryBlockInputStream(whole.data(), delivered), m_nSize(static_cast<uint32_t>(whole.size()))
    {
    }
    uint32_t GetSize() override { return m_nSize; }

private:
    uint32_t m_nSize;
};

// The star file alone, of which the stream delivers the given number of bytes.
class CCutStarFiles : public IFileDataManager {
public:
    CCutStarFiles(const tools::Bytes& whole, uint32_t delivered) : m_Whole(whole), m_nDelivered(delivered) {}
    int Load(uint32_t id, IFileRequest* request) override
    {
        request->OnFailed(id, 1);
        return request->Finish(id);
    }
    CSizedInputStream* Open(uint32_t id) override
    {
        return id == kStarPointsFileId ? new CCutStream(m_Whole, m_nDelivered) : nullptr;
    }
    void Close(CSizedInputStream* stream) override { delete stream; }

private:
    const tools::Bytes& m_Whole;
    uint32_t m_nDelivered;
};

// The program's resource manager over the sample data while it lives, as in the game: the star
// and cloud textures come through it.
class CGameResources {
public:
    CGameResources(CFileDataManager& files, std::unique_ptr<CGradientSkyModule>& sky) : m_pSky(sky)
    {
        g_ResourceManager.Init(&files, kResourceTypeCount);
        m_Factories.RegisterAll(g_ResourceManager);
    }
    ~CGameResources()
    {
        m_pSky.reset();
        g_ResourceManager.ClearAll();
        g_ResourceManager.Shutdown();
    }

private:
    S_RESOURCE_FACTORIES m_Factories;
    std::unique_ptr<CGradientSkyModule>& m_pSky;
};

class SkyDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_SavedOptions = g_UserOptions;
        g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
        m_Root = testing_support::ProcessTempFolder(L"calyxo_skydraw_");
        tools::CDataFolderWriter writer(m_Root.string());
        tools::AddSampleShaders(writer);
        tools::AddSampleSky(writer);
        std::string error;
        ASSERT_TRUE(writer.Finish(error)) << error;
        ASSERT_TRUE(m_Files.OpenIndexTables(m_Root.wstring()));
        ASSERT_TRUE(m_Resources.Init(&m_Files, kResourceTypeCount));
        m_Factories.RegisterAll(m_Resources);
        g_GraphicsTask.SetResourceManager(&m_Resources);
        // The graphics task's device over the counting wrapper: the tests read the draws it records.
        m_pD3D = test3d::CCountingDirect3D::Create();
        ASSERT_NE(nullptr, m_pD3D) << "Direct3DCreate9 failed: no OpenGL driver for Wine?";
        m_pPreviousD3D = g_GraphicsTask.ExchangeDirect3D(m_pD3D);
        ASSERT_EQ(0, g_GraphicsTask.Create({m_Window.Handle(), 0, 64, 48, 1}));
        m_pCounting = m_pD3D->m_pLastDevice;
        ASSERT_NE(nullptr, m_pCounting);
        m_SavedShading = g_GraphicsTask.GetShading();

        LookAt(0.0f, 0.3f);
        m_Environment.SetServices(&m_Services);
        m_Environment.SetFiles(&m_Files);
        m_Environment.SetShadingTarget(&g_GraphicsTask.GetShading());
        m_Environment.HandleMessage(S_TASK_MESSAGE(kTaskEnvironment, TASK_KIND_NONE, 0));
        m_Environment.HandleMessage(S_TASK_MESSAGE(kTaskEnvironment, TASK_KIND_DATA, 2, 1, 0, 0)); // the runs' area
        m_Environment.HandleMessage(S_TASK_MESSAGE(kTaskEnvironment, TASK_KIND_DATA, 1, 0, 0, 0)); // camera slot 0
        PostedQueueClear();
        m_Environment.SetWeather(1);
        m_Environment.SetTimeOfDay(0, 9, 0);
        Frame(0.0f);
        m_pSky = std::make_unique<CGradientSkyModule>(true, m_Environment);
        m_bCreated = m_pSky->Create();
    }
    void TearDown() override
    {
        m_pSky.reset();
        m_Environment.OnDestroy();
        PostedQueueClear();
        g_GraphicsTask.Shutdown();
        g_GraphicsTask.SetResourceManager(nullptr);
        g_GraphicsTask.ExchangeDirect3D(m_pPreviousD3D); // the task released the wrapper at shutdown
        g_GraphicsTask.GetShading() = m_SavedShading;
        g_UserOptions = m_SavedOptions;
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
    }

    void Frame(float dt)
    {
        const float saved = g_afFrameDelta[0];
        g_afFrameDelta[0] = dt;
        m_Environment.UpdateState();
        g_afFrameDelta[0] = saved;
    }
    // The camera at the centre of the sky looking along the azimuth (radians about y from +x)
    // and the elevation (radians above the horizon).
    static void LookAt(float azimuth, float elevation)
    {
        const float c = std::cos(elevation);
        LookAlong(c * std::cos(azimuth), std::sin(elevation), c * std::sin(azimuth));
    }
    static void LookAlong(float x, float y, float z)
    {
        const bool up = std::fabs(y) > 0.99f;
        s_SkyCamera.Setup(S_VECTOR4{0.0f, 0.0f, 0.0f, 1.0f}, S_VECTOR4{x * 100.0f, y * 100.0f, z * 100.0f, 1.0f},
                          up ? S_VECTOR4{0.0f, 0.0f, 1.0f, 0.0f} : S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, 0.5f, 10.0f,
                          1000.0f, 64.0f / 48.0f, 1.0f);
    }
    // The sky pass of one frame: the dome with its stars and glow, then the moon and the clouds.
    void DrawSky(bool clouds = true)
    {
        ASSERT_TRUE(g_GraphicsTask.BeginScene());
        m_pSky->Draw(0);
        if (clouds)
            m_pSky->DrawMoon(0);
        g_GraphicsTask.EndScene();
    }
    std::vector<uint32_t> Pixels()
    {
        return testing_support::ReadBackBufferPixels(g_GraphicsTask.GetDevice()->GetD3DDevice()).pixels;
    }
    static int Sum(uint32_t p) { return int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF); }
    static IDirect3DBaseTexture9* D3DTextureOf(qel2::CDX9Texture* texture)
    {
        return texture ? static_cast<IDirect3DBaseTexture9*>(texture->GetTexture2D()) : nullptr;
    }

    testing_support::TestWindow m_Window{64, 48, L"Calyxo sky draw test"};
    S_USER_OPTIONS m_SavedOptions;
    S_ENVIRONMENT_SHADING m_SavedShading = {};
    std::filesystem::path m_Root;
    CFileDataManager m_Files;
    CResourceManager m_Resources;
    S_RESOURCE_FACTORIES m_Factories;
    test3d::CCountingDirect3D* m_pD3D = nullptr;
    IDirect3D9* m_pPreviousD3D = nullptr;
    test3d::CCountingDevice* m_pCounting = nullptr;
    CSkyServices m_Services;
    CEnvironmentTask m_Environment;
    std::unique_ptr<CGradientSkyModule> m_pSky;
    bool m_bCreated = false;
};

TEST_F(SkyDrawTest, ATransitionDrawsTheOldGradientAndThenTheNewOneWithTheirWeights)
{
    struct Case {
        float p, oldWeight, newWeight;
    };
    const Case cases[] = {{0.25f, 1.0f, 0.5f}, {0.75f, 0.5f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        m_Environment.SetWeather(1);
        m_Environment.HandleMessage(S_TASK_MESSAGE(kTaskEnvironment, TASK_KIND_DATA, 3, 4, 0, 0)); // to weather 4
        // Steps of a sixteenth of the 15-second transition, until the progress reaches p.
        for (int i = 0; i < 20 && m_Environment.GetTransitionProgress() < c.p - 1e-4f; ++i)
            Frame(15.0f / 16.0f);
        ASSERT_TRUE(m_Environment.IsTransitionActive());
        ASSERT_NEAR(c.p, m_Environment.GetTransitionProgress(), 1e-5f);
        m_pCounting->WatchVertexConstant(8); // "g_vScaleFactor" of the dome program
        DrawSky(false);
        const std::vector<test3d::CCountingDevice::S_DRAW> draws = m_pCounting->Draws();
        m_pCounting->WatchVertexConstant(-1);
        ASSERT_GE(draws.size(), 2u);
        EXPECT_TRUE(draws[0].bIndexed && draws[1].bIndexed);
        EXPECT_EQ(D3DTextureOf(m_Environment.GetGradientTexture()), draws[0].pStage0) << "the old gradient first";
        EXPECT_EQ(D3DTextureOf(m_Environment.GetNextGradientTexture()), draws[1].pStage0) << "then the new one";
        EXPECT_FLOAT_EQ(m_Environment.GetSkyRadius(), draws[0].watched[0]);
        EXPECT_FLOAT_EQ(c.oldWeight, draws[0].watched[1]);
        EXPECT_FLOAT_EQ(c.newWeight, draws[1].watched[1]);
    }
    // Outside a transition the dome is drawn once, with the drawn gradient at full weight.
    m_Environment.SetWeather(1);
    m_pCounting->WatchVertexConstant(8);
    DrawSky(false);
    const auto draws = m_pCounting->Draws();
    m_pCounting->WatchVertexConstant(-1);
    ASSERT_GE(draws.size(), 1u);
    EXPECT_EQ(D3DTextureOf(m_Environment.GetGradientTexture()), draws[0].pStage0);
    EXPECT_FLOAT_EQ(1.0f, draws[0].watched[1]);
    EXPECT_NE(D3DTextureOf(m_Environment.GetNextGradientTexture()), draws.size() > 1 ? draws[1].pStage0 : nullptr);
}

TEST_F(SkyDrawTest, ASuppressedSkyDrawsNeitherTheGlowNorTheMoonButStillTheDomeAndClouds)
{
    // Draw calls of the sky pass: the dome and the glow (indexed) and the stars in Draw; the
    // moon (a strip of four) and the clouds (indexed) in DrawMoon. At 22:00 the stars are out.
    m_Environment.SetTimeOfDay(0, 22, 0);
    Frame(0.0f);
    struct Counts {
        int domeAndGlow, stars, moon, clouds;
    };
    auto count = [this]() {
        Counts n = {};
        m_pCounting->ResetCounts();
        EXPECT_TRUE(g_GraphicsTask.BeginScene());
        m_pSky->Draw(0);
        n.domeAndGlow = m_pCounting->Calls("DrawIndexedPrimitive");
        n.stars = m_pCounting->Calls("DrawPrimitive");
        m_pCounting->ResetCounts();
        m_pSky->DrawMoon(0);
        n.moon = m_pCounting->Calls("DrawPrimitive");
        n.clouds = m_pCounting->Calls("DrawIndexedPrimitive");
        g_GraphicsTask.EndScene();
        return n;
    };
    const Counts shown = count();
    EXPECT_EQ(2, shown.domeAndGlow);
    EXPECT_EQ(1, shown.stars);
    EXPECT_EQ(1, shown.moon);
    EXPECT_EQ(1, shown.clouds);
    m_Environment.SetSkySuppressed(1);
    const Counts suppressed = count();
    EXPECT_EQ(1, suppressed.domeAndGlow) << "the dome only";
    EXPECT_EQ(1, suppressed.stars);
    EXPECT_EQ(0, suppressed.moon);
    EXPECT_EQ(1, suppressed.clouds);
}

TEST_F(SkyDrawTest, InvisibleStarsLeaveEveryDeviceStateUntouched)
{
    CStarField* stars = m_pSky->GetStarField();
    ASSERT_NE(nullptr, stars);
    ASSERT_GT(stars->GetPointCount(), 0u);
    m_Environment.GetStarField().fVisibility = 0.0f;
    ASSERT_TRUE(g_GraphicsTask.BeginScene());
    m_pCounting->ResetCounts();
    EXPECT_TRUE(stars->Draw(g_GraphicsTask.GetDevice(), &s_SkyCamera, m_Environment.GetSkyRadius()));
    EXPECT_EQ(0, m_pCounting->TotalCalls());
    m_Environment.GetStarField().fVisibility = 1.0f;
    EXPECT_TRUE(stars->Draw(g_GraphicsTask.GetDevice(), &s_SkyCamera, m_Environment.GetSkyRadius()));
    EXPECT_EQ(1, m_pCounting->Calls("DrawPrimitive"));
    EXPECT_GT(m_pCounting->Calls("SetRenderState"), 0);
    g_GraphicsTask.EndScene();
}

// A star file read whole sets the field up with its points; one whose read comes up short is
// damaged: the set-up fails and no points are taken from it.
TEST_F(SkyDrawTest, AStarFileThatCannotBeReadWholeFailsTheSetUp)
{
    CGameResources resources(m_Files, m_pSky);
    const tools::Bytes whole = tools::BuildStarPoints(std::vector<tools::S_STAR_DESC>(3));
    const uint32_t size = static_cast<uint32_t>(whole.size());
    const struct {
        const char* pszWhat;
        uint32_t nDelivered;
        bool bSetUp;
        uint32_t nPoints;
    } cases[] = {
        {"read whole", size, true, 3},
        {"one byte short", size - 1, false, 0},
        {"only the count", 4, false, 0},
    };
    for (const auto& c : cases) {
        CCutStarFiles files(whole, c.nDelivered);
        S_STAR_FIELD params;
        CStarField stars(&params);
        EXPECT_EQ(c.bSetUp, stars.Init(g_GraphicsTask.GetDevice(), &files)) << c.pszWhat;
        EXPECT_EQ(c.nPoints, stars.GetPointCount()) << c.pszWhat;
    }
}

TEST_F(SkyDrawTest, TheSunGlowShowsWhereTheSunStandsAtNineInTheMorning)
{
    // The key light falls from the sun: the camera looks back along it, then the other way at
    // the same height, where the dome's gradient is the same and only the glow differs.
    const S_VECTOR4 light = g_GraphicsTask.GetShading().aDirLights[0].vDirection;
    ASSERT_LT(light.y, 0.0f) << "the sun is up at 09:00";
    LookAlong(-light.x, -light.y, -light.z);
    DrawSky(false);
    const std::vector<uint32_t> toward = Pixels();
    LookAlong(light.x, -light.y, light.z);
    DrawSky(false);
    const std::vector<uint32_t> away = Pixels();
    ASSERT_EQ(toward.size(), away.size());
    const size_t centre = 24 * 64 + 32;
    EXPECT_GT(Sum(toward[centre]), Sum(away[centre]) + 30) << std::hex << toward[centre] << " " << away[centre];
}

TEST_F(SkyDrawTest, TheCloudsOfACloudySkyCoverSomeOfTheDome)
{
    m_Environment.SetWeather(2);
    Frame(0.0f);
    LookAt(0.0f, 1.2f); // high up, inside the cloud layer's cap
    DrawSky(false);
    const std::vector<uint32_t> clear = Pixels();
    DrawSky(true);
    const std::vector<uint32_t> clouded = Pixels();
    ASSERT_EQ(clear.size(), clouded.size());
    int changed = 0;
    for (size_t i = 0; i < clear.size(); ++i)
        changed += std::abs(Sum(clear[i]) - Sum(clouded[i])) > 12;
    EXPECT_GT(changed, static_cast<int>(clear.size()) / 10) << "the clouds show";
}

TEST_F(SkyDrawTest, HighQualityCloudsGiveThePrePassTargetsBackAlsoWhenTheyCouldNotBeBound)
{
    CGameResources resources(m_Files, m_pSky);
    g_UserOptions.OptionBytes[kCloudQualityOptionByte] = 1;
    m_pSky = std::make_unique<CGradientSkyModule>(true, m_Environment);
    m_pSky->Create();
    ASSERT_NE(nullptr, m_pSky->GetCloudRenderer());
    ASSERT_TRUE(m_pSky->GetCloudRenderer()->IsHighQuality());
    m_Environment.SetWeather(2);
    Frame(0.0f);
    LookAt(0.0f, 1.2f);
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    CRenderTargetCache& targets = g_GraphicsTask.GetAuxTargetCache();
    CSurfaceCache& surfaces = g_GraphicsTask.GetSurfaceCache();
    // In 2D mode the device binds no target: the pre-pass takes its two targets and cannot draw.
    const struct {
        const char* pszWhat;
        bool b2D;
    } cases[] = {{"pre-pass drawn", false}, {"pre-pass targets not bound", true}};
    for (const auto& c : cases) {
        for (int frame = 0; frame < 3; ++frame) {
            ASSERT_TRUE(g_GraphicsTask.BeginScene());
            if (c.b2D) {
                ASSERT_TRUE(device->Begin2D());
            }
            m_pSky->DrawMoon(0);
            if (c.b2D)
                device->End2D();
            g_GraphicsTask.EndScene();
        }
        // One 512 x 512 target and one depth surface, lent again frame after frame.
        EXPECT_EQ(1u, targets.GetCount()) << c.pszWhat;
        EXPECT_EQ(1u, surfaces.GetCount()) << c.pszWhat;
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
