// The shadow mapper: the light view and its up vector, the casters' bounds from the camera's
// view, the receiver tests, the fitted projections of the three techniques, and on a real device
// the map pass (targets, scissor border, saved states) and the receivers' parameters.
#include "DeviceFixture.h"

#include "Client/3D_Engine/Device/DX9Format.h"
#include "Client/3D_Engine/Device/DX9Surface.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/3D_Engine/Scene/EngineMath.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "Client/3D_Engine/Shaders/ParamBlock.h"
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"
#include "Client/3D_Engine/Shaders/ShadowMapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace CALYXO_TEST_FILE {

using namespace qel2;

namespace {

// A single pixel-stage float4 is all the mapper needs here. It writes its bias values into row 0
// of the block built from this description, which is why the tests read them back through
// GetRow(0).
const S_PARAM_ROW_DESC kBiasRow[] = {{"sbias", kParamStagePixel, PARAM_FLOAT4, 0}};
const S_PARAM_BLOCK_DESC kBiasDesc = {nullptr, 0, 1, kBiasRow};

// Multiplies a row vector by the matrix, so translation sits in row 3 and chained transforms read
// left to right. The result is not divided by w; callers that check a perspective projection must
// do that themselves.
S_VECTOR4 Apply(const S_VECTOR4& p, const S_MATRIX44& m)
{
    S_VECTOR4 o;
    o.x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + p.w * m.m[3][0];
    o.y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + p.w * m.m[3][1];
    o.z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + p.w * m.m[3][2];
    o.w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + p.w * m.m[3][3];
    return o;
}

// Takes the minimum corner first, then the maximum. Both corners get w = 1, so they transform as
// points and pick up the matrix's translation.
S_SHADOW_BOX Box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    return S_SHADOW_BOX{{x0, y0, z0, 1.0f}, {x1, y1, z1, 1.0f}, nullptr};
}

// A camera at (0, 50, 200) looking at the origin, 90 degrees, near 1, far 1000.
S_CAMERA ViewCamera()
{
    S_CAMERA c = {};
    c.vEye = {0.0f, 50.0f, 200.0f, 1.0f};
    c.vTarget = {0.0f, 0.0f, 0.0f, 1.0f};
    c.vUp = {0.0f, 1.0f, 0.0f, 0.0f};
    c.fNear = 1.0f;
    c.fFar = 1000.0f;
    c.fFov = 1.5707964f;
    c.fAspect = 1.0f;
    // The view-projection is plain identity and does not match the eye, target and field of view
    // set above. Expected values in these tests must therefore be worked out from those fields,
    // not from this matrix.
    for (int i = 0; i < 4; ++i)
        c.mViewProjection.m[i][i] = 1.0f;
    return c;
}

// Fixture for the tests that need only arithmetic: block and mapper live in a small heap over an
// ordinary buffer, so no Direct3D device is created.
class ShadowMapperMath : public ::testing::Test {
protected:
    // The order matters: the block is allocated from the heap, and the mapper is given both. A
    // failed ASSERT only leaves this function and TearDown still runs, so the pointers start as
    // null and are tested there.
    void SetUp() override
    {
        m_Buffer.resize(1u << 16);
        ASSERT_TRUE(m_Heap.Init(m_Buffer.data(), static_cast<uint32_t>(m_Buffer.size()), 4, 4, 16));
        m_pBlock = CParamBlock::Create(&m_Heap, &kBiasDesc);
        ASSERT_NE(nullptr, m_pBlock);
        m_pMapper = CShadowMapper::Create(&m_Heap, m_pBlock);
        ASSERT_NE(nullptr, m_pMapper);
    }
    // Releases in reverse order of creation, the mapper before the block it was given. The heap
    // and its buffer are members, so they still exist at this point.
    void TearDown() override
    {
        if (m_pMapper)
            m_pMapper->Release();
        if (m_pBlock)
            m_pBlock->Release();
    }
    // A directional light straight down and one box caster (-10, 0, -10)..(10, 20, 10) seen by
    // ViewCamera: in light space x = world x, y = world z - 200, z = 50 - world y.
    void CollectBoxUnderSun()
    {
        // Only the first of the six vectors matters for a directional light here: it holds the
        // direction, with w = 0. The rest stay zero.
        S_VECTOR4 light[6] = {};
        light[0] = {0.0f, -1.0f, 0.0f, 0.0f};
        m_pMapper->SetTechnique(SHADOW_TECHNIQUE_DIRECTIONAL);
        m_pMapper->SetLightRecord(light);
        m_pMapper->SetCamera(ViewCamera());
        // The box is stored in the fixture, so the pointer passed to SetCasters stays valid after
        // this helper returns.
        m_Caster = Box(-10.0f, 0.0f, -10.0f, 10.0f, 20.0f, 10.0f);
        m_pMapper->SetCasters(&m_Caster, 1);
        m_pMapper->CollectCasters();
    }

