// A beam drawn on the real device with the sample program of shader slot 8 and the sample band
// texture: the band lies where the beam runs and nowhere beside it, it adds to what is below, it
// waits out its delay, and its frames change the picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/UserOptions.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Visual/Cameras/GameCamera.h"
#include "Client/Visual/Effects/AttachmentPointMap.h"
#include "Client/Visual/Effects/BeamEffect.h"
#include "Client/Visual/Effects/BeamGraphics.h"
#include "Client/Visual/Effects/EffectCommandTask.h"
#include "EffectActorFakes.h"
#include "Support/DevicePixels.h"
#include "Support/FieldDrawSupport.h"
#include "Support/TestWindow.h"
#include "tools/DataBuilder/Effects/SampleBeams.h"
#include "tools/DataBuilder/Effects/SampleShaders.h"
#include "tools/DataWriters/DataFolderWriter.h"

namespace CALYXO_TEST_FILE {

namespace {

constexpr int kSize = 64;
constexpr int32_t kSource = 0x01000011;
constexpr int32_t kTarget = 0x01000012;

class CPlainCamera : public CGameCamera {
public:
    void Rotate(float, float) override {}
    void Zoom(float, int32_t, int32_t) override {}
    int32_t SetTarget(int32_t, int32_t) override { return 0; }
};

class BeamDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_SavedOptions = g_UserOptions;
        g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
        m_Root = testing_support::ProcessTempFolder(L"calyxo_beams_");
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
        tools::CDataFolderWriter writer(m_Root.string());
        tools::AddSampleShaders(writer);
        tools::AddSampleBeamTexture(writer);
        std::string error;
        ASSERT_TRUE(writer.Finish(error)) << error;
        ASSERT_TRUE(m_Files.OpenIndexTables(m_Root.wstring()));
        ASSERT_TRUE(g_ResourceManager.Init(&m_Files, kResourceTypeCount));
        m_Factories.RegisterAll(g_ResourceManager);
        g_GraphicsTask.SetResourceManager(&g_ResourceManager);
        ASSERT_EQ(0, g_GraphicsTask.Create({m_Window.Handle(), 0, kSize, kSize, 1}));
        // Looking along +z at the origin from 500 units: the beam runs from x -100 to 100 at the
        // height of the eye, across the middle of the picture.
        m_Camera.Setup({0.0f, 0.0f, -500.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, 1.0f,
                       10.0f, 20000.0f, 1.0f, 1.0f);
        m_Camera.UpdateMatrices(true, true);
        // Without bone matrices a model's first point stands 100 above its position.
        m_Actors.AddModel(kSource).vPosition = {-100.0f, -100.0f, 0.0f, 1.0f};
        m_Actors.AddModel(kTarget).vPosition = {100.0f, -100.0f, 0.0f, 1.0f};
        m_Points.SetActors(&m_Actors);
        m_Points.Load(nullptr);
    }
    void TearDown() override
    {
        m_pBeam.reset();
        g_GraphicsTask.Shutdown();
        g_GraphicsTask.SetResourceManager(nullptr);
        g_ResourceManager.ClearAll();
        g_ResourceManager.Shutdown();
        g_UserOptions = m_SavedOptions;
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
    }
    CBeamEffect& MakeBeam(float delay)
    {
        m_pBeam = std::make_unique<CBeamEffect>(m_Task, m_Actors, m_Points, kSource, 0, kTarget, 0);
        EXPECT_TRUE(m_pBeam->UpdatePoints());
        EXPECT_TRUE(m_pBeam->Setup(GetGameBeamGraphics(), 2028, 0, delay, false));
        return *m_pBeam;
    }
    // One frame cleared to the colour with the beam drawn over it.
    testing_support::S_TARGET_PIXELS DrawFrame(uint32_t clear)
    {
        qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
        EXPECT_TRUE(device->BeginScene(8 | 16, clear, 1.0f, 0));
        device->SetDefaultRenderStates();
        device->SetZWriteEnable(false);
        m_bLastDraw = m_pBeam->Draw(device, m_Camera);
        device->SetDefaultRenderStates();
        device->EndScene();
        return testing_support::ReadBackBufferPixels(device->GetD3DDevice());
    }

