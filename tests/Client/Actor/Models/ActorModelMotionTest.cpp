// The actor model's motions: the eight-key query with its body-type fallback and weapon-flag
// rules, the results of starting a motion, the placement a started motion sets, the weapon
// window, and the idle gestures of player characters.
#include "Client/Actor/Looks/ActorLook.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/Models/MotionLayer.h"

#include "Client/Actor/LookTestSupport.h"
#include "Client/Actor/ModelTestSupport.h"
#include "Client/Actor/MotionTestSupport.h"
#include "Client/Actor/ScheduleTestSupport.h"
#include "Client/Actor/ActorTask.h"
#include "Client/TaskTestSupport.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

constexpr int32_t kId = 0x05000011;

// A look with the given keys over the sample body (or the five-node hair model).
class CMotionLook : public CActorLook {
public:
    CMotionLook(int32_t type, int32_t gender, int32_t templ, int32_t stance, uint16_t bodyModel = 1)
        : m_nStance(stance)
    {
        m_nModelType = type;
        m_nGender = gender;
        m_nTemplate = templ;
        m_Set.baseSkin.nModelId = bodyModel;
    }
    int32_t GetStance() const override { return m_nStance; }
    const S_PART_SET* GetPartSet() const override { return &m_Set; }
    void OnMotion(const S_MOTION_STATE& motion, const S_MOTION_QUERY& query, const uint8_t*) override
    {
        ++motions;
        lastQuery = query;
        (void)motion;
    }
    void SetWeaponShown(int32_t shown) override { lastShown = shown; }

    int32_t motions = 0;
    int32_t lastShown = -1;
    S_MOTION_QUERY lastQuery = {};

private:
    int32_t m_nStance;
    S_PART_SET m_Set;
};

class ActorModelMotionTest : public modeltest::ModelTest {
protected:
    void TearDown() override
    {
        m_pModel.reset();
        modeltest::ModelTest::TearDown();
    }
    CActorModel& Model(CMotionLook* look, int32_t bodyType = 1)
    {
        m_pModel = std::make_unique<CActorModel>(kId, 6);
        m_pModel->m_nBodyType = bodyType;
        m_pModel->SetLook(look);
        GiveLightContext(*m_pModel);
        m_pLook = look;
        return *m_pModel;
    }
    // A motion of the table: its row and its file in the engine.
    void Motion(std::vector<int32_t> keys, uint16_t id, uint8_t tilt = 0, float start = 0.0f, float end = 0.0f)
    {
        m_Tables.Motion(keys, id, tilt, start, end);
        m_Engine.lengths[0x01030000 + id] = 2.0f;
    }
    static S_MOTION_STATE Request(int32_t action, int32_t variant, int32_t weapon)
    {
        S_MOTION_STATE r;
        r.nGroup = action;
        r.nId = variant;
        r.nVariant = weapon;
        return r;
    }

    looktest::CLookTables m_Tables;
    CFakeMotionEngine m_Engine;
    std::unique_ptr<CActorModel> m_pModel;
    CMotionLook* m_pLook = nullptr;
};

TEST_F(ActorModelMotionTest, AMissingBodyTypeRowFallsBackToBodyType0)
{
    Motion({0, 1, 0, 42, 6, 2, 0, 0}, 7);
    CActorModel& model = Model(new CMotionLook(0, 1, 55, 2), 3);
    S_MOTION_QUERY query;
    ASSERT_NE(nullptr, model.FindMotionSet(Request(42, 6, 0), &query));
    EXPECT_EQ(0, query.nBodyType);
    EXPECT_EQ(0, query.nTemplate);   // model type 0 queries template 0
    EXPECT_EQ(2, query.nStance);
    EXPECT_EQ(0, model.PlayMotion(Request(42, 6, 0), 1));
    EXPECT_EQ(1, m_pLook->motions);
    EXPECT_EQ(0, m_pLook->lastShown);   // the weapon is put away at every start
    EXPECT_EQ(42, model.m_CurrentMotion.nGroup);
    EXPECT_EQ(nullptr, model.FindMotionSet(Request(42, 7, 0), nullptr));
}