    // Must stay declared before m_Heap: members are destroyed in reverse order, so the memory
    // outlives the heap that works inside it.
    std::vector<uint8_t> m_Buffer;
    CMemoryAllocator m_Heap;
    CParamBlock* m_pBlock = nullptr;
    CShadowMapper* m_pMapper = nullptr;
    S_SHADOW_BOX m_Caster = {};
};

TEST_F(ShadowMapperMath, ANewMapperStartsWithTheDefaultBiasAndEmptyBounds)
{
    const S_PARAM_ROW* row = m_pBlock->GetRow(0);
    EXPECT_FLOAT_EQ(0.5f, row->value.f[0]);
    EXPECT_FLOAT_EQ(0.0f, row->value.f[1]);
    EXPECT_FLOAT_EQ(1.0f, row->value.f[2]);
    EXPECT_FLOAT_EQ(0.8f, row->value.f[3]);
    EXPECT_EQ(kShadowFormatNone, m_pMapper->GetFormatKind());
    // Empty bounds are inverted, with a huge positive minimum and a huge negative maximum. The
    // first point merged in then replaces both, and no separate "is empty" flag is needed.
    EXPECT_FLOAT_EQ(3.3e33f, m_pMapper->GetCasterMin().x);
    EXPECT_FLOAT_EQ(-3.3e33f, m_pMapper->GetReceiverMax().z);
    EXPECT_FLOAT_EQ(1.0f, m_pMapper->GetShadowMatrix().m[2][2]);
}

// The cases pin the places where neighbouring indices change kind: 1 to 2, 5 to 6, 32 to 33 and 36
// to 37. The expected kinds are literal numbers, so renumbering the constants would also fail
// here.
TEST_F(ShadowMapperMath, FormatIndicesSelectColourDepthOrNoMap)
{
    const struct {
        int index;
        int32_t kind;
    } cases[] = {{0, 0}, {1, 0}, {33, 0}, {2, 3}, {13, 3}, {36, 3}, {5, 5}, {19, 5}, {31, 5}, {32, 5}, {6, 0x7FFFFFFF},
                 {37, 0x7FFFFFFF}};
    for (const auto& c : cases)
        EXPECT_EQ(c.kind, CShadowMapper::FormatKindOf(c.index)) << "format " << c.index;
}

