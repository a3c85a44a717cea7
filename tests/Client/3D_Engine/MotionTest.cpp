// Motion files: loading and its refusals, curve sampling by kind, blending, and the quaternion
// slerp against D3DX.
#include <cmath>
#include <cstring>
#include <functional>

#include <d3dx9.h>

#include "Client/3D_Engine/Scene/EngineMath.h"
#include "Client/Data/Resources/ResourceRef.h"
#include "PoseFixture.h"

namespace CALYXO_TEST_FILE {

namespace {

using tools::ConstantCurve;
using tools::S_A1G_CHANNEL;
using tools::S_A1G_MOTION;

// One channel on node id `node` with constant curves value0, value0 + 1, ...
S_A1G_CHANNEL ConstantChannel(uint32_t node, uint32_t kind, float value0, float end = 2.0f)
{
    // The curve count follows the kind, so the values do too: a kind-2 channel with value0 = 0
    // gets four curves holding 0, 1, 2 and 3. The default end of 2 lies beyond the durations of 1
    // that most tests use, because a last segment that ends at or before the loaded duration is
    // refused.
    S_A1G_CHANNEL c;
    c.nNode = node;
    c.nKind = kind;
    for (uint32_t i = 0; i < tools::MotionKindCurves(kind); ++i)
        c.curves.push_back(ConstantCurve(value0 + float(i), end));
    return c;
}

// Copies the bytes with memcpy, so the offset needs no float alignment. There is no bounds check:
// at + 4 must not exceed the buffer size.
void PutFloat(std::vector<uint8_t>& b, size_t at, float f)
{
    std::memcpy(&b[at], &f, 4);
}

// Also serves for float fields when a test needs an exact bit pattern, such as the not-a-number
// 0x7FC00000.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    std::memcpy(&b[at], &v, 4);
}

// Binds one instance to a small scaled model whose rest values differ from the usual 1 and 0, so a
// test can tell a value kept from the rest pose from a sampled or default one.
class MotionTest : public test3d::PoseTest {
protected:
    // Three nodes; table entry 3 maps to no node and table entry 4 is past the end of table 0.
    void SetUp() override
    {
        PoseTest::SetUp();
        tools::S_M1G_SKELETON s = Chain({-1, 0, 1}, true);
        s.table0.push_back(-1);
        // Node 0 rests at scale x 2 and translation y 10, node 1 at 3 and 11, node 2 at 4 and 12.
        // The expected values 2 and 10 in the tests below come from here.
        for (int k = 0; k < 3; ++k) {
            s.nodes[k].afScale[0] = 2.0f + k;
            s.nodes[k].afTranslation[1] = 10.0f + k;
        }
        m_pModel = LoadSkeleton(s);
        ASSERT_NE(m_pModel, nullptr);
        m_Instance.SetModelData(m_pModel);
    }
    void TearDown() override
    {
        // The instance lets go of its model before the base fixture takes its own state down.
        m_Instance.ReleaseAll();
        PoseTest::TearDown();
    }

    qel2::CModelData* m_pModel = nullptr;
    qel2::CModelInstance m_Instance;
};

TEST_F(MotionTest, TheDurationLosesTheEpsilonAndOnlyTheEpsilonItselfStillLoads)
{
    S_A1G_MOTION m;
    // Loading subtracts the epsilon from the stored duration, so a file that stores exactly the
    // epsilon ends with length 0, the shortest that is accepted.
    m.fDuration = qel2::kMotionDurationEpsilon;
    m.channels.push_back(ConstantChannel(0, 2, 0.0f));
    qel2::CMotionData* motion = LoadMotion(tools::WriteMotionFile(m));
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->GetDuration(), 0.0f);
    EXPECT_EQ(motion->GetBlock(), reinterpret_cast<const uint8_t*>(motion->GetHeader()));

