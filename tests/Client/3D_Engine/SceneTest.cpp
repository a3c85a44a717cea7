// The scene on a real device: pass names and slots, the view's Begin and End against a fake
// state manager, the shadow pass against a fake mapper and shaders, light contexts and their
// light switching, the fog record, the fog colour word and the bucket records.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Client/3D_Engine/Scene.h"
#include "Client/3D_Engine/SceneBuckets.h"
#include "Client/3D_Engine/SceneContext.h"
#include "Client/3D_Engine/SceneServices.h"
#include "Client/3D_Engine/ShaderStateHelpers.h"
#include "DeviceFixture.h"

namespace {

class CFakeStateManager : public qel2::ISceneStateManager {
public:
    int32_t AddRef() override { return ++m_nRefs; }
    int32_t Release() override { return --m_nRefs; }
    void ForceRefresh() override { ++m_nForced; }
    void SetLightSet(const qel2::S_LIGHT_SET* set) override { m_pSet = set; }
    void SetLightCount(int kind, int32_t, int32_t count) override { m_anCount[kind] = count; }
    void SetAmbientColor(const S_VECTOR4& c) override { m_vAmbient = c; }
    void SetLightsChanged() override { ++m_nChanged; }
    int32_t m_nRefs = 1;
    int m_nForced = 0;
    int m_nChanged = 0;
    const qel2::S_LIGHT_SET* m_pSet = nullptr;
    int32_t m_anCount[4] = {-1, -1, -1, -1};
    S_VECTOR4 m_vAmbient = {9, 9, 9, 9};
};

class CFakeShader : public qel2::IPassShader {
public:
    int32_t AddRef() override { return ++m_nRefs; }
    int32_t Release() override { return --m_nRefs; }
    void EndPass() override { ++m_nEnded; }
    void RemapTexture(qel2::S_DX9_TEX_ENTRY*) override { ++m_nRemapped; }
    int32_t m_nRefs = 1;
    int m_nEnded = 0;
    int m_nRemapped = 0;
};

class CFakeMapper : public qel2::ISceneShadowMapper {
public:
    int32_t AddRef() override { return ++m_nRefs; }
    int32_t Release() override { return --m_nRefs; }
    bool BeginShadowMapPass(qel2::CDX9GraphicsDevice*, int32_t argument) override
    {
        m_nArgument = argument;
        ++m_nBegun;
        return m_bAccept;
    }
    void EndShadowMapPass(qel2::CDX9GraphicsDevice*) override { ++m_nEnded; }
    int32_t m_nRefs = 1;
    int m_nBegun = 0;
    int m_nEnded = 0;
    int32_t m_nArgument = 0;
    bool m_bAccept = true;
};

class SceneTest : public test3d::DeviceTest {
protected:
    void SetUp() override
    {
        test3d::DeviceTest::SetUp();
        m_pScene = qel2::CreateScene(m_pDevice, 65536, nullptr);
        ASSERT_NE(m_pScene, nullptr);
        m_nPoolFree = m_pScene->GetPool().GetLargestFreeBlock();
    }
    void TearDown() override
    {
        qel2::InstallSceneStateManager(nullptr);
        if (m_pScene)
            m_pScene->Release();
        test3d::DeviceTest::TearDown();
    }
    qel2::CScene* m_pScene = nullptr;
    uint32_t m_nPoolFree = 0;
};

}  // namespace

