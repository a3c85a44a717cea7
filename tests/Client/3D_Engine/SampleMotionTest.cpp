// The sample motions on the sample body: every channel drives a node of the body, and the walk
// moves the feet apart and back while the root stays put.
#include <cmath>
#include <vector>

#include "Client/3D_Engine/Cloth/ClothSet.h"
#include "Client/3D_Engine/Cloth/PonytailObject.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "PoseFixture.h"
#include "tools/DataBuilder/SampleModels.h"
#include "tools/DataBuilder/SampleMotions.h"

namespace {

class SampleMotionTest : public test3d::PoseTest {
protected:
    void SetUp() override
    {
        PoseTest::SetUp();
        for (const auto& f : tools::SampleModelFiles()) {
            if (f.first != tools::kSampleBodyModelId)
                continue;
            qel2::CByteArrayInputStream stream;
            stream.Open(f.second.data(), 0, uint32_t(f.second.size()));
            m_pBody = m_pScene->LoadModelData(&stream, 1);
        }
        ASSERT_NE(m_pBody, nullptr);
        m_Held.push_back(m_pBody);
        m_Body.SetModelData(m_pBody);
        ASSERT_TRUE(m_Body.IsSkeletonValid());
        ASSERT_EQ(m_Body.GetMatrixCount(), tools::kSampleBodyNodeCount);
    }
    void TearDown() override
    {
        m_Body.ReleaseAll();
        PoseTest::TearDown();
    }

