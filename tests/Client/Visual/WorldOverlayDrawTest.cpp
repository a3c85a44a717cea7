// A scene script's CHAT line for a character on screen becomes a balloon that the world overlay
// draws at the character's name anchor: a real window and device, the sample UI sheet and font,
// the game state's actors and the actor task's model, the camera task's cameras, the replay
// host that runs the script and the overlay the render-module factory makes for the game.
#include <d3d9.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/ActorTask.h"
#include "Client/App/BenchmarkReplayHost.h"
#include "Client/Visual/Cameras/CameraTask.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Net/PendingRequests.h"
#include "Client/Data/UserOptions.h"
#include "Client/Base/GameClock.h"
#include "Client/App/Services/GameOverlayWorld.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/Render/Passes/RenderModules.h"
#include "Client/Replay/SceneScript.h"
#include "Client/UI/Draw/UIFont.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Draw/UIRenderer.h"
#include "Client/UI/Draw/UITextureCache.h"
#include "Client/Visual/Overlay/FloatingTexts.h"
#include "Client/Visual/Cameras/GameCamera.h"
#include "Client/Visual/Overlay/WorldOverlay.h"
#include "Client/UI/UISampleSheetSupport.h"
#include "Support/FieldDrawSupport.h"
#include "Support/SmallDevice.h"
#include "tools/DataWriters/Messages/SceneScriptWriter.h"
#include "tools/DataWriters/Models/TextureFileWriter.h"
#include "tools/DataWriters/UISampleAtlas.h"
#include "tools/DataWriters/Tables/UITableWriter.h"

namespace CALYXO_TEST_FILE {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr uint32_t kClear = 0xFF303030;
constexpr uint32_t kOwnId = 0x05000001u;
constexpr uint32_t kSpeakerId = 0x05000002u;
constexpr int32_t kSlot = 1;

bool IsBright(uint32_t rgb)
{
    return ((rgb >> 16) & 0xFF) > 200 && ((rgb >> 8) & 0xFF) > 200 && (rgb & 0xFF) > 200;
}

class WorldOverlayDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(m_Gpu.Open(4000, why)) << why;
        m_pDevice = m_Gpu.Device();
        m_pDevice->SetDefaultRenderStates();

        // The sample UI sheet: the balloon frame skins and the font the overlay draws with.
        ASSERT_NO_FATAL_FAILURE(uitest::LoadSampleUISheet(m_UIFiles));
        g_UIRenderer.SetScreenSize(kWidth, kHeight);

        // The own player and a speaker with a shown model whose name point is at the origin: a
        // model without a body has its top point 150 above its position.
        g_GameStateTask.SetOwnPlayerId(kOwnId);
        ASSERT_NE(g_GameStateTask.FindOrCreateActor(kOwnId), nullptr);
        CActor* speaker = g_GameStateTask.FindOrCreateActor(kSpeakerId);
        ASSERT_NE(speaker, nullptr);
        auto* model = new CActorModel(static_cast<int32_t>(kSpeakerId), 1);
        ASSERT_TRUE(g_ActorTask.InsertModel(model));
        model->m_vPosition = {0.0f, -150.0f, 0.0f, 1.0f};
        model->m_nVisible = 1;
        model->m_fOpacity = 1.0f;

        // A special camera looking at the speaker from 100 units away.
        ASSERT_EQ(g_CameraTask.CreateCameras(), 1);
        CGameCamera* camera = g_CameraTask.GetCamera(kSlot);
        ASSERT_NE(camera, nullptr);
        camera->Setup({0.0f, 0.0f, 100.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, 0.0f,
                      3.14159265f / 2.0f, 1.0f, 1000.0f, static_cast<float>(kWidth) / kHeight, 1.0f);
        camera->Update(true, true);

        std::memcpy(m_anSavedOptions, g_UserOptions.OptionBytes, sizeof m_anSavedOptions);
        g_UserOptions.OptionBytes[20] = 1;   // chat type 3 shown
        g_UserOptions.OptionBytes[29] = 5;   // five seconds
        g_FloatingTexts.Clear();
        SetOverlayWorld(&m_OverlayWorld);
        SetWorldOverlayCreator(CreateWorldOverlay);
    }

    void TearDown() override
    {
        SetWorldOverlayCreator(nullptr);
        SetOverlayWorld(nullptr);
        g_FloatingTexts.Clear();
        std::memcpy(g_UserOptions.OptionBytes, m_anSavedOptions, sizeof m_anSavedOptions);
        g_CameraTask.OnDestroy();
        g_ActorTask.ReleaseAllModels();
        g_GameStateTask.RemoveActor(kSpeakerId);
        g_GameStateTask.RemoveActor(kOwnId);
        g_GameStateTask.SetOwnPlayerId(0);
        g_UIRenderer.ReleaseCaches();
        g_UITextureCache.SetFileDataManager(nullptr);
        g_UIImageTable.Clear();
        m_Gpu.Close();
        m_pDevice = nullptr;
    }

