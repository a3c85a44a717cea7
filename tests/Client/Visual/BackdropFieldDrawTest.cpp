// The start screen's backdrop as the program draws it: the sample Data folder's zone 997 field,
// culled by the field task for viewpoint B and drawn by the scene render task on a real device.
// The hillside must cover the lower half of the picture with lit ground, and nothing lies above
// its crest.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/Data/FieldScene.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/ResourceCache.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/Resources/TypedResources.h"
#include "Client/Data/UserOptions.h"
#include "Client/Data/Formats/ZoneTable.h"
#include "Client/Render/Field/GameFieldHost.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskMessage.h"
#include "Client/Visual/Field/FieldTask.h"
#include "Client/Visual/Cameras/SpecialCameras.h"
#include "Support/SampleDataFolder.h"
#include "Support/FieldDrawSupport.h"
#include "Support/TestWindow.h"
#include "tools/DataBuilder/SampleData.h"
#include "tools/DataBuilder/World/SampleField997.h"

namespace CALYXO_TEST_FILE {

namespace {

using testing_support::DataCommand;

constexpr int kWidth = 64, kHeight = 48;
constexpr int32_t kSlot = 6;
constexpr uint16_t kZone = 997;

// Slot 6's camera, made in each test's set-up as the camera task makes it.
CFixedCamera* s_pCamera = nullptr;

// Zone 997's map entry as the sample zone table holds it.
bool MapEntry(uint16_t key, S_ZONE_RECORD& entry)
{
    const tools::S_ZONE_DESC zone = tools::SampleField997Zone();
    entry = {};
    entry.nZoneId = zone.nZoneId;
    entry.nPlacement = zone.nPlacement;
    entry.nObjectList = zone.nObjectList;
    entry.nObjectType = zone.nObjectType;
    entry.nTerrain = zone.nTerrain;
    return key == kZone;
}

struct S_ROW_STATS {
    int nLit = 0;     // pixels that are not black
    int nBright = 0;  // pixels whose green is at least 48 of 255
};

class BackdropFieldDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Saved = g_UserOptions;
        g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
        std::string error;
        ASSERT_TRUE(testing_support::WriteSampleDataFolder(L"calyxo_backdropdraw_", m_Root, m_Files, error)) << error;
        ASSERT_TRUE(g_ResourceManager.Init(&m_Files, kResourceTypeCount));
        m_Factories.RegisterAll(g_ResourceManager);
        SetBlobCacheFiles(&m_Files);
        g_GraphicsTask.SetResourceManager(&g_ResourceManager);
        ASSERT_EQ(0, g_GraphicsTask.Create({m_Window.Handle(), 0, kWidth, kHeight, 1}));

        m_pCamera = std::make_unique<CFixedCamera>(CFixedCamera::VIEWPOINT_B);
        s_pCamera = m_pCamera.get();
        s_pCamera->SetAspect(static_cast<float>(kWidth) / kHeight);
        s_pCamera->Update(0.0f);
        SetFieldCameraLookup([](int32_t slot) -> qel2::CCamera* { return slot == kSlot ? s_pCamera : nullptr; });
        g_FieldTask.SetCameraLookup([](int32_t slot) -> CGameCamera* { return slot == kSlot ? s_pCamera : nullptr; });
        g_FieldTask.SetMapEntryLookup(MapEntry);
        testing_support::OpenFieldTask(kSlot, kZone);
        m_pPrevious = SetFieldScene(&g_FieldTask);
        m_Task.SetCameraLookup([](int slot) -> qel2::CCamera* { return slot == kSlot ? s_pCamera : nullptr; });
        m_Task.SetCameraSlot(kSlot);
        m_Task.OnCommand(DataCommand(0));
    }
    void TearDown() override
    {
        m_Task.OnCommand(DataCommand(10)); // the field module goes before the device
        SetFieldScene(m_pPrevious);
        testing_support::CloseFieldTask();
        SetFieldCameraLookup(nullptr);
        ClearBlobCaches();
        SetBlobCacheFiles(nullptr);
        g_GraphicsTask.Shutdown();
        g_GraphicsTask.SetResourceManager(nullptr);
        g_ResourceManager.ClearAll();
        g_ResourceManager.Shutdown();
        PostedQueueClear();
        g_UserOptions = m_Saved;
        s_pCamera = nullptr;
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
    }

    // One program frame: the field task culls in the draw walk, the scene render task draws.
    void DrawFrame()
    {
        g_FieldTask.Draw();
        testing_support::DrawSceneFrame(m_Task);
    }

    // Lit and bright pixels of the back buffer in rows [from, to).
    S_ROW_STATS Rows(int from, int to)
    {
        const testing_support::S_TARGET_PIXELS picture =
            testing_support::ReadBackBufferPixels(g_GraphicsTask.GetDevice()->GetD3DDevice());
        S_ROW_STATS stats;
        for (int y = from; y < to && y < static_cast<int>(picture.nHeight); ++y)
            for (uint32_t x = 0; x < picture.nWidth; ++x) {
                const uint32_t pixel = picture.At(static_cast<int>(x), y);
                stats.nLit += pixel != 0;
                stats.nBright += ((pixel >> 8) & 0xFF) >= 48;
            }
        return stats;
    }

    std::unique_ptr<CFixedCamera> m_pCamera;
    testing_support::TestWindow m_Window{kWidth, kHeight, L"Calyxo backdrop field draw test"};
    S_USER_OPTIONS m_Saved;
    std::filesystem::path m_Root;
    CFileDataManager m_Files;
    S_RESOURCE_FACTORIES m_Factories;
    IFieldScene* m_pPrevious = nullptr;
    CSceneRenderTask m_Task;
};

} // namespace

TEST_F(BackdropFieldDrawTest, TheHillsideCoversTheLowerHalfWithLitGroundBelowAnEmptySky)
{
    DrawFrame();
    ASSERT_TRUE(g_FieldTask.IsVisible());
    ASSERT_EQ(1u, g_FieldTask.GetVisibleBlockCount()) << "the placement octree's one node is in view";
    // The ground rises to its crest just above the middle of the view (40 degrees high, 48
    // rows): every pixel below the middle is ground, lit by the terrain draw, with no gaps where
    // triangles were culled or layers let the black background through.
    const S_ROW_STATS lower = Rows(kHeight / 2, kHeight);
    EXPECT_EQ(kWidth * kHeight / 2, lower.nLit);
    EXPECT_EQ(kWidth * kHeight / 2, lower.nBright);
    // Nothing is drawn far above the crest: no sky module draws here.
    EXPECT_EQ(0, Rows(0, 12).nLit);
}

TEST_F(BackdropFieldDrawTest, TheGroundStaysDrawnFrameAfterFrame)
{
    // The second and third frames start from the first one's states and caches.
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        DrawFrame();
        EXPECT_EQ(kWidth * kHeight / 2, Rows(kHeight / 2, kHeight).nBright);
    }
}

}  // namespace CALYXO_TEST_FILE