TEST_F(ShadowMapperMath, AStraightDownLightBuildsItsViewWithTheZAxisAsUp)
{
    // The light is parallel to the y axis, so a cross product with (0, 1, 0) would have zero
    // length. The z axis has to take over as up.
    const S_VECTOR4 up = CShadowMapper::UpVectorFor({0.0f, -1.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(0.0f, up.y);
    EXPECT_FLOAT_EQ(1.0f, up.z);
    // A slanted light is not parallel to y, so the usual up vector is kept.
    EXPECT_FLOAT_EQ(1.0f, CShadowMapper::UpVectorFor({0.6f, -0.8f, 0.0f, 0.0f}).y);
    CollectBoxUnderSun();
    const S_MATRIX44& view = m_pMapper->GetLightView();
    // Normalising a zero-length cross product would fill the view with infinities or NaNs; this
    // catches an up vector chosen parallel to the light.
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite((&view.m[0][0])[i]));
    // Ten units below the camera's eye lie ten units along the light.
    const S_VECTOR4 below = Apply({0.0f, 40.0f, 200.0f, 1.0f}, view);
    // The eye is the origin of light space: world (0, 40, 200) gives y = 200 - 200 = 0 and z = 50
    // - 40 = 10.
    EXPECT_NEAR(0.0f, below.x, 1e-4f);
    EXPECT_NEAR(0.0f, below.y, 1e-4f);
    EXPECT_NEAR(10.0f, below.z, 1e-4f);
}

TEST_F(ShadowMapperMath, CastersInsideTheViewBoundTheirLightSpaceBox)
{
    CollectBoxUnderSun();
    EXPECT_NEAR(-10.0f, m_pMapper->GetCasterMin().x, 1e-3f);
    EXPECT_NEAR(10.0f, m_pMapper->GetCasterMax().x, 1e-3f);
    // World z from -10 to 10, less the eye's 200, gives -210 to -190.
    EXPECT_NEAR(-210.0f, m_pMapper->GetCasterMin().y, 1e-3f);
    EXPECT_NEAR(-190.0f, m_pMapper->GetCasterMax().y, 1e-3f);
    // Depth runs downward from the eye, so the top of the box at world y 20 is the nearest, 50 -
    // 20 = 30, and its base at 0 is the farthest, 50.
    EXPECT_NEAR(30.0f, m_pMapper->GetCasterMin().z, 1e-3f);
    EXPECT_NEAR(50.0f, m_pMapper->GetCasterMax().z, 1e-3f);
    // Collecting consumes the list but keeps the bounds, so casters have to be set again before
    // the next collection.
    EXPECT_EQ(0u, m_pMapper->GetCasterCount()) << "the list is emptied";
}

TEST_F(ShadowMapperMath, ACasterPartlyOutsideTheViewIsClippedToIt)
{
    S_VECTOR4 light[6] = {};
    light[0] = {0.0f, -1.0f, 0.0f, 0.0f};
    m_pMapper->SetLightRecord(light);
    m_pMapper->SetCamera(ViewCamera());
    // Reaching far behind the camera: only the part in front of its near plane counts.
    const S_SHADOW_BOX wide = Box(-5.0f, 0.0f, -10.0f, 5.0f, 10.0f, 5000.0f);
    m_pMapper->SetCasters(&wide, 1);
    m_pMapper->CollectCasters();
    // Light-space y is world z - 200, so the unclipped far end would give 5000 - 200 = 4800. A
    // negative maximum shows that the cut falls in front of the eye, whose own y is 0.
    EXPECT_LT(m_pMapper->GetCasterMax().y, 0.0f) << "nothing behind the eye";
    // The end at world z = -10 is inside the view, so clipping must leave it alone: -10 - 200 =
    // -210.
    EXPECT_NEAR(-210.0f, m_pMapper->GetCasterMin().y, 1e-2f);
}

TEST_F(ShadowMapperMath, ReceiversAreRefusedBeyondTheCastersOrWhenTheyOnlyTouch)
{
    CollectBoxUnderSun();
    // The casters span x -10..10, y -210..-190 and z 30..50 in light space. The first box starts
    // at z = 55 and the second at exactly 50. The third and fourth reach up to z = 45 but meet the
    // casters only at x = 10 or y = -190. Equality must therefore refuse on each of these axes.
    const struct {
        S_SHADOW_BOX box;
        int expected;
        const char* why;
    } cases[] = {
        {Box(-100.0f, -10.0f, -100.0f, 100.0f, -5.0f, 100.0f), 0, "entirely beyond the casters' farthest z"},
        {Box(-100.0f, -1.0f, -100.0f, 100.0f, 0.0f, 100.0f), 0, "its nearest z equals the casters' farthest"},
        {Box(10.0f, -1.0f, -100.0f, 30.0f, 5.0f, 100.0f), 0, "touching only in x"},
        {Box(-100.0f, -1.0f, 10.0f, 100.0f, 5.0f, 30.0f), 0, "touching only in y"},
        {Box(-100.0f, -1.0f, -100.0f, 100.0f, 5.0f, 100.0f), 1, "the ground under the caster"},
    };
    // All cases run on one mapper, so receiver bounds gather across the loop and a wrongly
    // accepted box would show in the checks after it.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, m_pMapper->TestReceiver(c.box)) << c.why;
    // Only the accepted ground box may count: world y 5 gives 45 and -1 gives 51. Had the first
    // refused box been merged, the maximum would be 60.
    EXPECT_NEAR(45.0f, m_pMapper->GetReceiverMin().z, 1e-3f);
    EXPECT_NEAR(51.0f, m_pMapper->GetReceiverMax().z, 1e-3f);
}

TEST_F(ShadowMapperMath, TheDirectionalFitMapsWhereCastersAndReceiversMeetOntoTheMap)
{
    CollectBoxUnderSun();
    ASSERT_EQ(1, m_pMapper->TestReceiver(Box(-100.0f, -1.0f, -100.0f, 100.0f, 5.0f, 100.0f)));
    // Needs both sets of bounds, so it must follow CollectCasters and an accepted TestReceiver.
    // The fitted volume is their overlap: x -10..10, y -210..-190, and z from the receivers' 45 to
    // the casters' 50.
    m_pMapper->FitProjection();
    const S_MATRIX44& s = m_pMapper->GetShadowMatrix();
    // In light space this point is (10, -190, 45), the overlap's high corner in x and y at its
    // nearest depth, so it lands on (1, 1, 0). The w of 1 shows the projection is orthographic.
    const S_VECTOR4 a = Apply({10.0f, 5.0f, 10.0f, 1.0f}, s);
    EXPECT_NEAR(1.0f, a.x, 1e-4f);
    EXPECT_NEAR(1.0f, a.y, 1e-4f);
    EXPECT_NEAR(0.0f, a.z, 1e-4f);
    EXPECT_NEAR(1.0f, a.w, 1e-6f);
    // The opposite corner, (-10, -210, 50) in light space, lands on (-1, -1, 1).
    const S_VECTOR4 b = Apply({-10.0f, 0.0f, -10.0f, 1.0f}, s);
    EXPECT_NEAR(-1.0f, b.x, 1e-4f);
    EXPECT_NEAR(-1.0f, b.y, 1e-4f);
    EXPECT_NEAR(1.0f, b.z, 1e-4f);
}

TEST_F(ShadowMapperMath, ADegenerateFitKeepsThePreviousShadowMatrix)
{
    CollectBoxUnderSun();
    ASSERT_EQ(1, m_pMapper->TestReceiver(Box(-100.0f, -1.0f, -100.0f, 100.0f, 5.0f, 100.0f)));
    m_pMapper->FitProjection();
    // Copied by value on purpose: a reference would follow the mapper's own matrix and the
    // comparison below could not fail.
    const S_MATRIX44 before = m_pMapper->GetShadowMatrix();
    // Bounds add up between calls, so without this reset the receiver accepted above would still
    // count and the second fit would not be degenerate.
    m_pMapper->ResetBounds();
    CollectBoxUnderSun();
    // At x 500..600 the receiver misses the casters' -10..10, so the receiver bounds stay empty
    // and the fit has no volume to project.
    EXPECT_EQ(0, m_pMapper->TestReceiver(Box(500.0f, -1.0f, -100.0f, 600.0f, 5.0f, 100.0f)));
    m_pMapper->FitProjection();
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ((&before.m[0][0])[i], (&m_pMapper->GetShadowMatrix().m[0][0])[i]);
}

TEST_F(ShadowMapperMath, OffsetsArePerpendicularToTheLightAndScaledByTheRadius)
{
    S_VECTOR4 light[6] = {};
    // Already unit length, since 0.36 + 0.64 = 1, so the expected lengths depend on the radius
    // alone.
    light[0] = {0.0f, -0.6f, 0.8f, 0.0f};
    m_pMapper->SetLightRecord(light);
    m_pMapper->SetOffsetRadius(2.0f);
    // Works from the light record and radius, so both must be set first; no casters or camera are
    // needed.
    m_pMapper->BuildOffsets();
    const S_VECTOR4& u = m_pMapper->GetOffsetU();
    const S_VECTOR4& w = m_pMapper->GetOffsetW();
    EXPECT_NEAR(2.0f, std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z), 1e-5f);
    EXPECT_NEAR(2.0f, std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z), 1e-5f);
    // Dot products with the light direction, then between the two offsets: zero in all three means
    // they span the plane perpendicular to the light.
    EXPECT_NEAR(0.0f, u.y * -0.6f + u.z * 0.8f + u.x * 0.0f, 1e-5f);
    EXPECT_NEAR(0.0f, w.y * -0.6f + w.z * 0.8f + w.x * 0.0f, 1e-5f);
    EXPECT_NEAR(0.0f, u.x * w.x + u.y * w.y + u.z * w.z, 1e-4f);
    // The axis keeps the sign of the light's direction; it is not turned back towards the light.
    EXPECT_FLOAT_EQ(0.8f, m_pMapper->GetLightAxis().z);
}

