// The shadow modules on a real device with the sample character: the shadow-map module draws
// the character's silhouette, seen from the light, into its map and gives the map back to the
// caches every frame; the blob module darkens the ground under a near character and draws no
// blob for one beyond the fade.
// First: the fixtures' camera has a member that the Windows headers would turn into nothing.
#include "CharacterTestSupport.h"
#include "Support/SampleCharacterLook.h"

#include "Client/3D_Engine/Camera.h"
#include "Client/3D_Engine/DX9GraphicsDevice.h"
#include "Client/3D_Engine/DX9Surface.h"
#include "Client/3D_Engine/DX9Texture.h"
#include "Client/Actor/ActorLook.h"
#include "Client/Actor/BlobShadowModule.h"
#include "Client/Actor/ShadowMapModule.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/ResourceFactories.h"
#include "Client/Data/ResourceManager.h"
#include "Client/Data/UserOptions.h"
#include "Client/3D_Engine/ModelData.h"
#include "Client/3D_Engine/ModelInstance.h"
#include "Client/3D_Engine/Scene.h"
#include "Client/Data/FieldScene.h"
#include "Client/Render/FieldRenderModule.h"
#include "Client/Render/GameFieldHost.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/ModelResource.h"
#include "Support/FieldDrawSupport.h"
#include "Support/TestWindow.h"
#include "tools/DataBuilder/SampleData.h"
#include "tools/DataBuilder/SampleModels.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 64, kHeight = 48;
constexpr int32_t kActorId = 20001;

// This lives at file scope because the lookup installed in SetUp is a lambda without captures that
// hands out its address.
qel2::CCamera s_Camera;

bool FlatGround(const S_VECTOR4&, float& height, S_VECTOR4& normal)
{
    height = 0.0f;
    normal = {0.0f, 1.0f, 0.0f, 0.0f};
    return true;
}

// A placed object of the fixture field: the groups of one model at a place, drawn as solid
// parts (or as decals, which cast nothing).
class CPlacedCaster : public IFieldModel {
public:
    CPlacedCaster(qel2::CModelData* data, const S_VECTOR4& at, int32_t kind)
    {
        m_World = {};
        m_World.m[0][0] = m_World.m[1][1] = m_World.m[2][2] = m_World.m[3][3] = 1.0f;
        // The place goes into the fourth row, so the matrix moves points written as row vectors.
        m_World.m[3][0] = at.x;
        m_World.m[3][1] = at.y;
        m_World.m[3][2] = at.z;
        const uint32_t groups = data->GetGroupCount(0);
        for (uint32_t g = 0; g < groups; ++g) {
            // Each instance has its own heap block, so the raw pointer stored in its part stays
            // valid when the vector grows and moves its elements.
            m_vInstances.push_back(std::make_unique<qel2::CModelInstance>());
            qel2::CModelInstance& instance = *m_vInstances.back();
            instance.SetModelData(data);
            instance.SetGroupIndex(g);
            instance.UpdateWorldTransform(m_World);
            const qel2::S_MODEL_GROUP* group = data->GetGroup(0, g);
            S_FIELD_MODEL_PART part;
            part.nMaterialKind = kind;
            part.pInstance = &instance;
            // A group without data still gets a part, but with zero primitive groups, so part
            // indices keep matching group indices.
            part.nPrimitiveGroups = group ? group->nItems0 + group->nItems1 : 0;
            m_vParts.push_back(part);
        }
        // The sample wall's size around its foot.
        m_vMin = {at.x - 100.0f, at.y, at.z - 20.0f, 1.0f};
        m_vMax = {at.x + 100.0f, at.y + 220.0f, at.z + 20.0f, 1.0f};
    }
    // Only the box loses its height; the instances and parts stay as built, so a flat object can
    // be told from a wall by its bounds alone.
    void MakeFlat() { m_vMax.y = m_vMin.y; }
    void MakeWater() { m_State.nSpecialCode = 1; }
    S_FIELD_MODEL_STATE& GetState() override { return m_State; }
    uint32_t GetPartCount() const override { return static_cast<uint32_t>(m_vParts.size()); }
    S_FIELD_MODEL_PART* GetPart(uint32_t index) override { return index < m_vParts.size() ? &m_vParts[index] : nullptr; }
    void GetBounds(S_VECTOR4& centre, float& radius, S_VECTOR4& boxMin, S_VECTOR4& boxMax) const override
    {
        centre = {(m_vMin.x + m_vMax.x) * 0.5f, (m_vMin.y + m_vMax.y) * 0.5f, (m_vMin.z + m_vMax.z) * 0.5f, 1.0f};
        // This is half the diagonal of the full wall box: half sizes 100, 110 and 20 give the
        // square root of 10000 + 12100 + 400, which is 150. MakeFlat does not shrink it.
        radius = 150.0f;
        boxMin = m_vMin;
        boxMax = m_vMax;
    }
    void Animate(float) override {}
    void UpdateDistance(const qel2::CCamera&) override {}
    void Update(float) override {}
    float GetGlowValue() const override { return 1.0f; }

private:
    S_VECTOR4 m_vMin = {}, m_vMax = {};
    S_MATRIX44 m_World;
    S_FIELD_MODEL_STATE m_State;
    std::vector<std::unique_ptr<qel2::CModelInstance>> m_vInstances;
    std::vector<S_FIELD_MODEL_PART> m_vParts;
};

