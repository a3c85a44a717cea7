// The scene on a real device: pass names and slots, the view's Begin and End with the shader
// state manager, the shadow pass against a fake mapper and shaders, light contexts and their
// light switching in the manager, the fog record, the shader-state helpers and the bucket records.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/3D_Engine/Scene/SceneBuckets.h"
#include "Client/3D_Engine/Scene/SceneContext.h"
#include "Client/3D_Engine/Scene/SceneServices.h"
#include "Client/3D_Engine/Shaders/ShaderStateHelpers.h"
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"
#include "DeviceFixture.h"

namespace CALYXO_TEST_FILE {

namespace {

// Tests the scene with a real device and state manager, and puts counting fakes in place of pass
// shaders and the shadow mapper. The fakes only count references and calls and never delete
// themselves, so they can live on the stack and be read after the scene has let go of them. The
// fixture creates the scene for each test and notes the pool's free space, while the manager is
// made only by tests that ask for it. Tear-down goes from manager to scene to device and checks
// that no reference to the manager is left over.
class CFakeShader : public qel2::IPassShader {
public:
    int32_t AddRef() override { return ++m_nRefs; }
    int32_t Release() override { return --m_nRefs; }
    void EndPass() override { ++m_nEnded; }
    void RemapTexture(qel2::S_DX9_TEX_ENTRY*) override { ++m_nRemapped; }
    // The 1 is the test's own reference, so a count of 2 means that the scene holds the shader and
    // 1 that it has let go.
    int32_t m_nRefs = 1;
    int m_nEnded = 0;
    int m_nRemapped = 0;
};

// Stands in for the mapper and lets a test choose whether the pass is accepted. It offers no
// textures and no parameter block. The pass count and the pointer to the current mapper that the
// shadow test uses are inherited from the interface.
class CFakeMapper : public qel2::ISceneShadowMapper {
public:
    int32_t AddRef() override { return ++m_nRefs; }
    int32_t Release() override { return --m_nRefs; }
    bool BeginShadowMapPass(qel2::CDX9GraphicsDevice*, int32_t argument) override
    {
        m_nArgument = argument;
        // The argument and the call are recorded even if the pass is then refused.
        ++m_nBegun;
        return m_bAccept;
    }
    void EndShadowMapPass(qel2::CDX9GraphicsDevice*) override { ++m_nEnded; }
    void SetShaderParams(qel2::CShader*) override {}
    qel2::S_DX9_TEX_ENTRY* GetMapTexEntry() const override { return nullptr; }
    qel2::S_DX9_TEX_ENTRY* GetSecondTexEntry() const override { return nullptr; }
    int32_t GetFormatKind() const override { return 0; }
    CParamBlock* GetParamBlock() const override { return nullptr; }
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
        // The baseline for leak checks: once a test has released its contexts, the largest free
        // block must be back to this size.
        m_nPoolFree = m_pScene->GetPool().GetLargestFreeBlock();
    }
    void TearDown() override
    {
        // Release must return 0 here, which fails if a Begin was left without its End, as an open
        // view holds a reference to the manager. The manager is also a single shared instance, so
        // it has to be gone before the next test creates its own.
        if (m_pManager) {
            EXPECT_EQ(m_pManager->Release(), 0);
        }
        EXPECT_EQ(qel2::CShaderStateManager::GetInstance(), nullptr);
        // Null when the test has already released the scene itself.
        if (m_pScene)
            m_pScene->Release();
        test3d::DeviceTest::TearDown();
    }
    // Kept out of SetUp because one test needs to see Begin refused while no manager exists.
    void CreateManager()
    {
        m_pManager = qel2::CShaderStateManager::Create(m_pDevice, nullptr);
        ASSERT_NE(m_pManager, nullptr);
    }
    int32_t IntRow(uint32_t block, int32_t row) const { return m_pManager->GetBlock(block)->GetRow(row)->value.i[0]; }
    // Returns a pointer to the row's live value, not a copy, so it shows whatever the row holds
    // when it is read. As in IntRow, the manager must have been created first.
    const float* FloatRow(uint32_t block, int32_t row) const
    {
        return m_pManager->GetBlock(block)->GetRow(row)->value.f;
    }

    qel2::CScene* m_pScene = nullptr;
    qel2::CShaderStateManager* m_pManager = nullptr;
    uint32_t m_nPoolFree = 0;
};

}  // namespace