TEST_F(ActorModelMotionTest, SomeActionsFixTheWeaponFlagOfTheQuery)
{
    Motion({1, 0, 20, 54, 0, 0, 0, 1}, 8);
    Motion({1, 0, 20, 49, 0, 0, 1, 1}, 9);
    CActorModel& model = Model(new CMotionLook(1, 0, 20, 0));
    struct S_CASE {
        int32_t action, weapon;
        bool found;
    } cases[] = {{54, 1, true}, {54, 0, true}, {54, 2, true}, {49, 0, true}, {49, 2, true}, {42, 1, false}};
    for (const S_CASE& c : cases) {
        S_MOTION_QUERY query;
        EXPECT_EQ(c.found, model.FindMotionSet(Request(c.action, 0, c.weapon), &query) != nullptr) << c.action;
        EXPECT_EQ(20, query.nTemplate);
    }
}

TEST_F(ActorModelMotionTest, StartResultsAndAResetMotionOnFailure)
{
    Motion({0, 0, 0, 42, 6, 0, 0, 1}, 7);
    m_Tables.Motion({0, 0, 0, 43, 6, 0, 0, 1}, 99);   // in the table, not in the engine
    CActorModel& model = Model(new CMotionLook(0, 0, 0, 0));
    EXPECT_EQ(0, model.PlayMotion(Request(42, 6, 0), 1));
    EXPECT_EQ(2, model.PlayMotion(Request(44, 6, 0), 1));
    EXPECT_EQ(0, model.m_CurrentMotion.nGroup);
    EXPECT_EQ(2, model.m_CurrentMotion.nVariant);
    EXPECT_EQ(0, model.PlayMotion(Request(42, 6, 0), 1));
    EXPECT_EQ(5, model.PlayMotion(Request(43, 6, 0), 1));
    EXPECT_EQ(0, model.m_CurrentMotion.nGroup);
    // The default entry: no keys.
    const uint8_t* entry = model.GetMotionEntry();
    float key;
    std::memcpy(&key, entry + 16, 4);
    EXPECT_EQ(-1.0f, key);

    CActorModel empty(kId, 6);
    EXPECT_EQ(1, empty.PlayMotion(Request(42, 6, 0), 1));
}

TEST_F(ActorModelMotionTest, FallActionsPlaceByVariantUnlessPlacementIsKept)
{
    struct S_CASE {
        int32_t type, action, variant, keep;
        uint8_t tilt;
        int32_t placement;
    } cases[] = {
        {0, 49, 13, 1, 0, 2}, {0, 49, 5, 1, 0, 1}, {0, 49, 5, 0, 0, 0}, {0, 49, 13, 0, 0, 0},
        {0, 282, 0, 1, 0, 2}, {0, 42, 0, 1, 0, 0}, {0, 42, 0, 1, 2, 2}, {3, 49, 5, 1, 0, 2},
        {3, 42, 0, 1, 0, 0},
    };
    uint16_t id = 20;
    for (const S_CASE& c : cases) {
        Motion({c.type, 0, 0, c.action, c.variant, 0, c.action == 49 ? 1 : 0, 1}, id, c.tilt);
        CActorModel& model = Model(new CMotionLook(c.type, 0, 0, 0));
        model.m_nKeepPlacement = c.keep;
        ASSERT_EQ(0, model.PlayMotion(Request(c.action, c.variant, 0), 1)) << c.action;
        EXPECT_EQ(c.placement, model.m_nPlacementMode) << c.type << " " << c.action << " " << c.variant;
        m_Tables.m_Set.m_Cmt.Clear();
        std::vector<S_TAGGED_COLUMN> columns(8);
        for (auto& col : columns)
            col.nPresent = 1;
        m_Tables.m_Set.m_Cmt.SetColumns(8, columns.data());
        ++id;
    }
}

TEST_F(ActorModelMotionTest, TheWeaponIsOutInsideTheWindowOfLateActions)
{
    Motion({0, 0, 0, 42, 0, 0, 0, 1}, 30, 0, 0.5f, 1.0f);
    Motion({0, 0, 0, 80, 0, 0, 0, 1}, 31, 0, 0.5f, 1.0f);
    Motion({0, 0, 0, 81, 0, 0, 0, 1}, 32, 0, 0.0f, 1.0f);
    CActorModel& model = Model(new CMotionLook(0, 0, 0, 0));
    ASSERT_EQ(0, model.PlayMotion(Request(42, 0, 0), 0));
    EXPECT_EQ(1, model.IsWeaponOut());
    ASSERT_EQ(0, model.PlayMotion(Request(80, 0, 0), 0));
    EXPECT_EQ(0, model.IsWeaponOut());
    model.Update(0.6f);
    EXPECT_EQ(1, model.IsWeaponOut());
    model.Update(0.5f);
    EXPECT_EQ(0, model.IsWeaponOut());
    ASSERT_EQ(0, model.PlayMotion(Request(81, 0, 0), 0));
    model.Update(0.6f);
    EXPECT_EQ(0, model.IsWeaponOut());   // no window start: never out
}