    // The largest float below the epsilon: subtracting the epsilon from it would leave a negative
    // length, so the load must fail.
    m.fDuration = std::nextafter(qel2::kMotionDurationEpsilon, 0.0f);
    // Read after the first load, so that motion is already counted and the comparison shows just
    // what the refused load left behind.
    const uint32_t free = m_pScene->GetPool().GetLargestFreeBlock();
    EXPECT_EQ(LoadMotion(tools::WriteMotionFile(m)), nullptr);
    EXPECT_EQ(m_pScene->GetPool().GetLargestFreeBlock(), free);
}

TEST_F(MotionTest, EachKindTakesItsCurvesInOrderAndTheRestFromTheRestPose)
{
    struct Case {
        uint32_t kind;
        float scale[3];
        float rotation[4];  // expected after normalising or completing w
        float translation[3];
    };
    // The squares add up to 0.30, so n4 is about 1.826 and the four-curve rotation becomes about
    // (0.183, 0.365, 0.548, 0.730). With three curves w is completed instead: w3 = sqrt(0.86),
    // about 0.927.
    const float n4 = 1.0f / std::sqrt(0.01f + 0.04f + 0.09f + 0.16f);  // curves 0.1 .. 0.4
    const float w3 = std::sqrt(1.0f - 0.01f - 0.04f - 0.09f);
    // Curves are consumed rotation first, then translation. Kinds 1 and 3 store x, y, z and kinds
    // 2 and 4 store all four components, so translation starts at the fourth curve (0.4) for kind
    // 3 and at the fifth (0.5) for kind 4. What a kind does not animate shows node 0's rest
    // values.
    const Case cases[] = {
        {0, {2, 1, 1}, {0, 0, 0, 1}, {0, 10, 0}},
        {1, {2, 1, 1}, {0.1f, 0.2f, 0.3f, w3}, {0, 10, 0}},
        {2, {2, 1, 1}, {0.1f * n4, 0.2f * n4, 0.3f * n4, 0.4f * n4}, {0, 10, 0}},
        {3, {2, 1, 1}, {0.1f, 0.2f, 0.3f, w3}, {0.4f, 0.5f, 0.6f}},
        {4, {2, 1, 1}, {0.1f * n4, 0.2f * n4, 0.3f * n4, 0.4f * n4}, {0.5f, 0.6f, 0.7f}},
    };
    for (const Case& c : cases) {
        S_A1G_MOTION m;
        m.fDuration = 1.0f;
        S_A1G_CHANNEL ch = ConstantChannel(0, c.kind, 0.1f);
        // Coefficient 3 is the constant term. Steps of 0.1 replace the helper's steps of 1, which
        // would put x, y, z outside the unit sphere and leave no w to complete.
        for (size_t i = 0; i < ch.curves.size(); ++i)
            ch.curves[i].segments[0].afCoefficients[3] = 0.1f * float(i + 1);
        m.channels.push_back(ch);
        qel2::CMotionData* motion = LoadMotion(tools::WriteMotionFile(m));
        ASSERT_NE(motion, nullptr) << "kind " << c.kind;
        m_Instance.SampleMotion(0, motion, 0.5f);
        const qel2::S_POSE& p = m_Instance.GetPose()[0];
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(p.afScale[i], c.scale[i], 1e-6f) << "kind " << c.kind;
            EXPECT_NEAR(p.afTranslation[i], c.translation[i], 1e-6f) << "kind " << c.kind;
        }
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(p.afRotation[i], c.rotation[i], 1e-6f) << "kind " << c.kind;
        // Kinds 0 to 4 carry no scale curves, yet the word must still be 1 for this scaled model.
        EXPECT_EQ(p.nScaleWord, 1);
    }
    // Kinds 5 and 6 animate the scale as well: curves 1, 2, 3 then rotation and translation.
    for (uint32_t kind : {5u, 6u}) {
        S_A1G_MOTION m;
        m.fDuration = 1.0f;
        // The values run 1, 2, 3 for scale and from 4 for rotation. Kind 5 has three rotation
        // curves (4, 5, 6), so translation starts at 7; kind 6 has four (4 to 7), so it starts at
        // 8.
        m.channels.push_back(ConstantChannel(1, kind, 1.0f));
        qel2::CMotionData* motion = LoadMotion(tools::WriteMotionFile(m));
        ASSERT_NE(motion, nullptr);
        m_Instance.SampleMotion(0, motion, 0.25f);
        const qel2::S_POSE& p = m_Instance.GetPose()[1];
        EXPECT_EQ(p.afScale[0], 1.0f);
        EXPECT_EQ(p.afScale[2], 3.0f);
        const float last = kind == 5 ? 7.0f : 8.0f;
        EXPECT_EQ(p.afTranslation[0], last);
        EXPECT_EQ(p.afTranslation[2], last + 2.0f);
        // Kind 6 is normalised to unit length. Kind 5 would need w = sqrt(1 - 16 - 25 - 36), the
        // root of a negative number, so w is held at 0 and the length is not checked.
        const float len = std::sqrt(p.afRotation[0] * p.afRotation[0] + p.afRotation[1] * p.afRotation[1] +
                                    p.afRotation[2] * p.afRotation[2] + p.afRotation[3] * p.afRotation[3]);
        if (kind == 6)
            EXPECT_NEAR(len, 1.0f, 1e-6f);
        else
            EXPECT_EQ(p.afRotation[3], 0.0f) << "curves beyond the unit sphere give w = 0";
    }
}

