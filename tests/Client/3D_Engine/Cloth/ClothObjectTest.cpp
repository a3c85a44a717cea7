// Cloth sheets built from records of a model read by the model reader: the first step, frame
// times that run no substep, rigid following, jumps, warm-ups, skinning weights, the group mask
// and one refused or survived record for every unchecked field.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ClothSceneTest.h"
#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Cloth/ClothObject.h"
#include "Client/3D_Engine/Cloth/ClothWorkBuffer.h"
#include "Client/3D_Engine/Scene/ModelData.h"
#include "Client/3D_Engine/Scene/ModelInstance.h"
#include "Client/3D_Engine/Scene/MotionData.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Support/SmallDevice.h"
#include "tools/DataBuilder/Characters/SampleCapeModel.h"
#include "tools/DataBuilder/Characters/SampleModels.h"
#include "tools/DataBuilder/Characters/SampleMotions.h"
#include "tools/DataWriters/Models/ModelFileWriter.h"
#include "tools/DataWriters/Models/MotionFileWriter.h"

namespace CALYXO_TEST_FILE {

namespace {

using namespace qel2;
using clothtest::CFixedNodes;
using clothtest::CTestAllocator;
using clothtest::Translation;

std::array<float, 16> Flat(const S_MATRIX44& m)
{
    std::array<float, 16> a;
    std::memcpy(a.data(), &m, 64);
    return a;
}

// A model with one two-node skeleton drawn by one list-0 group, two "MM1G" matrices (the
// identity and a shift of 5 along x), a palette over both and the cloth records given.
tools::S_M1G_MODEL ClothModel(const std::vector<tools::S_M1G_CLOTH>& cloth)
{
    tools::S_M1G_MODEL m;
    tools::S_M1G_SKELETON s;
    // The table maps two entries to the two nodes, so an anchor index of 0 or 1 is in range and 2
    // is the first one refused.
    s.table0 = {0, 1};
    s.table1 = {-1};
    s.nodes.resize(2);
    s.nodes[1].nParent = 0;
    m.skeletons.push_back(s);
    m.bMatrices = true;
    m.matrices.push_back(Flat(Translation(0, 0, 0)));
    m.matrices.push_back(Flat(Translation(5, 0, 0)));
    m.bGeometry = true;
    m.geometryVersion = "2000";
    m.palettes.push_back({{0, 0, 0}, {1, 1, 1}});
    m.groups.push_back(tools::S_M1G_GROUP{});
    m.bCloth = true;
    m.cloth = cloth;
    m.bShapes = true;
    S_MATRIX44 sphere = Translation(0, -50, 5);
    // A ball of radius 12 on node 0, centred at (0, -50, 5), is the only shape group. A record
    // that names group 0 binds to it, while group 1 is already out of range.
    m.shapeGroups.push_back({1, {tools::CollisionShapeRecord(0, 0, {12, 12, 12}, Flat(sphere))}});
    return m;
}

// Overwrites four bytes at a byte offset, which need not be aligned; the caller must keep at + 4
// within the vector.
void SetWord(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

// Nine particles, 10 units apart: 0 to 2 form the pinned top row and 3 to 8 hang free. At 60
// substeps a second, a frame of 1/60 s is worth one substep.
tools::S_CLOTH_GRID SmallGrid()
{
    tools::S_CLOTH_GRID g;
    g.width = 3;
    g.height = 3;
    g.stepRate = 60.0f;
    g.bendStiffnessV = 0.5f;
    g.shearStiffness = 0.2f;
    return g;
}

class ClothObjectTest : public clothtest::ClothSceneTest<CClothObject> {
protected:
    void ReleaseSceneData() override
    {
        // The walk is loaded on first use by SampleCape, so it is still null in tests that never
        // ask for a cape.
        if (m_pWalk)
            m_pWalk->Release();
    }

    // The first cloth record of a model of the given records, or null.
    CClothObject* Make(const std::vector<tools::S_M1G_CLOTH>& cloth, uint32_t index = 0)
    {
        CModelData* model = Load(ClothModel(cloth));
        // A model that fails to load fails the test here, so when a test expects null from Make,
        // the null can only pass if creation itself refused the record.
        EXPECT_NE(model, nullptr);
        if (!model)
            return nullptr;
        CClothObject* o = CClothObject::Create(&m_Set, model->GetCloth(index), model, &m_Nodes, nullptr, 0);
        if (o)
            m_Objects.push_back(o);
        return o;
    }
    CClothObject* Make(const tools::S_CLOTH_GRID& g) { return Make(std::vector<tools::S_M1G_CLOTH>{tools::ClothGridRecord(g)}); }
    void Forget(CClothObject* o)
    {
        // The object leaves the list before it is destroyed, so no dead pointer is left for later
        // clean-up. It must have come from Make or SampleCape, since erasing a pointer that is not
        // found is undefined.
        m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), o));
        o->Destroy();
    }
    // The sample body's cape over instance (which the caller releases), with the walk loaded
    // for WalkOneFrame; null when either does not load.
    // The cloth record of a sample model that carries one: the body's own cape, or the cape part
    // (worn on a copy of the body's skeleton, so the walk poses it as it poses the body).
    CClothObject* SampleCape(CModelInstance* instance, uint32_t modelId = tools::kSampleBodyModelId)
    {
        const char* passes[] = {"STD", "STD-W0", "STD-W1", "STD-W2", "STD-W3", "STD-T0", "SHADOW", "CSTD"};
        for (int i = 0; i < 8; ++i)
            m_pScene->SetPassName(i, passes[i]);
        // A reference to the member, so the load below fills the cache for that model and a second
        // call, as in the recorded walk, reuses it.
        CModelData*& model = modelId == tools::kSampleBodyModelId ? m_pBody : m_pCapePart;
        if (!model)
            for (const auto& f : tools::SampleModelFiles())
                if (f.first == modelId) {
                    CByteArrayInputStream s;
                    s.Open(f.second.data(), 0, uint32_t(f.second.size()));
                    model = m_pScene->LoadModelData(&s, 1);
                    if (model)
                        m_Models.push_back(model);
                }
        if (!m_pWalk)
            for (const auto& m : tools::SampleMotionSources())
                if (m.first == tools::kSampleWalkMotionId) {
                    // The stream is opened on a raw pointer, so the written bytes are kept in a
                    // named vector that outlives the read.
                    const std::vector<uint8_t> bytes = tools::WriteMotionFile(m.second);
                    CByteArrayInputStream s;
                    s.Open(bytes.data(), 0, uint32_t(bytes.size()));
                    m_pWalk = m_pScene->LoadMotionData(&s);
                }
        if (!model || !m_pWalk || model->GetClothCount() != 1)
            return nullptr;
        // The instance gets its model before the cape is created on it, because the cape takes its
        // node matrices from this instance.
        instance->SetModelData(model);
        instance->SetGroupIndex(0);
        CClothObject* cape = CClothObject::Create(&m_Set, model->GetCloth(0), model, instance, nullptr, 0);
        if (cape)
            m_Objects.push_back(cape);
        return cape;
    }
    // Frame f of 1/60 s of the body walking forward at 150 units a second, then the cape's step.
    void WalkOneFrame(CModelInstance* instance, CClothObject* cape, int f)
    {
        const float t = float(f) / 60.0f;
        S_MATRIX44 world = Translation(0, 0, 150.0f * t);
        // The clip time wraps each second while the distance keeps growing: frame 90 is t = 1.5,
        // so the pose is sampled at 0.5 and the body stands at z = 225. Pose, node matrices and
        // world transform must be up to date before the cape steps, or it would follow the frame
        // before.
        instance->SampleMotion(0, m_pWalk, t - float(int(t)));
        instance->BuildNodeMatricesFromPose(instance->GetPose());
        instance->UpdateWorldTransform(world);
        cape->Step(1.0f / 60.0f);
    }
    // Returns a copy, so a test can step the object and compare the result with the earlier state.
    std::vector<S_VECTOR4> Positions(CClothObject* o)
    {
        return std::vector<S_VECTOR4>(o->GetPositions(), o->GetPositions() + o->GetParticleCount());
    }

