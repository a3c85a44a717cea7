// The field task feeding the field module on a real device: its terrain pieces come from the
// field's mesh blocks (one layer per sub-mesh, with its texture and index range), its cull
// fills the visible blocks, and the scene render task draws that terrain only while the task's
// draw flag is on.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/Data/FieldScene.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/ResourceCache.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/Resources/TypedResources.h"
#include "Client/Data/UserOptions.h"
#include "Client/Render/Field/GameFieldHost.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Passes/RenderModules.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/Render/Passes/WaterReflectionModule.h"
#include "Client/3D_Engine/Device/DX9Surface.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Support/DevicePixels.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskMessage.h"
#include "Client/Visual/Field/FieldTask.h"
#include "Client/Visual/Cameras/GameCamera.h"
#include "Support/FieldDrawSupport.h"
#include "Support/TestWindow.h"
#include "tools/DataBuilder/Effects/SampleShaders.h"
#include "tools/DataBuilder/World/SampleTextures.h"
#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/World/FieldDataWriters.h"

namespace CALYXO_TEST_FILE {

namespace {

using testing_support::DataCommand;

class CPlainCamera : public CGameCamera {
public:
    void Rotate(float, float) override {}
    void Zoom(float, int32_t, int32_t) override {}
    int32_t SetTarget(int32_t, int32_t) override { return 0; }
};

CPlainCamera s_Camera;

constexpr uint32_t kPlacement = 7;
constexpr uint32_t kMeshes = 3;

// Zone 40's map: placement octree 7.
bool MapEntry(uint16_t key, S_ZONE_RECORD& entry)
{
    entry = {};
    entry.nZoneId = key;
    entry.nPlacement = kPlacement;
    return key == 40;
}

// Position, normal up, white (the colour's 32 bits in the seventh float), texture coordinates.
std::array<float, 9> Vertex(float x, float y, float z)
{
    const uint32_t white = 0xFFFFFFFFu;
    float colour;
    std::memcpy(&colour, &white, 4);
    return {x, y, z, 0.0f, 1.0f, 0.0f, colour, x / 1000.0f, z / 1000.0f};
}

// Mesh 0: the ground ahead of the camera, one strip of two triangles (the sample ground texture)
// and a layer whose indices name a vertex the block does not have; with blend layers over a
// second vertex block. Mesh 1: a small quad far to the side, with no layer.
tools::Bytes Meshes()
{
    tools::S_TDF_MESH_DESC ground;
    ground.verticesA = {Vertex(-3000, 0, -6000), Vertex(3000, 0, -6000), Vertex(-3000, 0, 0), Vertex(3000, 0, 0)};
    ground.subMeshes.push_back({0, {0, 1, 2, 3}});
    ground.subMeshes.push_back({1, {0, 1, 4}});
    ground.verticesB = ground.verticesA;
    ground.secondList.push_back({1, {2, 3, 0}});
    tools::S_TDF_MESH_DESC side;
    side.verticesA = {Vertex(9000, 0, 0), Vertex(9010, 0, 0), Vertex(9000, 0, 10)};
    return tools::BuildTdf({ground, side});
}

// The far bank of the lake: a wall 500 to 700 high, 1000 ahead, in both windings. Above the
// camera's view, it is seen only in the water's reflection.
constexpr uint32_t kWallMeshes = kMeshes + 2;
tools::Bytes WallMeshes()
{
    tools::S_TDF_MESH_DESC wall;
    wall.verticesA = {Vertex(-300, 500, -1000), Vertex(300, 500, -1000), Vertex(-300, 700, -1000),
                      Vertex(300, 700, -1000)};
    wall.subMeshes.push_back({0, {0, 1, 2, 3}});
    wall.subMeshes.push_back({0, {1, 0, 3, 2}});
    return tools::BuildTdf({wall});
}

// The root holds the ground's node and the wall's.
tools::Bytes Octree()
{
    std::vector<tools::S_MOT_NODE_DESC> nodes(3);
    nodes[0].box = {-3000, -10, -6000, 3000, 800, 0};
    nodes[1].box = {-3000, -10, -6000, 3000, 10, 0};
    nodes[1].data[1] = tools::FieldBlockList({{static_cast<int32_t>(kMeshes), 0}});
    nodes[2].box = {-300, 500, -1001, 300, 700, -999};
    nodes[2].data[1] = tools::FieldBlockList({{static_cast<int32_t>(kWallMeshes), 0}});
    nodes[0].children[0] = 1;
    nodes[0].children[1] = 2;
    return tools::BuildMot(tools::FieldIdCounterBlock(0), nodes);
}

// The actors' module is only there to be present: with it the reflection draws the world pass.
class CNoActors : public CActorRenderModule {
public:
    bool Init() override { return true; }
    void DrawPass(int32_t, int32_t) override {}
    int DrawActorInSlot(int32_t, int32_t) override { return 0; }
    void Release() override {}
};

class FieldTaskDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Saved = g_UserOptions;
        g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
        m_Root = testing_support::ProcessTempFolder(L"calyxo_fieldtaskdraw_");
        tools::CDataFolderWriter writer(m_Root.string());
        tools::AddSampleShaders(writer);
        tools::AddSampleTextures(writer);
        writer.AddFile(kTdfGroup + kMeshes, Meshes());
        writer.AddFile(kTdfGroup + kWallMeshes, WallMeshes());
        writer.AddFile(kMotGroup + kPlacement, Octree());
        std::string error;
        ASSERT_TRUE(writer.Finish(error)) << error;
        ASSERT_TRUE(m_Files.OpenIndexTables(m_Root.wstring()));
        ASSERT_TRUE(g_ResourceManager.Init(&m_Files, kResourceTypeCount));
        m_Factories.RegisterAll(g_ResourceManager);
        SetBlobCacheFiles(&m_Files);
        g_GraphicsTask.SetResourceManager(&g_ResourceManager);
        ASSERT_EQ(0, g_GraphicsTask.Create({m_Window.Handle(), 0, 64, 48, 1}));

