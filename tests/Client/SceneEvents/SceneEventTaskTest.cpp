// The scene-event task: notices into timed sequences, the schedule calls, the five-second life,
// the pool's bound and the effect-command builders.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Base/GameClock.h"
#include "Client/SceneEvents/SceneEventTask.h"
#include "Client/SceneEvents/SceneEventWorld.h"
#include "../TaskTestSupport.h"

namespace CALYXO_TEST_FILE {

namespace {

// Stands in for the game world behind the task. Tests fill the maps to say what exists and read
// the recorded calls afterwards. For actors and heldSkills only the presence of a key counts, not
// its value.
class CFakeSceneWorld : public ISceneEventWorld {
public:
    bool ActorExists(uint32_t id) override { return actors.count(id) != 0; }
    // Indexing creates the entry, so even a call with a delta of 0 leaves a trace. An empty map
    // therefore proves that no reference was ever asked for.
    void AddSceneEventReference(uint32_t id, int32_t delta) override { references[id] += delta; }
    bool GetActionRow(int32_t action, int32_t& motion, int32_t& argument) override
    {
        // Action 7 is the only one with a row, and it yields motion 40 with argument 6. Any other
        // number takes the path of an action without a row.
        if (action != 7)
            return false;
        motion = 40;
        argument = 6;
        return true;
    }
    bool CanCharacterAct(uint32_t id) override { return actors.count(id) != 0; }
    void PlayCharacterMotion(uint32_t id, int32_t motion, int32_t argument) override
    {
        motions.push_back({static_cast<int32_t>(id), motion, argument});
    }
    bool IsOwnPlayer(uint32_t id) override { return id == ownId; }
    void SetOwnActionFlag() override { ++ownFlags; }
    void PlayFlatSound(uint32_t id) override { sounds.push_back(static_cast<int32_t>(id)); }
    void PlayPlacedSound(uint32_t id, float x, float y, float z) override
    {
        // Shares the list with the flat sounds, so their common order can be checked; only placed
        // sounds touch soundPosition.
        sounds.push_back(static_cast<int32_t>(id));
        soundPosition[0] = x, soundPosition[1] = y, soundPosition[2] = z;
    }
    bool GetSkillEffects(int32_t skill, int32_t& column5, int32_t& column20) override
    {
        const auto it = skillRows.find(skill);
        if (it == skillRows.end())
            return false;
        column5 = it->second.first;
        column20 = it->second.second;
        return true;
    }
    int GetActorSkills(uint32_t id, int32_t* skills, int capacity) override
    {
        const auto it = conditions.find(id);
        int n = 0;
        // Stops at the caller's capacity or at the end of the list, whichever comes first. An
        // actor without an entry gives 0 and leaves the array untouched.
        for (; it != conditions.end() && n < capacity && n < int(it->second.size()); ++n)
            skills[n] = it->second[size_t(n)];
        return n;
    }
    bool IsSkillEffectHeld(int32_t skill) override { return heldSkills.count(skill) != 0; }
    void LookUpTables() override { ++lookUps; }

    std::map<uint32_t, int> actors;
    std::map<uint32_t, int> references;
    std::map<int32_t, std::pair<int32_t, int32_t>> skillRows; // skill -> columns 5 and 20
    std::map<uint32_t, std::vector<int32_t>> conditions;       // actor -> skills lying on it
    std::map<int32_t, int> heldSkills;
    std::vector<std::vector<int32_t>> motions;
    std::vector<int32_t> sounds;
    float soundPosition[3] = {};
    uint32_t ownId = 0;
    int ownFlags = 0;
    int lookUps = 0;
};

// Hangs a recording node in the tree at the effect-command address, so commands sent there end up
// in m_Effects.received. The task itself is not attached; tests drive it directly through Step().
class CSceneEventTaskTest : public CTaskTreeTest {
protected:
    void SetUp() override
    {
        CTaskTreeTest::SetUp();
        Attach(g_RootTask, m_Effects);
        // The world has to be set before the reset, because ResetEvents() has it look up its
        // tables.
        m_Task.SetWorld(&m_World);
        m_Task.ResetEvents();
        m_World.actors[0x100] = 1;
    }
    void TearDown() override
    {
        // Empties the task while m_World is still alive. The world is declared after the task, so
        // it is the first of the two to be destroyed.
        m_Task.ResetEvents();
        g_RootTask.DestroyChildren(1);
        CTaskTreeTest::TearDown();
    }
    // One frame of the task with a frame time of dt seconds.
    void Step(float dt)
    {
        // Stored first, since UpdateState() takes no time argument and advances its events by the
        // stored frame time.
        StoreFrameDelta(dt);
        m_Task.UpdateState();
    }
    // Fills at most the seven value slots of a notice and ignores anything beyond. Negative
    // numbers are passed as their unsigned bit pattern.
    static S_SCENE_EVENT_NOTICE Notice(uint8_t kind, uint32_t actor, std::vector<uint32_t> values)
    {
        S_SCENE_EVENT_NOTICE n;
        n.nKind = kind;
        n.nActorId = actor;
        for (size_t i = 0; i < values.size() && i < 7; ++i)
            n.anValues[i] = values[i];
        return n;
    }
    std::vector<int32_t> EffectSubIds() const
    {
        std::vector<int32_t> ids;
        for (const S_TASK_MESSAGE& m : m_Effects.received)
            ids.push_back(m.nSubId);
        return ids;
    }