    // Four identity nodes, two more than the skeleton has, so an anchor index of 2 has to be
    // refused by the model's table and not for lack of a matrix.
    CFixedNodes m_Nodes;
    CModelData* m_pBody = nullptr;
    CModelData* m_pCapePart = nullptr;
    CMotionData* m_pWalk = nullptr;
};

TEST_F(ClothObjectTest, TheFirstStepIsAResetThatLeavesTheSheetAtRestWithoutVelocity)
{
    CClothObject* o = Make(SmallGrid());
    ASSERT_NE(o, nullptr);
    // Creation only requests the reset; the first step carries it out and clears the flag.
    EXPECT_EQ(o->GetFlags() & CClothBaseObject::kFlagResetRequested, CClothBaseObject::kFlagResetRequested);
    o->Step(1.0f / 60.0f);
    EXPECT_EQ(o->GetResetCount(), 1u);
    EXPECT_EQ(o->GetFlags() & CClothBaseObject::kFlagResetRequested, 0u);
    for (uint32_t k = 0; k < o->GetParticleCount(); ++k) {
        EXPECT_EQ(o->GetVelocities()[k].y, 0.0f) << k;
        // Integer division gives the row: particle 8 is in row 2 and should rest near y = -20.
        EXPECT_NEAR(o->GetPositions()[k].y, -10.0f * float(k / 3), 0.5f) << k;
    }
    // The scratch memory is a stack shared by the objects of the set, so a step has to leave the
    // cursor where it began.
    EXPECT_EQ(m_Set.holder->cursor, m_Set.holder->buffer) << "every scratch block was popped";
    EXPECT_EQ(m_Set.objectCount, 1u);
}