TEST(ScenePassNames, HashWeighsTheFirstByteTwiceAndReadsAtMostSixteen)
{
    EXPECT_EQ(qel2::HashPassName("STD"), 2109168);
    EXPECT_EQ(qel2::HashPassName("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), qel2::HashPassName("ABCDEFGHIJKLMNOPXYZ"));
    EXPECT_NE(qel2::HashPassName("ABCDEFGHIJKLMNO"), qel2::HashPassName("ABCDEFGHIJKLMNOP"));
    EXPECT_NE(qel2::HashPassName("STD-W0"), qel2::HashPassName("STD-W1"));
}

TEST_F(SceneTest, PassSlotsOutsideTheRangeAreRefusedAndTheSceneReleasesItsShaders)
{
    CFakeShader shader;
    EXPECT_FALSE(m_pScene->SetPassShader(65, &shader));
    EXPECT_FALSE(m_pScene->SetPassShader(-1, &shader));
    EXPECT_EQ(shader.m_nRefs, 1);
    EXPECT_TRUE(m_pScene->SetPassShader(3, &shader));
    EXPECT_EQ(shader.m_nRefs, 2);
    EXPECT_EQ(m_pScene->SetPassName(3, "STD"), 2109168);
    EXPECT_EQ(m_pScene->FindPass(2109168), 3);
    EXPECT_EQ(m_pScene->FindPass(qel2::HashPassName("LEAF")), -1);
    EXPECT_EQ(m_pScene->GetDrawShader(3), &shader);
    EXPECT_EQ(m_pScene->GetDrawShader(100), nullptr);
    m_pScene->SetCurrentShader(&shader);
    EXPECT_TRUE(m_pScene->SetPassShader(3, nullptr));
    EXPECT_EQ(shader.m_nEnded, 1) << "the open pass ends before a slot changes";
    EXPECT_EQ(shader.m_nRefs, 1);
    m_pScene->SetPassShader(5, &shader);
    m_pScene->Release();
    m_pScene = nullptr;
    EXPECT_EQ(shader.m_nRefs, 1) << "destroying the scene releases its pass shaders";
}

TEST_F(SceneTest, BeginRefusesWithoutManagerOrContextAndASecondBeginKeepsTheFirstView)
{
    qel2::CSceneContext* a = m_pScene->CreateContext(0x9002);
    qel2::CSceneContext* b = m_pScene->CreateContext(0x8000);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    qel2::S_CAMERA camera = {};
    camera.fNear = 1.0f;
    EXPECT_FALSE(m_pScene->Begin(camera, nullptr, a)) << "no state manager";
    CFakeStateManager manager;
    qel2::InstallSceneStateManager(&manager);
    EXPECT_FALSE(m_pScene->Begin(camera, nullptr, nullptr));
    EXPECT_EQ(manager.m_nForced, 0);

    qel2::S_FOG fog = {};
    fog.Set(1, 0.0f, 100000.0f, S_VECTOR4{0, 0, 0, 1});
    m_pScene->Begin(camera, &fog, a);
    m_pScene->End();
    ASSERT_TRUE(m_pScene->Begin(camera, nullptr, a));
    EXPECT_EQ(m_pScene->GetFog().nEnable, 0) << "a null fog record disables fog in the copy";
    EXPECT_EQ(m_pScene->GetFog().fEnd, 100000.0f);
    EXPECT_EQ(manager.m_nRefs, 2);
    EXPECT_EQ(manager.m_pSet, &m_pScene->GetLightSet());
    EXPECT_EQ(a->GetRefCount(), 2);
    camera.fNear = 5.0f;
    EXPECT_FALSE(m_pScene->Begin(camera, nullptr, b));
    EXPECT_EQ(m_pScene->GetCamera().fNear, 1.0f);
    EXPECT_EQ(m_pScene->GetBoundContext(), a);
    m_pScene->End();
    EXPECT_EQ(manager.m_nRefs, 1);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(m_pScene->GetCurrentContext(), a);
    a->Release();
    b->Release();
    EXPECT_EQ(m_pScene->GetPool().GetLargestFreeBlock(), m_nPoolFree);
}

TEST_F(SceneTest, ShadowPassWithAShaderSendsEveryDrawToTheOverrideSlot)
{
    CFakeMapper mapper;
    qel2::ISceneShadowMapper* current = nullptr;
    mapper.m_ppCurrentMapper = &current;
    CFakeShader shadow, normal;
    m_pScene->SetPassShader(2, &normal);
    mapper.m_bAccept = false;
    EXPECT_FALSE(m_pScene->BeginShadowPass(&mapper, &shadow, 7, 0));
    EXPECT_EQ(mapper.m_nRefs, 1);
    mapper.m_bAccept = true;
    ASSERT_TRUE(m_pScene->BeginShadowPass(&mapper, &shadow, 7, 0));
    EXPECT_EQ(mapper.m_nArgument, 7);
    EXPECT_EQ(mapper.m_nPassCount, 1);
    EXPECT_EQ(current, &mapper);
    EXPECT_FALSE(m_pScene->BeginShadowPass(&mapper, nullptr, 7, 0)) << "one shadow pass at a time";
    for (int pass : {0, 2, 21, 63})
        EXPECT_EQ(m_pScene->GetDrawShader(pass), &shadow) << pass;
    EXPECT_EQ(m_pScene->GetPassSlotShader(qel2::kOverridePassSlot), &shadow);
    m_pScene->EndShadowPass();
    EXPECT_EQ(mapper.m_nEnded, 1);
    EXPECT_EQ(current, nullptr);
    EXPECT_EQ(mapper.m_nRefs, 1);
    EXPECT_EQ(shadow.m_nRefs, 1);
    EXPECT_EQ(m_pScene->GetDrawShader(2), &normal);
    // Without a shader the offset shifts the slots.
    ASSERT_TRUE(m_pScene->BeginShadowPass(&mapper, nullptr, 1, 2));
    EXPECT_EQ(m_pScene->GetDrawShader(0), &normal);
    m_pScene->EndShadowPass();
    m_pScene->SetPassShader(2, nullptr);
}

TEST_F(SceneTest, LightContextsLayOutTheirSectionsByCapacity)
{
    const struct {
        uint32_t capacity;
        uint32_t bytes;
        uint32_t directional, hemisphere;
        bool ambient;
    } cases[] = {{0x9002, 2 * 32 + 48 + 16, 2, 1, true}, {0x8000, 16, 0, 0, true}, {0x1234, 4 * 32 + 3 * 64 + 2 * 96 + 48, 4, 1, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(qel2::LightBufferBytes(c.capacity), c.bytes);
        qel2::CSceneContext* ctx = m_pScene->CreateContext(c.capacity);
        ASSERT_NE(ctx, nullptr);
        EXPECT_EQ(ctx->GetSection(qel2::LIGHT_HEMISPHERE) - ctx->GetBuffer(),
                  ptrdiff_t(c.bytes - 48 * c.hemisphere - (c.ambient ? 16 : 0)));
        float lights[5][8];
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 8; ++j)
                lights[i][j] = float(i * 10 + j);
        ctx->SetDirectionalLights(5, lights);
        qel2::S_LIGHT_SET set;
        ctx->SetAmbient(S_VECTOR4{0.25f, 0.5f, 0.75f, 1.0f});
        ctx->GetLightSet(&set);
        EXPECT_EQ(uint32_t(set.anCount[qel2::LIGHT_DIRECTIONAL]), c.directional) << "clipped to the capacity";
        if (c.directional)
            EXPECT_EQ(std::memcmp(set.apLights[0], lights, c.directional * 32), 0);
        EXPECT_EQ(set.vAmbient.y, c.ambient ? 0.5f : 0.0f);
        ctx->Release();
    }
    EXPECT_EQ(m_pScene->GetPool().GetLargestFreeBlock(), m_nPoolFree);
}

TEST_F(SceneTest, SwitchingLightsDropsAKindTheNewContextLacksToZero)
{
    qel2::CSceneContext* full = m_pScene->CreateContext(0x9002);
    qel2::CSceneContext* bare = m_pScene->CreateContext(0x8000);
    float dir[2][8] = {};
    float hemi[12] = {};
    full->SetDirectionalLights(2, dir);
    full->SetHemisphereLights(1, hemi);
    full->SetAmbient(S_VECTOR4{0.1f, 0.2f, 0.3f, 1.0f});
    CFakeStateManager manager;
    qel2::S_LIGHT_SET set = {};
    full->SwitchLights(&set, &manager, nullptr);
    EXPECT_EQ(manager.m_anCount[qel2::LIGHT_DIRECTIONAL], 2);
    EXPECT_EQ(manager.m_anCount[qel2::LIGHT_HEMISPHERE], 1);
    EXPECT_EQ(manager.m_anCount[qel2::LIGHT_POINT], -1) << "a kind neither context has is left alone";
    EXPECT_EQ(manager.m_vAmbient.y, 0.2f);
    bare->SwitchLights(&set, &manager, full);
    EXPECT_EQ(manager.m_anCount[qel2::LIGHT_DIRECTIONAL], 0);
    EXPECT_EQ(manager.m_anCount[qel2::LIGHT_HEMISPHERE], 0);
    EXPECT_EQ(set.anCount[qel2::LIGHT_DIRECTIONAL], 0);
    EXPECT_EQ(manager.m_vAmbient.y, 0.0f) << "no ambient set in the new context";
    EXPECT_EQ(manager.m_nChanged, 2);
    full->Release();
    bare->Release();
}

TEST(ShaderStateHelpers, FogWordWorldToProjectionRowAndSamplerCounts)
{
    const float colour[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    EXPECT_EQ(qel2::FogColorWord(colour), 0xFFFF7F00u);
    const float over[4] = {2.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_EQ(qel2::FogColorWord(over), 0x00FE0000u) << "red masked to 8 bits";
    S_MATRIX44 row = {}, m = {};
    uint64_t dirty = 0;
    EXPECT_TRUE(qel2::SetWorldToProjection(row, dirty, m));
    EXPECT_EQ(dirty, 0u);
    m.m[3][2] = 1.0f;
    EXPECT_FALSE(qel2::SetWorldToProjection(row, dirty, m));
    EXPECT_EQ(dirty, 2u);
    EXPECT_EQ(row.m[3][2], 1.0f);
    const qel2::S_SAMPLER_STAGES table[4] = {{0, -1}, {-1, 2}, {1, 3}, {-1, -1}};
    EXPECT_EQ(qel2::CountVertexSamplers(0xF, table, 4), 2u);
    EXPECT_EQ(qel2::CountPixelSamplers(0xF, table, 4), 2u);
    EXPECT_EQ(qel2::CountPixelSamplers(0x3, table, 4), 1u);
}

TEST(SceneBuckets, RecordsLinkFindUnlinkAndTakeConsecutiveRanges)
{
    qel2::S_BUCKET_OWNER owner = {100, nullptr};
    qel2::S_BUCKET_RECORD a = {}, b = {};
    qel2::LinkBucketRecord(&owner, 1, &a);
    qel2::LinkBucketRecord(&owner, 2, &b);
    EXPECT_EQ(qel2::FindBucketRecord(&owner, 1), &a);
    EXPECT_EQ(qel2::FindBucketRecord(&owner, 3), nullptr);
    a.anCount[0] = 3;
    a.anCount[2] = 4;
    qel2::AssignBucketRanges(&a);
    EXPECT_EQ(a.anStart[0], 100);
    EXPECT_EQ(a.anStart[1], 103);
    EXPECT_EQ(a.anStart[3], 107);
    EXPECT_EQ(owner.nCounter, 107u);
    EXPECT_EQ(qel2::UnlinkBucketRecord(&owner, 2), &b);
    EXPECT_EQ(b.pOwner, nullptr);
    EXPECT_EQ(owner.pHead, &a);
    EXPECT_EQ(qel2::UnlinkBucketRecord(&owner, 2), nullptr);
}
