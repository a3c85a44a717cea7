// The drawing half of the effects on a real Direct3D 9 device under Wine: the effect system's
// life, the display list's depth buckets and call order, the fixed-function effect shader's
// device states, and a lit frame of hand-made items drawn through the whole path and read back.
#include "BmpFile.h"
#include "DeviceFixture.h"

#include "Client/3D_Engine/Device/DX9Buffers.h"
#include "Client/3D_Engine/Device/DX9Format.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Effect/EffectColorModes.h"
#include "Client/3D_Engine/Effect/EffectData.h"
#include "Client/3D_Engine/Effect/EffectObject.h"
#include "Client/3D_Engine/Effect/EffectDisplayList.h"
#include "Client/3D_Engine/Effect/EffectNoise.h"
#include "Client/3D_Engine/Effect/EffectSystem.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/3D_Engine/Scene/SceneContext.h"
#include "tools/DataWriters/Effects/EffectFileWriter.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using namespace qel2;

constexpr float kPi = 3.14159265f;

// Direct3D hands float render states back as the raw bits of a DWORD. Copying the bytes reads them
// as a float, where a cast would convert the integer value instead.
float FloatOf(DWORD w)
{
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

// Fields not set here stay zero, so the quad's texture window runs from 0 to 1 in both directions.
// The 3 by 3 size leaves a gap around each item in the 5-unit grid of the lit-frame test, which
// keeps neighbours from overlapping.
S_EFFECT_BILLBOARD Billboard(float x, float y, uint16_t mode, uint16_t blend, uint32_t color, uint16_t texture = 0)
{
    S_EFFECT_BILLBOARD b = {};
    b.quad.header.nOpcode = 0;
    b.quad.header.nBlendIndex = blend;
    b.quad.header.nDrawMode = mode;
    b.quad.header.nTextureIndex = texture;
    b.quad.header.nSecondAlpha = 0xFF;
    b.quad.nColor = color;
    b.quad.fWidth = 3.0f;
    b.quad.fHeight = 3.0f;
    b.quad.fRight = 1.0f;
    b.quad.fBottom = 1.0f;
    b.position = {x, y, 0.0f, 1.0f};
    return b;
}

// Base fixture: one effect system on a fresh device, plus an optional display list and scene that
// tests create on demand. Whatever a test leaves in these members is released in TearDown, which
// also checks that the device pool is back at its starting level.
class EffectDraw : public test3d::DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be tested here before the device is used.
        ASSERT_FALSE(HasFatalFailure());
        // Taken before the effect system exists, so the system's own memory counts as something
        // TearDown must see returned.
        m_nPoolBefore = m_pDevice->GetPool().GetUsedSize();
        const S_EFFECT_SYSTEM_PARAMS params = {1024, 512u * 1024u, 64u * 1024u, 64u * 1024u};
        m_pEffects = CreateEffectSystem(m_pDevice, &params, nullptr);
        ASSERT_NE(m_pEffects, nullptr);
        // Camera at z = 10 looking at the origin; far / near = 1024, so the depth scale is 1/10.
        m_Camera.Setup({0, 0, 10, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 0.0f, kPi / 2, 1.0f, 1024.0f, 1.0f, 1.0f);
    }
    // The pool is compared after the list, the system and the scene are gone but before the base
    // TearDown, because the comparison still needs the device. An object that a test forgets to
    // release shows up here as a pool difference.
    void TearDown() override
    {
        if (m_pList)
            m_pList->Release();
        if (m_pEffects)
            m_pEffects->Release();
        if (m_pScene)
            m_pScene->Release();
        EXPECT_EQ(m_pDevice->GetPool().GetUsedSize(), m_nPoolBefore);
        DeviceTest::TearDown();
    }
    // Call this once per test: the member is overwritten, and TearDown releases only the list it
    // holds at the end.
    CDX9EffectDisplayList* List(uint32_t capacity)
    {
        m_pList = m_pEffects->CreateDisplayList(capacity, 1, nullptr, nullptr, 0);
        return m_pList;
    }
    // The scene is created on the first call and shared by later ones. The returned context
    // belongs to the caller, who releases it before TearDown drops the scene. The result is null
    // when the scene cannot be made.
    CSceneContext* Context(uint32_t capacity)
    {
        if (!m_pScene)
            m_pScene = CreateScene(m_pDevice, 65536, nullptr);
        return m_pScene ? m_pScene->CreateContext(capacity) : nullptr;
    }
    // The bucket of each registration in the order End built them.
    std::vector<const S_EFFECT_PRIMITIVE*> Chain() const
    {
        std::vector<const S_EFFECT_PRIMITIVE*> out;
        // Before End there is no chain, and the conditional turns that into an empty result
        // instead of taking the address of a member through a null pointer.
        for (const S_EFFECT_PRIMITIVE_NODE* n = m_pList->GetChain() ? &m_pList->GetChain()->node : nullptr; n;
             n = n->pNext)
            out.push_back(n->pItem);
        return out;
    }

    uint32_t m_nPoolBefore = 0;
    // A test that releases the system early must also set this to null, or TearDown would release
    // it a second time.
    CEffectSystem* m_pEffects = nullptr;
    CDX9EffectDisplayList* m_pList = nullptr;
    CScene* m_pScene = nullptr;
    CCamera m_Camera;
};

// ---- effect system -------------------------------------------------------------------------

TEST_F(EffectDraw, SystemHoldsItsPoolsRendererAndTheSharedLockUntilDestroyed)
{
    // The first creation parameter comes back as the bucket count; the second and third bound the
    // capacities of pool A and pool B below.
    EXPECT_EQ(m_pEffects->GetBucketCount(), 1024u);
    // Each pool serves from its own region of the system's block, less its bookkeeping.
    EXPECT_GT(m_pEffects->GetPoolA().GetCapacity(), 500u * 1024u);
    EXPECT_LE(m_pEffects->GetPoolA().GetCapacity(), 512u * 1024u);
    EXPECT_GT(m_pEffects->GetPoolB().GetCapacity(), 60u * 1024u);
    EXPECT_LE(m_pEffects->GetPoolB().GetCapacity(), 64u * 1024u);
    EXPECT_NE(m_pEffects->GetParticlePool(), nullptr);
    EXPECT_NE(m_pEffects->GetRenderer().GetWhiteTexture(), nullptr);
    EXPECT_NE(m_pEffects->GetRenderer().GetBuiltinDeclaration(), nullptr);
    EXPECT_NE(m_pEffects->GetRenderer().GetExternalDeclaration(), nullptr);
    // The lock is shared state outside the system object, so it is queried through a free function
    // both while the system lives and after it is gone.
    EXPECT_TRUE(HasEffectRandomLock());
    m_pEffects->Release();
    m_pEffects = nullptr;
    EXPECT_FALSE(HasEffectRandomLock());
    // Compared here as well as in TearDown, so a leak by the system alone is told apart from one
    // by a list or scene.
    EXPECT_EQ(m_pDevice->GetPool().GetUsedSize(), m_nPoolBefore);
}

