// The sample motions on the sample body: every channel drives a node of the body, and the walk
// moves the feet apart and back while the root stays put; the gestures, the dying, the animals'
// motions on their own skeletons, and the cape part's cloth set.
#include <cmath>
#include <vector>

#include "Client/3D_Engine/Cloth/ClothObject.h"
#include "Client/3D_Engine/Cloth/ClothSet.h"
#include "Client/3D_Engine/Cloth/PonytailObject.h"
#include "Client/3D_Engine/MemoryAllocator.h"
#include "PoseFixture.h"
#include "tools/DataBuilder/Characters/SampleCapeModel.h"
#include "tools/DataBuilder/Characters/SampleCreatures.h"
#include "tools/DataBuilder/Characters/SampleModels.h"
#include "tools/DataBuilder/Characters/SampleMotions.h"

namespace CALYXO_TEST_FILE {

namespace {

// Loads the generated sample models and motions, poses an instance at a chosen time and judges
// each motion by where its node matrices end up. The fixture keeps one body instance, m_Body,
// ready for every test, and Pose or PoseOf turns a motion, a time and a node index into a
// position. Tests that need another model make a local instance and release it themselves, while
// the loaded data stays in m_Held. A part that hangs from the body reads the body's matrices, so
// the body has to be posed first, then the part built, and only then the cloth set stepped.
class SampleMotionTest : public test3d::PoseTest {
protected:
    // The base fixture goes first because the load below needs its scene. A failed ASSERT in here
    // makes gtest skip the test body, so the tests can use m_Body without checking it again.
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
        // The pointer goes into m_Held only after the null check, so a failed load leaves no null
        // entry there.
        m_Held.push_back(m_pBody);
        m_Body.SetModelData(m_pBody);
        ASSERT_TRUE(m_Body.IsSkeletonValid());
        ASSERT_EQ(m_Body.GetMatrixCount(), tools::kSampleBodyNodeCount);
    }
    void TearDown() override
    {
        // The instance lets go of the model data before the base tear-down, which is as long as
        // the held data lasts.
        m_Body.ReleaseAll();
        PoseTest::TearDown();
    }

