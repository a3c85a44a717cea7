// The shadow modules on a real device with the sample character: the shadow-map module draws
// the character's silhouette, seen from the light, into its map, fills the rest through the
// effects' default texture and gives the map back to the caches every frame; the blob module darkens the ground under a near character and draws no
// blob for one beyond the fade.
#include "Client/Actor/CharacterDrawFixture.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Device/DX9Surface.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/Actor/Drawing/BlobShadowModule.h"
#include "Client/Actor/Drawing/ShadowMapModule.h"
#include "Client/3D_Engine/Scene/ModelData.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/Data/FieldScene.h"
#include "Client/Render/Field/FieldRenderModule.h"
#include "Client/Render/EffectPrimitives.h"
#include "Client/Render/Field/GameFieldHost.h"
#include "Client/Render/GraphicsTask.h"
#include "Support/FieldDrawSupport.h"
#include "Support/PlacedModel.h"
#include "tools/DataBuilder/Characters/SampleModels.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr int kWidth = CharacterDrawTest::kWidth, kHeight = CharacterDrawTest::kHeight;
constexpr int32_t kActorId = 20001;

bool FlatGround(const S_VECTOR4&, float& height, S_VECTOR4& normal)
{
    height = 0.0f;
    normal = {0.0f, 1.0f, 0.0f, 0.0f};
    return true;
}

// A placed object of the fixture field: the groups of one model at a place, drawn as solid
// parts (or as decals, which cast nothing), with the sample wall's size around its foot.
std::unique_ptr<testing_support::CPlacedModel> PlacedCaster(qel2::CModelData* data, const S_VECTOR4& at, int32_t kind)
{
    auto caster = std::make_unique<testing_support::CPlacedModel>(data, at, nullptr, kind);
    caster->SetBox({-100.0f, 0.0f, -20.0f, 1.0f}, {100.0f, 220.0f, 20.0f, 1.0f});
    return caster;
}

// A field whose object map holds the given objects.
class CCasterField : public IFieldScene {
public:
    bool IsVisible() const override { return true; }
    int32_t GetCameraSlot() const override { return 0; }
    int32_t GetMapKind() const override { return m_nMapKind; }
    uint32_t GetObjectCount() const override { return static_cast<uint32_t>(m_Models.size()); }
    IFieldModel* GetObjectModel(uint32_t index) override { return index < m_Models.size() ? m_Models[index] : nullptr; }
    std::vector<IFieldModel*> m_Models;
    int32_t m_nMapKind = 1;
};

// The device's own answer for D24S8 textures stands: the map is a colour map either way, read
// back as colours.
class ShadowModulesDrawTest : public CharacterDrawTest {
protected:
    ShadowModulesDrawTest() : CharacterDrawTest(L"Calyxo shadow modules test", L"calyxo_shadowmodules_") {}

    void SetUp() override
    {
        CharacterDrawTest::SetUp();
        if (HasFatalFailure())
            return;
        // The sun a little off straight down.
        g_GraphicsTask.GetShading().aDirLights[0].vDirection = {0.0f, -0.8f, -0.6f, 0.0f};
    }
    void TearDown() override
    {
        m_pMap.reset();
        m_pBlob.reset();
        CharacterDrawTest::TearDown();
    }

    // The map's texels, 0xRRGGBB.
    testing_support::S_TARGET_PIXELS ReadMap()
    {
        qel2::CDX9Texture* texture = m_pMap->GetTarget().texture.As<qel2::CDX9Texture>();
        qel2::CDX9Surface* level = texture ? texture->GetLevelSurface(0) : nullptr;
        if (!level)
            return {};
        return testing_support::ReadTargetPixels(g_GraphicsTask.GetDevice()->GetD3DDevice(), level->GetSurface());
    }
    // One frame of the map: the actors stepped, the casters drawn and the empty texels filled;
    // false when the scene or the map could not be had.
    bool DrawMapFrame()
    {
        g_ActorTask.RunFrame(0.1f);
        if (!g_GraphicsTask.BeginScene())
            return false;
        const bool ready = m_pMap->CreateTarget();
        EXPECT_TRUE(m_pMap->Draw(0, nullptr, nullptr));
        m_pMap->FillEmptyTexels(0);
        g_GraphicsTask.EndScene();
        return ready;
    }
    // One frame of the map with the sample character as its caster, the empty texels filled
    // through the effect host given; the map as drawn.
    testing_support::S_TARGET_PIXELS FillThrough(IEffectCommandHost& host)
    {
        CActorModel* model = AddModel(kActorId, -400.0f);
        EXPECT_NE(nullptr, model);
        m_pMap.reset(static_cast<CShadowMapModule*>(CreateGameShadowMapModule()));
        if (!model || !m_pMap || !m_pMap->Init())
            return {};
        IEffectCommandHost* previous = g_GraphicsTask.GetEffectHost();
        g_GraphicsTask.SetEffectTask(nullptr, &host);
        EXPECT_TRUE(DrawMapFrame());
        g_GraphicsTask.SetEffectTask(nullptr, previous);
        testing_support::S_TARGET_PIXELS map = ReadMap();
        m_pMap->ReleaseTarget();
        return map;
    }