TEST_F(EffectDraw, SystemCreationFailsCleanlyWhenAPoolCannotBeHad)
{
    // This level already includes the fixture's own system, so a failed creation must return to it
    // exactly and not to zero.
    const uint32_t used = m_pDevice->GetPool().GetUsedSize();
    const S_EFFECT_SYSTEM_PARAMS tooManyParticles = {1024, 65536, 65536, 64u * 1048576u};
    // The two sizes add up to 0x1FFFFFFE0, which does not fit in 32 bits. Creation has to fail
    // here rather than succeed with a wrapped total.
    const S_EFFECT_SYSTEM_PARAMS tooBigPools = {1024, 0xFFFFFFF0u, 0xFFFFFFF0u, 0};
    for (const S_EFFECT_SYSTEM_PARAMS& p : {tooManyParticles, tooBigPools}) {
        EXPECT_EQ(CreateEffectSystem(m_pDevice, &p, nullptr), nullptr);
        EXPECT_EQ(m_pDevice->GetPool().GetUsedSize(), used);
    }
    EXPECT_EQ(CreateEffectSystem(nullptr, &tooManyParticles, nullptr), nullptr);
    EXPECT_EQ(CreateEffectSystem(m_pDevice, nullptr, nullptr), nullptr);
    // Only the system that exists holds the shared lock.
    m_pEffects->Release();
    m_pEffects = nullptr;
    // Were a failed creation to keep its hold on the lock, the lock would still exist after the
    // only live system is released.
    EXPECT_FALSE(HasEffectRandomLock());
}

// ---- display list --------------------------------------------------------------------------

TEST_F(EffectDraw, FastLog2IsExactAtPowersOfTwoAndLinearBetween)
{
    // The whole part comes from the power of two and the fraction is linear in what remains: 3 is
    // 2 times 1.5, giving 1 + 0.5 = 1.5, where the true logarithm is about 1.585. Zero and
    // negative input give the finite value -128 rather than an infinity or NaN.
    EXPECT_EQ(FastLog2(1024.0f), 10.0f);
    EXPECT_EQ(FastLog2(1.0f / 32), -5.0f);
    EXPECT_EQ(FastLog2(3.0f), 1.5f);
    EXPECT_EQ(FastLog2(0.0f), -128.0f);
    EXPECT_EQ(FastLog2(-2.0f), -128.0f);
}

TEST_F(EffectDraw, DepthsMapToLogarithmicBucketsAndTheFarPlaneIsDropped)
{
    ASSERT_NE(List(16), nullptr);
    ASSERT_TRUE(m_pList->Begin(1, m_Camera, nullptr, nullptr));
    // The scale is one over log2(far / near): log2(1024) is 10, hence 0.1.
    EXPECT_FLOAT_EQ(m_pList->GetDepthScale(), 0.1f);
    S_EFFECT_PRIMITIVE items[6] = {};
    // Depths are fractions of the far distance and t is 1 + 0.1 * log2(depth). Here log2(1/32) is
    // -5, so t is 0.5, and half of 1024 buckets gives bucket 512.
    m_pList->Register(&items[0], 1.0f / 32);                               // t = 0.5
    // log2(1/1024) is -10, so t is exactly 0, the lowest value that is kept.
    m_pList->Register(&items[1], 1.0f / 1024);                             // the near plane: bucket 0
    m_pList->Register(&items[2], 1.0f);                                    // the far plane: dropped
    m_pList->Register(&items[3], 5.0f);                                    // beyond: dropped
    m_pList->Register(&items[4], std::numeric_limits<float>::quiet_NaN()); // no depth: dropped
    // log2(1/2048) is -11, which makes t -0.1, below the first bucket.
    m_pList->Register(&items[5], 1.0f / 2048);                             // nearer than near: dropped
    // Dropped items use up no record, so out-of-range registrations do not eat into the list's
    // capacity.
    EXPECT_EQ(m_pList->GetRecordsUsed(), 2u);
    ASSERT_NE(m_pList->GetBucket(512), nullptr);
    EXPECT_EQ(m_pList->GetBucket(512)->node.pItem, &items[0]);
    EXPECT_FLOAT_EQ(m_pList->GetBucket(512)->t, 0.5f);
    ASSERT_NE(m_pList->GetBucket(0), nullptr);
    EXPECT_EQ(m_pList->GetBucket(0)->node.pItem, &items[1]);
    EXPECT_EQ(m_pList->GetHighestBucket(), 512u);
    EXPECT_TRUE(m_pList->End(nullptr));
    // The chain starts at the highest bucket, so the farther item comes first, as blending over
    // what lies behind requires.
    EXPECT_EQ(Chain(), (std::vector<const S_EFFECT_PRIMITIVE*>{&items[0], &items[1]}));
}

TEST_F(EffectDraw, ItemsOfOneBucketAreBuiltInReverseOrderAndBucketsFarToNear)
{
    ASSERT_NE(List(16), nullptr);
    ASSERT_TRUE(m_pList->Begin(1, m_Camera, nullptr, nullptr));
    S_EFFECT_PRIMITIVE a = {}, b = {}, c = {}, d = {};
    // Items a and c share a depth and therefore a bucket. Each registration goes to the front of
    // its bucket, so c, added later, is built before a.
    m_pList->Register(&a, 0.01f);
    m_pList->Register(&b, 0.5f);
    m_pList->Register(&c, 0.01f);
    m_pList->Register(&d, 0.1f);
    ASSERT_TRUE(m_pList->End(nullptr));
    // With t falling from 0.9 for b through d to a and c, registration order matters only inside
    // the shared bucket.
    EXPECT_EQ(Chain(), (std::vector<const S_EFFECT_PRIMITIVE*>{&b, &d, &c, &a}));
}

