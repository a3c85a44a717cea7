// The shadow map received on a real device, the way a frame of the scene render task draws it:
// a lit ground plane (one terrain piece) with the sample wall standing on it, a sun low in the
// sky, shadow option 2. With the shadow-map module the wall's shadow darkens the ground on the
// side away from the sun, and nowhere on the sun's side; without it nothing is darkened. Both
// frames are kept as bitmaps under artefacts/ beside the test program.
#include "Client/3D_Engine/Camera.h"
#include "Client/3D_Engine/DX9Buffers.h"
#include "Client/3D_Engine/DX9GraphicsDevice.h"
#include "Client/3D_Engine/DX9Texture.h"
#include "Client/3D_Engine/ModelData.h"
#include "Client/3D_Engine/ModelInstance.h"
#include "Client/3D_Engine/Scene.h"
#include "Client/Actor/ShadowMapModule.h"
#include "Client/Data/FieldScene.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/ResourceFactories.h"
#include "Client/Data/ResourceManager.h"
#include "Client/Data/UserOptions.h"
#include "Client/Render/GameFieldHost.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/RenderModules.h"
#include "Client/Render/SceneRenderTask.h"
#include "Support/DevicePixels.h"
#include "Support/FieldDrawSupport.h"
#include "Support/TestWindow.h"
#include "tools/DataBuilder/SampleModels.h"
#include "tools/DataBuilder/SampleShaders.h"
#include "tools/DataWriters/BmpWriter.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::DataCommand;

constexpr int kWidth = 96, kHeight = 72;
constexpr int32_t kShadowModeCommand = 6;
constexpr int kShadowOptionByte = 173;

qel2::CCamera s_Camera;

// The sample wall on the ground, its parts drawn as solid objects.
class CWallObject : public IFieldModel {
public:
    CWallObject(qel2::CModelData* data, qel2::CDX9TexContext* textures)
    {
        m_World = {};
        m_World.m[0][0] = m_World.m[1][1] = m_World.m[2][2] = m_World.m[3][3] = 1.0f;
        const uint32_t groups = data->GetGroupCount(0);
        for (uint32_t g = 0; g < groups; ++g) {
            m_vInstances.push_back(std::make_unique<qel2::CModelInstance>());
            qel2::CModelInstance& instance = *m_vInstances.back();
            instance.SetModelData(data);
            instance.SetGroupIndex(g);
            instance.UpdateWorldTransform(m_World);
            instance.GetDrawInputs().pTextures = textures;
            const qel2::S_MODEL_GROUP* group = data->GetGroup(0, g);
            S_FIELD_MODEL_PART part;
            part.pInstance = &instance;
            part.nPrimitiveGroups = group ? group->nItems0 + group->nItems1 : 0;
            m_vParts.push_back(part);
        }
    }
    S_FIELD_MODEL_STATE& GetState() override { return m_State; }
    uint32_t GetPartCount() const override { return static_cast<uint32_t>(m_vParts.size()); }
    S_FIELD_MODEL_PART* GetPart(uint32_t index) override { return index < m_vParts.size() ? &m_vParts[index] : nullptr; }
    void GetBounds(S_VECTOR4& centre, float& radius, S_VECTOR4& boxMin, S_VECTOR4& boxMax) const override
    {
        centre = {0.0f, 40.0f, 0.0f, 1.0f};
        radius = 110.0f;
        boxMin = {-100.0f, 0.0f, -10.0f, 1.0f};
        boxMax = {100.0f, 80.0f, 10.0f, 1.0f};
    }
    void Animate(float) override {}
    void UpdateDistance(const qel2::CCamera& camera) override
    {
        m_State.fDistance = std::sqrt(camera.vEye.x * camera.vEye.x + camera.vEye.y * camera.vEye.y +
                                      camera.vEye.z * camera.vEye.z);
    }
    void Update(float) override {}
    float GetGlowValue() const override { return 1.0f; }

private:
    S_MATRIX44 m_World;
    S_FIELD_MODEL_STATE m_State;
    std::vector<std::unique_ptr<qel2::CModelInstance>> m_vInstances;
    std::vector<S_FIELD_MODEL_PART> m_vParts;
};