TEST_F(MotionTest, TimesAreClampedAndASegmentEndStartsTheNextSegment)
{
    // Rotation x: 1 + u over [0, 0.5), then 7 + 2u over [0.5, 1.5).
    S_A1G_MOTION m;
    m.fDuration = 1.0f;
    S_A1G_CHANNEL ch = ConstantChannel(0, 3, 0.0f, 1.5f);
    // The cubic's variable is the fraction of the segment passed, not seconds. At t = 0.25 the
    // first segment is half done, so x = 1 + 0.5 = 1.5. The second segment is one second long, so
    // t = 0.75 gives 0.25 and x = 7 + 0.5 = 7.5.
    tools::S_A1G_SEGMENT a, b;
    a.afCoefficients[2] = 1.0f;
    a.afCoefficients[3] = 1.0f;
    a.fEnd = 0.5f;
    b.afCoefficients[2] = 2.0f;
    b.afCoefficients[3] = 7.0f;
    b.fEnd = 1.5f;
    ch.curves[3].segments = {a, b};  // translation x
    m.channels.push_back(ch);
    qel2::CMotionData* motion = LoadMotion(tools::WriteMotionFile(m));
    ASSERT_NE(motion, nullptr);
    // Late times are clamped to the loaded duration, which is the stored 1 less the epsilon, so
    // the expected value for t = 50 is worked out from d. Negative times clamp to 0, and t = 0.5
    // gives 7 from the second segment, not 2 from the end of the first.
    const float d = motion->GetDuration();
    const struct {
        float t;
        float x;
    } cases[] = {{-3.0f, 1.0f}, {0.0f, 1.0f}, {0.25f, 1.5f}, {0.5f, 7.0f}, {0.75f, 7.5f},
                 {50.0f, 7.0f + 2.0f * (d - 0.5f)}};
    for (const auto& c : cases) {
        m_Instance.SampleMotion(0, motion, c.t);
        EXPECT_FLOAT_EQ(m_Instance.GetPose()[0].afTranslation[0], c.x) << "t = " << c.t;
    }
}