    std::unique_ptr<CShadowMapModule> m_pMap;
    std::unique_ptr<CBlobShadowModule> m_pBlob;
};

TEST_F(ShadowModulesDrawTest, TheShadowMapHoldsTheCastersSilhouetteAndItsTargetsGoBackEveryFrame)
{
    CActorModel* model = AddModel(kActorId, -400.0f);
    ASSERT_NE(nullptr, model);
    ASSERT_TRUE(model->HasModelData());
    m_pMap.reset(static_cast<CShadowMapModule*>(CreateGameShadowMapModule()));
    ASSERT_NE(nullptr, m_pMap);
    ASSERT_TRUE(m_pMap->Init());

    size_t targets = 0, surfaces = 0;
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(DrawMapFrame());
        EXPECT_EQ(1u, m_pMap->GetActorCasterCount());
        EXPECT_EQ(1u, m_pMap->GetSubmittedCasterCount());

        const testing_support::S_TARGET_PIXELS map = ReadMap();
        ASSERT_EQ(1024u, map.nWidth);
        int shadowed = 0, left = 1024, right = -1, top = 1024, bottom = -1;
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x) {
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
        EXPECT_LT(left, 512);
        EXPECT_GT(right, 512);
        EXPECT_LT(top, 512);
        EXPECT_GT(bottom, 512);
        for (int i = 0; i < 1024; i += 73) {
            EXPECT_EQ(0xFFFFFFu, map.At(i, 0));
            EXPECT_EQ(0xFFFFFFu, map.At(0, i));
        }

        m_pMap->ReleaseTarget();
        EXPECT_FALSE(m_pMap->IsTargetReady());
        if (frame == 0) {
            targets = g_GraphicsTask.GetAuxTargetCache().GetCount();
            surfaces = g_GraphicsTask.GetSurfaceCache().GetCount();
            EXPECT_EQ(1u, targets);
        }
        EXPECT_EQ(targets, g_GraphicsTask.GetAuxTargetCache().GetCount()) << "the same map is lent again";
        EXPECT_EQ(surfaces, g_GraphicsTask.GetSurfaceCache().GetCount());
    }
}

// The effect host of the graphics task binds a plain texture of one colour for whatever index
// it is asked for, and records the index.
class CTextureHost : public IEffectCommandHost {
public:
    explicit CTextureHost(IDirect3DDevice9* device)
    {
        if (FAILED(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_pTexture, nullptr)))
            return;
        D3DLOCKED_RECT lr;
        if (SUCCEEDED(m_pTexture->LockRect(0, &lr, nullptr, 0))) {
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x] = 0xFF4080C0u;
            m_pTexture->UnlockRect(0);
        }
        m_Entry.pTexture = m_pTexture;
        m_Entry.nAddressUV = 0x33;   // clamp
        m_Entry.nFilter = 0x11;      // point
        m_Entry.nWidth = m_Entry.nHeight = 4;
        m_Entry.nDepth = 1;
    }
    ~CTextureHost() override
    {
        if (m_pTexture)
            m_pTexture->Release();
    }
    void SetCameraSlot(int32_t) override {}
    void DrawScreenOverlays(qel2::CDX9GraphicsDevice*) override {}
    bool BindEffectTexture(uint32_t index, qel2::CDX9GraphicsDevice* device) override
    {
        m_Indexes.push_back(index);
        return m_pTexture && SUCCEEDED(device->SetTexContext(0, &m_Entry));
    }

    IDirect3DTexture9* m_pTexture = nullptr;
    qel2::S_DX9_TEX_ENTRY m_Entry = {};
    std::vector<uint32_t> m_Indexes;
};