struct S_GROUND_VERTEX {
    float x, y, z, nx, ny, nz;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(S_GROUND_VERTEX) == 36, "terrain vertices are 36 bytes");

// One terrain piece of 1200 x 1200 units around the wall, and the wall in the object map.
class CGroundField : public IFieldScene {
public:
    bool IsVisible() const override { return true; }
    int32_t GetCameraSlot() const override { return 0; }
    uint32_t GetObjectCount() const override { return m_pWall ? 1u : 0u; }
    IFieldModel* GetObjectModel(uint32_t index) override { return index == 0 ? m_pWall : nullptr; }
    uint32_t GetVisibleBlockCount() const override { return 1; }
    const S_FIELD_BLOCK_ENTRY* GetVisibleBlockPieces(uint32_t, uint32_t& count) const override
    {
        count = 1;
        return &m_Entry;
    }
    const S_TERRAIN_PIECE* ResolveTerrainPiece(const S_FIELD_BLOCK_ENTRY& entry) const override
    {
        return entry.nOffset == 0 ? &m_Piece : nullptr;
    }

    IFieldModel* m_pWall = nullptr;
    S_FIELD_BLOCK_ENTRY m_Entry = {1, 0};
    S_TERRAIN_PIECE m_Piece;
    S_TERRAIN_LAYER m_Layer;
};

class CQuietSky : public CSkyModule {
public:
    bool Create() override { return true; }
    void Draw(int32_t) override {}
    void DrawMoon(int32_t) override {}
};

class CQuietActors : public CActorRenderModule {
public:
    bool Init() override { return true; }
    void DrawPass(int32_t, int32_t) override {}
    int DrawActorInSlot(int32_t, int32_t) override { return 0; }
    void Release() override {}
};

class CReceiveModuleSource : public IRenderModuleSource {
public:
    CRenderModule* CreateModule(int32_t type) override
    {
        if (type == RENDER_MODULE_SKY)
            return new CQuietSky();
        if (type == RENDER_MODULE_ACTOR)
            return new CQuietActors();
        if (type == RENDER_MODULE_SHADOW_MAP)
            return CreateGameShadowMapModule();
        return GetFactoryModuleSource().CreateModule(type);
    }
    CShadowModule* CreateBlobShadow() override { return nullptr; }
    CWorldOverlay* CreateOverlay() override { return nullptr; }
};

class ShadowReceiveDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Saved = g_UserOptions;
        g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
        g_UserOptions.OptionBytes[kShadowOptionByte] = 2;
        m_Root = testing_support::ProcessTempFolder(L"calyxo_shadowreceive_");
        tools::CDataFolderWriter writer(m_Root.string());
        tools::AddSampleShaders(writer);
        tools::AddSampleModels(writer);
        std::string error;
        ASSERT_TRUE(writer.Finish(error)) << error;
        ASSERT_TRUE(m_Files.OpenIndexTables(m_Root.wstring()));
        ASSERT_TRUE(m_Resources.Init(&m_Files, kResourceTypeCount));
        g_GraphicsTask.SetResourceManager(&m_Resources);
        ASSERT_EQ(0, g_GraphicsTask.Create({m_Window.Handle(), 0, kWidth, kHeight, 1}));
        S_GRAPHICS_CAPS caps = {};
        ASSERT_TRUE(g_GraphicsTask.GetCaps(caps));
        if (caps.nVsLevel < 3 || caps.nPsLevel < 3)
            GTEST_SKIP() << "the device has no shader model 2";
        m_SavedShading = g_GraphicsTask.GetShading();
        if (CSizedInputStream* s = m_Files.Open(tools::kSampleWallModelId)) {
            m_pData = g_GraphicsTask.GetScene()->LoadModelData(s, 1);
            m_Files.Close(s);
        }
        ASSERT_NE(nullptr, m_pData);
        // A white texture for the ground and the wall.
        m_pTexture = g_GraphicsTask.GetDevice()->CreateTexture(4, 4, 1, qel2::FORMAT_A8R8G8B8, 0);
        ASSERT_NE(nullptr, m_pTexture);
        void* bits = nullptr;
        const int pitch = m_pTexture->LockRect(&bits, 0, 2);
        ASSERT_NE(nullptr, bits);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                static_cast<uint32_t*>(bits)[y * (pitch / 4) + x] = 0xFFFFFFFFu;
        m_pTexture->GetTexture2D()->UnlockRect(0);
        m_pSet = g_GraphicsTask.GetDevice()->CreateTexContext(1, 1, 0);
        ASSERT_NE(nullptr, m_pSet);
        *m_pSet->GetEntry(0) = m_pTexture->GetEntry();
        m_pTexture->GetEntry().pTexture->AddRef();
        m_pWall = std::make_unique<CWallObject>(m_pData, m_pSet);

        // The ground: one quad strip, white, facing up.
        qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
        const float h = 600.0f;
        const S_GROUND_VERTEX v[4] = {{-h, 0, -h, 0, 1, 0, 0xFFFFFFFFu, 0, 0},
                                      {h, 0, -h, 0, 1, 0, 0xFFFFFFFFu, 1, 0},
                                      {-h, 0, h, 0, 1, 0, 0xFFFFFFFFu, 0, 1},
                                      {h, 0, h, 0, 1, 0, 0xFFFFFFFFu, 1, 1}};
        const uint16_t indices[4] = {0, 1, 2, 3};
        m_pVertices = device->CreateVertexStream(v, sizeof(v), 0);
        m_pIndices = device->CreateIndexStream(indices, sizeof(indices), 1, 0);
        ASSERT_NE(nullptr, m_pVertices);
        ASSERT_NE(nullptr, m_pIndices);
        m_Field.m_Layer = S_TERRAIN_LAYER{m_pTexture, 0, 8, 0, 4, 0, 4};
        m_Field.m_Piece.vCentre = {0.0f, 0.0f, 0.0f, 1.0f};
        m_Field.m_Piece.fRadius = 900.0f;
        m_Field.m_Piece.base = S_TERRAIN_STREAM{m_pVertices, m_pIndices, &m_Field.m_Layer, 1};
        m_Field.m_pWall = m_pWall.get();

        // The sun low behind the wall (from -z, a little from above): the shadow falls towards +z,
        // to the camera's side of the wall. Some ambient keeps the shade above black.
        S_ENVIRONMENT_SHADING& shading = g_GraphicsTask.GetShading();
        shading.aDirLights[0].vDirection = {0.0f, -0.5f, 0.866f, 0.0f};
        shading.aDirLights[0].vColour = {1.0f, 1.0f, 1.0f, 1.0f};
        shading.vPointOffset0 = {0.3f, 0.3f, 0.3f, 1.0f};
        // The camera in front of the wall, looking down at its foot.
        s_Camera.Setup(S_VECTOR4{0.0f, 500.0f, 450.0f, 1.0f}, S_VECTOR4{0.0f, 0.0f, 80.0f, 1.0f},
                       S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, 1.1f, 10.0f, 5000.0f,
                       static_cast<float>(kWidth) / kHeight, 1.0f);
        SetFieldCameraLookup([](int32_t slot) -> qel2::CCamera* { return slot == 0 ? &s_Camera : nullptr; });
        m_pPrevious = SetFieldScene(&m_Field);
        m_Task.SetModuleSource(&m_Source);
        m_Task.SetCameraLookup([](int slot) -> qel2::CCamera* { return slot == 0 ? &s_Camera : nullptr; });
        m_Task.SetCameraSlot(0);
        for (int32_t create : {0, 1, 2})
            m_Task.OnCommand(DataCommand(create));
    }
    void TearDown() override
    {
        for (int32_t destroy : {16, 10, 11, 12})
            m_Task.OnCommand(DataCommand(destroy));
        m_Task.SetModuleSource(nullptr);
        m_Task.SetCameraLookup(nullptr);
        m_Task.SetCameraSlot(7);
        if (m_pPrevious != &m_Field)
            SetFieldScene(m_pPrevious);
        SetFieldCameraLookup(nullptr);
        m_pWall.reset();
        if (m_pVertices)
            m_pVertices->Release();
        if (m_pIndices)
            m_pIndices->Release();
        if (m_pData && g_GraphicsTask.GetScene())
            g_GraphicsTask.GetScene()->DestroyModelData(m_pData);
        if (m_pSet)
            m_pSet->Release();
        if (m_pTexture)
            m_pTexture->Release();
        g_GraphicsTask.GetShading() = m_SavedShading;
        g_GraphicsTask.Shutdown();
        g_GraphicsTask.SetResourceManager(nullptr);
        g_UserOptions = m_Saved;
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
    }

    testing_support::S_TARGET_PIXELS Frame()
    {
        testing_support::DrawSceneFrame(m_Task);
        return testing_support::ReadBackBufferPixels(g_GraphicsTask.GetDevice()->GetD3DDevice());
    }
    // Keeps a frame under artefacts/ for a person to look at.
    static void SaveFrame(const testing_support::S_TARGET_PIXELS& image, const char* name)
    {
        std::error_code ec;
        std::filesystem::create_directories("artefacts", ec);
        const std::filesystem::path path = std::filesystem::absolute(std::string("artefacts/") + name + ".bmp");
        EXPECT_TRUE(bmp::SaveBmp24(path.wstring(), image.nWidth, image.nHeight, image.pixels)) << path.string();
    }
    // The picture row of a world point seen by the slot camera.
    static float RowOf(const S_VECTOR4& p)
    {
        const S_MATRIX44& m = s_Camera.mViewProjection;
        const float y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
        const float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
        return (1.0f - y / w) * 0.5f * static_cast<float>(kHeight);
    }
    static int Luma(uint32_t p) { return static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)); }

    testing_support::TestWindow m_Window{kWidth, kHeight, L"Calyxo shadow receive"};
    S_USER_OPTIONS m_Saved;
    S_ENVIRONMENT_SHADING m_SavedShading;
    std::filesystem::path m_Root;
    CFileDataManager m_Files;
    CResourceManager m_Resources;
    qel2::CModelData* m_pData = nullptr;
    qel2::CDX9Texture* m_pTexture = nullptr;
    qel2::CDX9TexContext* m_pSet = nullptr;
    qel2::CDX9VertexStream* m_pVertices = nullptr;
    qel2::CDX9IndexStream* m_pIndices = nullptr;
    std::unique_ptr<CWallObject> m_pWall;
    CGroundField m_Field;
    IFieldScene* m_pPrevious = nullptr;
    CReceiveModuleSource m_Source;
    CSceneRenderTask& m_Task = g_SceneRenderTask;
};

} // namespace