// A point light 100 above the caster box, range 400.
void PointLight(S_VECTOR4 light[6], int32_t technique)
{
    // The callers pass uninitialised arrays, so all six vectors are cleared before the few used
    // ones are filled. The parameter is really a pointer, and the caller must supply six elements.
    for (int i = 0; i < 6; ++i)
        light[i] = {};
    light[0] = {0.0f, 100.0f, 0.0f, 1.0f};
    light[1] = {0.0f, -1.0f, 0.0f, 0.0f};
    // The range is stored squared, 400 x 400 = 160000, and its slot depends on the technique:
    // vector 4 for a spot, vector 3 otherwise.
    light[technique == SHADOW_TECHNIQUE_SPOT ? 4 : 3].w = 400.0f * 400.0f;
    light[5].z = 0.5f;
}

TEST_F(ShadowMapperMath, APointLightFitsItsPerspectiveToTheCastersAndReceivers)
{
    S_VECTOR4 light[6];
    PointLight(light, SHADOW_TECHNIQUE_POINT);
    m_pMapper->SetTechnique(SHADOW_TECHNIQUE_POINT);
    m_pMapper->SetLightRecord(light);
    m_Caster = Box(-10.0f, 0.0f, -10.0f, 10.0f, 20.0f, 10.0f);
    m_pMapper->SetCasters(&m_Caster, 1);
    m_pMapper->CollectCasters();
    const S_SHADOW_EXTENT& c = m_pMapper->GetCasterExtent();
    // Depth is measured down from the light at height 100, so the box top at 20 is 80 away and its
    // base 100. The widest tangent comes from the nearer top face, 10 / 80 = 0.125; the base gives
    // only 0.1.
    EXPECT_NEAR(80.0f, c.fNear, 1e-3f);
    EXPECT_NEAR(100.0f, c.fFar, 1e-3f);
    EXPECT_NEAR(0.125f, c.fTanX, 1e-4f);
    EXPECT_NEAR(0.125f, c.fTanY, 1e-4f);
    // This box begins at depth 100, exactly the casters' farthest, and is accepted. The
    // directional test refuses the same equality, so the two comparisons must not be merged.
    EXPECT_EQ(1, m_pMapper->TestReceiver(Box(-100.0f, -1.0f, -100.0f, 100.0f, 0.0f, 100.0f)));
    EXPECT_EQ(0, m_pMapper->TestReceiver(Box(-100.0f, -50.0f, -100.0f, 100.0f, -20.0f, 100.0f)))
        << "beyond the casters' farthest z";
    m_pMapper->FitProjection();
    const S_MATRIX44& s = m_pMapper->GetShadowMatrix();
    // The corner of the top face sits at the limiting tangent, so after the divide by w it falls
    // on the map's edge. The absolute values leave the axis directions open.
    const S_VECTOR4 top = Apply({10.0f, 20.0f, 10.0f, 1.0f}, s);
    EXPECT_NEAR(1.0f, std::fabs(top.x / top.w), 1e-4f);
    EXPECT_NEAR(1.0f, std::fabs(top.y / top.w), 1e-4f);
    EXPECT_NEAR(0.0f, top.z, 1e-4f) << "the nearest caster depth";
    // Here z is checked without dividing by w: depth 80 gives 0 and depth 100 gives 1, so the
    // matrix itself yields linear depth, (depth - 80) / 20.
    EXPECT_NEAR(1.0f, Apply({0.0f, 0.0f, 0.0f, 1.0f}, s).z, 1e-4f) << "the farthest";
}

