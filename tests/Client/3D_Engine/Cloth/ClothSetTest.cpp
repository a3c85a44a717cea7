// Cloth sets of a model instance: no set without records, the block and its release, the group
// masks drawn from the list-0 items, masked steps, the flag operations and the parent binding.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ClothFixtures.h"
#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Cloth/ClothObject.h"
#include "Client/3D_Engine/Cloth/ClothSet.h"
#include "Client/3D_Engine/Scene/ModelData.h"
#include "Client/3D_Engine/Scene/ModelInstance.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Support/SmallDevice.h"
#include "tools/DataWriters/Models/ModelFileWriter.h"

namespace CALYXO_TEST_FILE {

namespace {

using namespace qel2;
using clothtest::CFixedNodes;
using clothtest::CTestAllocator;
using clothtest::Translation;

// Each test writes a small model with cloth records to bytes, loads it on a real scene and creates
// a cloth set over a model instance, then checks the set through masks, flags, reset counts and
// particle positions. SetModel describes the model, Load turns it into model data on the scene,
// and Make hangs that on m_Instance and leaves the new set in m_pSet. The set's memory comes from
// m_Allocator, whose live count has to be back at zero at the end. A test that destroys its set
// must also clear m_pSet, because TearDown destroys whatever is still held there.
tools::S_CLOTH_GRID SmallGrid()
{
    tools::S_CLOTH_GRID g;
    g.width = 3;
    g.height = 3;
    g.stepRate = 60.0f;
    return g;
}

// A two-node skeleton, a palette over it, the given cloth records and one list-0 group per
// entry of draws, each with an item drawing that cloth record (-1: an item drawing none).
tools::S_M1G_MODEL SetModel(uint32_t records, const std::vector<int32_t>& draws)
{
    tools::S_M1G_MODEL m;
    tools::S_M1G_SKELETON s;
    s.table0 = {0, 1};
    s.table1 = {-1};
    s.nodes.resize(2);
    s.nodes[1].nParent = 0;
    m.skeletons.push_back(s);
    m.bMatrices = true;
    S_MATRIX44 identity = Translation(0, 0, 0);
    std::array<float, 16> flat;
    std::memcpy(flat.data(), &identity, 64);
    m.matrices.push_back(flat);
    m.bGeometry = true;
    m.geometryVersion = "2000";
    m.palettes.push_back({{0, 0, 0}});
    for (int32_t d : draws) {
        tools::S_M1G_GROUP group;
        tools::S_M1G_ITEM item;
        item.pass = "CSTD";
        // nWord5 is 0 both for record 0 and for an item drawing none, so nWord4 is what tells the
        // two apart: d = 0 gives 1 and 0, d = -1 gives 0 and 0.
        item.nWord4 = d >= 0 ? 1u : 0u;
        item.nWord5 = d >= 0 ? uint32_t(d) : 0u;
        group.items.push_back(item);
        group.nFirstKind = 1;
        m.groups.push_back(group);
    }
    if (records) {
        m.bCloth = true;
        for (uint32_t i = 0; i < records; ++i)
            m.cloth.push_back(tools::ClothGridRecord(SmallGrid()));
    }
    return m;
}

class ClothSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        // The solver runs on a real scene: without a window or a device the tests fail.
        ASSERT_TRUE(m_Device.Open(100, why)) << why;
        m_pScene = CreateScene(m_Device.Device(), 1u << 20, nullptr);
        ASSERT_NE(m_pScene, nullptr);
        // The items built by SetModel carry this same pass name; it is set here, before a test
        // loads its first model.
        m_pScene->SetPassName(0, "CSTD");
    }
    // The order matters: the set goes before the live count is read and before the instance it was
    // created over, the models go after the instances that use them, and the scene they were
    // loaded on goes last.
    void TearDown() override
    {
        if (m_pSet)
            m_pSet->Destroy();
        EXPECT_EQ(m_Allocator.m_nLive, 0);
        m_Instance.ReleaseAll();
        m_Parent.ReleaseAll();
        for (CModelData* model : m_Models)
            model->Release();
        if (m_pScene)
            m_pScene->Release();
    }
    CModelData* Load(const tools::S_M1G_MODEL& m)
    {
        // The stream is opened on this local buffer, so the buffer has to stay alive until
        // LoadModelData returns.
        const std::vector<uint8_t> bytes = tools::WriteM1gFile(m);
        CByteArrayInputStream stream;
        stream.Open(bytes.data(), 0, uint32_t(bytes.size()));
        CModelData* model = m_pScene->LoadModelData(&stream, 1);
        // Only a loaded model is recorded, so TearDown meets no null. The caller gets the same
        // pointer and must not release it.
        if (model)
            m_Models.push_back(model);
        return model;
    }
    // Overwrites m_pSet without destroying what it held, so a test that calls this in a loop
    // destroys the previous set first.
    CClothSet* Make(uint32_t records, const std::vector<int32_t>& draws, uint32_t group = 0)
    {
        CModelData* model = Load(SetModel(records, draws));
        // An ASSERT would not compile here, because it returns without a value and this method
        // returns a pointer.
        EXPECT_NE(model, nullptr);
        m_Instance.SetModelData(model);
        m_Instance.SetGroupIndex(group);
        m_pSet = CClothSet::Create(&m_Instance, &m_Nodes, &m_Allocator, 0);
        return m_pSet;
    }