int32_t s_nNext = 0;
// Cycles 0..n-1 for the gesture choice; 0 for the countdowns, so that each step starts one.
int32_t CyclingRandom(int32_t n)
{
    return n == 4 ? (s_nNext++ % 4) : 0;
}

TEST_F(ActorModelMotionTest, IdleGesturesChooseTheThirdTwiceAsOftenAndStopWithOtherVariants)
{
    Motion({0, 0, 0, 42, 8, 0, 0, 1}, 40);
    Motion({0, 0, 0, 42, 6, 0, 0, 1}, 41);
    for (int32_t i = 0; i < 3; ++i)
        m_Engine.lengths[0x010306B7 + i] = 1.0f;
    CActorModel& model = Model(new CMotionLook(0, 0, 0, 0));
    model.SetRandomSource(CyclingRandom);
    s_nNext = 0;
    ASSERT_EQ(0, model.PlayMotion(Request(42, 8, 0), 1));
    EXPECT_EQ(1, model.m_nIdleGesturesOn);
    int32_t counts[3] = {0, 0, 0};
    for (int32_t i = 0; i < 400; ++i) {
        const int32_t before = model.m_nIdleGestures;
        model.UpdateIdleGestures(0.1f);
        if (model.m_nIdleGestures != before)
            ++counts[model.m_nLastGestureFile - 0x010306B7];
    }
    EXPECT_EQ(100, counts[0]);
    EXPECT_EQ(100, counts[1]);
    EXPECT_EQ(200, counts[2]);
    ASSERT_EQ(0, model.PlayMotion(Request(42, 6, 0), 1));
    EXPECT_EQ(0, model.m_nIdleGesturesOn);
    const int32_t before = model.m_nIdleGestures;
    model.UpdateIdleGestures(0.1f);
    EXPECT_EQ(before, model.m_nIdleGestures);
}

// A gesture comes in over 0.8 seconds and goes out over its last 2.0 seconds.
TEST_F(ActorModelMotionTest, AnIdleGestureFadesInOverEightTenthsOfASecond)
{
    Motion({0, 0, 0, 42, 8, 0, 0, 1}, 40);
    for (int32_t i = 0; i < 3; ++i)
        m_Engine.lengths[0x010306B7 + i] = 5.0f;
    CActorModel& model = Model(new CMotionLook(0, 0, 0, 0));
    model.SetRandomSource(CyclingRandom);
    s_nNext = 0;
    ASSERT_EQ(0, model.PlayMotion(Request(42, 8, 0), 1));
    model.UpdateIdleGestures(0.1f);
    ASSERT_EQ(1, model.m_nIdleGestures);
    ASSERT_NE(nullptr, model.m_pIdleGesture);
    EXPECT_FLOAT_EQ(0.8f, model.m_pIdleGesture->GetFadeInTime());
    EXPECT_FLOAT_EQ(2.0f, model.m_pIdleGesture->GetFadeOutTime());
}

TEST_F(ActorModelMotionTest, ASkeletonOfNeither60Nor62NodesStartsNoGesture)
{
    Motion({0, 0, 0, 42, 8, 0, 0, 1}, 40);
    CActorModel& model = Model(new CMotionLook(0, 0, 0, 0, 2));   // the five-node hair model
    model.SetRandomSource(CyclingRandom);
    ASSERT_EQ(0, model.PlayMotion(Request(42, 8, 0), 1));
    EXPECT_EQ(1, model.m_nIdleGesturesOn);
    for (int32_t i = 0; i < 10; ++i)
        model.UpdateIdleGestures(0.1f);
    EXPECT_EQ(0, model.m_nIdleGestures);
}

// A mover whose motions its model plays, as a character's action controller has them played.
class CModelMover : public CMobileActor {
public:
    CModelMover(int32_t id, CActorModel& model) : CMobileActor(4, id), m_Model(model) {}
    int32_t PlayAction(int32_t group, int32_t id, int32_t, int32_t, int32_t, int32_t) override
    {
        return m_Model.PlayActionMotion(group, id, 0, 0);
    }

private:
    CActorModel& m_Model;
};