        s_Camera.Setup(S_VECTOR4{0.0f, 100.0f, 0.0f, 1.0f}, S_VECTOR4{0.0f, 0.0f, -400.0f, 1.0f},
                       S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, 0.9f, 10.0f, 40000.0f, 64.0f / 48.0f, 1.0f);
        s_Camera.UpdateFrustum(1);
        SetFieldCameraLookup([](int32_t slot) -> qel2::CCamera* { return slot == 0 ? &s_Camera : nullptr; });
        g_FieldTask.SetCameraLookup([](int32_t slot) -> CGameCamera* { return slot == 0 ? &s_Camera : nullptr; });
        g_FieldTask.SetMapEntryLookup(MapEntry);
        testing_support::OpenFieldTask(0, 40);
        m_pPrevious = SetFieldScene(&g_FieldTask);
        m_Task.SetCameraLookup([](int slot) -> qel2::CCamera* { return slot == 0 ? &s_Camera : nullptr; });
        m_Task.SetCameraSlot(0);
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
        g_ResourceManager.Shutdown();
        PostedQueueClear();
        g_UserOptions = m_Saved;
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
    }

    static CTaskNode& Field() { return g_FieldTask; }

    // One program frame: the field task culls in the draw walk, the scene render task draws.
    void DrawFrame()
    {
        g_FieldTask.Draw();
        testing_support::DrawSceneFrame(m_Task);
    }

    // Pixels of the back buffer that are not black, by rows [from, to).
    int LitPixels(int from, int to)
    {
        return testing_support::ReadBackBufferPixels(g_GraphicsTask.GetDevice()->GetD3DDevice()).LitInRows(from, to);
    }

    testing_support::TestWindow m_Window{64, 48, L"Calyxo field task draw test"};
    S_USER_OPTIONS m_Saved;
    std::filesystem::path m_Root;
    CFileDataManager m_Files;
    S_RESOURCE_FACTORIES m_Factories;
    IFieldScene* m_pPrevious = nullptr;
    CSceneRenderTask m_Task;
};

} // namespace