TEST_F(ClothObjectTest, AFrameTooShortForASubstepCarriesItsTimeToTheNext)
{
    CClothObject* o = Make(SmallGrid());
    ASSERT_NE(o, nullptr);
    o->Step(1.0f / 60.0f);
    const float before = o->GetLeftover();
    const std::vector<S_VECTOR4> p0 = Positions(o);
    // 0.005 s is less than one substep of about 0.0167 s, so the time is only added to the
    // leftover and the positions keep their bytes.
    o->Step(0.005f);
    EXPECT_NEAR(o->GetLeftover(), before + 0.005f, 1e-6f);
    EXPECT_EQ(std::memcmp(p0.data(), o->GetPositions(), p0.size() * 16), 0) << "no substep ran";
    o->Step(0.005f);
    // The second short frame triggers one substep, whose full length is taken off: 0.01 - 0.01667
    // leaves the value about 0.00667 below where it started.
    EXPECT_NEAR(o->GetLeftover(), before + 0.01f - 1.0f / 60.0f, 1e-6f);
}

TEST_F(ClothObjectTest, AZeroFrameOrAPausedObjectFollowsItsAnchorRigidly)
{
    CClothObject* o = Make(SmallGrid());
    ASSERT_NE(o, nullptr);
    for (int i = 0; i < 10; ++i)
        o->Step(1.0f / 60.0f);
    const std::vector<S_VECTOR4> p0 = Positions(o);
    m_Nodes.m_Nodes[0] = Translation(100, 0, 0);
    o->Step(0.0f);
    // Positions are held relative to the anchor, so unchanged bytes under a moved anchor matrix
    // mean that the sheet went along rigidly.
    EXPECT_EQ(std::memcmp(p0.data(), o->GetPositions(), p0.size() * 16), 0);
    EXPECT_EQ(o->GetAnchorMatrix().m[3][0], 100.0f);
    o->SetActive(false);
    m_Nodes.m_Nodes[0] = Translation(200, 0, 0);
    o->Step(1.0f / 60.0f);
    EXPECT_EQ(std::memcmp(p0.data(), o->GetPositions(), p0.size() * 16), 0);
    EXPECT_EQ(o->GetAnchorMatrix().m[3][0], 200.0f);
    // Even while paused the anchor's speed is tracked: 100 units in 1/60 s is 6000 units a second.
    EXPECT_NEAR(o->GetLinearVelocity().x, 6000.0f, 0.5f);
    o->SetActive(true);
    EXPECT_EQ(o->GetFlags() & CClothBaseObject::kFlagPaused, 0u);
}