TEST_F(MotionTest, KindZeroRestoresTheRestPoseAndUnmappedNodeIdsTouchNothing)
{
    // Moves all three nodes off their rest pose first; otherwise a kind-0 channel that did nothing
    // would pass as well.
    S_A1G_MOTION moved;
    moved.fDuration = 1.0f;
    for (uint32_t id = 0; id < 3; ++id)
        moved.channels.push_back(ConstantChannel(id, 6, 5.0f));
    S_A1G_MOTION rest;
    rest.fDuration = 1.0f;
    rest.channels.push_back(ConstantChannel(0, 0, 0.0f));
    rest.channels.push_back(ConstantChannel(3, 6, 0.0f));   // table entry -1
    rest.channels.push_back(ConstantChannel(4, 6, 0.0f));   // past the table
    rest.channels.push_back(ConstantChannel(900, 6, 0.0f)); // far past the table
    qel2::CMotionData* a = LoadMotion(tools::WriteMotionFile(moved));
    qel2::CMotionData* b = LoadMotion(tools::WriteMotionFile(rest));
    ASSERT_TRUE(a && b);
    m_Instance.SampleMotion(0, a, 0.0f);
    // A copy, not a reference, because the next sample works on the same pose records.
    const qel2::S_POSE before1 = m_Instance.GetPose()[1];
    m_Instance.SampleMotion(0, b, 0.0f);
    const qel2::S_POSE& p0 = m_Instance.GetPose()[0];
    EXPECT_EQ(p0.afScale[0], 2.0f);
    EXPECT_EQ(p0.afTranslation[1], 10.0f);
    EXPECT_EQ(p0.afRotation[3], 1.0f);
    // The second motion has no channel for node 1, so a changed byte here would mean that one of
    // the unmapped ids had been written to a real node.
    EXPECT_EQ(std::memcmp(&m_Instance.GetPose()[1], &before1, sizeof(before1)), 0);
}

TEST_F(MotionTest, BlendWeightsZeroAndOneGiveTheOldAndTheSampledPose)
{
    S_A1G_MOTION m;
    m.fDuration = 1.0f;
    m.channels.push_back(ConstantChannel(0, 6, 0.3f));
    qel2::CMotionData* motion = LoadMotion(tools::WriteMotionFile(m));
    ASSERT_NE(motion, nullptr);
    // Taken by value, while p below refers to the live record and therefore also shows the result
    // of the later blend with weight 1.
    const qel2::S_POSE old = m_Instance.GetPose()[0];
    m_Instance.BlendMotion(0, motion, 0.5f, 0.0f);
    const qel2::S_POSE& p = m_Instance.GetPose()[0];
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.afScale[i], old.afScale[i]);
        EXPECT_EQ(p.afTranslation[i], old.afTranslation[i]);
    }
    // Scale and translation must match exactly, but the rotation goes through the slerp and gets a
    // tolerance.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(p.afRotation[i], old.afRotation[i], 1e-6f);

    qel2::CModelInstance sampled;
    sampled.SetModelData(m_pModel);
    sampled.SampleMotion(0, motion, 0.5f);
    const qel2::S_POSE& s = sampled.GetPose()[0];
    // The blend with weight 0 left the rest pose in place, so this one starts from the same pose
    // and must arrive at the sampled one.
    m_Instance.BlendMotion(0, motion, 0.5f, 1.0f);
    float dot = 0.0f;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.afScale[i], s.afScale[i]);
        EXPECT_EQ(p.afTranslation[i], s.afTranslation[i]);
    }
    // q and -q are the same rotation, so the absolute dot product is compared instead of the
    // components.
    for (int i = 0; i < 4; ++i)
        dot += p.afRotation[i] * s.afRotation[i];
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f) << "the same rotation";

    // Half way the translation is the mean.
    qel2::CModelInstance half;
    // A fresh instance is needed because blending starts from the current pose. Its rest
    // translation x is 0 and the sampled one is 0.3 + 7 = 7.3, so half way is 3.65.
    half.SetModelData(m_pModel);
    half.BlendMotion(0, motion, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(half.GetPose()[0].afTranslation[0], 0.5f * (0.0f + s.afTranslation[0]));
    // The fixture's TearDown releases m_Instance but knows nothing of these local instances.
    sampled.ReleaseAll();
    half.ReleaseAll();
}