TEST_F(ShadowMapperMath, ASpotLightNarrowsItsConeToTheCasters)
{
    S_VECTOR4 light[6];
    PointLight(light, SHADOW_TECHNIQUE_SPOT);
    m_pMapper->SetTechnique(SHADOW_TECHNIQUE_SPOT);
    m_pMapper->SetLightRecord(light);
    // The second box is at least 300 sideways at a depth of 100 or less, a tangent of 3 or more.
    // Counting it would widen the extent far beyond 0.125.
    const S_SHADOW_BOX casters[2] = {Box(-10.0f, 0.0f, -10.0f, 10.0f, 20.0f, 10.0f),
                                     Box(300.0f, 0.0f, -10.0f, 320.0f, 20.0f, 10.0f)};
    m_pMapper->SetCasters(casters, 2);
    m_pMapper->CollectCasters();
    EXPECT_NEAR(0.125f, m_pMapper->GetCasterExtent().fTanX, 1e-4f) << "the box outside the cone does not count";
    // The cosine is that of the full angle between the cone's edges, twice atan(0.125), or about
    // 14.25 degrees, giving roughly 0.969.
    EXPECT_NEAR(std::cos(2.0f * std::atan(0.125f)), m_pMapper->GetConeCosine(), 1e-5f);
    EXPECT_EQ(0, m_pMapper->TestReceiver(Box(500.0f, -1.0f, -10.0f, 600.0f, 0.0f, 10.0f))) << "outside the cone";
    EXPECT_EQ(1, m_pMapper->TestReceiver(Box(-10.0f, -1.0f, -10.0f, 10.0f, 0.0f, 10.0f)));
}

TEST_F(ShadowMapperMath, NoReceiverTestForAnUnknownTechniqueAndNoMapWithoutATexture)
{
    m_pMapper->SetTechnique(4);
    EXPECT_EQ(0, m_pMapper->TestReceiver(Box(0, 0, 0, 1, 1, 1)));
    // The device is null, so the refusal for lack of a texture has to come before the device is
    // used.
    EXPECT_FALSE(m_pMapper->BeginShadowMap(nullptr, 0));
    EXPECT_FALSE(m_pMapper->EndShadowMap(nullptr));
}

// ---- on the device