TEST_F(EffectDraw, AFullListRecyclesTheFarthestBucketForNearerItemsOnly)
{
    // Three records are filled by the first three registrations, so each later one must either
    // take over a record or be dropped.
    ASSERT_NE(List(3), nullptr);
    ASSERT_TRUE(m_pList->Begin(1, m_Camera, nullptr, nullptr));
    S_EFFECT_PRIMITIVE far1 = {}, far2 = {}, mid = {}, nearer = {}, farther = {}, sameFar = {}, nearest = {};
    m_pList->Register(&far1, 0.5f);
    m_pList->Register(&far2, 0.5f);
    m_pList->Register(&mid, 0.1f);
    // Kept to show that the highest bucket stays the same while one far record is left in it and
    // moves down only once both have been taken.
    const uint32_t farBucket = m_pList->GetHighestBucket();
    m_pList->Register(&farther, 0.9f);  // beyond the farthest kept bucket: dropped
    m_pList->Register(&sameFar, 0.5f);  // in the farthest bucket itself: dropped
    // Registrations sit in their buckets until End links them, so there is no chain to walk yet.
    EXPECT_EQ(Chain().size(), 0u);
    m_pList->Register(&nearer, 0.05f);  // takes far2's record (the bucket's first)
    EXPECT_EQ(m_pList->GetHighestBucket(), farBucket);
    m_pList->Register(&nearest, 0.02f); // takes far1's: the far bucket empties, mid's is highest
    EXPECT_LT(m_pList->GetHighestBucket(), farBucket);
    ASSERT_TRUE(m_pList->End(nullptr));
    // Both 0.5 items have lost their records, which leaves the depths 0.1, 0.05 and 0.02 in
    // far-to-near order.
    EXPECT_EQ(Chain(), (std::vector<const S_EFFECT_PRIMITIVE*>{&mid, &nearer, &nearest}));
}

TEST_F(EffectDraw, BeginTwiceIsRefusedAndDrawBeforeEndDrawsNothing)
{
    ASSERT_NE(List(8), nullptr);
    // Going through the system makes this list the current one, which is how EndDisplayList knows
    // what to end without an argument.
    ASSERT_TRUE(m_pEffects->BeginDisplayList(m_pList, &m_Camera, nullptr, nullptr));
    EXPECT_EQ(m_pEffects->GetCurrentList(), m_pList);
    S_EFFECT_PRIMITIVE a = {};
    m_pList->Register(&a, 0.1f);
    EXPECT_FALSE(m_pList->Begin(1, m_Camera, nullptr, nullptr));
    EXPECT_FALSE(m_pEffects->BeginDisplayList(m_pList, &m_Camera, nullptr, nullptr));
    // The refused calls must not reset the list: the item registered before them is still counted
    // and the buffer is still filling.
    EXPECT_EQ(m_pList->GetRecordsUsed(), 1u);
    EXPECT_EQ(m_pList->GetCurrentBuffer()->nState, uint32_t(kBufferFilling));
    // A filling buffer is not ready to draw. It goes from filling to ready at End and from ready
    // to free once drawn, and drawing succeeds only from the ready state.
    EXPECT_FALSE(m_pEffects->DrawDisplayList(m_pList, 0));
    EXPECT_TRUE(m_pEffects->EndDisplayList());
    EXPECT_EQ(m_pEffects->GetCurrentList(), nullptr);
    // The first End cleared the current list, so a second has nothing to end and reports false.
    EXPECT_FALSE(m_pEffects->EndDisplayList());
    EXPECT_EQ(m_pList->GetCurrentBuffer()->nState, uint32_t(kBufferReady));
    ASSERT_TRUE(m_pDevice->BeginScene(63, 0xFF000000, 1.0f, 0));
    EXPECT_TRUE(m_pEffects->DrawDisplayList(m_pList, 0));
    m_pDevice->EndScene();
    EXPECT_EQ(m_pList->GetCurrentBuffer()->nState, uint32_t(kBufferFree));
    // Drawn once; drawing again needs another frame.
    EXPECT_FALSE(m_pEffects->DrawDisplayList(m_pList, 0));
}

TEST_F(EffectDraw, BeginRefusesACameraWithoutDepthRangeAndMissingArguments)
{
    ASSERT_NE(List(8), nullptr);
    CCamera flat = m_Camera;
    // Equal planes give log2(far / near) = 0, and a depth scale of one over that does not exist.
    flat.fFar = flat.fNear;
    EXPECT_FALSE(m_pEffects->BeginDisplayList(m_pList, &flat, nullptr, nullptr));
    flat = m_Camera;
    flat.fFov = 0.0f;
    EXPECT_FALSE(m_pEffects->BeginDisplayList(m_pList, &flat, nullptr, nullptr));
    EXPECT_FALSE(m_pEffects->BeginDisplayList(nullptr, &m_Camera, nullptr, nullptr));
    EXPECT_FALSE(m_pEffects->BeginDisplayList(m_pList, nullptr, nullptr, nullptr));
    // The refusals come before the list is touched, so none of them counts as a begin.
    EXPECT_EQ(m_pList->GetBeginCount(), 0u);
    // The same list accepts a valid camera afterwards, so a refusal leaves nothing behind that
    // blocks later use.
    EXPECT_TRUE(m_pEffects->BeginDisplayList(m_pList, &m_Camera, nullptr, nullptr));
    EXPECT_TRUE(m_pEffects->EndDisplayList());
}