TEST_F(MotionTest, AReferenceToAMotionGivesItsLengthAndSamplesOrBlendsItOnChannelZero)
{
    S_A1G_MOTION m;
    m.fDuration = 2.0f;
    m.channels.push_back(ConstantChannel(0, 4, 0.3f));
    qel2::CMotionData* motion = LoadMotion(tools::WriteMotionFile(m));
    ASSERT_NE(motion, nullptr);

    CResourceRef none;
    // With no motion attached the length is 0, and applying or blending reports false instead of
    // touching the instance.
    EXPECT_EQ(none.GetMotionLength(), 0.0f);
    EXPECT_FALSE(none.ApplyMotion(&m_Instance, 0.5f));
    EXPECT_FALSE(none.BlendMotion(&m_Instance, 0.5f, 0.5f));

    motion->AddRef();
    CResourceRef ref;
    ref.Attach(nullptr, 0, motion);
    EXPECT_EQ(ref.GetMotionLength(), motion->GetDuration());
    EXPECT_FALSE(ref.ApplyMotion(nullptr, 0.5f));

    qel2::CModelInstance direct;
    direct.SetModelData(m_pModel);
    direct.SampleMotion(0, motion, 0.5f);
    ASSERT_TRUE(ref.ApplyMotion(&m_Instance, 0.5f));
    EXPECT_EQ(0, std::memcmp(&m_Instance.GetPose()[0], &direct.GetPose()[0], sizeof(qel2::S_POSE)));

    // Two fresh instances, because m_Instance was already moved by ApplyMotion and a blend depends
    // on the pose it starts from. Both begin at rest, so the results can be compared byte for
    // byte.
    qel2::CModelInstance blended;
    blended.SetModelData(m_pModel);
    qel2::CModelInstance viaRef;
    viaRef.SetModelData(m_pModel);
    blended.BlendMotion(0, motion, 1.5f, 0.25f);
    ASSERT_TRUE(ref.BlendMotion(&viaRef, 1.5f, 0.25f));
    EXPECT_EQ(0, std::memcmp(&viaRef.GetPose()[0], &blended.GetPose()[0], sizeof(qel2::S_POSE)));
    direct.ReleaseAll();
    blended.ReleaseAll();
    viaRef.ReleaseAll();
}