// The actor task answers the schedules from the models it holds: the key times of the motion
// entry a model plays (float words 4..19, else 20..35) and the length of that motion, and the key
// times of a motion set's first entry for a schedule that waits.
class ActorTaskMotionTimingTest : public ActorModelMotionTest {
protected:
    void SetUp() override
    {
        ActorModelMotionTest::SetUp();
        if (HasFatalFailure())
            return;
        m_pPreviousModels = SetActorModels(&g_ActorTask);
        auto* model = new CActorModel(kId, 6);
        model->m_nBodyType = 1;
        model->SetLook(new CMotionLook(0, 0, 0, 0));
        ASSERT_TRUE(g_ActorTask.InsertModel(model));
        m_pMover = std::make_unique<CModelMover>(kId, *model);
        m_World.actors[kId] = m_pMover.get();
        g_RootTask.AddChild(&m_Hits);
    }
    void TearDown() override
    {
        m_Hits.Detach();
        g_ActorTask.ReleaseAllModels();
        SetActorModels(m_pPreviousModels);
        ActorModelMotionTest::TearDown();
    }
    // A motion of the table with its two key time tables.
    void TimedMotion(std::vector<int32_t> keys, uint16_t id, std::vector<float> first, std::vector<float> second)
    {
        uint8_t e[208] = {};
        std::memcpy(e, &id, 2);
        for (size_t i = 0; i < first.size(); ++i)
            std::memcpy(e + 16 + 4 * i, &first[i], 4);
        for (size_t i = 0; i < second.size(); ++i)
            std::memcpy(e + 80 + 4 * i, &second[i], 4);
        m_Tables.Row(m_Tables.m_Set.m_Cmt, keys, e, sizeof(e));
        m_Engine.lengths[0x01030000 + id] = 2.0f;
    }

    CFakeActorWorld m_World;
    std::unique_ptr<CModelMover> m_pMover;
    CRecordingNode m_Hits{kProbeClass, 1, nullptr, "hits"};
    IActorModels* m_pPreviousModels = nullptr;
};

} // namespace

// The hit placed at the keys of a started schedule reaches its target at the first key time of
// the motion the model plays, not when it is placed.
TEST_F(ActorTaskMotionTimingTest, AScheduleSendsItsHitAtTheKeyTimeOfTheMotionItsModelPlays)
{
    TimedMotion({0, 0, 0, 42, 6, 0, 0, 1}, 7, {0.5f, 0.9f}, {1.5f});
    CActorEventSchedule schedule;
    schedule.SetMotion(kId, 42, 6, 2);
    schedule.ScheduleFromMotion(1);
    EXPECT_EQ(42, schedule.m_Motion.nGroup);
    ASSERT_EQ(2, schedule.m_nKeyCount);
    EXPECT_FLOAT_EQ(0.9f, schedule.m_afKeyTimes[1]);
    EXPECT_FLOAT_EQ(2.0f, schedule.m_fMotionLength);

    schedule.ScheduleAtKeys(S_TASK_MESSAGE(kProbeClass, 1, TASK_KIND_DATA, 27), 1, 0.0f);
    EXPECT_TRUE(m_Hits.received.empty()) << "placed before the strike";
    schedule.Update(0.3f);
    EXPECT_TRUE(m_Hits.received.empty()) << "0.3 s into the motion";
    schedule.Update(0.3f);
    ASSERT_EQ(1u, m_Hits.received.size()) << "0.6 s into the motion";
    EXPECT_EQ(27, m_Hits.received[0].nSubId);
}

// A schedule that waits behind another reads the key times of its motion's first entry, from the
// second table when the first holds none; without the motion in the model's tables it reads none.
TEST_F(ActorTaskMotionTimingTest, AWaitingScheduleReadsTheKeysOfItsMotionsFirstEntry)
{
    TimedMotion({0, 0, 0, 43, 6, 0, 2, 1}, 8, {}, {0.7f, 1.1f});
    struct Case {
        int32_t group;
        int32_t keys;
        float firstKey;
    } cases[] = {{43, 2, 0.7f}, {44, 0, 0.0f}};
    for (const Case& c : cases) {
        CActorEventSchedule schedule;
        schedule.SetMotion(kId, c.group, 6, 2);
        schedule.ScheduleFromMotion(0);
        EXPECT_EQ(c.keys, schedule.m_nKeyCount) << c.group;
        EXPECT_FLOAT_EQ(c.firstKey, schedule.m_afKeyTimes[0]) << c.group;
        EXPECT_EQ(0.0f, schedule.m_fLifetime) << "still waiting";
    }
}

}  // namespace CALYXO_TEST_FILE