    CRecordingNode m_Effects{kTaskEffectCommands, nullptr, "effects"};
    CSceneEventTask m_Task;
    CFakeSceneWorld m_World;
};

TEST_F(CSceneEventTaskTest, KindFiveNoticeRunsItsThreeStepsAndIsGoneAfterFiveSeconds)
{
    // Action row 7, at 0 s; effect 3 mode 4 at 1.0 s; effect 6 at 3.0 s.
    m_Task.OnSceneEvent(Notice(5, 0x100, {7, 0, 3, 4, 10, 6, 30}));
    ASSERT_EQ(m_Task.GetEventCount(), 1u);
    EXPECT_EQ(m_World.references[0x100], 1);
    // An entry due at 0 s still waits for the next update; taking in the notice only creates the
    // event and its actor reference.
    EXPECT_TRUE(m_World.motions.empty());

    const float dt = 0.1f;
    Step(dt);
    ASSERT_EQ(m_World.motions.size(), 1u) << "the motion plays in the next frame";
    EXPECT_EQ(m_World.motions[0], (std::vector<int32_t>{0x100, 40, 6}));
    EXPECT_TRUE(m_Effects.received.empty()) << "motion commands are played, never sent";

    // Frame by frame: when each command arrives and when the event goes.
    float t = dt;
    // A moment that never comes stays at -1, which is far outside the tolerance of each check
    // after the loop.
    float firstEffect = -1.0f, secondEffect = -1.0f, gone = -1.0f;
    while (t < 6.0f && gone < 0.0f) {
        Step(dt);
        t += dt;
        if (firstEffect < 0.0f && m_Effects.received.size() >= 1)
            firstEffect = t;
        if (secondEffect < 0.0f && m_Effects.received.size() >= 2)
            secondEffect = t;
        if (m_Task.GetEventCount() == 0)
            gone = t;
    }
    // Things happen on frame boundaries, and summing 0.1 in floats drifts a little, so one frame
    // plus a small margin is allowed.
    EXPECT_NEAR(firstEffect, 1.0f, dt + 1e-3f);
    EXPECT_NEAR(secondEffect, 3.0f, dt + 1e-3f);
    EXPECT_NEAR(gone, 5.0f, dt + 1e-3f);
    EXPECT_EQ(m_Task.GetEventCount(), 0u);
    EXPECT_EQ(m_World.references[0x100], 0) << "the actor's reference is given back";
    ASSERT_EQ(m_Effects.received.size(), 2u);
    // The two commands order their parameters differently: the first carries the actor and then
    // effect 3, the second carries effect 6 and then the actor.
    EXPECT_EQ(m_Effects.received[0].anParam[0], 0x100);
    EXPECT_EQ(m_Effects.received[0].anParam[1], 3);
    EXPECT_EQ(m_Effects.received[0].anParam[2], 4);
    EXPECT_FLOAT_EQ(PayloadToFloat(m_Effects.received[0].anParam[3]), 1.0f);
    EXPECT_EQ(m_Effects.received[1].anParam[0], 6);
    EXPECT_EQ(m_Effects.received[1].anParam[1], 0x100);
    EXPECT_EQ(m_Effects.received[1].anParam[2], 30);
}

TEST_F(CSceneEventTaskTest, AnEntryPastTheFiveSecondLifeNeverRuns)
{
    // Both effects are set for 60 tenths, 6 s, but the event ends at 5 s and takes them with it.
    // The 80 steps below cover 8 s, well past both moments.
    m_Task.OnSceneEvent(Notice(5, 0x100, {7, 0, 3, 4, 60, 6, 60}));
    for (int i = 0; i < 80; ++i)
        Step(0.1f);
    EXPECT_TRUE(m_Effects.received.empty());
    EXPECT_EQ(m_Task.GetEventCount(), 0u);
}

TEST_F(CSceneEventTaskTest, KindFiveForAnUnknownActorDoesNothing)
{
    m_Task.OnSceneEvent(Notice(5, 0x999, {7, 0, 3, 4, 10, 6, 30}));
    EXPECT_EQ(m_Task.GetEventCount(), 0u);
    EXPECT_TRUE(m_World.references.empty());
    // Four seconds go by, beyond the 3 s of the last entry, so an event created by mistake would
    // have shown itself.
    for (int i = 0; i < 40; ++i)
        Step(0.1f);
    EXPECT_TRUE(m_Effects.received.empty());
    EXPECT_TRUE(m_World.motions.empty());
}

TEST_F(CSceneEventTaskTest, ScheduleCallsInOneFrameTakeConsecutiveHandles)
{
    const int32_t first = m_Task.NextHandle();
    m_Task.ScheduleEffectCommand31(0x100);
    m_Task.ScheduleEventFire(3.0f, kEventOwnModeDelayed);
    EXPECT_EQ(m_Task.GetEventCount(), 2u);
    // NextHandle() uses up a handle on each call. It took first, the two schedule calls took first
    // + 1 and first + 2, and so this call gets first + 3.
    EXPECT_EQ(m_Task.NextHandle(), first + 3);
}

TEST_F(CSceneEventTaskTest, ResetStartsTheHandlesAgainAndLooksTheTablesUp)
{
    m_Task.ScheduleEffectCommand31(0x100);
    // SetUp() has already reset the task and counted a lookup, so the test compares with the count
    // taken here rather than with a fixed number.
    const int lookUps = m_World.lookUps;
    m_Task.ResetEvents();
    EXPECT_EQ(m_Task.GetEventCount(), 0u);
    // The first handle given out after a reset is 2, not 0 or 1.
    EXPECT_EQ(m_Task.NextHandle(), 2);
    EXPECT_EQ(m_World.lookUps, lookUps + 1);
    // Free objects equal to blocks times block size means that no event still holds an object of
    // the pool.
    EXPECT_EQ(m_Task.GetPool().GetFreeCount(), m_Task.GetPool().GetBlockCount() * CSceneEventPool::kBlockSize);
}

TEST_F(CSceneEventTaskTest, ScheduledCommandsArriveAfterTheirDelays)
{
    struct {
        const char* what;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*schedule)(CSceneEventTask&);
        float delay;
        int32_t subId;
    } const cases[] = {
        {"31", [](CSceneEventTask& t) { t.ScheduleEffectCommand31(0x100); }, 2.0f, 31},
        {"53", [](CSceneEventTask& t) { t.ScheduleEffectCommand53(9, 1000, -2000, 3000, 400); }, 0.05f, 53},
        {"55", [](CSceneEventTask& t) { t.ScheduleEffectCommand55(9, 1000, -2000, 3000, 1500); }, 1.5f, 55},
    };
    for (const auto& c : cases) {
        m_Effects.received.clear();
        m_Task.ResetEvents();
        c.schedule(m_Task);
        float t = 0.0f;
        // Stops one frame short of the delay, with half a frame of margin against float drift. For
        // 0.05 s it makes four steps to 0.04 s, as a fifth would need 0.05 < 0.045. The three
        // steps after the check then reach 0.07 s.
        while (t + 0.01f < c.delay - 0.005f) {
            Step(0.01f);
            t += 0.01f;
        }
        EXPECT_TRUE(m_Effects.received.empty()) << c.what;
        for (int i = 0; i < 3; ++i)
            Step(0.01f);
        ASSERT_EQ(m_Effects.received.size(), 1u) << c.what;
        EXPECT_EQ(m_Effects.received[0].nSubId, c.subId) << c.what;
    }
}

TEST_F(CSceneEventTaskTest, ScheduledEventFiresOnTheBus)
{
    CRecordingNode listener(kProbeClass, 1, nullptr, "listener");
    Attach(g_RootTask, listener);
    // The bus delivers the message given here to the listener's address, so sub-id 44 arriving
    // below shows that this subscription was served.
    g_EventBus.Subscribe(kEventOwnModeDelayed, S_TASK_MESSAGE(kProbeClass, 1, TASK_KIND_DATA, 44), 1);
    m_Task.ScheduleEventFire(3.0f, kEventOwnModeDelayed);
    // 29 steps make 2.9 s, just short of the delay. Two more follow, because the float sum of
    // thirty steps may fall slightly under 3.0.
    for (int i = 0; i < 29; ++i)
        Step(0.1f);
    EXPECT_TRUE(listener.received.empty());
    Step(0.1f);
    Step(0.1f);
    ASSERT_EQ(listener.received.size(), 1u);
    EXPECT_EQ(listener.received[0].nSubId, 44);
}

TEST_F(CSceneEventTaskTest, PoolStopsGrowingAtItsCapAndNothingHappensBeyond)
{
    const int capacity = CSceneEventPool::kMaxBlocks * CSceneEventPool::kBlockSize;
    // Goes 50 past the capacity. The surplus calls must neither fail nor replace waiting events,
    // so the event count stays at the capacity.
    for (int i = 0; i < capacity + 50; ++i)
        m_Task.ScheduleEffectCommand31(0x100);
    EXPECT_EQ(m_Task.GetEventCount(), static_cast<size_t>(capacity));
    EXPECT_EQ(m_Task.GetPool().GetBlockCount(), CSceneEventPool::kMaxBlocks);
    EXPECT_EQ(m_Task.GetPool().GetFreeCount(), 0);
    // Once the events run out their objects serve new ones.
    for (int i = 0; i < 60; ++i)
        Step(0.1f);
    EXPECT_EQ(m_Task.GetEventCount(), 0u);
    m_Task.ScheduleEffectCommand31(0x100);
    EXPECT_EQ(m_Task.GetEventCount(), 1u);
    EXPECT_EQ(m_Task.GetPool().GetBlockCount(), CSceneEventPool::kMaxBlocks);
}

TEST_F(CSceneEventTaskTest, NoticeKindsActAtOnce)
{
    // No frame is stepped in this test, so whatever is recorded below was done inside
    // OnSceneEvent() itself.
    m_Task.OnSceneEvent(Notice(1, 0x100, {5, 2}));
    m_Task.OnSceneEvent(Notice(2, 0x100, {8}));
    m_Task.OnSceneEvent(Notice(3, 0x100, {77}));
    m_Task.OnSceneEvent(Notice(4, 0x100, {7}));
    m_Task.OnSceneEvent(Notice(8, 0x100, {12, static_cast<uint32_t>(-1500), 2000, 250}));
    m_Task.OnSceneEvent(Notice(9, 0x100, {78, static_cast<uint32_t>(-1500), 2000, 250}));
    // Kind 6 adds nothing to any of the lists checked below.
    m_Task.OnSceneEvent(Notice(6, 0x100, {1, 2, 3}));
    // In order these come from kinds 1, 2 and 8. Kinds 3 and 9 play the sounds 77 and 78, and kind
    // 4 plays the motion of action row 7.
    EXPECT_EQ(EffectSubIds(), (std::vector<int32_t>{33, 63, 37}));
    EXPECT_EQ(m_World.sounds, (std::vector<int32_t>{77, 78}));
    ASSERT_EQ(m_World.motions.size(), 1u);
    EXPECT_EQ(m_World.motions[0], (std::vector<int32_t>{0x100, 40, 6}));
    // Positions are signed thousandths: west of the origin stays west.
    EXPECT_FLOAT_EQ(PayloadToFloat(m_Effects.received[2].anParam[1]), -1.5f);
    EXPECT_FLOAT_EQ(PayloadToFloat(m_Effects.received[2].anParam[2]), 2.0f);
    EXPECT_FLOAT_EQ(m_World.soundPosition[0], -1.5f);
    EXPECT_FLOAT_EQ(m_World.soundPosition[2], 0.25f);
    EXPECT_EQ(m_Task.GetEventCount(), 0u);
}

TEST_F(CSceneEventTaskTest, NoticeTextFillsTheSharedTextWithinItsField)
{
    CRecordingNode listener(kProbeClass, 1, nullptr, "listener");
    Attach(g_RootTask, listener);
    g_EventBus.Subscribe(kEventNoticeText, S_TASK_MESSAGE(kProbeClass, 1, TASK_KIND_DATA, 1), 1);
    S_SCENE_EVENT_NOTICE n = Notice(0, 0x100, {});
    std::strcpy(n.szText, "Gate opens");
    m_Task.OnSceneEvent(n);
    EXPECT_STREQ(m_Task.GetNoticeText(), L"Gate opens");
    EXPECT_EQ(m_Task.GetNoticeOwner(), 0x100u);
    EXPECT_EQ(listener.received.size(), 1u);

    // A field with no terminator: read to its end, kept to 1024 units.
    std::memset(n.szText, 'a', sizeof n.szText);
    m_Task.OnSceneEvent(n);
    EXPECT_EQ(std::wcslen(m_Task.GetNoticeText()), 1024u);
}

TEST_F(CSceneEventTaskTest, PlayActorActionSendsItsKindAndPlaysTheRow)
{
    m_World.ownId = 0x100;
    m_Task.PlayActorAction(0x100, 7, 12);
    EXPECT_EQ(EffectSubIds(), (std::vector<int32_t>{65}));
    ASSERT_EQ(m_World.motions.size(), 1u);
    EXPECT_EQ(m_World.ownFlags, 1) << "motion 40 is a low motion of the own player";
    // Action 0 has no row in the fake world and kind 28 is past the last one that builds, so
    // neither a motion nor a command may be added.
    m_Task.PlayActorAction(0x100, 0, 28);
    EXPECT_EQ(EffectSubIds(), (std::vector<int32_t>{65})) << "kind 28 builds no command";
    EXPECT_EQ(m_World.motions.size(), 1u);
}

TEST_F(CSceneEventTaskTest, SkillEffectsOfEveryConditionOnTheActorArePostedUnlessHeldOrWithoutARow)
{
    m_World.skillRows[7] = {21, 22};  // both effect columns
    m_World.skillRows[8] = {23, 0};   // the first only
    m_World.skillRows[9] = {24, 25};  // held by the own skill book: nothing
    m_World.skillRows[10] = {0, 26};  // no first effect: nothing
    m_World.heldSkills[9] = 1;
    m_World.conditions[0x100] = {7, 8, 9, 10, 11}; // 11 has no row
    // The checks read the posted queue and not m_Effects, so messages left from setup have to go
    // first.
    PostedQueueClear();
    m_Task.ApplyAllSkillEffects(0x100);
    m_Task.ApplyAllSkillEffects(0x200); // no such actor
    std::vector<std::vector<int32_t>> posted;
    // The fields are copied out while walking the list, because the queue is emptied before the
    // comparison.
    for (S_POSTED_MESSAGE_NODE* n = PostedQueueBegin(); n != PostedQueueEnd(); n = n->pNext)
        posted.push_back({n->msg.nSubId, int32_t(n->msg.anParam[0]), int32_t(n->msg.anParam[1]),
                          int32_t(n->msg.anParam[2])});
    PostedQueueClear();
    // Each line is sub-id, actor, skill and effect. The order follows the actor's conditions, with
    // the first effect column before the second. Skill 7 gives two messages and skill 8 one, as
    // its second column is 0.
    const std::vector<std::vector<int32_t>> expected = {
        {32, 0x100, 7, 21}, {32, 0x100, 7, 22}, {32, 0x100, 8, 23}};
    EXPECT_EQ(expected, posted);
}

// One builder call and what it should give. For a call that must refuse, subId is not looked at,
// since the test goes on to the next case before reading the message.
struct S_BUILDER_CASE {
    const char* name;
    bool (*build)(S_TASK_MESSAGE&);
    bool builds;
    int32_t subId;
};

// A named function because the table and the later check of the built values both use it.
bool Build33Mode7(S_TASK_MESSAGE& m) { return MakeEffectCommand33(1, 2, 7, 0.0f, 10, 12, m); }

// Most refusals differ from an accepted call in a single argument, which shows the value that
// makes the builder decline. Kind 27 next to kind 28 marks the upper limit of command 65.
const S_BUILDER_CASE kBuilderCases[] = {
    {"33", [](S_TASK_MESSAGE& m) { return MakeEffectCommand33(1, 2, 3, 1.0f, 0, 0, m); }, true, 33},
    {"33 effect 0", [](S_TASK_MESSAGE& m) { return MakeEffectCommand33(1, 0, 3, 1.0f, 0, 0, m); }, false, 0},
    {"33 mode 0", [](S_TASK_MESSAGE& m) { return MakeEffectCommand33(1, 2, 0, 1.0f, 0, 0, m); }, false, 0},
    {"33 mode 7", Build33Mode7, true, 33},
    {"33 mode 7 start not before end", [](S_TASK_MESSAGE& m) { return MakeEffectCommand33(1, 2, 7, 0.0f, 12, 12, m); },
     false, 0},
    {"37", [](S_TASK_MESSAGE& m) { return MakeEffectCommand37(-1000, 0, 5, 9, m); }, true, 37},
    {"37 effect 0", [](S_TASK_MESSAGE& m) { return MakeEffectCommand37(1, 2, 3, 0, m); }, false, 0},
    {"66", [](S_TASK_MESSAGE& m) { return MakeEffectCommand66(1, 2, 3, 9, m); }, true, 66},
    {"32", [](S_TASK_MESSAGE& m) { return MakeEffectCommand32(1, 2, 3, 0, 0, 60.0f, m); }, true, 32},
    {"32 target 0", [](S_TASK_MESSAGE& m) { return MakeEffectCommand32(1, 2, 0, 0, 0, 60.0f, m); }, false, 0},
    {"32 a without b", [](S_TASK_MESSAGE& m) { return MakeEffectCommand32(1, 2, 3, 4, 0, 60.0f, m); }, false, 0},
    {"34", [](S_TASK_MESSAGE& m) { return MakeEffectCommand34({1, 2, 3, 4, 5, 6}, 1.0f, m); }, true, 34},
    {"34 w3 0", [](S_TASK_MESSAGE& m) { return MakeEffectCommand34({1, 2, 0, 4, 5, 6}, 1.0f, m); }, false, 0},
    {"35", [](S_TASK_MESSAGE& m) { return MakeEffectCommand35(1, {2, 3, 4}, {5, 6, 7}, 1, 1.0f, m); }, true, 35},
    {"35 head 0", [](S_TASK_MESSAGE& m) { return MakeEffectCommand35(1, {2, 3, 4}, {0, 6, 7}, 1, 1.0f, m); }, false, 0},
    {"35 point set 0", [](S_TASK_MESSAGE& m) { return MakeEffectCommand35(1, {2, 3, 4}, {5, 6, 0}, 1, 1.0f, m); }, false, 0},
    {"63", [](S_TASK_MESSAGE& m) { return MakeEffectCommand63(1, 2, 30, m); }, true, 63},
    {"64 effect 0", [](S_TASK_MESSAGE& m) { return MakeEffectCommand64(1, 0, m); }, false, 0},
    {"65 kind 27", [](S_TASK_MESSAGE& m) { return MakeEffectCommand65(1, 27, m); }, true, 65},
    {"65 kind 28", [](S_TASK_MESSAGE& m) { return MakeEffectCommand65(1, 28, m); }, false, 0},
    {"65 kind 0", [](S_TASK_MESSAGE& m) { return MakeEffectCommand65(1, 0, m); }, false, 0},
};

namespace {

// What a fired entry asks of the task around it, in order.
class CRecordingSink : public ISceneEventSink {
public:
    void PlayMotion(const S_TASK_MESSAGE& msg) override { calls.push_back(Line("play", msg)); }
    void Deliver(S_TASK_MESSAGE& msg, bool atOnce) override { calls.push_back(Line(atOnce ? "send" : "post", msg)); }
    void FireEvent(int32_t group, int32_t id) override
    {
        calls.push_back("fire " + std::to_string(group) + "/" + std::to_string(id));
    }
    static std::string Line(const char* what, const S_TASK_MESSAGE& msg)
    {
        return std::string(what) + " (" + std::to_string(msg.nClassCode) + "," + std::to_string(msg.nId) + ") " +
               std::to_string(msg.nSubId);
    }
    std::vector<std::string> calls;
};

} // namespace

// Sub-ids 4 and 5 are motion commands only for the actor task (4, 4): there the character plays
// the motion and nothing is sent. The effect-command task (4, 5), whose effect commands 4 and 5
// share those sub-ids, and every other task get their messages.
TEST(SceneEventEntries, OnlyTheActorTasksMotionCommandsArePlayedEverythingElseIsDelivered)
{
    const struct Case {
        const char* name;
        S_TASK_ADDRESS target;
        // Sub-ids 4 and 5 appear with several targets, so a decision made on the sub-id alone
        // would fail some of these cases.
        int32_t subId;
        int32_t sendAtOnce;
        const char* expected;
    } cases[] = {
        {"sub-id 5 to the actor task", kTaskActors, 5, 1, "play (4,4) 5"},
        {"sub-id 4 to the actor task", kTaskActors, 4, 0, "play (4,4) 4"},
        {"effect command 4 to the effect task", kTaskEffectCommands, 4, 1, "send (4,5) 4"},
        {"effect command 5 to the effect task, posted", kTaskEffectCommands, 5, 0, "post (4,5) 5"},
        {"sub-id 5 to the graphics task", kTaskGraphics, 5, 1, "send (4,0) 5"},
        {"sub-id 4 to the game state", kTaskGameState, 4, 1, "send (2,0) 4"},
        {"another command to the actor task", kTaskActors, 21, 1, "send (4,4) 21"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSceneEvent event;
        event.Init(kSceneEventKindSingle, 1);
        // Due after 0.5 s. Both 0.5 and the two steps of 0.25 are exact in binary, so the entry
        // falls due precisely on the second update and needs no tolerance.
        ASSERT_TRUE(event.AddEntry(0.5f, S_TASK_MESSAGE(c.target, TASK_KIND_DATA, c.subId, 0x100, 40, 6), c.sendAtOnce));
        CRecordingSink sink;
        event.UpdateTimers(0.25f, sink);
        EXPECT_TRUE(sink.calls.empty()) << "not due yet";
        event.UpdateTimers(0.25f, sink);
        // For the actor task the result is "play" whether sendAtOnce is 1 or 0; for the other
        // targets the flag picks between "send" and "post".
        EXPECT_EQ(sink.calls, (std::vector<std::string>{c.expected}));
        event.UpdateTimers(1.0f, sink);
        EXPECT_EQ(sink.calls.size(), 1u) << "an entry fires once";
    }
}

TEST(EffectCommandBuilders, BuildOnlyUsableCommandsToTheEffectTask)
{
    for (const S_BUILDER_CASE& c : kBuilderCases) {
        S_TASK_MESSAGE m;
        EXPECT_EQ(c.build(m), c.builds) << c.name;
        // After a refusal the content of the message is not part of the contract, so nothing in it
        // is checked.
        if (!c.builds)
            continue;
        EXPECT_EQ(m.nClassCode, kTaskEffectCommands.nClassCode) << c.name;
        EXPECT_EQ(m.nId, kTaskEffectCommands.nId) << c.name;
        EXPECT_EQ(m.nKind, TASK_KIND_DATA) << c.name;
        EXPECT_EQ(m.nSubId, c.subId) << c.name;
        EXPECT_EQ(m.nKeep, 1) << c.name;
        EXPECT_EQ(m.nDelay, 1) << c.name;
    }
    S_TASK_MESSAGE m;
    ASSERT_TRUE(Build33Mode7(m));
    // 0.0f was passed for this value and 1.5 comes out, so in mode 7 the builder sets it by
    // itself.
    EXPECT_FLOAT_EQ(PayloadToFloat(m.anParam[3]), 1.5f);
    ASSERT_TRUE(MakeEffectCommand33(1, 2, 7, 0.0f, 10, 10 + 0, m) == false);
    ASSERT_TRUE(MakeEffectCommand37(-1000, 0, 5, 9, m));
    // The effect is the last argument but the first parameter. The position follows it in
    // thousandths, -1000 giving -1.0 and 5 giving 0.005.
    EXPECT_EQ(m.anParam[0], 9);
    EXPECT_FLOAT_EQ(PayloadToFloat(m.anParam[1]), -1.0f);
    EXPECT_FLOAT_EQ(PayloadToFloat(m.anParam[3]), 0.005f);
    ASSERT_TRUE(MakeEffectCommand65(3, 12, m));
    // The order is turned round here as well: the kind comes first in the message and the actor
    // second.
    EXPECT_EQ(m.anParam[0], 12);
    EXPECT_EQ(m.anParam[1], 3);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
