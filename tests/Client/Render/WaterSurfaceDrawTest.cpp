// The sample water surface drawn by the scene render task on a real device: a field with the
// water surface (and, in one of two frames, the sample wall standing behind it above the water),
// a sky and actors that draw nothing, the factory's field and water modules. The surface shows
// its colour rows over the cleared reflection, and the wall's mirror image brightens it.
#include "Client/3D_Engine/Camera.h"
#include "Client/3D_Engine/DX9GraphicsDevice.h"
#include "Client/3D_Engine/DX9Texture.h"
#include "Client/3D_Engine/ModelData.h"
#include "Client/3D_Engine/ModelInstance.h"
#include "Client/3D_Engine/Scene.h"
#include "Client/Data/FieldScene.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/ResourceFactories.h"
#include "Client/Data/ResourceManager.h"
#include "Client/Data/UserOptions.h"
#include "Client/Render/GameFieldHost.h"
#include "Client/Render/ShaderTable.h"
#include "Client/3D_Engine/Shader.h"
#include "Client/3D_Engine/ParamBlock.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/RenderModules.h"
#include "Client/Render/SceneRenderTask.h"
#include "Support/DevicePixels.h"
#include "Support/FieldDrawSupport.h"
#include "Support/TestWindow.h"
#include "tools/DataBuilder/SampleModels.h"
#include "tools/DataBuilder/SampleShaders.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::DataCommand;

qel2::CCamera s_Camera;

