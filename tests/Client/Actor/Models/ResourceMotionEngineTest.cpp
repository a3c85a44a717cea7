// The program's motion engine on the sample body: motions come from the resource manager's motion
// slot and are shared by counted handles; a sampled pose is the whole skeleton, the motion's
// nodes as the motion has them and every other node (the grip nodes among them) at rest, however
// the last sample left the instance; a blend moves every node towards the blended motion's pose;
// the written pose becomes the body's local node matrices.
#include "Client/3D_Engine/Scene/EngineMath.h"
#include "Client/Actor/Models/ModelAttachment.h"
#include "Client/Actor/Models/ResourceMotionEngine.h"
#include "Client/Actor/ModelTestSupport.h"
#include "tools/DataWriters/Models/MotionFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr int kMotionType = 2;
constexpr int32_t kLiftMotion = 0x01030101;
constexpr int32_t kTurnMotion = 0x01030102;
constexpr int32_t kMissingMotion = 0x01030103;
constexpr int kHips = 1;
constexpr int kRightGrip = 33;
// A quarter turn about y.
constexpr float kTurn[4] = {0.0f, 0.70710678f, 0.0f, 0.70710678f};

// One channel of kind 4 (rotation and translation) or 2 (rotation), constant over one second.
std::vector<uint8_t> ConstantMotion(uint32_t node, const float rotation[4], const float* translation)
{
    tools::S_A1G_MOTION m;
    m.fDuration = 1.0f;
    tools::S_A1G_CHANNEL c;
    c.nNode = node;
    c.nKind = translation ? 4 : 2;
    for (int i = 0; i < 4; ++i)
        c.curves.push_back(tools::ConstantCurve(rotation[i], 1.0f));
    for (int i = 0; translation && i < 3; ++i)
        c.curves.push_back(tools::ConstantCurve(translation[i], 1.0f));
    m.channels.push_back(c);
    return tools::WriteMotionFile(m);
}

S_VECTOR4 Vec(const float* v)
{
    return {v[0], v[1], v[2], v[3]};
}

void ExpectNear(const S_VECTOR4& expected, const S_VECTOR4& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-4f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-4f) << what;
    EXPECT_NEAR(expected.w, actual.w, 1e-4f) << what;
}

class ResourceMotionEngineTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        modeltest::ModelTest::SetUp();
        if (HasFatalFailure())
            return;
        const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const float lifted[3] = {0.0f, 120.0f, 0.0f};
        Insert(kLiftMotion, ConstantMotion(kHips, identity, lifted));
        Insert(kTurnMotion, ConstantMotion(kRightGrip, kTurn, nullptr));
        ASSERT_TRUE(m_Body.SetModel(modeltest::kBodyId));
        ASSERT_TRUE(m_Body.PrepareFrame(0, m_Arena));
        m_Body.BuildNodeMatrices();
        qel2::CModelInstance* pose = m_Body.GetPoseInstance();
        ASSERT_NE(nullptr, pose);
        m_Skeleton.nBoneCount = static_cast<int32_t>(pose->GetNodeCount());
        m_Skeleton.pEngineSkeleton = pose;
        m_Rest.assign(pose->GetNodeRecords(), pose->GetNodeRecords() + pose->GetNodeCount());
        m_RestMatrices.assign(pose->GetNodeMatrices(), pose->GetNodeMatrices() + pose->GetNodeCount());
        m_Pose.resize(pose->GetNodeCount());
    }
    void TearDown() override
    {
        for (MotionHandle h : m_Handles)
            m_Engine.ReleaseMotion(h);
        m_Body.ReleaseResources();
        modeltest::ModelTest::TearDown();
    }

    void Insert(int32_t id, const std::vector<uint8_t>& bytes)
    {
        qel2::CByteArrayInputStream stream;
        stream.Open(bytes.data(), 0, uint32_t(bytes.size()));
        qel2::CMotionData* motion = m_pScene->LoadMotionData(&stream);
        ASSERT_NE(nullptr, motion);
        CResourceRef ref;
        m_Manager.GetSlot(kMotionType)->Insert(static_cast<uint32_t>(id), motion, ref);
    }
    MotionHandle Acquire(int32_t id)
    {
        MotionHandle h = m_Engine.AcquireMotion(id);
        if (h)
            m_Handles.push_back(h);
        return h;
    }
    S_VECTOR4 RestRotation(int node) const { return Vec(m_Rest[node].afRotation); }

    CResourceMotionEngine m_Engine;
    CModelAttachment m_Body;
    S_MOTION_SKELETON m_Skeleton;
    std::vector<qel2::S_MODEL_NODE> m_Rest;
    std::vector<S_MATRIX44> m_RestMatrices;
    std::vector<S_BONE_POSE> m_Pose;
    std::vector<MotionHandle> m_Handles;
    std::vector<uint8_t> m_Block = std::vector<uint8_t>(1u << 16);
    S_RENDER_SCRATCH m_Arena = {m_Block.data(), 0, 1u << 16};
};