TEST_F(ShadowReceiveDrawTest, TheWallsShadowDarkensTheGroundOnItsSideAwayFromTheSunOnly)
{
    const testing_support::S_TARGET_PIXELS plain = Frame();
    ASSERT_EQ(static_cast<uint32_t>(kWidth), plain.nWidth);
    m_Task.OnCommand(S_TASK_MESSAGE(0, 0, TASK_KIND_DATA, kShadowModeCommand, SHADOW_MODE_MAP));
    auto* map = dynamic_cast<CShadowMapModule*>(m_Task.GetShadowModule());
    ASSERT_NE(nullptr, map) << "the shadow-map module was not made";
    Frame();
    const testing_support::S_TARGET_PIXELS shaded = Frame();
    EXPECT_EQ(1u, map->GetModelCasterCount());
    EXPECT_EQ(1u, map->GetSubmittedCasterCount());
    SaveFrame(plain, "shadow_receive_plain");
    SaveFrame(shaded, "shadow_receive_shaded");

    // The wall's foot in the picture: the rows below it lie on the camera's side of the wall,
    // where its shadow falls; the rows above it lie behind the wall, in the sun.
    const int footRow = static_cast<int>(RowOf({0.0f, 0.0f, 10.0f, 1.0f}));
    ASSERT_GT(footRow, 0);
    ASSERT_LT(footRow, kHeight);
    int darkenedNear = 0, darkenedFar = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool darker = Luma(shaded.At(x, y)) + 60 < Luma(plain.At(x, y));
            if (!darker)
                continue;
            if (y > footRow + 1)
                ++darkenedNear;
            else if (y < footRow - 12)
                ++darkenedFar;
        }
    EXPECT_GT(darkenedNear, kWidth) << "the shadow lies on the ground in front of the wall";
    EXPECT_EQ(0, darkenedFar) << "nothing behind the wall is shaded";
}