    testing_support::SmallDevice m_Device;
    CScene* m_pScene = nullptr;
    CTestAllocator m_Allocator;
    CFixedNodes m_Nodes;
    CModelInstance m_Instance;
    CModelInstance m_Parent;
    CClothSet* m_pSet = nullptr;
    std::vector<CModelData*> m_Models;
};

TEST_F(ClothSetTest, AModelWithoutRecordsGivesNoSetAndAllocatesNothing)
{
    EXPECT_EQ(Make(0, {-1}), nullptr);
    // Counts requests rather than live blocks, so an allocation that was made and freed again
    // would also fail the test.
    EXPECT_EQ(m_Allocator.m_nRequests, 0);
    EXPECT_EQ(CClothSet::Create(nullptr, &m_Nodes, &m_Allocator, 0), nullptr);
}

TEST_F(ClothSetTest, TheBlockHoldsTheHeadAndBothPointerArraysAndEverythingGoesBack)
{
    const uint32_t head = (uint32_t(sizeof(void*)) * 4 + 16 + 8 + 15) & ~15u;
    EXPECT_GE(CClothSet::BlockSize(0, 0), head);
    // Subtracting the empty block cancels the head and leaves the pointer array, rounded up to 16
    // bytes: with 8-byte pointers five entries take 40 bytes, rounded to 48.
    EXPECT_EQ(CClothSet::BlockSize(5, 0) - CClothSet::BlockSize(0, 0), (5 * sizeof(void*) + 15) & ~size_t(15));
    EXPECT_EQ(CClothSet::BlockSize(2, 3) - CClothSet::BlockSize(2, 0), (3 * sizeof(void*) + 15) & ~size_t(15));
    if (sizeof(void*) == 4) {
        EXPECT_EQ(CClothSet::BlockSize(3, 5), 16u * (2 + 1 + 2));
    }

    CClothSet* set = Make(2, {0, 1});
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetClothCount(), 2u);
    EXPECT_EQ(set->GetPonytailCount(), 0u);
    EXPECT_NE(set->GetCloth(0), nullptr);
    EXPECT_NE(set->GetCloth(1), nullptr);
    // An index equal to the count answers null instead of reading past the array.
    EXPECT_EQ(set->GetCloth(2), nullptr);
    EXPECT_EQ(set->GetWorkUser()->objectCount, 2u);
    set->Step(1.0f / 60.0f);
    set->Destroy();
    m_pSet = nullptr;
    EXPECT_EQ(m_Allocator.m_nLive, 0) << "objects, their work buffer and the block are freed";
}

// Bit g of a mask is set when group g does not draw the record. With draws {1, 0, -1}, record 0 is
// drawn by group 1 alone, so bits 0 and 2 give 0x5; record 1 is drawn by group 0 alone, so bits 1
// and 2 give 0x6.
TEST_F(ClothSetTest, AnObjectIsMaskedForEveryList0GroupThatDoesNotDrawIt)
{
    struct SCase {
        std::vector<int32_t> draws;
        uint32_t mask0, mask1;
    };
    const SCase cases[] = {
        {{0, 1}, 0x2, 0x1},
        {{1, 0, -1}, 0x5, 0x6},
        {{0, 0}, 0x0, 0x3},  // record 1 is drawn by no group: masked everywhere
        {{-1}, 0x1, 0x1},
    };
    for (const SCase& c : cases) {
        CClothSet* set = Make(2, c.draws);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->GetCloth(0)->GetGroupMask(), c.mask0) << c.draws.size();
        EXPECT_EQ(set->GetCloth(1)->GetGroupMask(), c.mask1) << c.draws.size();
        // Destroyed before the next round, as Make would replace the pointer; the loaded models
        // pile up until TearDown.
        set->Destroy();
        m_pSet = nullptr;
    }
}