class ShadowMapperDevice : public test3d::DeviceTest {
protected:
    // A fatal failure in the base SetUp returns only from that function, so it is checked before
    // m_pDevice is used. Block and mapper come from the device's pool here.
    void SetUp() override
    {
        DeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        m_pManager = CShaderStateManager::Create(m_pDevice, nullptr);
        ASSERT_NE(nullptr, m_pManager);
        m_pBlock = CParamBlock::Create(&m_pDevice->GetPool(), &kBiasDesc);
        ASSERT_NE(nullptr, m_pBlock);
        m_pMapper = CShadowMapper::Create(&m_pDevice->GetPool(), m_pBlock);
        ASSERT_NE(nullptr, m_pMapper);
    }
    // The base TearDown runs last because the block and the mapper live in the device's pool.
    void TearDown() override
    {
        if (m_pMapper)
            m_pMapper->Release();
        if (m_pBlock)
            m_pBlock->Release();
        if (m_pManager) {
            // A count of zero proves that no other object still holds a reference to the manager.
            EXPECT_EQ(0, m_pManager->Release());
        }
        DeviceTest::TearDown();
    }
    // The texels of row y of a render-target texture's first level, 0x00RRGGBB.
    std::vector<uint32_t> ReadRow(CDX9Texture* texture, uint32_t y)
    {
        // An empty row is the failure result, so callers must check its size before indexing.
        std::vector<uint32_t> row;
        IDirect3DDevice9* dev = m_pDevice->GetD3DDevice();
        CDX9Surface* level = texture->GetLevelSurface(0);
        IDirect3DSurface9* copy = nullptr;
        // Direct3D 9 copies a render target only into a system-memory surface of equal size and
        // format, so this helper suits A8R8G8B8 textures alone.
        if (!level || FAILED(dev->CreateOffscreenPlainSurface(level->GetWidth(), level->GetHeight(),
                                                              D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr)))
            return row;
        D3DLOCKED_RECT lr;
        if (SUCCEEDED(dev->GetRenderTargetData(level->GetSurface(), copy)) &&
            SUCCEEDED(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
            // Pitch is in bytes and may exceed width x 4, so the row is found with byte arithmetic
            // before the cast to texels.
            const auto* line = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(lr.pBits) + y * lr.Pitch);
            for (uint32_t x = 0; x < level->GetWidth(); ++x)
                row.push_back(line[x] & 0xFFFFFF);
            copy->UnlockRect();
        }
        copy->Release();
        return row;
    }

    CShaderStateManager* m_pManager = nullptr;
    CParamBlock* m_pBlock = nullptr;
    CShadowMapper* m_pMapper = nullptr;
};

TEST_F(ShadowMapperDevice, A512MapGivesItsTexelSizesToTheReceivers)
{
    CDX9Texture* map = m_pDevice->CreateRenderTargetTexture(512, 512, 1, FORMAT_A8R8G8B8);
    ASSERT_NE(nullptr, map);
    ASSERT_TRUE(m_pMapper->SetTarget(map, nullptr));
    // The test gives up its own reference once the target is set; the later uses of map rely on
    // the mapper keeping it alive.
    map->Release();
    EXPECT_EQ(kShadowFormatColour, m_pMapper->GetFormatKind());
    EXPECT_EQ(&map->GetEntry(), m_pMapper->GetMapTexEntry());
    EXPECT_EQ(0x00, map->GetEntry().nFilter) << "a colour map is sampled by point";
    m_pMapper->SetShaderParams(nullptr);
    CParamBlock* control = m_pManager->GetBlock(SSB_CONTROL);
    const float* sc = control->GetRow(CR_SC_SM)->value.f;
    const float* sc2 = control->GetRow(CR_SC_SM2)->value.f;
    const float expected[4] = {1.0f / 512, 1.0f / 512, 512.0f, 512.0f};
    // Both pairs are texel distances in texture coordinates: -1.5 texels is about -0.00293 and 2
    // texels about 0.00391 on a 512 map.
    const float expected2[4] = {-1.5f / 512, -1.5f / 512, 2.0f / 512, 2.0f / 512};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(expected[i], sc[i]);
        EXPECT_FLOAT_EQ(expected2[i], sc2[i]);
    }
    // An identity shadow matrix: the shadow texture matrix is the half-texel offset scale.
    const auto* w2s = static_cast<const S_MATRIX44*>(m_pManager->GetBlock(SSB_TRANSFORMS)->GetRow(TR_W2S)->value.ext.pMemory);
    // Turns -1..1 into 0..1, with y negated because texture rows run downward. The extra half
    // texel, 0.5 / 512, matches Direct3D 9's pixel centres.
    EXPECT_FLOAT_EQ(0.5f, w2s[0].m[0][0]);
    EXPECT_FLOAT_EQ(-0.5f, w2s[0].m[1][1]);
    EXPECT_FLOAT_EQ(0.5f + 0.5f / 512, w2s[0].m[3][0]);
    EXPECT_FLOAT_EQ(0.5f + 0.5f / 512, w2s[0].m[3][1]);
}