TEST(QuaternionSlerp, FollowsD3DXOverATableOfAnglesIncludingTheLongWayRound)
{
    // Angles between the two rotations (about different axes), both signs of the dot product.
    const float angles[] = {0.0f, 0.001f, 0.3f, 0.9f, 1.4f, 2.0f, 2.6f, 3.0f, 3.14f};
    const float ts[] = {0.0f, 0.25f, 0.5f, 0.8f, 1.0f};
    for (float angle : angles) {
        for (float sign : {1.0f, -1.0f}) {
            D3DXQUATERNION qa, qb;
            // The axes differ, so even angle 0 gives two distinct rotations, with a dot product of
            // about 0.992.
            D3DXVECTOR3 axisA(0.3f, 1.0f, 0.2f), axisB(0.1f, 0.9f, -0.4f);
            D3DXQuaternionRotationAxis(&qa, &axisA, 0.4f);
            D3DXQuaternionRotationAxis(&qb, &axisB, 0.4f + angle);
            // Negating qb keeps its rotation but flips the sign of the dot product, so both cases
            // of the short-way choice are tested at each angle.
            qb *= sign;
            const S_VECTOR4 a = {qa.x, qa.y, qa.z, qa.w}, b = {qb.x, qb.y, qb.z, qb.w};
            // Picks the length tolerance below. At |d| = 0.9 the quaternions are about 25.8
            // degrees apart, and the middle of a plain lerp between them has length cos(12.9
            // degrees), about 0.975, which needs the wider 0.03.
            const float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
            for (float t : ts) {
                D3DXQUATERNION e;
                D3DXQuaternionSlerp(&e, &qa, &qb, t);
                S_VECTOR4 r;
                QuaternionSlerp(&r, a, b, t);
                // Slerp weights hold to the polynomials' error; outside |d| < 0.9 the plain lerp
                // keeps the direction but falls short of unit length by up to 1 - cos(13 deg).
                const float len = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
                EXPECT_NEAR(len, 1.0f, d < 0.9f ? 0.01f : 0.03f) << angle << " " << sign << " " << t;
                // Dividing by the length leaves the direction alone to be judged. No absolute
                // value is taken, so the result must also have the same sign as D3DX's, not just
                // be the same rotation.
                const float dir = (r.x * e.x + r.y * e.y + r.z * e.z + r.w * e.w) / len;
                EXPECT_GT(dir, 0.99995f) << angle << " " << sign << " " << t;
            }
        }
    }
    // Nearly equal quaternions give the first one exactly.
    const S_VECTOR4 a = {0.0f, 0.0f, 0.0f, 1.0f}, b = {0.0f, 0.001f, 0.0f, 0.9999995f};
    S_VECTOR4 r;
    // A blend at 0.7 would give y of about 0.0007, which the byte comparison would catch, so t
    // must have no effect here.
    QuaternionSlerp(&r, a, b, 0.7f);
    EXPECT_EQ(std::memcmp(&r, &a, sizeof(r)), 0);
}

TEST(QuaternionSlerp, MatrixFromRotationTranslationAgreesWithD3DX)
{
    D3DXQUATERNION q;
    D3DXVECTOR3 axis(0.2f, -0.7f, 0.5f);
    D3DXQuaternionRotationAxis(&q, &axis, 1.1f);
    D3DXMATRIX r, t, e;
    D3DXMatrixRotationQuaternion(&r, &q);
    D3DXMatrixTranslation(&t, 3.0f, -4.0f, 5.0f);
    // With row vectors r * t rotates first and then translates, which leaves the translation
    // unrotated in the last row.
    e = r * t;
    S_MATRIX44 out;
    // The translation's w of 9 must not reach the matrix: element 33 is still expected to be 1.
    MatrixFromRotationTranslation(&out, {q.x, q.y, q.z, q.w}, {3.0f, -4.0f, 5.0f, 9.0f});
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(out.m[i][j], e.m[i][j], 1e-6f) << i << j;
}

// The smallest valid file: duration 1, one kind-2 channel on node 0 (table at 48, channel at 64,
// curve data at 112, 144, 176 and 208; 240 bytes).
std::vector<uint8_t> SmallFile()
{
    S_A1G_MOTION m;
    m.fDuration = 1.0f;
    // The curves end at 1, the stored duration, which is just enough because the loaded duration
    // is shorter by the epsilon.
    m.channels.push_back(ConstantChannel(0, 2, 0.0f, 1.0f));
    return tools::WriteMotionFile(m);
}