TEST_F(ClothObjectTest, AJumpingAnchorResetsWithTheLimitOnAndIsSimulatedWithItOff)
{
    for (bool limit : {true, false}) {
        CClothObject* o = Make(SmallGrid());
        ASSERT_NE(o, nullptr);
        if (!limit)
            o->ClearFlags(CClothBaseObject::kFlagAccelerationLimit);
        // The pass before left the anchor at z = 1000, so it goes back to the origin before the
        // new object takes its first step.
        m_Nodes.m_Nodes[0] = Translation(0, 0, 0);
        for (int i = 0; i < 10; ++i)
            o->Step(1.0f / 60.0f);
        ASSERT_EQ(o->GetResetCount(), 1u);
        m_Nodes.m_Nodes[0] = Translation(0, 0, 1000);
        // A jump of 1000 units within one frame, about 60000 units a second, far more than
        // ordinary motion gives.
        o->Step(1.0f / 60.0f);
        EXPECT_EQ(o->GetResetCount(), limit ? 2u : 1u) << limit;
        // A reset lays the sheet out at rest; a simulated jump flings the free particles.
        const float z = o->GetPositions()[8].z;
        if (limit) {
            EXPECT_NEAR(z, 0.0f, 0.5f);
        } else {
            EXPECT_LT(z, -1.0f);
        }
        Forget(o);
    }
}

TEST_F(ClothObjectTest, AWarmUpOfTwoSecondsInTenthsRunsTwentySingleSteps)
{
    struct SCase {
        float time, step;
        uint32_t steps;
    };
    // The count is time over step: 2.0 / 0.1 gives 20. A zero time, or a step of zero or less,
    // runs none. A step of 1e-30 would ask for about 1e30 steps and has to stop at the cap.
    const SCase cases[] = {{2.0f, 0.1f, 20}, {0.0f, 0.1f, 0}, {1.0f, 0.0f, 0}, {1.0f, -0.5f, 0},
                           {1.0f, 1e-30f, kMaxClothWarmUpSteps}};
    for (const SCase& c : cases) {
        tools::S_CLOTH_GRID g = SmallGrid();
        g.warmUpTime = c.time;
        g.warmUpStep = c.step;
        CClothObject* o = Make(g);
        ASSERT_NE(o, nullptr);
        o->Step(1.0f / 60.0f);
        EXPECT_EQ(o->GetSingleStepCount(), c.steps) << c.time << " " << c.step;
        // However long the warm-up ran, the sheet must come out of it at rest.
        for (uint32_t k = 0; k < o->GetParticleCount(); ++k)
            EXPECT_EQ(Vec3Length(o->GetVelocities()[k]), 0.0f);
        Forget(o);
    }
}

TEST_F(ClothObjectTest, PinnedParticlesFollowThePaletteAndTheirWeights)
{
    // Pinned particles 0 and 1 take palette slot 1 (shifted by 5) with weight counts 0 and 1;
    // particle 2 blends slots 0 and 1 by 0.5 and 0.25.
    tools::S_M1G_CLOTH c = tools::ClothGridRecord(SmallGrid());
    // The writer's own three frames are dropped and exactly three are put back, because the record
    // still counts three pinned particles.
    c.mArray.clear();
    // The weight of 7 is a marker: if it were used, particle 0 would land at 35. With counts 0 and
    // 1 it must be ignored, leaving rest x plus the shift, 0 + 5 and 10 + 5.
    tools::AppendClothAnchorFrame(c.mArray, {0, 0, 1}, 0, {7, 0, 0, 0}, 0, {1, 0, 0, 0});
    tools::AppendClothAnchorFrame(c.mArray, {0, 0, 1}, 0, {7, 0, 0, 0}, 1, {1, 0, 0, 0});
    tools::AppendClothAnchorFrame(c.mArray, {0, 0, 1}, 0, {0.5f, 0.25f, 0, 0}, 2, {0, 1, 0, 0});
    CClothObject* o = Make(std::vector<tools::S_M1G_CLOTH>{c});
    ASSERT_NE(o, nullptr);
    for (int i = 0; i < 3; ++i) {
        o->Step(1.0f / 60.0f);
        const S_VECTOR4* p = o->GetPositions();
        EXPECT_NEAR(p[0].x, 5.0f, 1e-5f);
        EXPECT_NEAR(p[1].x, 15.0f, 1e-5f);
        // Rest x is 20, so the blend is 0.5 * 20 + 0.25 * 25 = 16.25. Scaling the weights to a sum
        // of 1 would give about 21.67 and fail.
        EXPECT_NEAR(p[2].x, 0.75f * 20.0f + 1.25f, 1e-5f) << "weights are used as they stand";
        EXPECT_EQ(p[2].w, 1.0f);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(Vec3Length(o->GetVelocities()[k]), 0.0f) << "pinned particles end every step at rest";
    }
}