TEST_F(ShadowMapperDevice, ShadowMatricesAreTakenBackThroughTheViewProjectionAndAtMostTwo)
{
    S_MATRIX44 v = {};
    for (int i = 0; i < 4; ++i)
        v.m[i][i] = 2.0f;
    // The translation makes the inverse more than a scale: its diagonal is 0.5 and its [3][0]
    // entry is -5 / 4 = -1.25, so a faulty inverse shows up.
    v.m[3][0] = 5.0f;
    m_pManager->SetViewProjection(v);
    S_MATRIX44 m[3] = {};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 4; ++i)
            m[k].m[i][i] = static_cast<float>(k + 1);
    // Must follow SetViewProjection, because each stored matrix is derived from the inverse of the
    // current view-projection.
    m_pManager->SetShadowMatrices(m, 3);
    CParamBlock* t = m_pManager->GetBlock(SSB_TRANSFORMS);
    const S_PARAM_ROW* p2s = t->GetRow(TR_P2S);
    // The third matrix passed in must be dropped, so the dirty range may not reach past the second
    // one.
    EXPECT_LE(p2s->nDirtyFirst + p2s->nDirtyCount, 2u);
    const auto* stored = static_cast<const S_MATRIX44*>(p2s->value.ext.pMemory);
    for (int k = 0; k < 2; ++k) {
        // V x P2S gives the shadow matrix back.
        S_MATRIX44 back;
        MatrixMultiply(&back, stored[k], v);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_NEAR(m[k].m[i][j], back.m[i][j], 1e-5f) << k << " " << i << " " << j;
    }
}

TEST_F(ShadowMapperDevice, TheMapsOneTexelBorderStaysAsClearedAndTheDeviceIsPutBack)
{
    // A colour map with its own depth surface of the map's size.
    CDX9Texture* map = m_pDevice->CreateRenderTargetTexture(1024, 1024, 1, FORMAT_A8R8G8B8);
    ASSERT_NE(nullptr, map);
    CDX9Surface* depthSurface = m_pDevice->CreateListedSurface(1024, 1024, FORMAT_D24S8, 0);
    ASSERT_NE(nullptr, depthSurface);
    m_pMapper->SetTarget(map, depthSurface);
    map->Release();
    depthSurface->Release();
    ASSERT_TRUE(m_pDevice->BeginScene(kShadowClearAll, 0, 1.0f, 0));
    // Taken before the refused call as well, so the later comparison would also expose targets
    // left pushed by a failed BeginShadowMap.
    const uint32_t depth = m_pDevice->GetStackDepth();
    EXPECT_FALSE(m_pMapper->BeginShadowMap(m_pDevice, 1)) << "past the map count";
    ASSERT_TRUE(m_pMapper->BeginShadowMap(m_pDevice, 0));
    EXPECT_TRUE(m_pDevice->GetStates().bScissorTest);
    const S_DX9_RECT& scissor = map->GetLevelSurface(0)->GetScissor();
    EXPECT_EQ(1, scissor.nX);
    EXPECT_EQ(1, scissor.nY);
    // One texel is kept free on each side: 1024 - 2 = 1022.
    EXPECT_EQ(1022u, scissor.nWidth);
    EXPECT_EQ(1022u, scissor.nHeight);
    // A black quad over the whole map, drawn straight through Direct3D after the engine has
    // sent its targets, viewport and scissor, reaches only inside the scissor rectangle.
    m_pDevice->ApplyTargets();
    m_pDevice->ApplyViewport();
    IDirect3DDevice9* real = m_pDevice->GetD3DDevice();
    RECT sent = {};
    ASSERT_EQ(D3D_OK, real->GetScissorRect(&sent));
    EXPECT_EQ(1, sent.left);
    EXPECT_EQ(1, sent.top);
    // A RECT's right and bottom are exclusive, so 1 + 1022 = 1023 leaves texel 1023 untouched.
    EXPECT_EQ(1023, sent.right);
    EXPECT_EQ(1023, sent.bottom);
    struct Vertex {
        float x, y, z, rhw;
        DWORD colour;
    };
    // Pretransformed pixel centres lie on whole numbers, so -0.5 to 1023.5 covers every texel of
    // the map. Only the scissor can keep the border from turning black.
    const Vertex quad[4] = {{-0.5f, -0.5f, 0.5f, 1.0f, 0xFF000000u},
                            {1023.5f, -0.5f, 0.5f, 1.0f, 0xFF000000u},
                            {-0.5f, 1023.5f, 0.5f, 1.0f, 0xFF000000u},
                            {1023.5f, 1023.5f, 0.5f, 1.0f, 0xFF000000u}};
    // Without shaders the fixed pipeline draws the vertex colour. The states below switch off
    // whatever could reject or alter the quad: depth, culling by winding, blending, alpha test and
    // texture modulation.
    real->SetVertexShader(nullptr);
    real->SetPixelShader(nullptr);
    real->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    real->SetRenderState(D3DRS_ZENABLE, FALSE);
    real->SetRenderState(D3DRS_LIGHTING, FALSE);
    real->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    real->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    real->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    real->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    real->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    ASSERT_EQ(D3D_OK, real->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)));
    EXPECT_TRUE(m_pMapper->EndShadowMap(m_pDevice));
    EXPECT_EQ(depth, m_pDevice->GetStackDepth()) << "exactly the pushed set is popped";
    EXPECT_FALSE(m_pDevice->GetStates().bScissorTest);
    // A second end must fail instead of popping targets that belong to the scene.
    EXPECT_FALSE(m_pMapper->EndShadowMap(m_pDevice)) << "nothing begun";
    m_pDevice->EndScene();
    // Rows 0 and 1023 are border, 1 and 1022 are the first and last inside it, and 512 stands for
    // the middle.
    for (uint32_t y : {0u, 1u, 512u, 1022u, 1023u}) {
        const std::vector<uint32_t> row = ReadRow(map, y);
        ASSERT_EQ(1024u, row.size());
        const bool border = y == 0 || y == 1023;
        EXPECT_EQ(0xFFFFFFu, row[0]) << "row " << y;
        EXPECT_EQ(0xFFFFFFu, row[1023]) << "row " << y;
        // White is the cleared value and 0 the quad. White at the edges shows that the clear
        // reached the full map while the drawing stopped one texel short.
        EXPECT_EQ(border ? 0xFFFFFFu : 0u, row[1]) << "row " << y;
        EXPECT_EQ(border ? 0xFFFFFFu : 0u, row[1022]) << "row " << y;
    }
}