TEST_F(MotionTest, EveryUnsafeFieldIsRefusedAndEveryTruncationLeavesThePoolAsItWas)
{
    const std::vector<uint8_t> good = SmallFile();
    ASSERT_EQ(good.size(), 240u);
    ASSERT_NE(LoadMotion(good), nullptr);
    // The good load is given back and the list emptied, so the free-block figure read next is for
    // a pool without this motion.
    for (qel2::CResource* r : m_Held)
        r->Release();
    m_Held.clear();
    const uint32_t free = m_pScene->GetPool().GetLargestFreeBlock();
    // Offsets count 16-byte units from the structure that holds them, and the outside cases land
    // exactly on the file's end at 240: table 16 + 14 * 16, channel 48 + 12 * 16, curve data 64 +
    // 11 * 16. A data offset of 0x10000000 units is 2^32 bytes, which wraps to 0 in 32-bit
    // arithmetic.
    const struct {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
    } cases[] = {
        {"magic", [](std::vector<uint8_t>& b) { b[1] = 'B'; }},
        {"version", [](std::vector<uint8_t>& b) { b[7] = '1'; }},
        {"size below the header", [](std::vector<uint8_t>& b) { Put32(b, 8, 2); }},
        {"size of zero", [](std::vector<uint8_t>& b) { Put32(b, 8, 0); }},
        {"size beyond the stream", [](std::vector<uint8_t>& b) { Put32(b, 8, 16); }},
        {"size of 2^32 - 1 units", [](std::vector<uint8_t>& b) { Put32(b, 8, 0xFFFFFFFFu); }},
        {"negative duration", [](std::vector<uint8_t>& b) { PutFloat(b, 16, -1.0f); }},
        {"not-a-number duration", [](std::vector<uint8_t>& b) { Put32(b, 16, 0x7FC00000u); }},
        {"table outside", [](std::vector<uint8_t>& b) { Put32(b, 32, 14); }},
        {"table offset wrapping", [](std::vector<uint8_t>& b) { Put32(b, 32, 0xFFFFFFFFu); }},
        {"entry count past the end", [](std::vector<uint8_t>& b) { b[48] = 30; }},
        {"channel outside", [](std::vector<uint8_t>& b) { Put32(b, 56, 12); }},
        {"kind 7", [](std::vector<uint8_t>& b) { Put32(b, 64, 7); }},
        {"descriptors past the end", [](std::vector<uint8_t>& b) { Put32(b, 56, 11); Put32(b, 224, 6); }},
        {"no segments", [](std::vector<uint8_t>& b) { Put32(b, 68, 0); }},
        {"segment count past the end", [](std::vector<uint8_t>& b) { Put32(b, 68, 9); }},
        {"data offset outside", [](std::vector<uint8_t>& b) { Put32(b, 72, 11); }},
        {"data offset wrapping", [](std::vector<uint8_t>& b) { Put32(b, 72, 0x10000000u); }},
        {"last end time at the duration", [](std::vector<uint8_t>& b) { PutFloat(b, 128, 1.0f - qel2::kMotionDurationEpsilon); }},
        {"last end time not a number", [](std::vector<uint8_t>& b) { Put32(b, 128, 0x7FC00000u); }},
        {"end times falling", [](std::vector<uint8_t>& b) {
             // Two segments on the first curve: ends 1.5 then 1.2.
             Put32(b, 68, 2);
             // All coefficients of a curve come before its end times, so with two segments they
             // fill 112 to 143 and the ends move from 128 to 144 and 148. Both ends lie past the
             // duration, which leaves their falling order as the reason to refuse.
             PutFloat(b, 144, 1.5f);
             PutFloat(b, 148, 1.2f);
         }},
    };
    for (const auto& c : cases) {
        // Each case changes its own copy of the good file, so changes do not add up from one case
        // to the next.
        std::vector<uint8_t> bad = good;
        c.change(bad);
        EXPECT_EQ(LoadMotion(bad), nullptr) << c.what;
        EXPECT_EQ(m_pScene->GetPool().GetLargestFreeBlock(), free) << c.what;
    }
    // Cuts at each length from 0 to 239 bytes, so the end falls once at every position within the
    // header, table, channel and curves.
    for (size_t n = 0; n < good.size(); ++n) {
        const std::vector<uint8_t> cut(good.begin(), good.begin() + n);
        EXPECT_EQ(LoadMotion(cut), nullptr) << n << " bytes";
    }
    // One check after the loop is enough, since a block left behind by an earlier cut would still
    // be missing here.
    EXPECT_EQ(m_pScene->GetPool().GetLargestFreeBlock(), free);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