TEST_F(ClothSetTest, OnlyObjectsUnmaskedForTheDrawnGroupAreStepped)
{
    struct SCase {
        uint32_t group;
        uint32_t resets0, resets1;
    };
    // Group 0 draws record 0, group 1 record 1, group 2 neither.
    const SCase cases[] = {{0, 1, 0}, {1, 0, 1}, {2, 0, 0}, {33, 0, 1}};
    // The masks here are 0x6 for record 0 and 0x5 for record 1. Group 33 behaves as group 1 (33 -
    // 32), so it steps record 1 and leaves record 0 alone.
    for (const SCase& c : cases) {
        CClothSet* set = Make(2, {0, 1, -1}, 0);
        ASSERT_NE(set, nullptr);
        // Changed after the set exists, so the step has to go by the instance's current group and
        // not the one at creation.
        m_Instance.SetGroupIndex(c.group);
        CClothObject* a = set->GetCloth(0);
        CClothObject* b = set->GetCloth(1);
        std::vector<S_VECTOR4> before(b->GetPositions(), b->GetPositions() + b->GetParticleCount());
        set->Step(1.0f / 60.0f);
        // A new object has a reset pending, so its first real step raises the count from 0 to 1,
        // while a masked object stays at 0.
        EXPECT_EQ(a->GetResetCount(), c.resets0) << c.group;
        EXPECT_EQ(b->GetResetCount(), c.resets1) << c.group;
        if (c.resets1 == 0) {
            EXPECT_EQ(std::memcmp(before.data(), b->GetPositions(), before.size() * 16), 0)
                << "a masked object keeps its particles";
        }
        set->Destroy();
        m_pSet = nullptr;
    }
}

TEST_F(ClothSetTest, FlagOperationsReachEveryObject)
{
    CClothSet* set = Make(2, {0, 1});
    ASSERT_NE(set, nullptr);
    // A step reaches just the object drawn by the current group, so it takes one step in each
    // group to use up both initial resets.
    m_Instance.SetGroupIndex(0);
    set->Step(1.0f / 60.0f);
    m_Instance.SetGroupIndex(1);
    set->Step(1.0f / 60.0f);
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(set->GetCloth(i)->GetFlags() & CClothBaseObject::kFlagResetRequested, 0u);

    // The instance is still at group 1, which masks record 0, yet the checks below expect both
    // objects to change: these operations ignore the masks.
    set->ResetAll();
    set->SetAccelerationLimitEnabled(false);
    set->SetActive(false);
    for (uint32_t i = 0; i < 2; ++i) {
        const uint32_t flags = set->GetCloth(i)->GetFlags();
        EXPECT_EQ(flags & CClothBaseObject::kFlagResetRequested, CClothBaseObject::kFlagResetRequested);
        EXPECT_EQ(flags & CClothBaseObject::kFlagAccelerationLimit, 0u);
        EXPECT_EQ(flags & CClothBaseObject::kFlagPaused, CClothBaseObject::kFlagPaused);
    }
    // Paused: a step only follows the anchor and leaves the reset pending.
    m_Nodes.m_Nodes[0] = Translation(50, 0, 0);
    set->Step(1.0f / 60.0f);
    EXPECT_EQ(set->GetCloth(1)->GetResetCount(), 1u);
    EXPECT_EQ(set->GetCloth(1)->GetAnchorMatrix().m[3][0], 50.0f);

    // Once active again, the pending reset runs in the next step and the count goes from 1 to 2.
    // Object 1 is the one checked because group 1 is current.
    set->SetAccelerationLimitEnabled(true);
    set->SetActive(true);
    set->Step(1.0f / 60.0f);
    EXPECT_EQ(set->GetCloth(1)->GetResetCount(), 2u);
    EXPECT_EQ(set->GetCloth(1)->GetFlags() & CClothBaseObject::kFlagAccelerationLimit,
              CClothBaseObject::kFlagAccelerationLimit);
}