TEST_F(ShadowMapperDevice, ADepthMapSavesAndRestoresBiasAlphaAndColourWrites)
{
    CDX9Texture* map = m_pDevice->CreateRenderTargetTexture(256, 256, 1, FORMAT_D24S8);
    std::printf("D24S8 render-target texture: %s\n", map ? "made" : "refused");
    // Support for this format as a render target depends on the driver, so a refusal skips the
    // test instead of failing it.
    if (!map)
        GTEST_SKIP() << "this Direct3D makes no D24S8 render-target texture";
    m_pMapper->SetBias(3.0f, 0.25f);
    m_pMapper->SetTarget(map, nullptr);
    map->Release();
    EXPECT_TRUE(m_pMapper->IsDepthFormat());
    EXPECT_EQ(0x11, map->GetEntry().nFilter) << "a depth map is sampled linearly";
    EXPECT_FLOAT_EQ(1.5f, m_pBlock->GetRow(0)->value.f[0]) << "half the slope bias";
    EXPECT_FLOAT_EQ(0.25f, m_pBlock->GetRow(0)->value.f[1]);
    ASSERT_TRUE(m_pDevice->BeginScene(kShadowClearAll, 0, 1.0f, 0));
    // A copy, so it still holds the old values after the pass has changed the live states.
    const S_DX9_RENDER_STATES before = m_pDevice->GetStates();
    if (!m_pMapper->BeginShadowMap(m_pDevice, 0)) {
        // The scene is already open and must be closed before the skip returns from the test.
        m_pDevice->EndScene();
        GTEST_SKIP() << "this Direct3D does not bind the depth texture as a target";
    }
    const S_DX9_RENDER_STATES& during = m_pDevice->GetStates();
    EXPECT_EQ(1, during.nDepthBiasMode);
    EXPECT_FLOAT_EQ(3.0f, during.fSlopeScaleDepthBias);
    EXPECT_FLOAT_EQ(0.25f, during.fDepthBias);
    EXPECT_EQ(4, during.nAlphaFunc);
    EXPECT_EQ(204, during.nAlphaRef);
    // A depth map takes no colour, so writes to target 0 are masked off for the duration of the
    // pass.
    EXPECT_EQ(0, during.anColorWrite[0]);
    EXPECT_TRUE(m_pMapper->EndShadowMap(m_pDevice));
    const S_DX9_RENDER_STATES& after = m_pDevice->GetStates();
    EXPECT_EQ(before.nDepthBiasMode, after.nDepthBiasMode);
    EXPECT_EQ(before.nAlphaFunc, after.nAlphaFunc);
    EXPECT_EQ(before.nAlphaRef, after.nAlphaRef);
    EXPECT_EQ(before.anColorWrite[0], after.anColorWrite[0]);
    m_pDevice->EndScene();
}

TEST_F(ShadowMapperDevice, AMapUnderThreeTexelsIsRefused)
{
    // With one border texel on each side, a size of 2 leaves 2 - 2 = 0 texels to draw into; 3 is
    // the smallest size with any interior.
    CDX9Texture* map = m_pDevice->CreateRenderTargetTexture(2, 2, 1, FORMAT_A8R8G8B8);
    ASSERT_NE(nullptr, map);
    m_pMapper->SetTarget(map, nullptr);
    map->Release();
    ASSERT_TRUE(m_pDevice->BeginScene(kShadowClearAll, 0, 1.0f, 0));
    EXPECT_FALSE(m_pMapper->BeginShadowMap(m_pDevice, 0));
    m_pDevice->EndScene();
}

} // namespace

}  // namespace CALYXO_TEST_FILE