TEST_F(ClothObjectTest, WithoutItsPaletteTheSheetIsPinnedAtItsRestPlaces)
{
    tools::S_CLOTH_GRID g = SmallGrid();
    // The model has a single palette, index 0. A missing palette is not a reason to refuse the
    // record; the pinned row then keeps its rest places exactly.
    g.paletteIndex = 4;
    CClothObject* o = Make(g);
    ASSERT_NE(o, nullptr);
    for (int i = 0; i < 5; ++i) {
        o->Step(1.0f / 60.0f);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(o->GetPositions()[k].x, 10.0f * float(k));
            EXPECT_EQ(o->GetPositions()[k].y, 0.0f);
        }
    }
}

TEST_F(ClothObjectTest, ASheetHangingOverASphereStaysOutsideIt)
{
    tools::S_CLOTH_GRID g = SmallGrid();
    g.width = 5;
    g.height = 8;
    g.horizontalChains = true;
    g.stepRate = 240.0f;
    // The sheet starts in the plane z = 14, only 9 units from the ball's centre and so partly
    // inside its radius of 12. The particle at (0, -50, 14) begins at 0.75 radii and must already
    // be outside after the first step.
    g.origin = {-20, 0, 14};
    g.collisionGroups = {0};
    CClothObject* o = Make(g);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->GetBindingCount(), 1u);
    float worst = 2.0f;
    for (int i = 0; i < 120; ++i) {
        // The anchor swings 8 units to either side. The ball sits on the same node, so it stays
        // put in the sheet's space and the check below can use a fixed centre.
        m_Nodes.m_Nodes[0] = Translation(0, 0, -8.0f * std::sin(float(i) * 0.1f));
        o->Step(1.0f / 60.0f);
        for (uint32_t k = 0; k < o->GetParticleCount(); ++k) {
            const S_VECTOR4& p = o->GetPositions()[k];
            // Distance from the ball's centre in radii: 1 is the surface, and the limit of 0.99
            // below allows one percent of penetration.
            const float r = std::sqrt(p.x * p.x + (p.y + 50) * (p.y + 50) + (p.z - 5) * (p.z - 5)) / 12.0f;
            worst = std::min(worst, r);
        }
    }
    EXPECT_GT(worst, 0.99f);
    EXPECT_EQ(m_Set.holder->cursor, m_Set.holder->buffer);
}