TEST_F(EffectDraw, BeginTakesTheDirectionalLightAndTheAmbientFromTheContextLayout)
{
    ASSERT_NE(List(8), nullptr);
    // Three layouts: full has two directional lights, a hemisphere light and an ambient, bare has
    // only the ambient, and dark has one directional light and no ambient.
    CSceneContext* full = Context(0x9002);
    CSceneContext* bare = Context(0x8000);
    CSceneContext* dark = Context(0x0001);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(bare, nullptr);
    ASSERT_NE(dark, nullptr);
    // Each directional light is a direction followed by a colour, so a count of 2 reads four
    // vectors. The second light and the 7s and 8s of the hemisphere light are markers: if one of
    // them turned up in the draw state, the wrong slot was read.
    const S_VECTOR4 lights[4] = {{0, 0, -1, 0}, {0.5f, 0.25f, 0, 1}, {1, 0, 0, 0}, {9, 9, 9, 9}};
    full->SetDirectionalLights(2, lights);
    const S_VECTOR4 hemi[3] = {{0, 1, 0, 0}, {7, 7, 7, 7}, {8, 8, 8, 8}};
    full->SetHemisphereLights(1, hemi);
    full->SetAmbient({0.25f, 0.5f, 0.75f, 1.0f});
    bare->SetAmbient({0.125f, 0.25f, 0.375f, 0.5f});
    dark->SetDirectionalLights(1, lights);

    // Expected results: the first directional light alone is used, a missing light becomes all
    // zeros, and a missing ambient, or no context at all, becomes white.
    struct Case {
        CSceneContext* context;
        S_VECTOR4 direction, color, ambient;
    } cases[] = {
        // Two directional records and one hemisphere record lie before the ambient slot.
        {full, {0, 0, -1, 0}, {0.5f, 0.25f, 0, 1}, {0.25f, 0.5f, 0.75f, 1.0f}},
        {bare, {0, 0, 0, 0}, {0, 0, 0, 0}, {0.125f, 0.25f, 0.375f, 0.5f}},
        {dark, {0, 0, -1, 0}, {0.5f, 0.25f, 0, 1}, {1, 1, 1, 1}},
        {nullptr, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        // One list serves all the cases, so each turn has to reach End; a Begin on a list that is
        // still filling would be refused.
        ASSERT_TRUE(m_pList->Begin(1, m_Camera, nullptr, c.context));
        const S_EFFECT_DRAW_STATE& s = m_pList->GetCurrentBuffer()->build.drawState;
        // Compared as 16 raw bytes because the values are copied, not computed, so no tolerance is
        // needed.
        EXPECT_EQ(0, std::memcmp(&s.lightDirection, &c.direction, 16)) << c.context;
        EXPECT_EQ(0, std::memcmp(&s.lightColor, &c.color, 16)) << c.context;
        EXPECT_EQ(0, std::memcmp(&s.ambient, &c.ambient, 16)) << c.context;
        // The inverse view: the camera sits at z = 10 and looks down -z.
        EXPECT_NEAR(s.eye.z, 10.0f, 1e-5f);
        EXPECT_NEAR(s.cameraRight.x, 1.0f, 1e-5f);
        EXPECT_NEAR(s.cameraBack.z, 1.0f, 1e-5f);
        ASSERT_TRUE(m_pList->End(nullptr));
    }
    // The contexts belong to the test and go before TearDown releases their scene.
    full->Release();
    bare->Release();
    dark->Release();
}

// ---- fixed-function effect shader ------------------------------------------------------------

// The built-in shader, with the order of its state changes and the draws between them noted.
class CRecordingShader : public CDX9FixedFuncEffectShader {
public:
    explicit CRecordingShader(test3d::CCountingDevice* counting) : m_pCounting(counting) {}
    // The clip-space flag is masked off so the log shows the plain state number. The draw count is
    // noted at this point so EndState can work out how many draws fell in between.
    void BeginState(CEffectRenderer* r, uint32_t state) override
    {
        m_Log += "begin" + std::to_string(state & ~kBatchClipSpace) + " ";
        m_nDraws = m_pCounting->Calls("DrawPrimitive");
        CDX9FixedFuncEffectShader::BeginState(r, state);
    }
    // Logs the draws since the matching BeginState, then lets the real shader restore its states.
    // A run of two batches in state 0 reads "begin0 draws2 end".
    void EndState(CEffectRenderer* r) override
    {
        m_Log += "draws" + std::to_string(m_pCounting->Calls("DrawPrimitive") - m_nDraws) + " end ";
        CDX9FixedFuncEffectShader::EndState(r);
    }
    // Borrowed from the fixture, which must outlive the shader; nothing is released here.
    test3d::CCountingDevice* m_pCounting;
    std::string m_Log;
    int m_nDraws = 0;
};

// Feeds the renderer a hand-filled list buffer and skips the display list, so each test decides
// exactly which batches arrive. The tests check device states and call counts, not pixels.
class EffectShaderDraw : public EffectDraw {
protected:
    void SetUp() override
    {
        EffectDraw::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // Zeroing gives a batch count of 0, which Add relies on as its first index.
        std::memset(&m_Buffer, 0, sizeof(m_Buffer));
        // Room for 256 vertices whose contents are left unset, since no test on this fixture looks
        // at the picture.
        m_Buffer.pStream = m_pDevice->CreateVertexStream(nullptr, 256 * sizeof(S_EFFECT_VERTEX), 1);
        ASSERT_NE(m_Buffer.pStream, nullptr);
        m_Buffer.camera = m_Camera;
        // The buffer only points at the fixture's array, so a copy of the buffer shares the same
        // batches.
        m_Buffer.build.pBatches = m_aBatches;
    }
    void TearDown() override
    {
        // Rendering can leave the stream bound, so it is unbound before its reference goes. Both
        // steps precede the base TearDown, which compares the pool and then gives up the device.
        if (m_pDevice->GetStreamBinding(0).pStream == m_Buffer.pStream)
            m_pDevice->SetVertexStream(0, nullptr, 0, 0);
        ReleaseRef(m_Buffer.pStream);
        EffectDraw::TearDown();
    }
    // Appends a strip batch without a texture set. The array holds 32 entries and is not
    // bounds-checked; a test that needs a fresh sequence sets the batch count back to 0.
    void Add(uint32_t state, uint32_t count, uint32_t stencilMode = 0, uint32_t blend = 0)
    {
        m_aBatches[m_Buffer.build.nBatchCount++] =
            PackEffectBatch(kEffectTriangleStrip, blend, stencilMode, 0, count, 0, state, nullptr);
    }
    // EndScene runs whether or not the rendering succeeded, so a failure leaves no scene open for
    // the next call. With a null shader the renderer uses its own built-in one.
    bool Render(IEffectShader* shader, uint32_t stencilMask)
    {
        if (!m_pDevice->BeginScene(63, 0xFF000000, 1.0f, 0))
            return false;
        const bool ok = m_pEffects->GetRenderer().Render(&m_Buffer, shader, stencilMask);
        m_pDevice->EndScene();
        return ok;
    }
    // Asks the wrapped device directly, so the answer is what Direct3D holds and not the engine's
    // cached copy, which tests compare separately.
    DWORD State(D3DRENDERSTATETYPE s)
    {
        DWORD v = 0;
        m_pCounting->Real()->GetRenderState(s, &v);
        return v;
    }

    S_EFFECT_LIST_BUFFER m_Buffer;
    S_EFFECT_BATCH m_aBatches[32];
};

TEST_F(EffectShaderDraw, BatchesOfOneStateShareOneBeginAndLaterStatesDrawNothing)
{
    CRecordingShader shader(m_pCounting);
    for (uint32_t s : {0u, 0u, 7u, 3u})
        Add(s, 4);
    ASSERT_TRUE(Render(&shader, 0));
    // State 7 gets its begin and end but no draw, and the state 3 batch after it draws normally,
    // so an undrawable state does not stop the rest.
    EXPECT_EQ(shader.m_Log, "begin0 draws2 end begin7 draws0 end begin3 draws1 end ");
}

TEST_F(EffectShaderDraw, AnEmptyBufferCallsNoStateAndMissingStreamDrawsNothing)
{
    CRecordingShader shader(m_pCounting);
    ASSERT_TRUE(Render(&shader, 0));
    EXPECT_EQ(shader.m_Log, "");
    // A shallow copy: the real stream stays with m_Buffer, so clearing the pointer here loses no
    // reference.
    S_EFFECT_LIST_BUFFER noStream = m_Buffer;
    noStream.pStream = nullptr;
    // Called without a scene, since both refusals must come before anything reaches the device.
    EXPECT_FALSE(m_pEffects->GetRenderer().Render(&noStream, nullptr, 0));
    EXPECT_FALSE(m_pEffects->GetRenderer().Render(nullptr, nullptr, 0));
}

TEST_F(EffectShaderDraw, ModeOneStencilReferenceCountsThroughTheMaskAndWraps)
{
    const uint32_t expected[] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80,
                                 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0, 0x10};
    // Isolates the lowest bit of the mask: 0xF0 shifted left is 0x1E0, and clearing those bits
    // from 0xF0 leaves 0x10. That is both the first reference and the step between references.
    uint32_t r = 0xF0 & ~(0xF0u << 1);
    for (uint32_t e : expected) {
        EXPECT_EQ(r, e);
        // After 0xF0 the next value is 0x10, not 0. The scene clears the stencil to 0, and a
        // reference of 0 under a not-equal test would reject every untouched pixel.
        r = CDX9FixedFuncEffectShader::NextStencilReference(r, 0xF0);
    }
    // On the device: the fifteenth batch draws with 0xF0, the sixteenth with 0x10 again.
    for (int n : {15, 16}) {
        m_Buffer.build.nBatchCount = 0;
        for (int i = 0; i < n; ++i)
            Add(0, 4, 1);
        ASSERT_TRUE(Render(nullptr, 0xF0));
        // The last batch's reference remains in the device after rendering, so it shows how far
        // the count went: fifteen batches end on 0xF0, the sixteenth is back at 0x10.
        EXPECT_EQ(State(D3DRS_STENCILREF), expected[n - 1]) << n;
        EXPECT_EQ(State(D3DRS_STENCILMASK), 0xF0u);
        // Not-equal with replace lets a batch colour each pixel once: the first write stores the
        // reference, and later triangles of the same batch then fail the test there.
        EXPECT_EQ(State(D3DRS_STENCILFUNC), DWORD(D3DCMP_NOTEQUAL));
        EXPECT_EQ(State(D3DRS_STENCILPASS), DWORD(D3DSTENCILOP_REPLACE));
        // EndState switched the stencil test off again.
        EXPECT_EQ(State(D3DRS_STENCILENABLE), DWORD(FALSE));
        // The engine's cached flag must agree with the device, or a later request to enable the
        // test could be taken as already done.
        EXPECT_FALSE(m_pDevice->GetStates().bStencilEnable);
    }
}