    // World position of a node after posing the body with the motion at t.
    S_VECTOR4 Pose(const qel2::CMotionData* motion, float t, uint32_t node)
    {
        m_Body.SampleMotion(0, motion, t);
        m_Body.BuildNodeMatricesFromPose(m_Body.GetPose());
        const S_MATRIX44 world = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        m_Body.UpdateWorldTransform(world);
        const S_MATRIX44& m = m_Body.GetNodeMatrices()[node];
        return {m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
    }

    qel2::CModelData* m_pBody = nullptr;
    qel2::CModelInstance m_Body;
};

TEST_F(SampleMotionTest, EveryChannelOfTheSampleMotionsDrivesABodyNodeWithKinds0246)
{
    bool kinds[7] = {};
    for (const auto& source : tools::SampleMotionSources()) {
        qel2::CMotionData* motion = LoadMotion(tools::WriteMotionFile(source.second));
        ASSERT_NE(motion, nullptr) << std::hex << source.first;
        EXPECT_NEAR(motion->GetDuration(), source.second.fDuration, 1e-4f);
        for (uint32_t e = 0; e < motion->GetEntryCount(); ++e) {
            EXPECT_GE(m_Body.MapIndex(motion->GetEntry(e)->nNode), 0);
            kinds[motion->GetChannelKind(*motion->GetEntry(e))] = true;
        }
    }
    EXPECT_TRUE(kinds[0] && kinds[2] && kinds[4] && kinds[6]);
}

TEST_F(SampleMotionTest, TheWalkSwingsTheFeetOppositeWaysAndBobsThePelvis)
{
    qel2::CMotionData* walk = nullptr;
    for (const auto& source : tools::SampleMotionSources())
        if (source.first == tools::kSampleWalkMotionId)
            walk = LoadMotion(tools::WriteMotionFile(source.second));
    ASSERT_NE(walk, nullptr);
    const uint32_t leftFoot = 17, rightFoot = 21, hips = 1, root = 0;
    const S_VECTOR4 l0 = Pose(walk, 0.25f, leftFoot), r0 = Pose(walk, 0.25f, rightFoot);
    const S_VECTOR4 l1 = Pose(walk, 0.75f, leftFoot), r1 = Pose(walk, 0.75f, rightFoot);
    // A quarter cycle in, the feet are apart along z and the other way round half a cycle later.
    EXPECT_GT(std::fabs(l0.z - r0.z), 20.0f);
    EXPECT_LT((l0.z - r0.z) * (l1.z - r1.z), 0.0f);
    EXPECT_NEAR(l0.z, r1.z, 1.0f) << "mirrored steps";
    const S_VECTOR4 h0 = Pose(walk, 0.0f, hips), h1 = Pose(walk, 0.25f, hips);
    EXPECT_NEAR(h0.y, 95.0f, 0.05f);
    EXPECT_NEAR(h1.y, 97.0f, 0.05f);
    const S_VECTOR4 o = Pose(walk, 0.4f, root);
    EXPECT_EQ(o.x, 0.0f);
    EXPECT_EQ(o.y, 0.0f);
}

TEST_F(SampleMotionTest, TheHairPartHangsFromTheHeadOfTheWalkingBody)
{
    qel2::CModelData* hairData = nullptr;
    for (const auto& f : tools::SampleModelFiles())
        if (f.first == tools::kSampleHairModelId) {
            qel2::CByteArrayInputStream stream;
            stream.Open(f.second.data(), 0, uint32_t(f.second.size()));
            hairData = m_pScene->LoadModelData(&stream, 1);
        }
    ASSERT_NE(hairData, nullptr);
    m_Held.push_back(hairData);
    qel2::CModelInstance hair;
    hair.SetModelData(hairData);
    hair.SetParent(&m_Body);
    ASSERT_TRUE(hair.IsSkeletonValid());
    ASSERT_EQ(hair.GetMatrixCount(), tools::kSampleHairNodeCount);

    // In rest, the chain's last node sits where the model's bind pose put it: through the head
    // and down the body's records.
    S_MATRIX44 rest;
    ASSERT_NE(hair.GetNodeRestMatrix(4, &rest), nullptr);
    EXPECT_NEAR(rest.m[3][1], 158.0f + 12.0f - 20.0f, 1e-4f);
    EXPECT_NEAR(rest.m[3][2], -6.0f - 8.0f, 1e-4f);

    qel2::CMotionData* idle = nullptr;
    for (const auto& source : tools::SampleMotionSources())
        if (source.first == tools::kSampleIdleMotionId)
            idle = LoadMotion(tools::WriteMotionFile(source.second));
    ASSERT_NE(idle, nullptr);
    const uint32_t head = tools::kSampleBodyHeadIndex;
    for (float t : {0.0f, 0.5f}) {
        Pose(idle, t, head);
        hair.BuildNodeMatrices();
        hair.UpdateWorldTransform(S_MATRIX44{});
        // The root follows the turning head: its offset (0, 12, -6) taken through the head's matrix.
        const S_MATRIX44& h = m_Body.GetNodeMatrices()[head];
        const S_MATRIX44& r = hair.GetNodeMatrices()[0];
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(r.m[3][c], 12.0f * h.m[1][c] - 6.0f * h.m[2][c] + h.m[3][c], 1e-3f) << t << " " << c;
    }
    hair.ReleaseAll();
}

TEST_F(SampleMotionTest, TheHairPonytailSwingsBehindTheWalkingHeadKeepingItsLengthsAndClearOfTheHead)
{
    qel2::CModelData* hairData = nullptr;
    for (const auto& f : tools::SampleModelFiles())
        if (f.first == tools::kSampleHairModelId) {
            qel2::CByteArrayInputStream stream;
            stream.Open(f.second.data(), 0, uint32_t(f.second.size()));
            hairData = m_pScene->LoadModelData(&stream, 1);
        }
    ASSERT_NE(hairData, nullptr);
    m_Held.push_back(hairData);
    qel2::CMotionData* walk = nullptr;
    for (const auto& source : tools::SampleMotionSources())
        if (source.first == tools::kSampleWalkMotionId)
            walk = LoadMotion(tools::WriteMotionFile(source.second));
    ASSERT_NE(walk, nullptr);
    qel2::CModelInstance hair;
    hair.SetModelData(hairData);
    hair.SetParent(&m_Body);
    std::vector<uint8_t> memory(1u << 20);
    qel2::CMemoryAllocator heap;
    heap.Init(memory.data(), uint32_t(memory.size()), 4, 4, 16);
    Pose(walk, 0.0f, 0);
    hair.BuildNodeMatrices();
    qel2::CClothSet* set = qel2::CClothSet::Create(&hair, &hair, &heap, 0);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetClothCount(), 0u);
    ASSERT_EQ(set->GetPonytailCount(), 1u);
    set->BindParentModel(m_pBody);
    set->SetActive(true);
    set->ResetAll();
    // The head sphere and the back cylinder, named through the body's node table.
    EXPECT_EQ(set->GetPonytail(0)->GetBindingCount(), 2u);