TEST_F(ClothObjectTest, RecordsWithUncheckedFieldsOutsideTheirTablesBuildNoObject)
{
    struct SCase {
        const char* what;
        void (*change)(tools::S_M1G_CLOTH&);
    };
    // Each change breaks one field of an otherwise good 3 x 3 record. Neighbour entries take 24
    // bytes per particle, so 4 * 24 + 4 is a link of particle 4, and 9 is one past the last
    // particle. Linking particle 8 back to 2 closes the column 2, 5, 8 into a ring that a walk
    // along it would never leave. Particle 6 is in the bottom row, with nothing below it to start
    // a chain.
    const SCase cases[] = {
        {"anchor node past the table", [](tools::S_M1G_CLOTH& c) { c.words[0] = 2; }},
        {"negative anchor node", [](tools::S_M1G_CLOTH& c) { c.words[0] = 0xFFFFFFFFu; }},
        {"palette slot past the palette", [](tools::S_M1G_CLOTH& c) { c.mArray[36] = 2; }},
        {"weight count above four", [](tools::S_M1G_CLOTH& c) { c.mArray[32] = 5; }},
        {"neighbour past the particles", [](tools::S_M1G_CLOTH& c) { SetWord(c.neighbours, 4 * 24 + 4, 9); }},
        {"looping column", [](tools::S_M1G_CLOTH& c) { SetWord(c.neighbours, 8 * 24 + 12, 2); }},
        {"chain start without a link", [](tools::S_M1G_CLOTH& c) { c.indices3[0] = 6; }},
        {"collision group past the groups", [](tools::S_M1G_CLOTH& c) { c.indices5 = {1}; }},
        {"no substeps", [](tools::S_M1G_CLOTH& c) { c.words[18] = 0; }},
        {"absurd substep rate", [](tools::S_M1G_CLOTH& c) { c.words[17] = 0x7F000000u; }},
    };
    for (const SCase& c : cases) {
        tools::S_M1G_CLOTH record = tools::ClothGridRecord(SmallGrid());
        c.change(record);
        EXPECT_EQ(Make(std::vector<tools::S_M1G_CLOTH>{record}), nullptr) << c.what;
        // A refusal must also give back whatever was allocated before the bad field was found.
        EXPECT_EQ(m_Allocator.m_nLive, 0) << c.what;
    }
}

TEST_F(ClothObjectTest, AShapeOnANodeOutsideTheSkeletonBuildsNoObject)
{
    tools::S_CLOTH_GRID g = SmallGrid();
    g.collisionGroups = {0};
    tools::S_M1G_MODEL m = ClothModel({tools::ClothGridRecord(g)});
    // Node 7 does not exist in the two-node skeleton. The model still loads, so the refusal has to
    // come when the cloth binds to the shape's group.
    m.shapeGroups[0].shapes[0] = tools::CollisionShapeRecord(0, 7, {1, 1, 1}, Flat(Translation(0, 0, 0)));
    CModelData* model = Load(m);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(CClothObject::Create(&m_Set, model->GetCloth(0), model, &m_Nodes, nullptr, 0), nullptr);
}

TEST_F(ClothObjectTest, AFailedAllocationOrReservationBuildsNoObjectAndKeepsNothing)
{
    m_Allocator.m_bFail = true;
    EXPECT_EQ(Make(SmallGrid()), nullptr);
    m_Allocator.m_bFail = false;
    CClothObject* first = Make(SmallGrid());
    ASSERT_NE(first, nullptr);
    const uint8_t* block = m_Set.holder->buffer;
    // A record whose need passes the block: the growth fails, the old block stays.
    tools::S_CLOTH_GRID big = SmallGrid();
    // 3600 particles against 9, so the shared block would have to grow.
    big.width = 60;
    big.height = 60;
    CModelData* model = Load(ClothModel({tools::ClothGridRecord(big)}));
    ASSERT_NE(model, nullptr);
    // Exactly one more request succeeds. The object's own memory is granted and the growth of the
    // shared block after it is refused, which tests the clean-up of a half-built object.
    m_Allocator.m_nFailAfter = m_Allocator.m_nRequests + 1;
    EXPECT_EQ(CClothObject::Create(&m_Set, model->GetCloth(0), model, &m_Nodes, nullptr, 0), nullptr);
    m_Allocator.m_nFailAfter = -1;
    EXPECT_EQ(m_Set.holder->buffer, block);
    EXPECT_EQ(m_Set.objectCount, 1u);
    EXPECT_EQ(m_Allocator.m_nLive, 2) << "the first object and the block";
    // The surviving object must still be able to step with the old block.
    first->Step(1.0f / 60.0f);
    EXPECT_EQ(first->GetResetCount(), 1u);
}