// A field whose object map holds the given objects.
class CCasterField : public IFieldScene {
public:
    bool IsVisible() const override { return true; }
    int32_t GetCameraSlot() const override { return 0; }
    int32_t GetMapKind() const override { return m_nMapKind; }
    uint32_t GetObjectCount() const override { return static_cast<uint32_t>(m_vModels.size()); }
    IFieldModel* GetObjectModel(uint32_t index) override { return index < m_vModels.size() ? m_vModels[index] : nullptr; }
    // The models are borrowed: they must stay alive while this scene is the installed field scene.
    std::vector<IFieldModel*> m_vModels;
    int32_t m_nMapKind = 1;
};

// Brings up the whole path from sample data files over the resource manager to a real device, plus
// the actor task under the root task. Much of this is global state, so SetUp saves the user
// options and the shading, and TearDown restores them.
class ShadowModulesDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Saved = g_UserOptions;
        g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
        m_Root = testing_support::ProcessTempFolder(L"calyxo_shadowmodules_");
        std::error_code ec;
        // Removes what an earlier run may have left in the folder. The error code form keeps a
        // failed removal from throwing.
        std::filesystem::remove_all(m_Root, ec);
        std::string error;
        ASSERT_TRUE(tools::BuildSampleData(m_Root.string(), error)) << error;
        ASSERT_TRUE(m_Files.OpenIndexTables(m_Root.wstring()));
        // The order matters from here on: the files must be open before the resource manager gets
        // them, and the graphics task is given that manager before it creates the device.
        ASSERT_TRUE(g_ResourceManager.Init(&m_Files, kResourceTypeCount));
        m_Factories.models.SetBuilder(BuildModelResource);
        m_Factories.RegisterAll(g_ResourceManager);
        g_GraphicsTask.SetResourceManager(&g_ResourceManager);
        ASSERT_EQ(0, g_GraphicsTask.Create({m_Window.Handle(), 0, kWidth, kHeight, 1}));
        m_SavedShading = g_GraphicsTask.GetShading();
        // The sun a little off straight down.
        g_GraphicsTask.GetShading().aDirLights[0].vDirection = {0.0f, -0.8f, -0.6f, 0.0f};

        // The slot camera looks down -z at the model standing 400 units ahead.
        s_Camera.Setup(S_VECTOR4{0.0f, 100.0f, 0.0f, 1.0f}, S_VECTOR4{0.0f, 90.0f, -400.0f, 1.0f},
                       S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, 0.9f, 10.0f, 40000.0f,
                       static_cast<float>(kWidth) / kHeight, 1.0f);
        // Slot 0 is the only one with a camera. It is the slot the tests pass to Draw and the one
        // CCasterField reports.
        SetFieldCameraLookup([](int32_t slot) -> qel2::CCamera* { return slot == 0 ? &s_Camera : nullptr; });
        g_RootTask.AddChild(&g_ActorTask);
        static_cast<CTaskNode&>(g_ActorTask).HandleMessage(S_TASK_MESSAGE(4, 4, TASK_KIND_NONE, 0));
        PostedQueueClear();
        m_Camera.eye = {0.0f, 100.0f, 0.0f, 1.0f};
    }
    // Takes things down against the order of setup: the modules and the actor models go first,
    // while the device still exists, then the graphics task, and the resource manager last. The
    // camera lookup is cleared so that later tests do not get this fixture's camera.
    void TearDown() override
    {
        m_pMap.reset();
        m_pBlob.reset();
        g_ActorTask.ReleaseAllModels();
        g_ActorTask.Detach();
        SetFieldCameraLookup(nullptr);
        g_GraphicsTask.Shutdown();
        g_GraphicsTask.GetShading() = m_SavedShading;
        g_GraphicsTask.SetResourceManager(nullptr);
        g_ResourceManager.ClearAll();
        g_ResourceManager.Shutdown();
        PostedQueueClear();
        g_UserOptions = m_Saved;
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
    }

    // Builds a fully opaque model at ground height on the camera's axis and hands it to the actor
    // task. The pointer returned is for use only: the task releases the model in ReleaseAllModels.
    // A null answer means that the task refused it.
    CActorModel* AddModel(int32_t id, float z)
    {
        auto* model = new CActorModel(id, 6);
        model->SetLoadMode(0);
        model->SetScale(100);
        model->SetLightContext(CActorModel::kDefaultLightSet);
        model->m_vPosition = {0.0f, 0.0f, z, 1.0f};
        model->SetAlpha(1.0f);
        model->m_fOpacity = 1.0f;
        // Until the insert succeeds the model belongs to this method, which is why the refusal
        // path deletes it. The look is attached only afterwards.
        if (!g_ActorTask.InsertModel(model)) {
            delete model;
            return nullptr;
        }
        model->SetLook(new testing_support::CSampleCharacterLook());
        return model;
    }

    // The map's texels, 0xRRGGBB.
    testing_support::S_TARGET_PIXELS ReadMap()
    {
        // Call this after EndScene and before ReleaseTarget, while the module still holds its
        // texture. Without a texture or surface the result is empty, which the callers' checks on
        // width or texel count then report.
        qel2::CDX9Texture* texture = m_pMap->GetTarget().texture.As<qel2::CDX9Texture>();
        qel2::CDX9Surface* level = texture ? texture->GetLevelSurface(0) : nullptr;
        if (!level)
            return {};
        return testing_support::ReadTargetPixels(g_GraphicsTask.GetDevice()->GetD3DDevice(), level->GetSurface());
    }

    testing_support::TestWindow m_Window{kWidth, kHeight, L"Calyxo shadow modules test"};
    S_USER_OPTIONS m_Saved;
    S_ENVIRONMENT_SHADING m_SavedShading;
    std::filesystem::path m_Root;
    CFileDataManager m_Files;
    S_RESOURCE_FACTORIES m_Factories;
    CCharacterWorld m_World;
    CFixedCamera m_Camera;
    std::unique_ptr<CShadowMapModule> m_pMap;
    std::unique_ptr<CBlobShadowModule> m_pBlob;
};