TEST_F(FieldTaskDrawTest, TerrainPiecesComeFromTheMeshBlocksLayerBySubMesh)
{
    const struct {
        const char* pszWhat;
        S_FIELD_BLOCK_ENTRY entry;
        bool bResolves;
        uint32_t nBaseLayers;
        uint32_t nBlendLayers;
    } cases[] = {
        {"the ground mesh", {static_cast<int32_t>(kMeshes), 0}, true, 1, 1},
        {"a mesh without layers", {static_cast<int32_t>(kMeshes), 1}, true, 0, 0},
        {"past the mesh table", {static_cast<int32_t>(kMeshes), 2}, false, 0, 0},
        {"a negative mesh index", {static_cast<int32_t>(kMeshes), -1}, false, 0, 0},
        {"a block that does not exist", {static_cast<int32_t>(kMeshes) + 1, 0}, false, 0, 0},
        {"block number 0", {0, 0}, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        const S_TERRAIN_PIECE* piece = g_FieldTask.ResolveTerrainPiece(c.entry);
        ASSERT_EQ(c.bResolves, piece != nullptr);
        if (!piece)
            continue;
        EXPECT_EQ(c.nBaseLayers, piece->base.nLayerCount);
        EXPECT_EQ(c.nBlendLayers, piece->blend.nLayerCount);
        EXPECT_EQ(c.nBlendLayers != 0, piece->blend.pVertices != nullptr);
        EXPECT_NE(nullptr, piece->base.pVertices);
    }
    // The ground's layers: the sub-mesh's texture, its own indices and the strip over the four
    // vertices; the sub-mesh naming a fifth vertex is left out.
    const S_TERRAIN_PIECE* ground = g_FieldTask.ResolveTerrainPiece({static_cast<int32_t>(kMeshes), 0});
    ASSERT_NE(nullptr, ground);
    const S_TERRAIN_LAYER& layer = ground->base.pLayers[0];
    ASSERT_NE(nullptr, layer.pTextureEntry);
    EXPECT_NE(nullptr, layer.pTextureEntry->pTexture);
    EXPECT_NE(nullptr, layer.pIndices);
    EXPECT_EQ(0u, layer.nStartIndex);
    EXPECT_EQ(4u, layer.nIndexCount);
    EXPECT_EQ(4u, layer.nVertexCount);
    EXPECT_NE(ground->blend.pLayers[0].pIndices, layer.pIndices);
    // Its sphere holds the ground's box.
    EXPECT_FLOAT_EQ(-3000.0f, ground->vCentre.z);
    EXPECT_NEAR(3000.0f * 1.41421356f, ground->fRadius, 0.5f);
    EXPECT_EQ(ground, g_FieldTask.ResolveTerrainPiece({static_cast<int32_t>(kMeshes), 0})) << "pieces are kept";
}

TEST_F(FieldTaskDrawTest, TheCulledGroundIsDrawnBelowTheHorizonWhileTheTaskIsDrawn)
{
    DrawFrame();
    EXPECT_EQ(1u, g_FieldTask.GetVisibleBlockCount());
    EXPECT_TRUE(g_FieldTask.IsVisible());
    // The camera looks 14 degrees down with half a field of view of about 26 degrees: the
    // horizon crosses row 11 or 12 of 48.
    EXPECT_EQ(0, LitPixels(0, 11));
    EXPECT_EQ(64 * 18, LitPixels(30, 48));

    // With its draw flag off the field task is not visible and nothing is drawn.
    Field().HandleMessage(S_TASK_MESSAGE(kTaskField, TASK_KIND_DRAW_OFF, 0));
    EXPECT_FALSE(g_FieldTask.IsVisible());
    DrawFrame();
    EXPECT_EQ(0, LitPixels(0, 48));

    // Drawn again, but looking away from the ground, the cull finds no block.
    Field().HandleMessage(S_TASK_MESSAGE(kTaskField, TASK_KIND_DRAW_ON, 0));
    s_Camera.Setup(S_VECTOR4{0.0f, 100.0f, 0.0f, 1.0f}, S_VECTOR4{0.0f, 100.0f, 400.0f, 1.0f},
                   S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, 0.9f, 10.0f, 40000.0f, 64.0f / 48.0f, 1.0f);
    s_Camera.UpdateFrustum(1);
    DrawFrame();
    EXPECT_EQ(0u, g_FieldTask.GetVisibleBlockCount());
    EXPECT_EQ(0, LitPixels(0, 48));
}

// The lake's water lies at 20, over the ground: the camera looks down at it and does not see the
// far bank's wall, which the mirrored camera sees. The reflection shows the wall.
TEST_F(FieldTaskDrawTest, TheReflectionShowsWhatOnlyTheMirroredViewSees)
{
    S_GRAPHICS_CAPS caps = {};
    ASSERT_TRUE(g_GraphicsTask.GetCaps(caps));
    if (caps.nVsLevel < 3 || caps.nPsLevel < 3)
        GTEST_SKIP() << "the device has no shader model 2";
    g_GraphicsTask.GetShading().fWaterLevel = 20.0f;
    DrawFrame();
    EXPECT_EQ(1u, g_FieldTask.GetVisibleBlockCount()) << "the main view sees the ground only";

    CNoActors actors;
    CGameWaterReflectionModule water;
    ASSERT_NE(nullptr, m_Task.GetFieldRenderer());
    ASSERT_TRUE(g_GraphicsTask.BeginScene());
    const bool drawn = water.DrawReflection(0, nullptr, &actors, m_Task.GetFieldRenderer());
    g_GraphicsTask.EndScene();
    ASSERT_TRUE(drawn);
    qel2::CDX9Texture* image = water.GetReflectionTexture();
    ASSERT_NE(nullptr, image);
    ASSERT_NE(nullptr, image->GetLevelSurface(0));
    const testing_support::S_TARGET_PIXELS pixels = testing_support::ReadTargetPixels(
        g_GraphicsTask.GetDevice()->GetD3DDevice(), image->GetLevelSurface(0)->GetSurface());
    ASSERT_EQ(512u, pixels.nHeight);
    // The mirrored view looks up from under the water: the ground it keeps lies below the
    // image's middle, the wall high above it, in the upper half.
    EXPECT_GT(pixels.LitInRows(0, 256), 1000);
    // The mirrored view's blocks: the wall's node besides the ground's.
    EXPECT_EQ(2u, g_FieldTask.GetVisibleBlockCount());
    water.ReleaseTargets();
    g_GraphicsTask.GetShading().fWaterLevel = 0.0f;
}

}  // namespace CALYXO_TEST_FILE