TEST_F(ClothObjectTest, AStepWithoutRoomInTheWorkBufferOnlyFollowsTheAnchor)
{
    CClothObject* o = Make(SmallGrid());
    ASSERT_NE(o, nullptr);
    const uint32_t size = m_Set.holder->size;
    // Pretends the block has 64 bytes, too few for this sheet's step. The real size is put back
    // straight after, before anything else uses the holder.
    m_Set.holder->size = 64;
    m_Nodes.m_Nodes[0] = Translation(3, 0, 0);
    o->Step(1.0f / 60.0f);
    m_Set.holder->size = size;
    // The reset did not run, since even the first step needs scratch room; only the anchor matrix
    // was updated.
    EXPECT_EQ(o->GetResetCount(), 0u);
    EXPECT_EQ(o->GetAnchorMatrix().m[3][0], 3.0f);
    EXPECT_EQ(m_Set.holder->cursor, m_Set.holder->buffer);
    EXPECT_LE(o->GetWorkBytes(), size);
}

TEST_F(ClothObjectTest, AGroupWithoutANeededNodeIsMarkedInTheMask)
{
    tools::S_M1G_MODEL m = ClothModel({tools::ClothGridRecord(SmallGrid())});
    // Entry 1 is still inside the table but has no node behind it, which is a different case from
    // an index past the end: the object is built and the group is marked.
    m.skeletons[0].table0 = {0, -1};
    // The palette is cut down to the node that exists, so the anchor alone decides the mask in
    // both halves of the test.
    m.palettes[0] = {{0, 0, 0}};
    CModelData* model = Load(m);
    ASSERT_NE(model, nullptr);
    tools::S_M1G_CLOTH c = tools::ClothGridRecord(SmallGrid());
    CClothObject* o = CClothObject::Create(&m_Set, model->GetCloth(0), model, &m_Nodes, nullptr, 0);
    ASSERT_NE(o, nullptr);
    m_Objects.push_back(o);
    EXPECT_EQ(o->GetGroupMask(), 0u);
    // Anchored to the absent entry 1, the same sheet must set bit 0, for group 0.
    c.words[0] = 1;
    m.cloth = {c};
    CModelData* model2 = Load(m);
    ASSERT_NE(model2, nullptr);
    CClothObject* o2 = CClothObject::Create(&m_Set, model2->GetCloth(0), model2, &m_Nodes, nullptr, 0);
    ASSERT_NE(o2, nullptr);
    m_Objects.push_back(o2);
    EXPECT_EQ(o2->GetGroupMask(), 1u);
}

TEST_F(ClothObjectTest, TheSampleCapeHangsBehindTheWalkingBody)
{
    CModelInstance instance;
    CClothObject* cape = SampleCape(&instance);
    ASSERT_NE(cape, nullptr);
    EXPECT_EQ(cape->GetParticleCount(), tools::kSampleCapeWidth * tools::kSampleCapeHeight);
    EXPECT_EQ(cape->GetStepsPerSecond(), 240.0f);
    EXPECT_EQ(cape->GetBindingCount(), 3u) << "the torso and both thighs";
    // Three seconds of walking, which takes the body to z = 447.5 in the last frame.
    for (int f = 0; f < 180; ++f)
        WalkOneFrame(&instance, cape, f);
    EXPECT_EQ(cape->GetResetCount(), 1u) << "walking never breaks the acceleration limits";
    // The limits below are fixed numbers although the body has moved on by hundreds of units,
    // because these positions are relative to the cape's anchor.
    const S_VECTOR4* p = cape->GetPreviousPositions();
    for (uint32_t k = 0; k < cape->GetParticleCount(); ++k) {
        ASSERT_TRUE(std::isfinite(p[k].x) && std::isfinite(p[k].y) && std::isfinite(p[k].z)) << k;
        EXPECT_LT(p[k].z, -9.0f) << "particle " << k << " stays behind the back";
    }
    // Walking at 150 units a second the air lifts the cape backwards; it still hangs below its
    // top row and behind it, at its full length.
    const uint32_t last = cape->GetParticleCount() - 1;
    EXPECT_LT(p[last].y, p[0].y - 10.0f) << "the cape hangs down";
    EXPECT_LT(p[last].z, p[0].z - 10.0f) << "and streams behind";
    instance.ReleaseAll();
}