// Each frame runs the full cycle of CreateTarget, Draw, FillEmptyTexels, reading back and
// ReleaseTarget. The cycle is repeated because a target that was not returned would show only as a
// growing cache in a later frame.
TEST_F(ShadowModulesDrawTest, TheShadowMapHoldsTheCastersSilhouetteAndItsTargetsGoBackEveryFrame)
{
    CActorModel* model = AddModel(kActorId, -400.0f);
    ASSERT_NE(nullptr, model);
    ASSERT_TRUE(model->HasModelData());
    m_pMap.reset(static_cast<CShadowMapModule*>(CreateGameShadowMapModule()));
    ASSERT_NE(nullptr, m_pMap);

    size_t targets = 0, surfaces = 0;
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        g_ActorTask.RunFrame(0.1f);
        ASSERT_TRUE(g_GraphicsTask.BeginScene());
        ASSERT_TRUE(m_pMap->CreateTarget());
        // No field module is passed, so the character is the one caster expected in the counts
        // below.
        EXPECT_TRUE(m_pMap->Draw(0, nullptr, nullptr));
        m_pMap->FillEmptyTexels(0);
        g_GraphicsTask.EndScene();
        EXPECT_EQ(1u, m_pMap->GetActorCasterCount());
        EXPECT_EQ(1u, m_pMap->GetSubmittedCasterCount());

        const testing_support::S_TARGET_PIXELS map = ReadMap();
        ASSERT_EQ(1024u, map.nWidth);
        // The limits start inside out, so the first shadowed texel replaces all four. If there is
        // none, left stays at 1024 and right at -1, and the checks against 512 fail as well.
        int shadowed = 0, left = 1024, right = -1, top = 1024, bottom = -1;
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x) {
                // Black marks a shadowed texel and white a lit one; texels of other values count
                // as neither here.
                if (map.At(x, y) != 0)
                    continue;
                ++shadowed;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        // The map is fitted to the caster: its silhouette fills a good part of the map around
        // the middle, and the one-texel border stays lit.
        EXPECT_GT(shadowed, 1024 * 1024 / 50);
        // The silhouette's limits must lie on both sides of column 512 and row 512. A shape pushed
        // into one corner would fail here even if it covered the required fiftieth of the map,
        // 20971 texels.
        EXPECT_LT(left, 512);
        EXPECT_GT(right, 512);
        EXPECT_LT(top, 512);
        EXPECT_GT(bottom, 512);
        // Steps of 73 sample 15 places, 0 to 1022, along the top row and the left column.
        for (int i = 0; i < 1024; i += 73) {
            EXPECT_EQ(0xFFFFFFu, map.At(i, 0));
            EXPECT_EQ(0xFFFFFFu, map.At(0, i));
        }

        m_pMap->ReleaseTarget();
        EXPECT_FALSE(m_pMap->IsTargetReady());
        // The counts are taken after the first release, when the caches have what one frame needs.
        // Frames 1 and 2 must then find the same numbers, so a target created anew instead of
        // reused would raise them.
        if (frame == 0) {
            targets = g_GraphicsTask.GetAuxTargetCache().GetCount();
            surfaces = g_GraphicsTask.GetSurfaceCache().GetCount();
            EXPECT_EQ(1u, targets);
        }
        EXPECT_EQ(targets, g_GraphicsTask.GetAuxTargetCache().GetCount()) << "the same map is lent again";
        EXPECT_EQ(surfaces, g_GraphicsTask.GetSurfaceCache().GetCount());
    }
}