// The effect host of the graphics task binds the sample effect textures the way the effect task
// does, through the effect primitives, and records the indexes it bound.
class CSampleEffectTextureHost : public IEffectCommandHost {
public:
    void SetCameraSlot(int32_t) override {}
    void DrawScreenOverlays(qel2::CDX9GraphicsDevice*) override {}
    bool BindEffectTexture(uint32_t index, qel2::CDX9GraphicsDevice* device) override
    {
        if (!m_Primitives.BindEffectTexture(index, device))
            return false;
        m_Bound.push_back(index);
        return true;
    }

    CEffectPrimitives m_Primitives;
    std::vector<uint32_t> m_Bound;
};

// The texels no caster covered are filled with the white rectangle through the effects'
// default texture (11), so they take that texture's colour; the one-texel border and the
// caster's silhouette keep theirs.
TEST_F(ShadowModulesDrawTest, TheEmptyTexelsAreFilledThroughTheEffectsDefaultTexture)
{
    CTextureHost host(g_GraphicsTask.GetDevice()->GetD3DDevice());
    ASSERT_NE(nullptr, host.m_pTexture);
    const testing_support::S_TARGET_PIXELS map = FillThrough(host);
    EXPECT_EQ(std::vector<uint32_t>{11u}, host.m_Indexes);
    ASSERT_EQ(1024u, map.nWidth);
    // The fill's colour comes from the texture (blue over green over red), not the plain
    // white of the rectangle; the device's filtering and fog may shift it a little.
    int filled = 0, shadowed = 0, white = 0;
    for (int y = 1; y < 1023; ++y)
        for (int x = 1; x < 1023; ++x) {
            const uint32_t texel = map.At(x, y) & 0xFFFFFFu;
            const uint32_t r = texel >> 16, g = (texel >> 8) & 0xFF, b = texel & 0xFF;
            filled += texel != 0 && r < 0x90 && g > r && b > g;
            shadowed += texel == 0;
            white += texel == 0xFFFFFFu;
        }
    EXPECT_GT(shadowed, 1024 * 1024 / 50) << "the silhouette stays";
    EXPECT_GT(filled, 1024 * 1024 / 4) << "the rest takes the texture's colour";
    EXPECT_EQ(0, white);
    EXPECT_EQ(0xFFFFFFu, map.At(0, 512) & 0xFFFFFFu) << "the border stays as cleared";
}

// The program's own default effect texture is white where it is drawn, so the fill leaves every
// texel outside the silhouette white: the receivers find the map fully lit there.
TEST_F(ShadowModulesDrawTest, TheFilledTexelsStayWhiteThroughTheSampleEffectTextures)
{
    CSampleEffectTextureHost host;
    ASSERT_TRUE(host.m_Primitives.LoadEffectTextures());
    const testing_support::S_TARGET_PIXELS map = FillThrough(host);
    EXPECT_EQ(std::vector<uint32_t>{11u}, host.m_Bound) << "the fill drew through the default texture";
    ASSERT_EQ(1024u, map.nWidth);
    int shadowed = 0, white = 0, other = 0;
    for (uint32_t texel : map.pixels) {
        shadowed += texel == 0;
        white += texel == 0xFFFFFFu;
        other += texel != 0 && texel != 0xFFFFFFu;
    }
    EXPECT_GT(shadowed, 1024 * 1024 / 50) << "the silhouette stays";
    EXPECT_GT(white, 1024 * 1024 / 2);
    EXPECT_EQ(0, other) << "no texel is left between lit and covered";
}