    testing_support::TestWindow m_Window{kSize, kSize, L"beams"};
    std::filesystem::path m_Root;
    CFileDataManager m_Files;
    S_RESOURCE_FACTORIES m_Factories;
    S_USER_OPTIONS m_SavedOptions;
    CPlainCamera m_Camera;
    effect_test::CFakeActors m_Actors;
    CAttachmentPointMap m_Points;
    CEffectCommandTask m_Task;
    std::unique_ptr<CBeamEffect> m_pBeam;
    bool m_bLastDraw = false;
};

TEST_F(BeamDrawTest, TheBandLightsTheBeamsPathAdditivelyAndNothingBesideIt)
{
    MakeBeam(0.0f);
    const testing_support::S_TARGET_PIXELS black = DrawFrame(0xFF000000u);
    ASSERT_TRUE(m_bLastDraw);
    ASSERT_EQ(static_cast<uint32_t>(kSize), black.nWidth);
    // The band is some six pixels across the middle rows and some 24 pixels long.
    EXPECT_GT(black.LitInRows(kSize / 2 - 4, kSize / 2 + 4), 20);
    EXPECT_EQ(0, black.LitInRows(0, kSize / 2 - 8));
    EXPECT_EQ(0, black.LitInRows(kSize / 2 + 8, kSize));
    for (int y = kSize / 2 - 4; y < kSize / 2 + 4; ++y) {
        EXPECT_EQ(0u, black.At(4, y)) << "left of the source, row " << y;
        EXPECT_EQ(0u, black.At(kSize - 5, y)) << "right of the target, row " << y;
    }
    // Over grey the same pixels come out brighter, never darker, and the rest stays grey.
    const testing_support::S_TARGET_PIXELS grey = DrawFrame(0xFF404040u);
    int brighter = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const uint32_t below = black.At(x, y);
            const uint32_t over = grey.At(x, y);
            if (below == 0) {
                EXPECT_EQ(0x404040u, over) << x << ", " << y;
                continue;
            }
            for (int shift : {0, 8, 16})
                EXPECT_GE((over >> shift) & 0xFFu, 0x40u) << x << ", " << y;
            brighter += over != 0x404040u;
        }
    }
    EXPECT_GT(brighter, 20);
}

TEST_F(BeamDrawTest, WithHalfASecondsDelayNothingShowsForHalfASecond)
{
    CBeamEffect& beam = MakeBeam(0.5f);
    for (int step = 0; step < 2; ++step) {
        const testing_support::S_TARGET_PIXELS frame = DrawFrame(0xFF000000u);
        EXPECT_TRUE(m_bLastDraw) << "waiting counts as drawn";
        EXPECT_EQ(0, frame.LitInRows(0, kSize)) << "after " << 0.2f * step << " s";
        beam.Animate(0.2f);
    }
    EXPECT_EQ(0, DrawFrame(0xFF000000u).LitInRows(0, kSize)) << "after 0.4 s";
    // Just past the delay (0.5 less three steps may leave a rounding crumb above 0).
    beam.Animate(0.11f);
    EXPECT_GT(DrawFrame(0xFF000000u).LitInRows(0, kSize), 20) << "after 0.51 s";
}

TEST_F(BeamDrawTest, ANewFrameChangesThePicture)
{
    CBeamEffect& beam = MakeBeam(0.0f);
    const testing_support::S_TARGET_PIXELS first = DrawFrame(0xFF000000u);
    beam.Animate(0.05f);
    EXPECT_EQ(first.pixels, DrawFrame(0xFF000000u).pixels) << "no new frame before 0.08 s";
    beam.Animate(0.05f);
    ASSERT_NE(0, beam.GetFrame());
    EXPECT_NE(first.pixels, DrawFrame(0xFF000000u).pixels);
}

// The renderer as it is, but with shader slot 8 empty.
class CNoProgramGraphics : public IBeamGraphics {
public:
    bool IsReady() override { return GetGameBeamGraphics().IsReady(); }
    qel2::CDX9GraphicsDevice* GetDevice() override { return GetGameBeamGraphics().GetDevice(); }
    const CShaderPair* GetBeamPair() override { return nullptr; }
    bool AcquireTextureSet(uint32_t fileId, CResourceRef& out) override
    {
        return GetGameBeamGraphics().AcquireTextureSet(fileId, out);
    }
};

TEST_F(BeamDrawTest, WithoutTheSlotsProgramNothingIsDrawn)
{
    CNoProgramGraphics graphics;
    m_pBeam = std::make_unique<CBeamEffect>(m_Task, m_Actors, m_Points, kSource, 0, kTarget, 0);
    ASSERT_TRUE(m_pBeam->UpdatePoints());
    EXPECT_FALSE(m_pBeam->Setup(graphics, 0, 0, 0.0f, false));
    EXPECT_TRUE(m_pBeam->HasDeviceResources());
    EXPECT_EQ(0, DrawFrame(0xFF000000u).LitInRows(0, kSize));
    EXPECT_FALSE(m_bLastDraw);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