TEST_F(ShadowModulesDrawTest, ABlobDarkensTheGroundUnderANearCharacterAndNoneIsDrawnBeyondTheFade)
{
    // The character and its model share one id, which is how the model finds its character. Their
    // positions are separate fields, so the test moves both before each distance check.
    CPlayerCharacter player(kActorId);
    player.m_vPosition = {0.0f, 0.0f, -400.0f, 1.0f};
    m_World.Add(player);
    CActorModel* model = AddModel(kActorId, -400.0f);
    ASSERT_NE(nullptr, model);
    m_pBlob.reset(static_cast<CBlobShadowModule*>(CreateGameBlobShadowModule()));
    ASSERT_NE(nullptr, m_pBlob);
    ASSERT_TRUE(m_pBlob->Init());
    // The ground is a plane at height 0 with its normal straight up, so the blob does not depend
    // on any loaded terrain.
    m_pBlob->SetGroundQuery(FlatGround);
    IDirect3DDevice9* d3d = g_GraphicsTask.GetDevice()->GetD3DDevice();
    // Draws one frame with nothing but the blob module and returns how many pixels changed. The
    // drawn count can then be compared with what really reached the picture.
    auto frame = [&] {
        g_ActorTask.RunFrame(0.1f);
        EXPECT_TRUE(g_GraphicsTask.BeginScene());
        // On a white target, whatever the module draws can be found as a pixel other than
        // 0xFFFFFF. Depth is cleared to the far end so that nothing left from the previous frame
        // hides the blob.
        d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFFu, 1.0f, 0);
        EXPECT_TRUE(m_pBlob->Draw(0, nullptr, nullptr));
        g_GraphicsTask.EndScene();
        const testing_support::S_TARGET_PIXELS picture = testing_support::ReadBackBufferPixels(d3d);
        int darker = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                darker += picture.At(x, y) != 0xFFFFFFu;
        return darker;
    };
    const int nearPixels = frame();
    EXPECT_EQ(1u, m_pBlob->GetDrawnCount());
    EXPECT_GT(nearPixels, 0);

    // A dead character casts no blob.
    player.m_nStateWord = (player.m_nStateWord & ~0x300u) | 0x100u;
    // Both results are needed: zero changed pixels shows that the picture is untouched, and the
    // zero count that nothing was submitted.
    EXPECT_EQ(0, frame());
    EXPECT_EQ(0u, m_pBlob->GetDrawnCount());
    // The state sits in the two bits under mask 0x300, and the dead state above was the value 1
    // there. Setting them back to 0 lets the distance checks below start from a character that
    // casts a blob again.
    player.m_nStateWord &= ~0x300u;

    // Between 5000 and 7000 units it is still drawn; beyond, not at all.
    model->m_vPosition = {0.0f, 0.0f, -6000.0f, 1.0f};
    player.m_vPosition = model->m_vPosition;
    // The pixel count is not checked here: at 6000 units a blob can be too small to touch a pixel
    // of a 64 by 48 picture.
    frame();
    EXPECT_EQ(1u, m_pBlob->GetDrawnCount());
    model->m_vPosition = {0.0f, 0.0f, -7500.0f, 1.0f};
    player.m_vPosition = model->m_vPosition;
    EXPECT_EQ(0, frame());
    EXPECT_EQ(0u, m_pBlob->GetDrawnCount());
    // The models go while the character they look up still exists.
    g_ActorTask.ReleaseAllModels();
    // The world is a fixture member and outlives this test's local player, so its entry must go
    // before the player does.
    m_World.actors.clear();
}