TEST_F(EffectShaderDraw, ModeTwoDrawsOnePairOfPassesPerQuad)
{
    // A strip of count vertices holds (count - 2) / 2 whole quads, rounded down, and each quad
    // costs two draws. So 6 vertices make 2 quads and 4 draws, while 5 make one quad and 2 draws,
    // and 2 make none.
    struct Case {
        uint32_t count;
        int draws;
    } cases[] = {{4, 2}, {2, 0}, {6, 4}, {5, 2}};
    for (const Case& c : cases) {
        m_Buffer.build.nBatchCount = 0;
        Add(0, c.count, 2);
        const int before = m_pCounting->Calls("DrawPrimitive");
        ASSERT_TRUE(Render(nullptr, 0xFF));
        EXPECT_EQ(m_pCounting->Calls("DrawPrimitive") - before, c.draws) << c.count;
    }
    // The depth comparison is back where it was.
    EXPECT_EQ(m_pDevice->GetStates().nZFunc, 3);
    EXPECT_EQ(State(D3DRS_ZFUNC), DWORD(D3DCMP_LESSEQUAL));
}

TEST_F(EffectShaderDraw, WithoutAMaskEveryBatchDrawsPlainAndTheStencilIsLeftAlone)
{
    Add(0, 4, 1);
    Add(0, 4, 2);
    // Counts calls instead of reading the state, because a switch on and off again would leave the
    // same value behind.
    const int before = m_pCounting->RenderStateCalls(D3DRS_STENCILENABLE);
    const int draws = m_pCounting->Calls("DrawPrimitive");
    ASSERT_TRUE(Render(nullptr, 0));
    EXPECT_EQ(m_pCounting->RenderStateCalls(D3DRS_STENCILENABLE), before);
    // One draw for each batch: without a mask even the mode 2 quad gets a single plain draw
    // instead of its pair of passes.
    EXPECT_EQ(m_pCounting->Calls("DrawPrimitive") - draws, 2);
}