TEST_F(ClothObjectTest, TheCapePartsSheetHangsBehindTheWalkingBody)
{
    CModelInstance instance;
    // Only the model differs from the test before; the walk, the frame count and the limit behind
    // the back are the same.
    CClothObject* cape = SampleCape(&instance, tools::kSampleCapeModelId);
    ASSERT_NE(cape, nullptr);
    EXPECT_EQ(cape->GetParticleCount(), tools::kSampleCapeModelColumns * tools::kSampleCapeModelRows);
    // The whole top row is pinned, one particle for each column.
    EXPECT_EQ(cape->GetFixedCount(), tools::kSampleCapeModelColumns);
    EXPECT_EQ(cape->GetBindingCount(), 3u) << "the body's torso and both thighs";
    for (int f = 0; f < 180; ++f)
        WalkOneFrame(&instance, cape, f);
    EXPECT_EQ(cape->GetResetCount(), 1u) << "walking never breaks the acceleration limits";
    const S_VECTOR4* p = cape->GetPreviousPositions();
    for (uint32_t k = 0; k < cape->GetParticleCount(); ++k) {
        ASSERT_TRUE(std::isfinite(p[k].x) && std::isfinite(p[k].y) && std::isfinite(p[k].z)) << k;
        EXPECT_LT(p[k].z, -9.0f) << "particle " << k << " stays behind the back";
    }
    const uint32_t last = cape->GetParticleCount() - 1;
    // This sheet must hang at least 30 units below its top row, where the body's own cape needs
    // 10.
    EXPECT_LT(p[last].y, p[0].y - 30.0f) << "the cape hangs down";
    instance.ReleaseAll();
}

// The solver's arithmetic is fixed: every frame of a walk, in substeps with the springs and in
// one single step per frame without them, gives the bits it gave when these values were
// recorded. A faster solver must keep them; a deliberate change of the results records new ones.
TEST_F(ClothObjectTest, EveryFrameOfTheSampleCapesWalkKeepsItsRecordedBits)
{
    struct S_CASE {
        int32_t mode;
        uint64_t hash;
    };
    const S_CASE cases[] = {
        {2, 0x992e7a0531d1756cull},
        {1, 0xd75c05b89044a9ddull},
    };
    for (const S_CASE& c : cases) {
        CModelInstance instance;
        CClothObject* cape = SampleCape(&instance);
        ASSERT_NE(cape, nullptr);
        // The mode is set before the first step, so the whole walk, including its reset, runs in
        // one mode.
        cape->SetSimulationMode(c.mode);
        // The starting value is part of the recorded results: changing it, the frame count or the
        // order of the two arrays changes both hashes.
        uint64_t hash = 1469598103934665603ull;
        for (int f = 0; f < 240; ++f) {
            WalkOneFrame(&instance, cape, f);
            // Positions and velocities of every particle, FNV-1a over their bytes.
            const S_VECTOR4* arrays[] = {cape->GetPreviousPositions(), cape->GetVelocities()};
            for (const S_VECTOR4* v : arrays) {
                const auto* bytes = reinterpret_cast<const uint8_t*>(v);
                // All 16 bytes of each vector count, including w, so even a change from 0.0 to
                // -0.0 shows up.
                for (size_t b = 0; b < cape->GetParticleCount() * sizeof(S_VECTOR4); ++b)
                    hash = (hash ^ bytes[b]) * 1099511628211ull;
            }
        }
        EXPECT_EQ(cape->GetResetCount(), 1u) << "mode " << c.mode;
        // On a mismatch the message prints the new hash in hex, ready to be recorded if the change
        // was meant.
        EXPECT_EQ(hash, c.hash) << "mode " << c.mode << ": 0x" << std::hex << hash;
        // The cape goes before its instance is released, because it was created on that instance;
        // the next mode then starts with a fresh pair.
        Forget(cape);
        instance.ReleaseAll();
    }
}

}  // namespace

}  // namespace CALYXO_TEST_FILE