    const float segment = std::sqrt(29.0f);   // 5 down and 2 back between nodes
    const uint32_t head = tools::kSampleBodyHeadIndex;
    float deepest = 1e9f, farthest = 0.0f;
    for (int f = 0; f < 120; ++f) {
        // Two walk cycles while the body moves forward along +z.
        const float t = float(f) / 60.0f;
        m_Body.SampleMotion(0, walk, t - float(int(t)));
        m_Body.BuildNodeMatricesFromPose(m_Body.GetPose());
        S_MATRIX44 world = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        world.m[3][2] = 150.0f * t;
        m_Body.UpdateWorldTransform(world);
        hair.BuildNodeMatrices();
        hair.UpdateWorldTransform(world);
        set->Step(f == 0 ? 0.1f : 1.0f / 60.0f);
        const S_MATRIX44& h = m_Body.GetNodeMatrices()[head];
        // The head shape's centre: (0, 4, 3) in the head's frame; radius 7.
        S_VECTOR4 centre;
        for (int c = 0; c < 3; ++c)
            (&centre.x)[c] = 4.0f * h.m[1][c] + 3.0f * h.m[2][c] + h.m[3][c];
        const S_MATRIX44* nodes = hair.GetNodeMatrices();
        for (uint32_t k = 1; k < tools::kSampleHairNodeCount; ++k) {
            const S_MATRIX44& a = nodes[k - 1];
            const S_MATRIX44& b = nodes[k];
            const float dx = b.m[3][0] - a.m[3][0], dy = b.m[3][1] - a.m[3][1], dz = b.m[3][2] - a.m[3][2];
            ASSERT_TRUE(std::isfinite(dx + dy + dz)) << "frame " << f << " node " << k;
            EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), segment, 0.1f * segment) << "frame " << f;
            const float cx = b.m[3][0] - centre.x, cy = b.m[3][1] - centre.y, cz = b.m[3][2] - centre.z;
            deepest = std::fmin(deepest, std::sqrt(cx * cx + cy * cy + cz * cz));
            // Behind the head: the hair stays on the back side of the head's frame.
            const float back = (b.m[3][0] - h.m[3][0]) * h.m[2][0] + (b.m[3][1] - h.m[3][1]) * h.m[2][1] +
                               (b.m[3][2] - h.m[3][2]) * h.m[2][2];
            EXPECT_LT(back, 0.0f) << "frame " << f << " node " << k;
        }
        // How far the free end swings away from its rest place below the head.
        const S_MATRIX44& end = nodes[tools::kSampleHairNodeCount - 1];
        S_VECTOR4 rest;
        for (int c = 0; c < 3; ++c)
            (&rest.x)[c] = -8.0f * h.m[1][c] - 14.0f * h.m[2][c] + h.m[3][c];
        const float ex = end.m[3][0] - rest.x, ey = end.m[3][1] - rest.y, ez = end.m[3][2] - rest.z;
        farthest = std::fmax(farthest, std::sqrt(ex * ex + ey * ey + ez * ez));
    }
    EXPECT_GT(deepest, 7.0f - 0.5f) << "no node sinks into the head shape";
    EXPECT_GT(farthest, 0.5f) << "the chain swings";
    EXPECT_LT(farthest, 20.0f) << "the swing limits hold it near its rest place";
    set->Destroy();
    hair.ReleaseAll();
}

} // namespace