TEST_F(EffectShaderDraw, FogModesSetTheirDeviceStatesAndEndTurnsFogOff)
{
    // The shader is driven directly here, outside the renderer, so every Begin needs its own End
    // to undo the fog before the next mode is tried.
    CEffectRenderer& renderer = m_pEffects->GetRenderer();
    CDX9FixedFuncEffectShader& shader = renderer.GetBuiltinShader();
    S_EFFECT_FOG fog = {};
    fog.fRed = 1.0f;
    fog.fGreen = 0.5f;
    fog.fAlpha = 1.0f;
    fog.fStart = 10.0f;
    fog.fEnd = 100.0f;

    fog.nMode = 1;
    ASSERT_TRUE(shader.Begin(&renderer, m_Camera, fog, 0, 0));
    EXPECT_EQ(FloatOf(State(D3DRS_FOGSTART)), 10.0f);
    EXPECT_EQ(FloatOf(State(D3DRS_FOGEND)), 100.0f);
    EXPECT_EQ(State(D3DRS_FOGTABLEMODE), DWORD(D3DFOG_LINEAR));
    EXPECT_EQ(State(D3DRS_FOGENABLE), DWORD(TRUE));
    // Each channel is scaled by 255 and truncated: green 0.5 gives 127.5 and becomes 0x7F. The
    // unset blue stays 0.
    EXPECT_EQ(State(D3DRS_FOGCOLOR), 0xFFFF7F00u);
    EXPECT_EQ(shader.GetFogColor(), 0xFFFF7F00u);
    shader.End(&renderer);
    EXPECT_EQ(State(D3DRS_FOGENABLE), DWORD(FALSE));
    EXPECT_EQ(State(D3DRS_FOGTABLEMODE), DWORD(D3DFOG_NONE));

    fog.nMode = 3;
    ASSERT_TRUE(shader.Begin(&renderer, m_Camera, fog, 0, 0));
    EXPECT_EQ(State(D3DRS_FOGTABLEMODE), DWORD(D3DFOG_EXP2));
    // The density keeps the negative sign it has always had.
    EXPECT_FLOAT_EQ(FloatOf(State(D3DRS_FOGDENSITY)), std::log(0.05f) / 90.0f);
    shader.End(&renderer);

    fog.nMode = 2;
    // A range of zero would divide by zero in the density formula; the largest finite float is
    // used instead.
    fog.fEnd = fog.fStart;
    ASSERT_TRUE(shader.Begin(&renderer, m_Camera, fog, 0, 0));
    EXPECT_EQ(State(D3DRS_FOGTABLEMODE), DWORD(D3DFOG_EXP));
    EXPECT_EQ(FloatOf(State(D3DRS_FOGDENSITY)), 3.4028235e38f);
    shader.End(&renderer);

    fog.nMode = 0;
    ASSERT_TRUE(shader.Begin(&renderer, m_Camera, fog, 0, 0));
    EXPECT_EQ(State(D3DRS_FOGENABLE), DWORD(FALSE));
    // The vertices already carry their final colours, so device lighting stays off even though the
    // list itself is lit.
    EXPECT_EQ(State(D3DRS_LIGHTING), DWORD(FALSE));
    EXPECT_EQ(State(D3DRS_TEXTUREFACTOR), 0xFFFFFFFFu);
    shader.End(&renderer);
}

TEST_F(EffectShaderDraw, RenderRestoresTheDeviceStatesItSaved)
{
    // Puts known values in place first, so that a state Render changes and fails to restore cannot
    // match by chance.
    m_pDevice->SetAlphaBlendEnable(0, false);
    m_pDevice->SetZWriteEnable(true);
    m_pDevice->SetAlphaFunc(7, 9);
    m_pDevice->SetAlphaTestEnable(false);
    m_pDevice->SetBlendMode(0x04104100u);
    m_pDevice->SetCullMode(D3DCULL_CCW);
    // A copy on purpose: GetStates returns a reference to the live states, which would change
    // along with the rendering and compare equal to itself.
    const S_DX9_RENDER_STATES before = m_pDevice->GetStates();
    Add(0, 4, 0, 3);
    ASSERT_TRUE(Render(nullptr, 0));
    const S_DX9_RENDER_STATES& after = m_pDevice->GetStates();
    EXPECT_EQ(after.abAlphaBlend[0], before.abAlphaBlend[0]);
    EXPECT_EQ(after.bZWrite, before.bZWrite);
    EXPECT_EQ(after.nAlphaFunc, before.nAlphaFunc);
    EXPECT_EQ(after.nAlphaRef, before.nAlphaRef);
    EXPECT_EQ(after.bAlphaTest, before.bAlphaTest);
    EXPECT_EQ(after.nBlendMode, before.nBlendMode);
    EXPECT_EQ(after.nCullMode, before.nCullMode);
    // The cached values could match while the device differs, so the device is asked as well. The
    // engine's alpha function 7 appears there as D3DCMP_ALWAYS, which is 8.
    EXPECT_EQ(State(D3DRS_ALPHABLENDENABLE), DWORD(FALSE));
    EXPECT_EQ(State(D3DRS_CULLMODE), DWORD(D3DCULL_CCW));
    EXPECT_EQ(State(D3DRS_ALPHAFUNC), DWORD(D3DCMP_ALWAYS));
    EXPECT_EQ(State(D3DRS_DESTBLEND), DWORD(D3DBLEND_ONE));
    EXPECT_EQ(State(D3DRS_SRCBLEND), DWORD(D3DBLEND_ONE));
}

TEST_F(EffectShaderDraw, ATextureIndexPastTheSetSkipsTheBatch)
{
    CDX9TexContext* set = m_pDevice->CreateTexContext(1, 1, 0);
    ASSERT_NE(set, nullptr);
    // Packed by hand because Add passes neither a texture index nor a set. The set has one entry,
    // so index 1 is the first one past its end and index 0 is valid.
    m_aBatches[0] = PackEffectBatch(kEffectTriangleStrip, 0, 0, 1, 4, 0, 0, set);
    m_aBatches[1] = PackEffectBatch(kEffectTriangleStrip, 0, 0, 0, 4, 0, 0, set);
    m_Buffer.build.nBatchCount = 2;
    const int draws = m_pCounting->Calls("DrawPrimitive");
    ASSERT_TRUE(Render(nullptr, 0));
    // The skipped batch does not fail the rendering or hold up the one after it.
    EXPECT_EQ(m_pCounting->Calls("DrawPrimitive") - draws, 1);
    set->Release();
}