// Map objects cast into the same map as the characters: a wall standing in the view's volume
// casts (its box goes into the first record of the field module's second table), a flat object,
// a water surface and a decal-only object do not, and on a field of map kind 3 no object casts.
TEST_F(ShadowModulesDrawTest, APlacedWallCastsIntoTheMapButFlatWaterAndDecalObjectsAndMapKind3DoNot)
{
    // The raw model data belongs to this test and has to be given back to the scene on each way
    // out after the load, including the skip.
    qel2::CModelData* data = nullptr;
    if (CSizedInputStream* stream = m_Files.Open(tools::kSampleWallModelId)) {
        data = g_GraphicsTask.GetScene()->LoadModelData(stream, 1);
        m_Files.Close(stream);
    }
    ASSERT_NE(nullptr, data);
    std::unique_ptr<CRenderModule> module(CreateFieldModuleShader2());
    auto* field = static_cast<CFieldRenderModule*>(module.get());
    // The factory can answer null, and the cast keeps that null. GTEST_SKIP returns from the test
    // at once, so the data must be destroyed before it.
    if (!field) {
        g_GraphicsTask.GetScene()->DestroyModelData(data);
        GTEST_SKIP() << "the device has no shader model 2 field module";
    }
    {
        // The inner block ends the lives of the casters, whose instances point into the model
        // data, before that data is destroyed below.
        CPlacedCaster wall(data, {0.0f, 0.0f, -400.0f, 1.0f}, 0);
        CPlacedCaster flat(data, {300.0f, 0.0f, -400.0f, 1.0f}, 0);
        flat.MakeFlat();
        // The decal differs from the wall in place and material kind only; its box has full
        // height, so the kind alone must keep it out of the map.
        CPlacedCaster decal(data, {-300.0f, 0.0f, -400.0f, 1.0f}, 6);
        CPlacedCaster water(data, {0.0f, 0.0f, -600.0f, 1.0f}, 0);
        water.MakeWater();
        CCasterField scene;
        // The flat object stands before the wall on purpose for the record check below: a rejected
        // object must not use up a box record.
        scene.m_vModels = {&flat, &wall, &water, &decal};
        // The scene is a local, so the previous one is put back before the block ends.
        IFieldScene* previous = SetFieldScene(&scene);
        m_pMap.reset(static_cast<CShadowMapModule*>(CreateGameShadowMapModule()));
        ASSERT_NE(nullptr, m_pMap);

        // Runs one full map cycle and counts the black texels. The target is released on each
        // call, so the second call, with the map kind changed, starts with a fresh one.
        auto shadowedTexels = [&] {
            EXPECT_TRUE(g_GraphicsTask.BeginScene());
            EXPECT_TRUE(m_pMap->CreateTarget());
            // Here the field module is passed, which lets placed objects cast and receives their
            // box records.
            EXPECT_TRUE(m_pMap->Draw(0, nullptr, field));
            m_pMap->FillEmptyTexels(0);
            g_GraphicsTask.EndScene();
            const testing_support::S_TARGET_PIXELS map = ReadMap();
            int shadowed = 0;
            for (int y = 0; y < static_cast<int>(map.nHeight); ++y)
                for (int x = 0; x < static_cast<int>(map.nWidth); ++x)
                    shadowed += map.At(x, y) == 0;
            m_pMap->ReleaseTarget();
            return shadowed;
        };
        const int withWall = shadowedTexels();
        EXPECT_EQ(0u, m_pMap->GetActorCasterCount());
        EXPECT_EQ(0u, m_pMap->GetObjectCasterCount()) << "the fixture field lists no blocks";
        // Of the four objects, the flat one and the water drop out before this count, leaving the
        // wall and the decal. The decal drops out at the next step, so one caster is submitted.
        EXPECT_EQ(2u, m_pMap->GetModelCasterCount()) << "the flat surface and the water cast nothing";
        EXPECT_EQ(1u, m_pMap->GetSubmittedCasterCount()) << "the decal object has no solid part";
        EXPECT_GT(withWall, 1024 * 1024 / 50);
        // Record 0 must be the wall's, although the wall is second in the list. The wall spans x
        // from -100 to 100 and y from 0 to 220; had the flat object taken the record, the smallest
        // x would be 300 - 100 = 200.
        const S_FIELD_BOX_RECORD& record = field->GetBoxTable(1).GetRecords()[0];
        EXPECT_FLOAT_EQ(-100.0f, record.vMin.x);
        EXPECT_FLOAT_EQ(220.0f, record.vMax.y);
        EXPECT_FLOAT_EQ(1.0f, record.vMax.w);

        // The objects stay the same, so the empty map that follows is due to the map kind alone.
        scene.m_nMapKind = 3;
        EXPECT_EQ(0, shadowedTexels());
        EXPECT_EQ(0u, m_pMap->GetModelCasterCount());
        EXPECT_EQ(0u, m_pMap->GetSubmittedCasterCount());

        // The shadow module goes first, then the scene it drew from is replaced, and the field
        // module follows after the block.
        m_pMap.reset();
        SetFieldScene(previous);
    }
    module.reset();
    g_GraphicsTask.GetScene()->DestroyModelData(data);
}

} // namespace