    // One frame of the program's order: the script steps, then the world's overlay is drawn
    // into the scene.
    void Frame(CSceneScript& script, CWorldOverlay& overlay, float dt)
    {
        testing_support::TestWindow::PumpMessages();
        StoreFrameDelta(dt);
        script.Run(static_cast<uint32_t>(dt * 10.0f + 0.5f));
        ASSERT_TRUE(m_pDevice->BeginScene(63, kClear, 1.0f, 0));
        overlay.Draw(kSlot);
        m_pDevice->EndScene();
    }

    testing_support::SmallDevice m_Gpu{L"Calyxo overlay test", uint32_t(kWidth), uint32_t(kHeight)};
    qel2::CDX9GraphicsDevice* m_pDevice = nullptr; // m_Gpu's device while it is open
    uitest::CMemoryFiles m_UIFiles;
    CGameOverlayWorld m_OverlayWorld;
    uint8_t m_anSavedOptions[sizeof g_UserOptions.OptionBytes];
};

TEST_F(WorldOverlayDrawTest, ScriptChatLineShowsAsABalloonAtTheSpeakersAnchor)
{
    CFileDataManager files;
    CGameClientSocket socket;
    CPendingRequests pending;
    CBenchmarkReplayHost host(files, socket, pending);
    CSceneScript script;
    script.SetHost(&host);
    tools::CSceneScriptWriter w;
    w.Row(1, "CHAT", {std::to_string(static_cast<int32_t>(kSpeakerId)), "Over here!"});
    const std::string text = w.Text();
    script.Start(0);
    script.LoadText(reinterpret_cast<const uint8_t*>(text.data()), text.size());

    std::unique_ptr<CWorldOverlay> overlay(GetFactoryModuleSource().CreateOverlay());
    ASSERT_NE(overlay, nullptr) << "the game's overlay creator is installed";
    for (int i = 0; i < 3; ++i)
        Frame(script, *overlay, 0.1f);

    ASSERT_EQ(g_FloatingTexts.GetBalloonRing().GetCount(), 1) << "the CHAT line reached the balloon ring";
    const S_TEXT_ANCHOR* anchor = g_FloatingTexts.FindAnchor(static_cast<int32_t>(kSpeakerId));
    ASSERT_NE(anchor, nullptr) << "the speaker's name was placed";
    EXPECT_NEAR(anchor->fCentreX, kWidth / 2.0f, 1.0f);
    EXPECT_NEAR(anchor->fY, kHeight / 2.0f, 1.0f);

    const testing_support::S_TARGET_PIXELS px = testing_support::ReadBackBufferPixels(m_pDevice->GetD3DDevice());
    ASSERT_EQ(px.nWidth, static_cast<uint32_t>(kWidth));
    // One line: a box 68 high and 142 wide whose left edge stands 19.5 left of the anchor.
    const int left = static_cast<int>(anchor->fLeftX - 19.5f);
    const int top = static_cast<int>(anchor->fY - 4.5f - 68.0f);
    EXPECT_TRUE(IsBright(px.At(left + 142 - 12, top + 68 - 10))) << std::hex << px.At(left + 142 - 12, top + 68 - 10);
    EXPECT_TRUE(IsBright(px.At(left + 10, top + 8))) << std::hex << px.At(left + 10, top + 8);
    EXPECT_EQ(px.At(left - 4, top + 34), kClear & 0xFFFFFF) << "nothing left of the balloon";
    EXPECT_EQ(px.At(left + 70, top + 68 + 12), kClear & 0xFFFFFF) << "nothing below the balloon";
    // The text's dark glyphs lie on its first line.
    int dark = 0;
    for (int y = top + 18; y < top + 38; ++y)
        for (int x = left + 16; x < left + 100; ++x)
            dark += (px.At(x, y) & 0xFF) < 100;
    EXPECT_GT(dark, 20) << "the line's glyphs";

    // Five seconds on, the balloon has gone.
    for (int i = 0; i < 50; ++i)
        Frame(script, *overlay, 0.1f);
    const testing_support::S_TARGET_PIXELS after = testing_support::ReadBackBufferPixels(m_pDevice->GetD3DDevice());
    EXPECT_EQ(after.At(left + 142 - 12, top + 68 - 10), kClear & 0xFFFFFF);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