TEST_F(ShadowModulesDrawTest, ABlobDarkensTheGroundUnderANearCharacterAndNoneIsDrawnBeyondTheFade)
{
    CPlayerCharacter player(kActorId);
    player.m_vPosition = {0.0f, 0.0f, -400.0f, 1.0f};
    m_World.Add(player);
    CActorModel* model = AddModel(kActorId, -400.0f);
    ASSERT_NE(nullptr, model);
    m_pBlob.reset(static_cast<CBlobShadowModule*>(CreateGameBlobShadowModule()));
    ASSERT_NE(nullptr, m_pBlob);
    ASSERT_TRUE(m_pBlob->Init());
    m_pBlob->SetGroundQuery(FlatGround);
    IDirect3DDevice9* d3d = g_GraphicsTask.GetDevice()->GetD3DDevice();
    auto frame = [&] {
        g_ActorTask.RunFrame(0.1f);
        EXPECT_TRUE(g_GraphicsTask.BeginScene());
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
    EXPECT_EQ(0, frame());
    EXPECT_EQ(0u, m_pBlob->GetDrawnCount());
    player.m_nStateWord &= ~0x300u;

    // Between 5000 and 7000 units it is still drawn; beyond, not at all.
    model->m_vPosition = {0.0f, 0.0f, -6000.0f, 1.0f};
    player.m_vPosition = model->m_vPosition;
    frame();
    EXPECT_EQ(1u, m_pBlob->GetDrawnCount());
    model->m_vPosition = {0.0f, 0.0f, -7500.0f, 1.0f};
    player.m_vPosition = model->m_vPosition;
    EXPECT_EQ(0, frame());
    EXPECT_EQ(0u, m_pBlob->GetDrawnCount());
    // The models go while the character they look up still exists.
    g_ActorTask.ReleaseAllModels();
    m_World.actors.clear();
}

// Map objects cast into the same map as the characters: a wall standing in the view's volume
// casts (its box goes into the first record of the field module's second table), and so does an
// object with a water surface; a flat object and a decal-only object do not, and on a field of
// map kind 3 no object casts.
TEST_F(ShadowModulesDrawTest, PlacedObjectsWithWaterSurfacesIncludedCastIntoTheMapButFlatAndDecalObjectsAndMapKind3DoNot)
{
    qel2::CModelData* data = nullptr;
    if (CSizedInputStream* stream = m_Files.Open(tools::kSampleWallModelId)) {
        data = g_GraphicsTask.GetScene()->LoadModelData(stream, 1);
        m_Files.Close(stream);
    }
    ASSERT_NE(nullptr, data);
    std::unique_ptr<CRenderModule> module(CreateFieldModuleShader2());
    auto* field = static_cast<CFieldRenderModule*>(module.get());
    if (!field) {
        g_GraphicsTask.GetScene()->DestroyModelData(data);
        GTEST_SKIP() << "the device has no shader model 2 field module";
    }
    {
        const auto wall = PlacedCaster(data, {0.0f, 0.0f, -400.0f, 1.0f}, 0);
        const auto flat = PlacedCaster(data, {300.0f, 0.0f, -400.0f, 1.0f}, 0);
        flat->MakeFlat();
        const auto decal = PlacedCaster(data, {-300.0f, 0.0f, -400.0f, 1.0f}, 6);
        const auto water = PlacedCaster(data, {0.0f, 0.0f, -600.0f, 1.0f}, 0);
        water->MakeWater();
        CCasterField scene;
        scene.m_Models = {flat.get(), wall.get(), water.get(), decal.get()};
        IFieldScene* previous = SetFieldScene(&scene);
        m_pMap.reset(static_cast<CShadowMapModule*>(CreateGameShadowMapModule()));
        ASSERT_NE(nullptr, m_pMap);
        ASSERT_TRUE(m_pMap->Init());

        auto shadowedTexels = [&] {
            EXPECT_TRUE(g_GraphicsTask.BeginScene());
            EXPECT_TRUE(m_pMap->CreateTarget());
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
        EXPECT_EQ(3u, m_pMap->GetModelCasterCount()) << "the flat surface casts nothing";
        EXPECT_EQ(2u, m_pMap->GetSubmittedCasterCount()) << "the decal object has no solid part";
        EXPECT_GT(withWall, 1024 * 1024 / 50);
        const S_FIELD_BOX_RECORD& record = field->GetBoxTable(1).GetRecords()[0];
        EXPECT_FLOAT_EQ(-100.0f, record.vMin.x);
        EXPECT_FLOAT_EQ(220.0f, record.vMax.y);
        EXPECT_FLOAT_EQ(1.0f, record.vMax.w);

        scene.m_nMapKind = 3;
        EXPECT_EQ(0, shadowedTexels());
        EXPECT_EQ(0u, m_pMap->GetModelCasterCount());
        EXPECT_EQ(0u, m_pMap->GetSubmittedCasterCount());

        m_pMap.reset();
        SetFieldScene(previous);
    }
    module.reset();
    g_GraphicsTask.GetScene()->DestroyModelData(data);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