// ---- a lit frame through the whole path ---------------------------------------------------------

uint32_t Channel(uint32_t c, int shift)
{
    return (c >> shift) & 0xFFu;
}

// What the fixed-function set-up of a shader state and the blend word of a blend index make of
// a vertex's two colours over the texel and the pixel already there (fog off).
uint32_t ExpectedPixel(uint32_t state, uint32_t blend, uint32_t c0, uint32_t c1, uint32_t texel, uint32_t dst)
{
    const float da = Channel(c0, 24) / 255.0f;
    const float ta = Channel(texel, 24) / 255.0f;
    // Texture and vertex alpha multiply, and this product feeds both the alpha test and the blends
    // that weight by alpha.
    const float a = da * ta;
    if (a * 255.0f <= 1.0f)
        return dst;  // the alpha test keeps only alpha above 1
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const float d = Channel(c0, shift) / 255.0f;
        const float sp = Channel(c1, shift) / 255.0f;
        const float t = Channel(texel, shift) / 255.0f;
        const float b = Channel(dst, shift) / 255.0f;
        float c = 0.0f;
        switch (state) {
        case 1:
            // The second colour is added before the texture is applied, and the sum is limited to
            // 1 first, as the device does between stages.
            c = std::fmin(d + sp, 1.0f) * t;
            break;
        case 2:
        case 4:
            // Moves from the vertex colour towards white by the texel. With no texture the texel
            // is white, so the result is white whatever the vertex colour.
            c = d + (1.0f - d) * t;
            break;
        default:
            c = d * t;
            break;
        }
        float r = 0.0f;
        // In order: ordinary alpha blending, adding with and without the alpha weight, then
        // subtracting with and without it. For example, a channel of 0x20 at full alpha over 0x80
        // gives 0x60 with blend 3.
        switch (blend) {
        case 0: r = c * a + b * (1.0f - a); break;
        case 1: r = b + c * a; break;
        case 2: r = b + c; break;
        case 3: r = b - c * a; break;
        default: r = b - c; break;
        }
        // Adding can pass 1 and subtracting can fall below 0; the frame buffer saturates, so the
        // model has to as well before rounding to a byte.
        r = std::fmin(std::fmax(r, 0.0f), 1.0f);
        out |= uint32_t(std::lround(r * 255.0f)) << shift;
    }
    return out;
}

// Keeps the header and its four points in one contiguous block, so the item can be registered
// through a pointer to its header alone.
struct S_LIST_QUAD {
    S_EFFECT_VERTEX_LIST header;
    S_EFFECT_LIST_POINT points[4];
};