TEST_F(ResourceMotionEngineTest, MotionsComeFromTheMotionSlotAndCountedHandlesShareOneReference)
{
    EXPECT_EQ(nullptr, m_Engine.AcquireMotion(kMissingMotion));
    CResourceRef cached;
    ASSERT_TRUE(m_Manager.GetSlot(kMotionType)->Find(static_cast<uint32_t>(kLiftMotion), cached));
    const int32_t before = cached.Get()->GetRefCount();
    MotionHandle h = m_Engine.AcquireMotion(kLiftMotion);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(before + 1, cached.Get()->GetRefCount());
    // The loaded length: one second less the loader's guard.
    EXPECT_NEAR(1.0f, m_Engine.GetMotionLength(h), 1e-4f);
    m_Engine.AddMotionRef(h);
    m_Engine.ReleaseMotion(h);
    EXPECT_EQ(before + 1, cached.Get()->GetRefCount());
    EXPECT_NEAR(1.0f, m_Engine.GetMotionLength(h), 1e-4f);
    m_Engine.ReleaseMotion(h);
    EXPECT_EQ(before, cached.Get()->GetRefCount());
    EXPECT_EQ(0.0f, m_Engine.GetMotionLength(nullptr));
}

TEST_F(ResourceMotionEngineTest, ASampledPoseHoldsTheMotionsNodesAndEveryOtherNodeAtRest)
{
    MotionHandle lift = Acquire(kLiftMotion);
    MotionHandle turn = Acquire(kTurnMotion);
    ASSERT_NE(nullptr, lift);
    ASSERT_NE(nullptr, turn);

    m_Engine.SampleMotion(turn, 0.5f, m_Skeleton, m_Pose.data());
    ExpectNear(Vec(kTurn), m_Pose[kRightGrip].vRotation, "the turned grip");
    EXPECT_NEAR(95.0f, m_Pose[kHips].vTranslation.y, 1e-4f);

    // The grip turned by the last sample is back at rest: this motion has no channel for it.
    m_Engine.SampleMotion(lift, 0.5f, m_Skeleton, m_Pose.data());
    EXPECT_NEAR(120.0f, m_Pose[kHips].vTranslation.y, 1e-4f);
    ExpectNear(RestRotation(kRightGrip), m_Pose[kRightGrip].vRotation, "the grip at rest");
    EXPECT_NEAR(-7.0f, m_Pose[kRightGrip].vTranslation.y, 1e-4f);
    EXPECT_NEAR(0.5f, m_Pose[kRightGrip].vTranslation.z, 1e-4f);

    // Written out: the hips' local matrix is lifted, every other node's is its rest matrix.
    m_Engine.WritePose(m_Skeleton, m_Pose.data());
    const S_MATRIX44* nodes = m_Body.GetNodeMatrices();
    ASSERT_NE(nullptr, nodes);
    EXPECT_NEAR(120.0f, nodes[kHips].m[3][1], 1e-4f);
    for (size_t k = 0; k < m_RestMatrices.size(); ++k) {
        if (k == static_cast<size_t>(kHips))
            continue;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(m_RestMatrices[k].m[r][c], nodes[k].m[r][c], 1e-4f) << "node " << k;
    }
}

TEST_F(ResourceMotionEngineTest, ABlendMovesEveryNodeTowardsTheBlendedMotionsWholePose)
{
    MotionHandle lift = Acquire(kLiftMotion);
    MotionHandle turn = Acquire(kTurnMotion);
    ASSERT_NE(nullptr, lift);
    ASSERT_NE(nullptr, turn);
    for (float weight : {0.0f, 0.25f, 1.0f}) {
        SCOPED_TRACE(weight);
        m_Engine.SampleMotion(lift, 0.0f, m_Skeleton, m_Pose.data());
        m_Engine.BlendMotion(turn, 0.0f, m_Skeleton, m_Pose.data(), weight);
        // The hips go back towards rest, where the turn leaves them; the grip turns.
        EXPECT_NEAR(120.0f + (95.0f - 120.0f) * weight, m_Pose[kHips].vTranslation.y, 1e-4f);
        S_VECTOR4 grip;
        QuaternionSlerp(&grip, RestRotation(kRightGrip), Vec(kTurn), weight);
        ExpectNear(grip, m_Pose[kRightGrip].vRotation, "the grip");
    }
}

TEST_F(ResourceMotionEngineTest, ASkeletonRecordLargerThanTheBodyTouchesOnlyTheBodysNodes)
{
    MotionHandle lift = Acquire(kLiftMotion);
    ASSERT_NE(nullptr, lift);
    const size_t nodes = m_Pose.size();
    std::vector<S_BONE_POSE> pose(nodes + 40);
    pose[nodes].vTranslation = {7.0f, 7.0f, 7.0f, 7.0f};
    S_MOTION_SKELETON larger = m_Skeleton;
    larger.nBoneCount = static_cast<int32_t>(pose.size());
    m_Engine.SampleMotion(lift, 0.5f, larger, pose.data());
    m_Engine.BlendMotion(lift, 0.5f, larger, pose.data(), 0.5f);
    m_Engine.WritePose(larger, pose.data());
    EXPECT_EQ(7.0f, pose[nodes].vTranslation.x);
    EXPECT_NEAR(120.0f, pose[kHips].vTranslation.y, 1e-4f);
    // Without an engine skeleton nothing is sampled or written.
    S_MOTION_SKELETON none;
    none.nBoneCount = 4;
    pose[kHips].vTranslation.y = -1.0f;
    m_Engine.SampleMotion(lift, 0.5f, none, pose.data());
    m_Engine.WritePose(none, pose.data());
    EXPECT_EQ(-1.0f, pose[kHips].vTranslation.y);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