    // World position of a node after posing the body with the motion at t.
    S_VECTOR4 Pose(const qel2::CMotionData* motion, float t, uint32_t node) { return PoseOf(m_Body, motion, t, node); }
    // Samples the motion into the instance's pose, builds the node matrices from that pose, then
    // places them with an identity world, so the result is in the model's own space. The position
    // is row 3 of the node's matrix, as vectors are rows here. The instance stays posed
    // afterwards, and callers rely on that to read further matrices. It is static and takes the
    // instance so that the animals can use it as well as m_Body.
    static S_VECTOR4 PoseOf(qel2::CModelInstance& instance, const qel2::CMotionData* motion, float t, uint32_t node)
    {
        instance.SampleMotion(0, motion, t);
        instance.BuildNodeMatricesFromPose(instance.GetPose());
        const S_MATRIX44 world = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        instance.UpdateWorldTransform(world);
        const S_MATRIX44& m = instance.GetNodeMatrices()[node];
        return {m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
    }
    // The sample motion of the file id, loaded; held until tear-down.
    qel2::CMotionData* Motion(uint32_t id)
    {
        // Searches the source list by id, writes the match out as a motion file in memory and
        // loads that, so the file writer is exercised too. An unknown id gives null, which the
        // callers catch with an ASSERT.
        for (const auto& source : tools::SampleMotionSources())
            if (source.first == id)
                return LoadMotion(tools::WriteMotionFile(source.second));
        return nullptr;
    }
    // The sample model of the file id, loaded; held until tear-down.
    qel2::CModelData* Model(uint32_t id)
    {
        for (const auto& f : tools::SampleModelFiles())
            if (f.first == id) {
                // The stream reads straight from the bytes of f, so the load has to happen inside
                // this iteration, while they are in reach.
                qel2::CByteArrayInputStream stream;
                stream.Open(f.second.data(), 0, uint32_t(f.second.size()));
                qel2::CModelData* model = m_pScene->LoadModelData(&stream, 1);
                if (model)
                    m_Held.push_back(model);
                // A failed load returns null just as an unknown id does; only a model that loaded
                // is added to m_Held.
                return model;
            }
        return nullptr;
    }

    qel2::CModelData* m_pBody = nullptr;
    qel2::CModelInstance m_Body;
};

TEST_F(SampleMotionTest, EveryChannelOfTheSampleMotionsDrivesABodyNodeWithKinds0246)
{
    // Indexed by channel kind, 0 to 6, and gathered over all the motions, so no single motion has
    // to use all four kinds asked for at the end.
    bool kinds[7] = {};
    for (const auto& source : tools::SampleMotionSources()) {
        qel2::CMotionData* motion = LoadMotion(tools::WriteMotionFile(source.second));
        ASSERT_NE(motion, nullptr) << std::hex << source.first;
        EXPECT_NEAR(motion->GetDuration(), source.second.fDuration, 1e-4f);
        for (uint32_t e = 0; e < motion->GetEntryCount(); ++e) {
            // A negative index would mean that the channel names a node the body does not have.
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
    // These are plain indices into the body's node order; if nodes are added or moved in the
    // sample body, they must be changed here and in the death test.
    const uint32_t leftFoot = 17, rightFoot = 21, hips = 1, root = 0;
    const S_VECTOR4 l0 = Pose(walk, 0.25f, leftFoot), r0 = Pose(walk, 0.25f, rightFoot);
    const S_VECTOR4 l1 = Pose(walk, 0.75f, leftFoot), r1 = Pose(walk, 0.75f, rightFoot);
    // A quarter cycle in, the feet are apart along z and the other way round half a cycle later.
    EXPECT_GT(std::fabs(l0.z - r0.z), 20.0f);
    // The product is negative only if the gap between the feet changes sign: a gap of 24 and then
    // -24 gives -576, while two gaps of 24 would give 576.
    EXPECT_LT((l0.z - r0.z) * (l1.z - r1.z), 0.0f);
    EXPECT_NEAR(l0.z, r1.z, 1.0f) << "mirrored steps";
    // The hips stand at 95 when the cycle starts and are 2 units higher a quarter cycle later,
    // when the feet are apart.
    const S_VECTOR4 h0 = Pose(walk, 0.0f, hips), h1 = Pose(walk, 0.25f, hips);
    EXPECT_NEAR(h0.y, 95.0f, 0.05f);
    EXPECT_NEAR(h1.y, 97.0f, 0.05f);
    // The comparison has no tolerance: x and y of the root must come out as exact zeros in the
    // middle of the walk.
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
    // From here on the hair takes its place from m_Body, so m_Body must be posed before each build
    // of the hair.
    hair.SetParent(&m_Body);
    ASSERT_TRUE(hair.IsSkeletonValid());
    ASSERT_EQ(hair.GetMatrixCount(), tools::kSampleHairNodeCount);

    // In rest, the chain's last node sits where the model's bind pose put it: through the head
    // and down the body's records.
    S_MATRIX44 rest;
    // Node 4 is four links below the hair's root. Each link goes 5 down and 2 back, which makes
    // the 20 and the 8 below; 12 and -6 are the root's offset from the head. The node therefore
    // rests at y 150 and z -14.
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
        // Called for its effect on m_Body's matrices, which the hair reads next; the returned
        // position is not needed.
        Pose(idle, t, head);
        hair.BuildNodeMatrices();
        // The expected value below is built from the head's matrix alone, so for an instance with
        // a parent this argument must not show in the result.
        hair.UpdateWorldTransform(S_MATRIX44{});
        // The root follows the turning head: its offset (0, 12, -6) taken through the head's matrix.
        const S_MATRIX44& h = m_Body.GetNodeMatrices()[head];
        const S_MATRIX44& r = hair.GetNodeMatrices()[0];
        // Row 1 is the head's up axis, row 2 its forward axis and row 3 its position; the offset
        // has no x part, so row 0 drops out. For an unturned head at height 158 the y value is 12
        // * 1 - 6 * 0 + 158 = 170.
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
    // The heap hands out memory from this vector, so the vector must outlive the set, and the set
    // is destroyed before the function ends.
    std::vector<uint8_t> memory(1u << 20);
    qel2::CMemoryAllocator heap;
    heap.Init(memory.data(), uint32_t(memory.size()), 4, 4, 16);
    // The body is posed and the hair built before Create, so the set is made over matrices that
    // are already filled.
    Pose(walk, 0.0f, 0);
    hair.BuildNodeMatrices();
    qel2::CClothSet* set = qel2::CClothSet::Create(&hair, &hair, &heap, 0);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetClothCount(), 0u);
    // This one is an ASSERT because GetPonytail(0) is used below.
    ASSERT_EQ(set->GetPonytailCount(), 1u);
    // The colliders sit on the body, not on the hair, so they can be bound only once the set is
    // given the body's model data. Activation and the reset follow before the first Step.
    set->BindParentModel(m_pBody);
    set->SetActive(true);
    set->ResetAll();
    // The head sphere and the back cylinder, named through the body's node table.
    EXPECT_EQ(set->GetPonytail(0)->GetBindingCount(), 2u);

    const float segment = std::sqrt(29.0f);   // 5 down and 2 back between nodes
    const uint32_t head = tools::kSampleBodyHeadIndex;
    // Both are running extremes over all frames: deepest is the smallest distance of a node from
    // the head shape's centre, farthest the largest distance of the free end from its rest place.
    float deepest = 1e9f, farthest = 0.0f;
    for (int f = 0; f < 120; ++f) {
        // Two walk cycles while the body moves forward along +z.
        const float t = float(f) / 60.0f;
        // Taking off the whole part wraps the time into one cycle: frame 90 has t = 1.5 and
        // samples the walk at 0.5.
        m_Body.SampleMotion(0, walk, t - float(int(t)));
        m_Body.BuildNodeMatricesFromPose(m_Body.GetPose());
        S_MATRIX44 world = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        // The walk leaves the root in place, so the forward speed has to come from the world
        // matrix: 150 units a second, or 2.5 a frame.
        world.m[3][2] = 150.0f * t;
        m_Body.UpdateWorldTransform(world);
        hair.BuildNodeMatrices();
        hair.UpdateWorldTransform(world);
        // Step comes after both instances are placed for this frame, and the checks below read the
        // hair's matrices after it. The first step is 0.1 s, as long as six ordinary frames.
        set->Step(f == 0 ? 0.1f : 1.0f / 60.0f);
        const S_MATRIX44& h = m_Body.GetNodeMatrices()[head];
        // The head shape's centre: (0, 4, 3) in the head's frame; radius 7.
        S_VECTOR4 centre;
        for (int c = 0; c < 3; ++c)
            (&centre.x)[c] = 4.0f * h.m[1][c] + 3.0f * h.m[2][c] + h.m[3][c];
        const S_MATRIX44* nodes = hair.GetNodeMatrices();
        // Starts at 1 because node 0 is the root fixed to the head, and every link is measured
        // from the node before it.
        for (uint32_t k = 1; k < tools::kSampleHairNodeCount; ++k) {
            const S_MATRIX44& a = nodes[k - 1];
            const S_MATRIX44& b = nodes[k];
            const float dx = b.m[3][0] - a.m[3][0], dy = b.m[3][1] - a.m[3][1], dz = b.m[3][2] - a.m[3][2];
            // One NaN or infinite part makes the whole sum non-finite. The test has to stop here,
            // since fmin and fmax pass over a NaN and would hide it from the checks after the
            // loop.
            ASSERT_TRUE(std::isfinite(dx + dy + dz)) << "frame " << f << " node " << k;
            // A link is about 5.39 long, so a tenth either way allows roughly 4.85 to 5.92.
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
        // The rest place in the head's frame is the root's (0, 12, -6) plus four links of (0, -5,
        // -2), which is (0, -8, -14).
        for (int c = 0; c < 3; ++c)
            (&rest.x)[c] = -8.0f * h.m[1][c] - 14.0f * h.m[2][c] + h.m[3][c];
        const float ex = end.m[3][0] - rest.x, ey = end.m[3][1] - rest.y, ez = end.m[3][2] - rest.z;
        farthest = std::fmax(farthest, std::sqrt(ex * ex + ey * ey + ez * ez));
    }
    EXPECT_GT(deepest, 7.0f - 0.5f) << "no node sinks into the head shape";
    // Without this lower bound a chain that merely followed the head stiffly would pass the other
    // checks.
    EXPECT_GT(farthest, 0.5f) << "the chain swings";
    EXPECT_LT(farthest, 20.0f) << "the swing limits hold it near its rest place";
    // The set was created on the hair instance and out of the heap, so it goes before both.
    set->Destroy();
    hair.ReleaseAll();
}

TEST_F(SampleMotionTest, TheDeathMotionLaysThePersonOnTheGroundAndHoldsHimThere)
{
    qel2::CMotionData* death = Motion(tools::kSampleDeathMotionId);
    ASSERT_NE(death, nullptr);
    const uint32_t head = tools::kSampleBodyHeadIndex, hips = 1, leftFoot = 17;
    EXPECT_GT(Pose(death, 0.0f, head).y, 150.0f) << "standing at the start";
    // Both positions are copies, so posing the same body again does not alter them. The two times
    // are 30 seconds apart, which makes any slow drift of the lying body show.
    const S_VECTOR4 down = Pose(death, 5.0f, head), later = Pose(death, 35.0f, head);
    EXPECT_LT(down.y, 30.0f) << "the head is on the ground";
    EXPECT_GT(down.y, 0.0f) << "and not under it";
    EXPECT_LT(Pose(death, 5.0f, hips).y, 25.0f);
    EXPECT_LT(Pose(death, 5.0f, leftFoot).y, 25.0f);
    EXPECT_NEAR(down.x, later.x, 0.01f) << "the body lies still";
    EXPECT_NEAR(down.y, later.y, 0.01f);
    EXPECT_NEAR(down.z, later.z, 0.01f);
    EXPECT_GT(death->GetDuration(), 30.0f) << "the looping action does not stand the body up during a run";
}

TEST_F(SampleMotionTest, TheIdleGesturesTurnTheHeadBothWaysAndRaiseTheArmsOverIt)
{
    qel2::CMotionData* look = Motion(tools::kSampleLookAroundMotionId);
    qel2::CMotionData* stretch = Motion(tools::kSampleStretchMotionId);
    ASSERT_NE(look, nullptr);
    ASSERT_NE(stretch, nullptr);
    const uint32_t head = tools::kSampleBodyHeadIndex;
    // The head's forward axis (its z row) swings to one side, then the other.
    float least = 1.0f, most = -1.0f;
    for (int k = 0; k <= 20; ++k) {
        Pose(look, look->GetDuration() * float(k) / 20.0f, head);
        // For a head that only turns, this is the sine of the turn, so the limits of 0.5 and -0.5
        // ask for more than 30 degrees to each side.
        const float side = m_Body.GetNodeMatrices()[head].m[2][0];
        least = std::fmin(least, side);
        most = std::fmax(most, side);
    }
    EXPECT_GT(most, 0.5f);
    EXPECT_LT(least, -0.5f);
    // The arms are expected at their highest halfway through, and the hands are compared with the
    // head at that same moment, because the head may move too.
    const float mid = 0.5f * stretch->GetDuration();
    const float top = Pose(stretch, mid, head).y;
    EXPECT_GT(Pose(stretch, mid, tools::kSampleBodyLeftHandNode).y, top);
    EXPECT_GT(Pose(stretch, mid, tools::kSampleBodyRightHandNode).y, top);
    EXPECT_LT(Pose(stretch, 0.0f, tools::kSampleBodyRightHandNode).y, 100.0f) << "the arms hang at the start";
}

TEST_F(SampleMotionTest, TheAnimalsStandOnTheirPawsWalkOnDiagonalPairsAndFallOnTheirSide)
{
    qel2::CMotionData* idle = Motion(tools::kSampleCreatureIdleMotionId);
    qel2::CMotionData* walk = Motion(tools::kSampleCreatureWalkMotionId);
    qel2::CMotionData* death = Motion(tools::kSampleCreatureDeathMotionId);
    ASSERT_TRUE(idle && walk && death);
    const struct {
        uint32_t model;
        float pelvis;
    } animals[] = {{tools::kSampleWolfModelId, tools::kSampleWolfPelvisHeight},
                   {tools::kSampleDeerModelId, tools::kSampleDeerPelvisHeight}};
    // Each leg's paw is two nodes after the leg's first node. The order front left, front right,
    // back left, back right is relied on by the walk check below.
    const uint32_t paws[4] = {tools::CREATURE_FRONT_LEFT + 2, tools::CREATURE_FRONT_RIGHT + 2,
                              tools::CREATURE_BACK_LEFT + 2, tools::CREATURE_BACK_RIGHT + 2};
    for (const auto& a : animals) {
        qel2::CModelData* data = Model(a.model);
        ASSERT_NE(data, nullptr) << std::hex << a.model;
        qel2::CModelInstance animal;
        animal.SetModelData(data);
        ASSERT_TRUE(animal.IsSkeletonValid());
        ASSERT_EQ(animal.GetMatrixCount(), uint32_t(tools::CREATURE_NODE_COUNT));
        for (uint32_t paw : paws) {
            const S_VECTOR4 p = PoseOf(animal, idle, 1.0f, paw);
            EXPECT_GE(p.y, 0.0f) << std::hex << a.model << std::dec << " paw " << paw;
            EXPECT_LT(p.y, 6.0f) << std::hex << a.model << std::dec << " paw " << paw;
        }
        EXPECT_NEAR(PoseOf(animal, idle, 1.0f, tools::CREATURE_PELVIS).y, a.pelvis, 0.5f);
        // A quarter into the walk the left fore and right hind paws step one way, the other
        // pair the other.
        const float t = 0.25f * walk->GetDuration();
        const float fl = PoseOf(animal, walk, t, paws[0]).z, fr = PoseOf(animal, walk, t, paws[1]).z;
        const float bl = PoseOf(animal, walk, t, paws[2]).z, br = PoseOf(animal, walk, t, paws[3]).z;
        EXPECT_GT(std::fabs(fl - fr), 10.0f) << std::hex << a.model;
        // The sign is positive when the front left and back right paws lead together: gaps of 12
        // and 12 give 144. If both left paws moved together, the second gap would be -12 and the
        // product -144.
        EXPECT_GT((fl - fr) * (br - bl), 0.0f) << std::hex << a.model << " diagonal pairs";
        // Dead, the spine lies low and to one side, and stays there.
        const S_VECTOR4 spine = PoseOf(animal, death, 10.0f, tools::CREATURE_SPINE);
        EXPECT_LT(spine.y, 30.0f) << std::hex << a.model;
        EXPECT_GT(spine.y, 5.0f) << std::hex << a.model;
        // The limit scales with the animal: the spine must have gone towards negative x by more
        // than half the standing height of the pelvis.
        EXPECT_LT(spine.x, -0.5f * a.pelvis) << std::hex << a.model << " on its side";
        EXPECT_NEAR(PoseOf(animal, death, 35.0f, tools::CREATURE_SPINE).y, spine.y, 0.01f);
        // The instance lives for one pass of the loop only, so it is released here; its model data
        // stays in m_Held.
        animal.ReleaseAll();
    }
}

TEST_F(SampleMotionTest, TheCapePartsClothSetHoldsItsSheetAndStepsItWhileTheCapeIsDrawn)
{
    qel2::CModelData* capeData = Model(tools::kSampleCapeModelId);
    ASSERT_NE(capeData, nullptr);
    qel2::CModelInstance cape;
    cape.SetModelData(capeData);
    ASSERT_TRUE(cape.IsSkeletonValid());
    ASSERT_EQ(cape.GetMatrixCount(), tools::kSampleBodyNodeCount) << "worn on a copy of the body's skeleton";
    std::vector<uint8_t> memory(1u << 20);
    qel2::CMemoryAllocator heap;
    heap.Init(memory.data(), uint32_t(memory.size()), 4, 4, 16);
    // The cape has no parent here, so its own skeleton is built before the set is made over it.
    cape.BuildNodeMatrices();
    qel2::CClothSet* set = qel2::CClothSet::Create(&cape, &cape, &heap, 0);
    ASSERT_NE(set, nullptr);
    // The counts are the reverse of the hair's: one cloth and no ponytail. This check must stop
    // the test, as GetCloth(0) follows.
    ASSERT_EQ(set->GetClothCount(), 1u);
    EXPECT_EQ(set->GetPonytailCount(), 0u);
    ASSERT_NE(set->GetCloth(0), nullptr);
    // Only bit 0 is tested, and it has to be clear: a mask of 2 would pass, a mask of 1 or 3 would
    // not.
    EXPECT_EQ(set->GetCloth(0)->GetGroupMask() & 1u, 0u) << "group 0 draws the record: the set steps it";
    set->Destroy();
    cape.ReleaseAll();
}

} // namespace

}  // namespace CALYXO_TEST_FILE