class CSurfaceModel : public IFieldModel {
public:
    CSurfaceModel(qel2::CModelData* data, const S_VECTOR4& at, bool decal, bool water, qel2::CDX9TexContext* textures)
        : m_vAt(at)
    {
        m_World = {};
        m_World.m[0][0] = m_World.m[1][1] = m_World.m[2][2] = m_World.m[3][3] = 1.0f;
        m_World.m[3][0] = at.x;
        m_World.m[3][1] = at.y;
        m_World.m[3][2] = at.z;
        const uint32_t groups = data->GetGroupCount(0);
        m_vInstances.reserve(groups);
        for (uint32_t g = 0; g < groups; ++g) {
            m_vInstances.push_back(std::make_unique<qel2::CModelInstance>());
            qel2::CModelInstance& instance = *m_vInstances.back();
            instance.SetModelData(data);
            instance.SetGroupIndex(g);
            instance.UpdateWorldTransform(m_World);
            instance.GetDrawInputs().pTextures = textures;
            const qel2::S_MODEL_GROUP* group = data->GetGroup(0, g);
            S_FIELD_MODEL_PART part;
            part.nMaterialKind = decal && g > 0 ? 6 : 0;
            part.pInstance = &instance;
            part.nPrimitiveGroups = group ? group->nItems0 + group->nItems1 : 0;
            m_vParts.push_back(part);
        }
        m_State.nSpecialCode = water ? 1 : 0;
    }
    S_FIELD_MODEL_STATE& GetState() override { return m_State; }
    uint32_t GetPartCount() const override { return static_cast<uint32_t>(m_vParts.size()); }
    S_FIELD_MODEL_PART* GetPart(uint32_t index) override { return index < m_vParts.size() ? &m_vParts[index] : nullptr; }
    void GetBounds(S_VECTOR4& centre, float& radius, S_VECTOR4& boxMin, S_VECTOR4& boxMax) const override
    {
        centre = S_VECTOR4{m_vAt.x, m_vAt.y + 60.0f, m_vAt.z, 1.0f};
        radius = 150.0f;
        boxMin = S_VECTOR4{m_vAt.x - 100.0f, m_vAt.y, m_vAt.z - 100.0f, 1.0f};
        boxMax = S_VECTOR4{m_vAt.x + 100.0f, m_vAt.y + 220.0f, m_vAt.z + 100.0f, 1.0f};
    }
    void Animate(float) override {}
    void UpdateDistance(const qel2::CCamera& camera) override
    {
        const float dx = m_vAt.x - camera.vEye.x, dy = m_vAt.y - camera.vEye.y, dz = m_vAt.z - camera.vEye.z;
        m_State.fDistance = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    void Update(float) override {}
    float GetGlowValue() const override { return 1.0f; }

private:
    S_VECTOR4 m_vAt;
    S_MATRIX44 m_World;
    S_FIELD_MODEL_STATE m_State;
    std::vector<std::unique_ptr<qel2::CModelInstance>> m_vInstances;
    std::vector<S_FIELD_MODEL_PART> m_vParts;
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

class CBenchModuleSource : public IRenderModuleSource {
public:
    CRenderModule* CreateModule(int32_t type) override
    {
        if (type == RENDER_MODULE_SKY)
            return new CQuietSky();
        if (type == RENDER_MODULE_ACTOR)
            return new CQuietActors();
        return GetFactoryModuleSource().CreateModule(type);
    }
    CShadowModule* CreateBlobShadow() override { return nullptr; }
    CWorldOverlay* CreateOverlay() override { return nullptr; }
};

class CSurfaceField : public IFieldScene {
public:
    bool IsVisible() const override { return true; }
    int32_t GetCameraSlot() const override { return 0; }
    uint32_t GetObjectCount() const override { return static_cast<uint32_t>(m_vModels.size()); }
    IFieldModel* GetObjectModel(uint32_t index) override { return index < m_vModels.size() ? m_vModels[index] : nullptr; }
    std::vector<IFieldModel*> m_vModels;
};

constexpr float kLevel = 20.0f;

class WaterSurfaceDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Saved = g_UserOptions;
        g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
        m_Root = testing_support::ProcessTempFolder(L"calyxo_watersurface_");
        tools::CDataFolderWriter writer(m_Root.string());
        tools::AddSampleShaders(writer);
        tools::AddSampleModels(writer);
        std::string error;
        ASSERT_TRUE(writer.Finish(error)) << error;
        ASSERT_TRUE(m_Files.OpenIndexTables(m_Root.wstring()));
        ASSERT_TRUE(m_Resources.Init(&m_Files, kResourceTypeCount));
        g_GraphicsTask.SetResourceManager(&m_Resources);
        ASSERT_EQ(0, g_GraphicsTask.Create({m_Window.Handle(), 0, 64, 48, 1}));
        S_GRAPHICS_CAPS caps = {};
        ASSERT_TRUE(g_GraphicsTask.GetCaps(caps));
        if (caps.nVsLevel < 3 || caps.nPsLevel < 3)
            GTEST_SKIP() << "the device has no shader model 2";
        for (uint32_t id : {tools::kSampleWaterModelId, tools::kSampleWallModelId}) {
            qel2::CModelData* data = nullptr;
            if (CSizedInputStream* s = m_Files.Open(id)) {
                data = g_GraphicsTask.GetScene()->LoadModelData(s, 1);
                m_Files.Close(s);
            }
            ASSERT_NE(data, nullptr) << std::hex << id;
            m_vData.push_back(data);
        }
        // One-colour textures: a dark blue surface and a red wall.
        for (uint32_t colour : {0xFF000040u, 0xFFFF0000u}) {
            qel2::CDX9Texture* texture = g_GraphicsTask.GetDevice()->CreateTexture(4, 4, 1, qel2::FORMAT_A8R8G8B8, 0);
            ASSERT_NE(texture, nullptr);
            void* bits = nullptr;
            const int pitch = texture->LockRect(&bits, 0, 2);
            ASSERT_NE(bits, nullptr);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    static_cast<uint32_t*>(bits)[y * (pitch / 4) + x] = colour;
            texture->GetTexture2D()->UnlockRect(0);
            qel2::CDX9TexContext* set = g_GraphicsTask.GetDevice()->CreateTexContext(1, 1, 0);
            ASSERT_NE(set, nullptr);
            // The set releases its entry's texture when it goes: it holds a reference of its own.
            *set->GetEntry(0) = texture->GetEntry();
            texture->GetEntry().pTexture->AddRef();
            m_vTextures.push_back(texture);
            m_vSets.push_back(set);
        }
        m_pWater =
            std::make_unique<CSurfaceModel>(m_vData[0], S_VECTOR4{0.0f, kLevel, 0.0f, 1.0f}, false, true, m_vSets[0]);
        m_pWall =
            std::make_unique<CSurfaceModel>(m_vData[1], S_VECTOR4{0.0f, kLevel, -60.0f, 1.0f}, false, false, m_vSets[1]);
        // Low over the water, looking at the far half of the surface.
        s_Camera.Setup(S_VECTOR4{0.0f, kLevel + 25.0f, 120.0f, 1.0f}, S_VECTOR4{0.0f, kLevel, -20.0f, 1.0f},
                       S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, 0.9f, 5.0f, 5000.0f, 64.0f / 48.0f, 1.0f);
        SetFieldCameraLookup([](int32_t slot) -> qel2::CCamera* { return slot == 0 ? &s_Camera : nullptr; });
        m_pPrevious = SetFieldScene(&m_Field);
        m_Task.SetModuleSource(&m_Source);
        m_Task.SetCameraLookup([](int slot) -> qel2::CCamera* { return slot == 0 ? &s_Camera : nullptr; });
        m_Task.SetCameraSlot(0);
        m_Task.SetWaterQuality(1);
        for (int32_t create : {0, 1, 2, 7})
            m_Task.OnCommand(DataCommand(create));
        g_GraphicsTask.GetShading().fWaterLevel = kLevel;
        // The objects take their light from the shading record: a white ambient lights every face
        // of the wall, whichever way it looks.
        g_GraphicsTask.GetShading().vPointOffset0 = {1.0f, 1.0f, 1.0f, 1.0f};
    }
    void TearDown() override
    {
        for (int32_t destroy : {17, 10, 11, 12})
            m_Task.OnCommand(DataCommand(destroy));
        m_Task.SetModuleSource(nullptr);
        m_Task.SetCameraLookup(nullptr);
        m_Task.SetCameraSlot(7);
        m_Task.SetWaterQuality(0);
        g_GraphicsTask.GetShading().fWaterLevel = 0.0f;
        g_GraphicsTask.GetShading().vPointOffset0 = {0.0f, 0.0f, 0.0f, 1.0f};
        SetFieldScene(m_pPrevious);
        SetFieldCameraLookup(nullptr);
        m_pWater.reset();
        m_pWall.reset();
        for (qel2::CModelData* data : m_vData)
            if (g_GraphicsTask.GetScene())
                g_GraphicsTask.GetScene()->DestroyModelData(data);
        for (qel2::CDX9TexContext* set : m_vSets)
            set->Release();
        for (qel2::CDX9Texture* texture : m_vTextures)
            texture->Release();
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
    // Sum of the colour channels over the bottom rows (the near water, below the wall).
    static long Brightness(const testing_support::S_TARGET_PIXELS& image, int fromRow)
    {
        long sum = 0;
        for (int y = fromRow; y < static_cast<int>(image.nHeight); ++y)
            for (uint32_t x = 0; x < image.nWidth; ++x) {
                const uint32_t p = image.At(static_cast<int>(x), y);
                sum += static_cast<long>((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
            }
        return sum;
    }

    testing_support::TestWindow m_Window{64, 48, L"Calyxo water surface"};
    S_USER_OPTIONS m_Saved;
    std::filesystem::path m_Root;
    CFileDataManager m_Files;
    CResourceManager m_Resources;
    std::vector<qel2::CModelData*> m_vData;
    std::vector<qel2::CDX9Texture*> m_vTextures;
    std::vector<qel2::CDX9TexContext*> m_vSets;
    std::unique_ptr<CSurfaceModel> m_pWater, m_pWall;
    CSurfaceField m_Field;
    IFieldScene* m_pPrevious = nullptr;
    CBenchModuleSource m_Source;
    CSceneRenderTask& m_Task = g_SceneRenderTask; // the field host finds the water module there
};

} // namespace

TEST_F(WaterSurfaceDrawTest, TheSurfaceIsDrawnAndMirrorsTheWallStandingAboveIt)
{
    m_Field.m_vModels = {m_pWater.get()};
    const testing_support::S_TARGET_PIXELS alone = Frame();
    ASSERT_EQ(alone.nWidth, 64u);
    const int bottom = 36;
    const long water = Brightness(alone, bottom);
    EXPECT_GT(water, 0) << "the water surface covers the bottom rows";
    // The world's lights tint the water body; they must not wash it out to white, or nothing
    // mirrored in it could show.
    EXPECT_LT(water, 64L * 12 * 255) << "the lit water alone stays well below white";
    m_Field.m_vModels = {m_pWater.get(), m_pWall.get()};
    const testing_support::S_TARGET_PIXELS mirrored = Frame();
    // The wall stands behind the looked-at point: its mirror image lies in the near water.
    EXPECT_GT(Brightness(mirrored, bottom), water + 64 * 12 * 20) << water;
}

TEST_F(WaterSurfaceDrawTest, LightsBrighterThanWhiteDoNotLiftTheWaterBodyAboveItsTexture)
{
    // A midday sky of several strong lights: their sum passes 1 in every channel, and the water
    // colour rows with it. The body may darken the surface texture but never brighten it, or the
    // pond burns out to white under the tone mapping.
    S_ENVIRONMENT_SHADING& shading = g_GraphicsTask.GetShading();
    const S_ENVIRONMENT_SHADING saved = shading;
    for (auto& light : shading.aDirLights) {
        light.vDirection = {0.0f, -1.0f, 0.0f, 0.0f};
        light.vColour = {3.0f, 3.0f, 3.0f, 1.0f};
    }
    shading.vPointOffset0 = {3.0f, 3.0f, 3.0f, 1.0f};
    m_Field.m_vModels = {m_pWater.get()};
    const testing_support::S_TARGET_PIXELS image = Frame();
    shading = saved;
    ASSERT_EQ(image.nWidth, 64u);
    long blue = 0, pixels = 0;
    for (int y = 36; y < static_cast<int>(image.nHeight); ++y)
        for (uint32_t x = 0; x < image.nWidth; ++x, ++pixels)
            blue += static_cast<long>(image.At(static_cast<int>(x), y) & 0xFF);
    // The surface texture is 0x40 blue; nothing is mirrored (the reflection is cleared).
    EXPECT_GT(blue, 0) << "the water surface covers the bottom rows";
    EXPECT_LE(blue, pixels * 0x40) << "mean blue " << blue / pixels;
}