TEST_F(EffectDraw, ALitListOfEveryBlendAndModeDrawsTheExpectedColours)
{
    ASSERT_NE(List(64), nullptr);
    CSceneContext* context = Context(0x9002);
    ASSERT_NE(context, nullptr);
    // The light runs along the view axis, so every corner of a lit billboard gets the same colour.
    const S_VECTOR4 light[2] = {{0, 0, -1, 0}, {0.5f, 0.25f, 0.0f, 1.0f}};
    context->SetDirectionalLights(1, light);
    context->SetAmbient({0.25f, 0.25f, 0.5f, 1.0f});

    // Two one-texel textures in a set: a purple and a blue.
    CDX9TexContext* set = m_pDevice->CreateTexContext(2, 2, 0);
    ASSERT_NE(set, nullptr);
    // One-texel textures give the same colour at any coordinate, so filtering and texture
    // coordinates cannot affect the expected result.
    const uint32_t texels[2] = {0xFF8040C0u, 0xFF0000FFu};
    for (uint32_t i = 0; i < 2; ++i) {
        CDX9Texture* t = m_pDevice->CreateTexture(1, 1, 1, FORMAT_A8R8G8B8, 0);
        ASSERT_NE(t, nullptr);
        void* bits = nullptr;
        // LockRect reports success with a positive value, so the test is for greater than zero and
        // not for zero.
        ASSERT_GT(t->LockRect(&bits, 0, 2), 0);
        std::memcpy(bits, &texels[i], 4);
        t->GetTexture2D()->UnlockRect(0);
        *set->GetEntry(i) = t->GetEntry();
        // The copied entry carries the texture pointer, so the set gets a reference of its own
        // before the creating one is dropped. Releasing the set at the end then lets the texture
        // go.
        set->GetEntry(i)->pTexture->AddRef();
        t->Release();
    }

    // Each row becomes one billboard in its own cell. Together they use all five blend cases of
    // ExpectedPixel, and the two textured rows come last because they must be registered after the
    // effect object.
    struct Case {
        uint16_t mode, blend;
        uint32_t color;
        int texture;  // -1: none
    } cases[] = {
        {0, 0, 0xFF20C040u, -1}, {1, 0, 0x80FFFFFFu, -1}, {2, 1, 0xFF808080u, -1}, {3, 2, 0xFF404040u, -1},
        {4, 0, 0xFF8080FFu, -1}, {5, 3, 0xFF202020u, -1}, {6, 0, 0xFF4080C0u, -1}, {7, 4, 0xFF101010u, -1},
        {8, 0, 0xC0804020u, -1}, {17, 0, 0xFFFFFFFFu, -1}, {18, 1, 0x80C0C0C0u, -1}, {0, 0, 0xFF80FF80u, 0},
        {6, 2, 0xFF808080u, 1},
    };
    constexpr uint32_t kBackground = 0x406080u;
    const size_t n = sizeof(cases) / sizeof(cases[0]);
    // The camera is 10 units away with a 90 degree view, so 20 units are visible across, split
    // into 4 cells of 5. Cell 5 is column 1, row 1, with its centre at x = -2.5, y = 2.5.
    auto cellX = [](size_t i) { return -7.5f + 5.0f * float(i % 4); };
    auto cellY = [](size_t i) { return 7.5f - 5.0f * float(i / 4); };
    // Filled completely before anything is registered: the list keeps pointers to the items, and a
    // growing vector would move them.
    std::vector<S_EFFECT_BILLBOARD> items;
    for (size_t i = 0; i < n; ++i)
        items.push_back(Billboard(cellX(i), cellY(i), cases[i].mode, cases[i].blend, cases[i].color,
                                  uint16_t(cases[i].texture < 0 ? 0 : cases[i].texture)));
    // A red strip of four points drawn from clip space, in the next cell.
    S_LIST_QUAD strip = {};
    strip.header.header.nOpcode = 4;
    strip.header.header.nDrawMode = 0;
    for (int i = 0; i < 4; ++i)
        strip.header.matrix.m[i][i] = 1.0f;
    strip.header.nCount = 4;
    // Strip order is top left, bottom left, top right, bottom right, so the two triangles share
    // the diagonal and cover the square.
    const float sx[4] = {-1.5f, -1.5f, 1.5f, 1.5f}, sy[4] = {1.5f, -1.5f, 1.5f, -1.5f};
    for (int k = 0; k < 4; ++k)
        strip.points[k] = {cellX(n) + sx[k], cellY(n) + sy[k], 0.0f, 0xFFC00000u, 0.0f, 0.0f, {0, 0}};

    // Items registered after an effect object has drawn carry its texture set; an object of no
    // containers only sets that tag.
    const std::vector<uint8_t> file = tools::WriteXf1gFile(tools::S_XF1G_FILE{});
    CByteArrayInputStream stream;
    // The stream reads from the file vector's memory, which therefore stays alive until loading is
    // done.
    stream.Open(file.data(), 0, uint32_t(file.size()));
    CEffectData* data = LoadEffectData(&stream, &m_pEffects->GetPoolB());
    ASSERT_NE(data, nullptr);
    CEffectObject* object = CreateEffectObject(data, set, &m_pEffects->GetPoolA(), m_pEffects->GetParticlePool(), 0);
    ASSERT_NE(object, nullptr);

    ASSERT_TRUE(m_pEffects->BeginDisplayList(m_pList, &m_Camera, nullptr, context));
    // The items lie 10 units from the camera and the far distance is 1024. All share one bucket
    // and are built in reverse order, which does not alter the picture because no two overlap.
    const float depth = 10.0f / 1024.0f;
    // Untextured items go in before the object is drawn, since the texture set would stick to them
    // otherwise.
    for (size_t i = 0; i < n; ++i)
        if (cases[i].texture < 0)
            m_pList->GetEngine()->Register(&items[i].quad.header, depth, nullptr);
    m_pList->GetEngine()->Register(&strip.header.header, depth, nullptr);
    m_pList->DrawEffectObject(object);
    for (size_t i = 0; i < n; ++i)
        if (cases[i].texture >= 0)
            m_pList->GetEngine()->Register(&items[i].quad.header, depth, nullptr);
    EXPECT_TRUE(m_pEffects->EndDisplayList());
    // Copied because the state is needed for the expected colours after the draw, when the buffer
    // has been freed for reuse.
    const S_EFFECT_DRAW_STATE state = m_pList->GetCurrentBuffer()->build.drawState;
    // One batch for each billboard and one for the strip: neighbours in the chain differ in mode,
    // blend or texture, so none are merged.
    ASSERT_EQ(m_pList->GetCurrentBuffer()->build.nBatchCount, n + 1);

    // The engine's clear colour has red in the low byte.
    ASSERT_TRUE(m_pDevice->BeginScene(63, CDX9GraphicsDevice::SwapRedBlue(0xFF000000u | kBackground), 1.0f, 0));
    // Drawing happens only after End and inside a scene; the back buffer is read once the scene is
    // closed.
    EXPECT_TRUE(m_pEffects->DrawDisplayList(m_pList, 0));
    m_pDevice->EndScene();
    const std::vector<uint32_t> px = ReadBackBuffer();
    ASSERT_EQ(px.size(), size_t(kWidth * kHeight));
    const std::filesystem::path artefact = std::filesystem::absolute("artefacts/EffectFrame.bmp");
    ASSERT_TRUE(test3d::SaveBmp(artefact, px, kWidth, kHeight));
    std::printf("effect frame saved to %s\n", artefact.string().c_str());

    // Picks the centre pixel of a 16 by 16 pixel cell. Cell 5 is pixel (24, 24), which matches its
    // world centre: x = -2.5 lies 7.5 of 20 units from the left, and 7.5 / 20 * 64 is 24.
    auto at = [&](size_t cell) { return px[(8 + 16 * (cell / 4)) * kWidth + 8 + 16 * (cell % 4)]; };
    for (size_t i = 0; i < n; ++i) {
        S_EFFECT_VERTEX v[4] = {};
        S_EFFECT_WRITE_ARGS args;
        args.pItem = &items[i].quad.header;
        args.nColor = cases[i].color;
        args.fWidth = items[i].quad.fWidth;
        for (S_EFFECT_VERTEX& x : v)
            x.nColor0 = cases[i].color;
        // The vertex colours come from the engine's own colour writer, fed with the draw state
        // saved above. ExpectedPixel then models the shader and blend stages independently.
        WriteEffectColors(state, cases[i].mode, kGeometryBillboard, v, args);
        // Without a texture the model uses a white, opaque texel, matching the renderer's white
        // texture.
        const uint32_t texel = cases[i].texture < 0 ? 0xFFFFFFFFu : texels[cases[i].texture];
        const uint32_t expected = ExpectedPixel(kEffectShaderStates[cases[i].mode], cases[i].blend, v[0].nColor0,
                                                v[0].nColor1, texel, kBackground);
        const uint32_t got = at(i);
        // Each channel may differ by 4 of 255, to allow for rounding in the device's interpolation
        // and blending.
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(int(Channel(got, shift)), int(Channel(expected, shift)), 4)
                << "item " << i << " mode " << cases[i].mode << " blend " << cases[i].blend << std::hex << " got "
                << got << " expected " << expected;
    }
    // The strip has no lighting and full alpha, so its red must arrive exactly, with no tolerance.
    EXPECT_EQ(at(n), 0xC00000u) << std::hex << at(n);
    // Outside every item the background stays.
    EXPECT_EQ(px[0], kBackground);
    // The object and its data were allocated from the effect system's pools, so they are released
    // here, before TearDown destroys the system.
    object->Release();
    data->Release();
    context->Release();
    set->Release();
}

} // namespace

}  // namespace CALYXO_TEST_FILE