TEST_F(ClothSetTest, TheLimitsAreKeptSquared)
{
    // One unit of motion in a 1/60 s frame accelerates the anchor by 3600 units/s^2: above a
    // limit of 1 (the frame is replaced by a reset), far below 72000 (it is simulated).
    struct SCase {
        float linear;
        uint32_t resets;
    };
    // One unit in 1/60 s is 60 units/s, reached from rest in 1/60 s, hence 3600. The cases 3599
    // and 3601 bracket that value. Comparing the squared 12960000 with an unsquared limit would
    // reset even at 72000, so the last two cases catch a missing square.
    const SCase cases[] = {{1.0f, 2}, {3599.0f, 2}, {3601.0f, 1}, {72000.0f, 1}};
    for (const SCase& c : cases) {
        CClothSet* set = Make(1, {0});
        ASSERT_NE(set, nullptr);
        // The previous case left the node at z = 1; without this the later move to 1 would be no
        // motion at all.
        m_Nodes.m_Nodes[0] = Translation(0, 0, 0);
        set->Step(1.0f / 60.0f);  // the reset
        set->Step(1.0f / 60.0f);  // the re-based frame, never tested
        set->SetAccelerationLimits(c.linear, 2827.4333f);
        m_Nodes.m_Nodes[0] = Translation(0, 0, 1);
        set->Step(1.0f / 60.0f);
        // One reset comes from the first step; a second appears only when the move exceeded the
        // limit.
        EXPECT_EQ(set->GetCloth(0)->GetResetCount(), c.resets) << c.linear;
        set->Destroy();
        m_pSet = nullptr;
    }
}

TEST_F(ClothSetTest, BindingAnotherParentModelRequestsAResetOnce)
{
    CClothSet* set = Make(2, {0, 1});
    ASSERT_NE(set, nullptr);
    CModelData* parentModel = Load(SetModel(0, {-1}));
    ASSERT_NE(parentModel, nullptr);
    m_Parent.SetModelData(parentModel);
    // Uses up the initial reset of both objects, so that a reset flag seen below can only come
    // from binding.
    for (uint32_t g = 0; g < 2; ++g) {
        m_Instance.SetGroupIndex(g);
        set->Step(1.0f / 60.0f);
    }
    struct SCase {
        bool parent;
        bool unbind;
        uint32_t resetRequested;
    };
    // The cases run in order on one set and each starts from the binding the previous one left, so
    // they cannot be reordered.
    const SCase cases[] = {
        {false, false, 0},  // no parent: the held null stays
        {true, false, 1},   // a parent: its model data is bound and a reset follows
        {true, false, 0},   // the same again changes nothing
        {true, true, 1},    // unbinding drops it
    };
    for (const SCase& c : cases) {
        m_Instance.SetParent(c.parent ? &m_Parent : nullptr);
        if (c.unbind)
            set->UnbindModel();
        else
            set->BindModel();
        for (uint32_t i = 0; i < 2; ++i) {
            CClothObject* o = set->GetCloth(i);
            // The masked flag is compared with a plain 0 or 1, which works only while
            // kFlagResetRequested is bit 0.
            EXPECT_EQ(o->GetFlags() & CClothBaseObject::kFlagResetRequested, c.resetRequested) << i;
            EXPECT_EQ(o->GetParentModel(), c.parent && !c.unbind ? parentModel : nullptr);
            // No step runs in this loop to consume the request, so it is cleared by hand before
            // the next case.
            o->ClearFlags(CClothBaseObject::kFlagResetRequested);
        }
    }
    m_Instance.SetParent(nullptr);
}

TEST_F(ClothSetTest, AFailedObjectLeavesANullEntryThatEveryOperationSkips)
{
    // The block succeeds, the first object's allocation fails.
    m_Allocator.m_nFailAfter = 1;
    CClothSet* set = Make(2, {0, 1});
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetCloth(0), nullptr);
    m_Allocator.m_nFailAfter = -1;
    set->ResetAll();
    set->SetActive(false);
    set->SetActive(true);
    set->BindModel();
    // The instance is at group 0, whose item draws record 0, so the step meets the null entry as
    // the one to draw.
    set->Step(1.0f / 60.0f);
    m_Allocator.m_bFail = true;
    // Called directly and not through Make, so m_pSet keeps the first set for TearDown to destroy.
    EXPECT_EQ(CClothSet::Create(&m_Instance, &m_Nodes, &m_Allocator, 0), nullptr) << "no block, no set";
    m_Allocator.m_bFail = false;
}

}  // namespace

}  // namespace CALYXO_TEST_FILE