TEST(ScenePassNames, HashWeighsTheFirstByteTwiceAndReadsAtMostSixteen)
{
    EXPECT_EQ(qel2::HashPassName("STD"), 2109168);
    // The two names share their first sixteen letters, A to P, and differ only after them. The
    // next line shows that the sixteenth letter still counts.
    EXPECT_EQ(qel2::HashPassName("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), qel2::HashPassName("ABCDEFGHIJKLMNOPXYZ"));
    EXPECT_NE(qel2::HashPassName("ABCDEFGHIJKLMNO"), qel2::HashPassName("ABCDEFGHIJKLMNOP"));
    EXPECT_NE(qel2::HashPassName("STD-W0"), qel2::HashPassName("STD-W1"));
}

TEST_F(SceneTest, PassSlotsOutsideTheRangeAreRefusedAndTheSceneReleasesItsShaders)
{
    CFakeShader shader;
    // A refused slot must not take a reference either, hence the count of 1 after both calls.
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
    // Marks the shader as the one whose pass is open, so that clearing its slot has to end that
    // pass first.
    m_pScene->SetCurrentShader(&shader);
    EXPECT_TRUE(m_pScene->SetPassShader(3, nullptr));
    EXPECT_EQ(shader.m_nEnded, 1) << "the open pass ends before a slot changes";
    EXPECT_EQ(shader.m_nRefs, 1);
    m_pScene->SetPassShader(5, &shader);
    m_pScene->Release();
    // Keeps TearDown from releasing the scene a second time.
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
    // The near and far distances differ by 10, which is the depth expected in the manager's row
    // further down.
    camera.fNear = 1.0f;
    camera.fFar = 11.0f;
    camera.vEye = S_VECTOR4{1, 2, 3, 1};
    EXPECT_FALSE(m_pScene->Begin(camera, nullptr, a)) << "no state manager";
    CreateManager();
    EXPECT_FALSE(m_pScene->Begin(camera, nullptr, nullptr));
    EXPECT_EQ(m_pManager->GetRefCount(), 1);

    qel2::S_FOG fog = {};
    fog.Set(1, 0.0f, 100000.0f, S_VECTOR4{0, 0, 0, 1});
    // This first view exists to leave a fog end of 100000 in the scene's copy. The later Begin
    // with a null record must clear only the enable flag and keep that distance.
    m_pScene->Begin(camera, &fog, a);
    EXPECT_EQ(m_pScene->GetFog().nEnable, 1);
    m_pScene->End();
    ASSERT_TRUE(m_pScene->Begin(camera, nullptr, a));
    EXPECT_EQ(m_pScene->GetFog().nEnable, 0) << "a null fog record disables fog in the copy";
    EXPECT_EQ(m_pScene->GetFog().fEnd, 100000.0f);
    // One reference is the test's and one is held by the open view; End gives the second back. The
    // context is counted in the same way.
    EXPECT_EQ(m_pManager->GetRefCount(), 2);
    // The manager reads the scene's light set, which carries the fog and the camera copy.
    EXPECT_EQ(m_pManager->GetLightSet(), &m_pScene->GetLightSet());
    EXPECT_EQ(m_pScene->GetLightSet().pCamera, &m_pScene->GetCamera());
    EXPECT_EQ(FloatRow(qel2::SSB_EYE, qel2::ER_EYE)[2], 3.0f) << "eye taken from the camera copy";
    EXPECT_EQ(FloatRow(qel2::SSB_EYE, qel2::ER_CAMERA_DEPTH)[2], 10.0f);
    EXPECT_EQ(a->GetRefCount(), 2);
    // Only the caller's camera changes. If the refused Begin copied anything, the scene's near
    // distance would read 5 and the bound context would be b.
    camera.fNear = 5.0f;
    EXPECT_FALSE(m_pScene->Begin(camera, nullptr, b));
    EXPECT_EQ(m_pScene->GetCamera().fNear, 1.0f);
    EXPECT_EQ(m_pScene->GetBoundContext(), a);
    m_pScene->End();
    EXPECT_EQ(m_pManager->GetRefCount(), 1);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(m_pScene->GetCurrentContext(), a);
    a->Release();
    b->Release();
    // Both contexts took their memory from the scene's pool, so the full block is back only after
    // both releases.
    EXPECT_EQ(m_pScene->GetPool().GetLargestFreeBlock(), m_nPoolFree);
}

TEST_F(SceneTest, ShadowPassWithAShaderSendsEveryDrawToTheOverrideSlot)
{
    CFakeMapper mapper;
    qel2::ISceneShadowMapper* current = nullptr;
    // The test's own variable receives the current mapper: it is set while the pass is open and
    // null again after it.
    mapper.m_ppCurrentMapper = &current;
    CFakeShader shadow, normal;
    m_pScene->SetShadowMapper(&mapper);
    EXPECT_EQ(m_pScene->GetLightSet().pShadowMapper, &mapper) << "the light set names the mapper in use";
    EXPECT_EQ(mapper.m_nRefs, 2);
    m_pScene->SetShadowMapper(nullptr);
    EXPECT_EQ(mapper.m_nRefs, 1);
    m_pScene->SetPassShader(2, &normal);
    // A refused pass must hand back whatever reference it took, so the mapper's count is 1
    // afterwards.
    mapper.m_bAccept = false;
    EXPECT_FALSE(m_pScene->BeginShadowPass(&mapper, &shadow, 7, 0));
    EXPECT_EQ(mapper.m_nRefs, 1);
    mapper.m_bAccept = true;
    ASSERT_TRUE(m_pScene->BeginShadowPass(&mapper, &shadow, 7, 0));
    EXPECT_EQ(mapper.m_nArgument, 7);
    EXPECT_EQ(mapper.m_nPassCount, 1);
    EXPECT_EQ(current, &mapper);
    EXPECT_FALSE(m_pScene->BeginShadowPass(&mapper, nullptr, 7, 0)) << "one shadow pass at a time";
    // Pass 2 has a shader of its own and the others were given none, yet all of them must yield
    // the shadow shader while the pass is open.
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
    // The shader is a local that is gone before TearDown releases the scene, so its slot must be
    // emptied here.
    m_pScene->SetPassShader(2, nullptr);
}

TEST_F(SceneTest, LightContextsLayOutTheirSectionsByCapacity)
{
    // Read the capacity as four hex digits. From the right they count records of 32, 64 and 96
    // bytes, and the top digit holds the hemisphere count plus 8 for the ambient entry. 0x9002
    // gives 2 * 32 + 48 + 16 = 128 bytes, and 0x1234 gives 128 + 192 + 192 + 48 = 560.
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
        // The hemisphere records come after the other arrays and before the ambient entry at the
        // end. For 0x9002 that is 128 - 48 - 16 = 64, just behind the two directional lights.
        EXPECT_EQ(ctx->GetSection(qel2::LIGHT_HEMISPHERE) - ctx->GetBuffer(),
                  ptrdiff_t(c.bytes - 48 * c.hemisphere - (c.ambient ? 16 : 0)));
        // Five lights are more than any of the cases can hold, so each one has to clip. The
        // numbers differ within a light and from light to light, so a shifted copy would fail the
        // memcmp.
        float lights[5][8];
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 8; ++j)
                lights[i][j] = float(i * 10 + j);
        ctx->SetDirectionalLights(5, lights);
        qel2::S_LIGHT_SET set;
        ctx->SetAmbient(S_VECTOR4{0.25f, 0.5f, 0.75f, 1.0f});
        ctx->GetLightSet(&set);
        EXPECT_EQ(set.nDirCount, c.directional) << "clipped to the capacity";
        if (c.directional) {
            EXPECT_EQ(std::memcmp(set.pDirLights, lights, c.directional * 32), 0);
        }
        // Setting the ambient on a context without room for it has no effect, and the light set
        // then reads zero.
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
    CreateManager();
    qel2::S_LIGHT_SET set = {};
    // A marker value: neither context has room for this kind, so both the count and the switch
    // must leave the 7 alone.
    set.nPointCount = 7;
    m_pManager->SetLightSet(&set);
    full->SwitchLights(&set, m_pManager, nullptr);
    EXPECT_EQ(IntRow(qel2::SSB_CONTROL, qel2::CR_DIR_LIT), 2);
    EXPECT_EQ(IntRow(qel2::SSB_CONTROL, qel2::CR_HEMI_LIT), 1);
    // The light set points into the context's own buffer rather than to a copy, so the context
    // must outlive its use.
    EXPECT_EQ(set.pDirLights, full->GetRecords(qel2::LIGHT_DIRECTIONAL));
    EXPECT_EQ(set.nPointCount, 7u) << "a kind neither context has is left alone";
    EXPECT_EQ(FloatRow(qel2::SSB_LIGHTING, qel2::LR_AMBIENT)[1], 0.2f);
    // The last argument is the context being left. It tells which kinds were lit before, so that
    // those missing from the new one can be set to zero.
    bare->SwitchLights(&set, m_pManager, full);
    EXPECT_EQ(IntRow(qel2::SSB_CONTROL, qel2::CR_DIR_LIT), 0);
    EXPECT_EQ(IntRow(qel2::SSB_CONTROL, qel2::CR_HEMI_LIT), 0);
    EXPECT_EQ(set.nDirCount, 0u);
    EXPECT_EQ(FloatRow(qel2::SSB_LIGHTING, qel2::LR_AMBIENT)[1], 0.0f) << "no ambient set in the new context";
    // A main directional light is counted apart from the array.
    m_pManager->SetMainLightKind(1);
    full->SwitchLights(&set, m_pManager, bare);
    // The context still holds two directional lights; one is now the main light, so the array
    // count is 2 - 1 = 1.
    EXPECT_EQ(IntRow(qel2::SSB_CONTROL, qel2::CR_DIR_LIT), 1);
    full->Release();
    bare->Release();
}

TEST_F(SceneTest, ShaderStateHelpersWorkOnTheManagersRowsAndTheDevice)
{
    const float colour[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    // The word runs alpha, red, green, blue, and fractions are cut off: 0.5 * 255 = 127.5 becomes
    // 7F.
    EXPECT_EQ(qel2::FogColorWord(colour), 0xFFFF7F00u);
    const float over[4] = {2.0f, 0.0f, 0.0f, 0.0f};
    // Values above 1 wrap instead of stopping at FF: 2.0 * 255 = 510 is 1FE, of which FE stays.
    EXPECT_EQ(qel2::FogColorWord(over), 0x00FE0000u) << "red masked to 8 bits";
    qel2::S_FOG fog = {};
    fog.Set(1, 0.0f, 10.0f, S_VECTOR4{0.0f, 1.0f, 0.0f, 1.0f});
    ASSERT_EQ(qel2::SetFogColorState(m_pDevice, fog), D3D_OK);
    DWORD word = 0;
    m_pCounting->Real()->GetRenderState(D3DRS_FOGCOLOR, &word);
    EXPECT_EQ(word, 0xFF00FF00u);

    CreateManager();
    CParamBlock* transforms = m_pManager->GetBlock(qel2::SSB_TRANSFORMS);
    // Cleared so that any bit seen later was set by the calls under test.
    transforms->SetDirtyMask(0);
    S_MATRIX44 m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    // The return value is true when the matrix equals the stored one and nothing was written, and
    // false when the row changed. The dirty mask shows the same: 0 here, and bit 1 alone, which is
    // 2, after the change.
    EXPECT_TRUE(qel2::SetWorldToProjection(transforms, m)) << "the row starts as the identity";
    EXPECT_EQ(transforms->GetDirtyMask(), 0u);
    m.m[3][2] = 1.0f;
    EXPECT_FALSE(qel2::SetWorldToProjection(transforms, m));
    EXPECT_EQ(transforms->GetDirtyMask(), 2u);
    const S_PARAM_ROW* row = transforms->GetRow(qel2::TR_W2P);
    EXPECT_EQ(static_cast<const S_MATRIX44*>(row->value.ext.pMemory)->m[3][2], 1.0f);
    transforms->SetDirtyMask(0);
    // Uses the same matrix that the helper has just stored, so no row of the block may be marked.
    m_pManager->SetViewProjection(m);
    EXPECT_EQ(transforms->GetDirtyMask(), 0u) << "an equal matrix changes nothing";

    // A stage of -1 means none, and each column has two real stages. The first argument selects
    // table entries by bit: 0xF takes all four, while 0x3 takes the first two, where only one
    // pixel stage remains.
    const qel2::S_SAMPLER_STAGES table[4] = {{0, -1}, {-1, 2}, {1, 3}, {-1, -1}};
    EXPECT_EQ(qel2::CountVertexSamplers(0xF, table, 4), 2u);
    EXPECT_EQ(qel2::CountPixelSamplers(0xF, table, 4), 2u);
    EXPECT_EQ(qel2::CountPixelSamplers(0x3, table, 4), 1u);
}

TEST(SceneBuckets, RecordsLinkFindUnlinkAndTakeConsecutiveRanges)
{
    // The counter starts at 100, so the first range handed out begins there, and the list starts
    // empty.
    qel2::S_BUCKET_OWNER owner = {100, nullptr};
    qel2::S_BUCKET_RECORD a = {}, b = {};
    qel2::LinkBucketRecord(&owner, 1, &a);
    qel2::LinkBucketRecord(&owner, 2, &b);
    EXPECT_EQ(qel2::FindBucketRecord(&owner, 1), &a);
    EXPECT_EQ(qel2::FindBucketRecord(&owner, 3), nullptr);
    a.anCount[0] = 3;
    a.anCount[2] = 4;
    // Each start is the previous start plus the previous count: 100, 100 + 3 = 103, 103 + 0 = 103,
    // 103 + 4 = 107. The owner's counter moves on to 107, where the next record's ranges would
    // begin.
    qel2::AssignBucketRanges(&a);
    EXPECT_EQ(a.anStart[0], 100);
    EXPECT_EQ(a.anStart[1], 103);
    EXPECT_EQ(a.anStart[3], 107);
    EXPECT_EQ(owner.nCounter, 107u);
    // Unlinking returns the record and clears its owner but frees nothing, as the records belong
    // to the caller. A second try with the same key finds nothing and returns null.
    EXPECT_EQ(qel2::UnlinkBucketRecord(&owner, 2), &b);
    EXPECT_EQ(b.pOwner, nullptr);
    EXPECT_EQ(owner.pHead, &a);
    EXPECT_EQ(qel2::UnlinkBucketRecord(&owner, 2), nullptr);
}

}  // namespace CALYXO_TEST_FILE
