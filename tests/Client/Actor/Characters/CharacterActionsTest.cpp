// Characters' actions, hits, conditions and held motions: which motions reach the action
// controller and which effect commands reach the effect-command task.
#include "Client/Actor/CharacterTestSupport.h"

#include <algorithm>
#include <memory>
#include <set>

#include "Client/Actor/MobileActor/ActionMotions.h"
#include "Client/Actor/ActorEventSchedule.h"
#include "Client/Base/EffectCommandBuilders.h"
#include "Client/Data/DataTableRegistry.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "tools/DataWriters/Tables/GameTableWriters.h"

namespace CALYXO_TEST_FILE {

namespace {

using tools::DataCell;

// Drives characters directly through their action, hit, condition and motion calls and checks what
// comes out at two recording ends: the scripted controllers, which note plays and rests, and the
// effect log under the root task, which notes commands by sub-id. Small data tables are written in
// memory and loaded into the global registry, so a test that depends on action, group or skill
// rows calls LoadTables first. Time moves only when a test calls Update on a schedule. The logs
// accumulate, so tests clear them between steps before counting. Pending effects, the registry and
// the installed world are global state that the fixture sets up and restores around each test.
constexpr int32_t kCasterId = static_cast<int32_t>(0x81000100u);
// Both ids have the top bit set and are therefore negative as int32_t; places that take unsigned
// ids, such as the pending effects and the index table, need the cast back.
constexpr int32_t kTargetId = static_cast<int32_t>(0x81000200u);
constexpr int32_t kCastAction = 100;
constexpr int32_t kOtherAction = 101;
constexpr int32_t kStanceSkill = 300;   // a condition holding motion index 43 (326, 6)
constexpr int32_t kFlinchSkill = 301;   // a condition holding motion index 42 (284, 6)
// Sits in column 2 of the group row and belongs to variant 2; variant 3 uses 556 from column 3.
constexpr int32_t kEndEffect = 555;
constexpr int32_t kIdleSkill = 20005;        // a special-range condition holding motion index 43 (326, 6)
constexpr int32_t kBelowIdleRange = 20000;   // just outside the range, with a motion of its own

// A world whose skill book knows every skill and whose index table maps index i to id i + 0x1000,
// except the indices given.
class CActionWorld : public CCharacterWorld {
public:
    // Answering true for any skill keeps the skill book from deciding a test's outcome.
    bool KnowsSkill(int32_t) const override { return true; }
    // An index without an entry gives 0. Only the pending-effect test fills the map, with index 5
    // for the target.
    uint32_t GetActorIdFromIndex(uint32_t index) const override
    {
        const auto it = indices.find(index);
        return it == indices.end() ? 0u : it->second;
    }
    std::map<uint32_t, uint32_t> indices;
};

// A sparse row: only the cells that differ from 0 are listed, and Table fills in the rest.
struct S_ROW {
    int32_t key;
    std::vector<std::pair<int, int32_t>> cells;   // column, value
};

// Expands sparse rows into full integer rows and returns the written table image. With 14 columns,
// the cell {2, 555} becomes a row of fourteen cells that are 0 except for cell 2. Column numbers
// are used as indices without a check, so they must be below the column count. A write error fails
// the test through EXPECT, because ASSERT cannot be used in a function that returns a value.
std::vector<uint8_t> Table(const std::vector<S_ROW>& rows, int columns)
{
    tools::DataTableSpec spec;
    for (const S_ROW& row : rows) {
        std::vector<DataCell> cells(static_cast<size_t>(columns), DataCell::MakeInt(0));
        for (const auto& cell : row.cells)
            cells[static_cast<size_t>(cell.first)] = DataCell::MakeInt(cell.second);
        spec.rows.push_back({{row.key}, cells});
    }
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(tools::WriteDataTable(spec, out, error)) << error;
    return out;
}

// Puts a player caster and a kind-3 target with scripted controllers into a world of its own. That
// world is built after the base fixture's and so takes over as the installed actor world until it
// is destroyed.
class CharacterActionsTest : public CActorTaskFixture {
protected:
    void SetUp() override
    {
        // The base links the actor task spy and the effect log under the root; without the log
        // there, Commands would find nothing.
        CActorTaskFixture::SetUp();
        g_RootTask.AddChild(&m_Notices);
        m_Caster.SetActionController(&m_CasterController);
        m_Target.SetActionController(&m_TargetController);
        // The target starts as loaded, the caster does not. Tests that need a target still waiting
        // for its details replace the tracker.
        m_Target.m_Tracker.SetLoaded();
        m_World.Add(m_Caster);
        m_World.Add(m_Target);
        // The pending effects live outside the fixture, so they are emptied both before and after
        // a test to keep one test's leftovers out of the next.
        ClearPendingEffects();
    }
    void TearDown() override
    {
        ClearPendingEffects();
        g_DataTableRegistry.Unload();
        m_Notices.Detach();
        // This clears the action world. The base TearDown clears only its own hidden world, so
        // without this line the raw actor pointers would still be listed here while the models are
        // released.
        m_World.actors.clear();
        CActorTaskFixture::TearDown();
    }
    // Action rows for the given ids (motion index 40, the cast, in column 0; the strike, 41, in
    // column 19; effect 301 with value 2 in columns 1 and 2), one action group naming the cast
    // action with an end effect for variant 2, and the two condition skills.
    void LoadTables(std::vector<int32_t> actionIds = {kCastAction, kOtherAction})
    {
        // Lets callers pass ids in any order; the rows of the three tables reach the writer in
        // ascending key order.
        std::sort(actionIds.begin(), actionIds.end());
        std::vector<S_ROW> actions;
        for (int32_t id : actionIds)
            actions.push_back({id, {{0, 40}, {1, 301}, {2, 2}, {19, 41}}});
        // The row's key, 7, is not the action id: the group is tied to the cast action by column
        // 11.
        const std::vector<S_ROW> groups = {{7, {{2, kEndEffect}, {3, 556}, {11, kCastAction}}}};
        // Column 0 names the motion index a skill hit plays, column 4 the one a condition holds,
        // and column 7 the value that arrives as the first word of command 63. The row just below
        // the idle range has a motion too, so a test that sees no play there is testing the range
        // and not a missing motion.
        const std::vector<S_ROW> skills = {
            {kCastAction, {{0, 42}}},
            {kStanceSkill, {{4, 43}, {7, 777}}},
            {kFlinchSkill, {{4, 42}, {7, 778}}},
            {kBelowIdleRange, {{4, 42}}},
            {kIdleSkill, {{4, 43}}},
        };
        std::vector<uint8_t> master;
        std::string error;
        // The column counts must exceed the highest column used: 19 in the actions, 11 in the
        // groups, 7 in the skills. A failed ASSERT leaves only LoadTables; the calling test body
        // still runs on.
        ASSERT_TRUE(tools::WriteMasterTable({{0x6620AE8Eu, Table(actions, 23)},
                                             {0xA86EF228u, Table(groups, 14)},
                                             {0xCCCDE191u, Table(skills, 23)}},
                                            master, error))
            << error;
        ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
    }
    // The effect commands of one sub-id, each as its first three payload words.
    std::vector<std::array<int32_t, 5>> Commands(int32_t subId) const
    {
        // Five words are copied, anParam[0] to anParam[4], so that a test can compare a whole
        // command at once. Arrival order is kept: element 0 is the oldest matching command since
        // the log was last cleared.
        std::vector<std::array<int32_t, 5>> out;
        for (const auto& m : m_Effects.received)
            if (m.nSubId == subId)
                out.push_back({static_cast<int32_t>(m.anParam[0]), static_cast<int32_t>(m.anParam[1]),
                               static_cast<int32_t>(m.anParam[2]), static_cast<int32_t>(m.anParam[3]),
                               static_cast<int32_t>(m.anParam[4])});
        return out;
    }
    static S_ACTION_COMMAND Start(int32_t id, int32_t target)
    {
        S_ACTION_COMMAND command;
        return command.Clear().SetStart(id, target);
    }
    static S_ACTION_COMMAND End(int32_t id)
    {
        S_ACTION_COMMAND command;
        return command.Clear().SetEnd(id);
    }

    // Destroyed before the base's world, so each world restores the one it replaced in the right
    // order.
    CActionWorld m_ActionWorld;   // installed over the fixture's world
    CCommandLog m_Notices{kNoticeProbe};
    // The controllers are declared before the characters that point to them, so they are destroyed
    // after them.
    CScriptedController m_CasterController;
    CScriptedController m_TargetController;
    CPlayerCharacter m_Caster{kCasterId};
    CCharacterKind3 m_Target{kTargetId};
    // Hides the base member of the same name. Tests of this class therefore reach the action
    // world, while base methods such as AddWithModel still use the base's own world.
    CCharacterWorld& m_World = m_ActionWorld;
};

// Leaves the flags out of the comparison; a test that cares about them must compare them itself.
bool SamePlay(const CScriptedController::S_PLAY& play, int32_t group, int32_t id, int32_t mode)
{
    return play.group == group && play.id == id && play.mode == mode;
}

// The idle motion: a special-range condition whose skill row names a motion holds the character
// in it; ids just outside the ranges do not.
TEST_F(CharacterActionsTest, AnIdleCharacterPlaysTheMotionOfItsSpecialRangeCondition)
{
    LoadTables();
    const struct {
        int32_t skillId;
        size_t plays;
    } cases[] = {{kIdleSkill, 1}, {kBelowIdleRange, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skillId);
        m_TargetController.plays.clear();
        // The character is shared by both cases, so the first case's condition must go before the
        // second is added.
        m_Target.m_Conditions.Clear();
        m_Target.m_Conditions.Add(0, c.skillId, 1, 30);
        m_Target.PlayIdleAction();
        // ASSERT rather than EXPECT, because the next check indexes the list.
        ASSERT_EQ(c.plays, m_TargetController.plays.size());
        if (c.plays != 0) {
            EXPECT_TRUE(SamePlay(m_TargetController.plays[0], 326, 6, 2));
        }
    }
}

TEST_F(CharacterActionsTest, StartingAnActionPlaysItsMotionAndEndingItStopsItsEffects)
{
    LoadTables();
    m_Caster.StartAction(Start(kCastAction, kTargetId), 2.0f, 0);

    ASSERT_EQ(1u, m_CasterController.plays.size());
    // Column 0 of the action row holds motion index 40, which is group 321, id 6.
    EXPECT_TRUE(SamePlay(m_CasterController.plays[0], 321, 6, 2));
    // Bit 0x8000 of the state word is set while an action runs and cleared when it ends.
    EXPECT_NE(0u, m_Caster.m_nStateWord & 0x8000u);
    EXPECT_EQ(kCastAction, m_Caster.GetCurrentAction().nActionId);
    ASSERT_EQ(1u, Commands(32).size());
    // The words are character, action, effect, start or stop, and value. Effect 301 and value 2
    // come from columns 1 and 2 of the action row; the stop below carries 0 in both of the last
    // two words.
    EXPECT_EQ((std::array<int32_t, 5>{kCasterId, kCastAction, 301, 1, 2}), Commands(32)[0]);

    m_Effects.received.clear();
    m_Caster.EndAction(End(kCastAction), 0);
    EXPECT_EQ(0u, m_Caster.m_nStateWord & 0x8000u);
    EXPECT_EQ(0, m_Caster.GetCurrentAction().nActionId);
    ASSERT_EQ(1u, m_CasterController.rests.size());
    // Ending an action in mode 0 rests the controller with mode 2 and flag 0. Letting go of a held
    // motion rests it with flag 1 instead.
    EXPECT_EQ(std::make_pair(2, 0), m_CasterController.rests[0]);
    ASSERT_EQ(1u, Commands(32).size());
    EXPECT_EQ((std::array<int32_t, 5>{kCasterId, kCastAction, 301, 0, 0}), Commands(32)[0]);
}

TEST_F(CharacterActionsTest, TheEndEffectOfAGroupStopsOnlyWithTheActionThatStartedIt)
{
    struct Case {
        int32_t variant;
        int32_t endingAction;
        int32_t startedEffect;   // 0: none started
        bool stopped;
    };
    // In the second case variant 2 starts effect 555 for action 100, but action 101 is the one
    // ended, so 555 must keep running. Variant 1 starts no end effect.
    const Case cases[] = {
        {2, kCastAction, kEndEffect, true},
        {2, kOtherAction, kEndEffect, false},
        {3, kCastAction, 556, true},
        {1, kCastAction, 0, false},
    };
    LoadTables();
    for (const Case& c : cases) {
        // The second case leaves its end effect pending on the shared caster, so both fields are
        // reset or the next case would begin with it.
        m_Caster.m_nPendingEndAction = 0;
        m_Caster.m_nPendingEndEffect = 0;
        m_Effects.received.clear();
        m_Caster.StartAction(Start(kCastAction, kTargetId), 0.0f, c.variant);
        const auto started = Commands(32);
        const bool startedEnd = std::any_of(started.begin(), started.end(), [&](const std::array<int32_t, 5>& w) {
            // The last word tells the two effects apart: the group's end effect carries 6, while
            // the action's own effect 301 starts with 2 from its row.
            return w[2] == c.startedEffect && w[3] == 1 && w[4] == 6;
        });
        EXPECT_EQ(c.startedEffect != 0, startedEnd) << c.variant;

        m_Effects.received.clear();
        m_Caster.EndAction(End(c.endingAction), 0);
        const auto stops = Commands(32);
        const bool stopped = std::any_of(stops.begin(), stops.end(), [&](const std::array<int32_t, 5>& w) {
            return w[2] == c.startedEffect && w[3] == 0 && w[4] == 6;
        });
        EXPECT_EQ(c.stopped, stopped) << c.variant << " " << c.endingAction;
    }
}

TEST_F(CharacterActionsTest, OnlyIdsOutsideTheTwoSpecialRangesFlashOnStart)
{
    struct Case {
        int32_t id;
        bool special;
    };
    // Each range is probed on both sides of both ends: 20001 to 20999 and 25001 to 25999 are
    // special, while the round numbers 20000, 21000, 25000 and 26000 are not.
    const Case cases[] = {{20000, false}, {20001, true}, {20999, true}, {21000, false},
                          {25000, false}, {25001, true}, {25999, true}, {26000, false}};
    std::vector<int32_t> ids;
    for (const Case& c : cases)
        ids.push_back(c.id);
    // Each id gets the same action row, so a missing flash can only come from the id's range.
    LoadTables(ids);
    for (const Case& c : cases) {
        EXPECT_EQ(c.special, IsSpecialActionId(c.id)) << c.id;
        EXPECT_EQ(c.id >= 20001 && c.id <= 20999, IsActionId20000s(c.id)) << c.id;
        EXPECT_EQ(c.id >= 25001 && c.id <= 25999, IsActionId25000s(c.id)) << c.id;
        m_Effects.received.clear();
        m_Caster.StartAction(Start(c.id, kTargetId), 0.0f, 0);
        const auto flashes = Commands(65);
        EXPECT_EQ(c.special ? 0u : 1u, flashes.size()) << c.id;
        if (!flashes.empty()) {
            // Command 65 is the flash and its first word tells the occasion: 4 for a start here, 6
            // for a result and 7 for a hit in the other tests.
            EXPECT_EQ(4, flashes[0][0]) << c.id;
        }
    }
}

TEST_F(CharacterActionsTest, PlainHitsPlayTheirReactionAndOnlyKindFiveFlashes)
{
    struct Case {
        int32_t resultKind;
        int32_t group;   // 0: no reaction
        bool flash;
    };
    const Case cases[] = {{1, 284, false}, {5, 280, true}, {7, 0, false}, {19, 295, false}, {36, 291, false}};
    for (const Case& c : cases) {
        m_Effects.received.clear();
        m_TargetController.plays.clear();
        // No actor with id 0x7777 is in the world, so there is no attacker's schedule to wait for
        // and the reaction comes within the call.
        m_Target.OnActionHit(0, 0x7777, c.resultKind, 12);
        if (c.group != 0) {
            ASSERT_EQ(1u, m_TargetController.plays.size()) << c.resultKind;
            EXPECT_TRUE(SamePlay(m_TargetController.plays[0], c.group, 6, 2)) << c.resultKind;
        } else {
            EXPECT_TRUE(m_TargetController.plays.empty()) << c.resultKind;
        }
        const auto flashes = Commands(65);
        EXPECT_EQ(c.flash ? 1u : 0u, flashes.size()) << c.resultKind;
        if (!flashes.empty()) {
            EXPECT_EQ((std::array<int32_t, 5>{7, kTargetId, 0, 0, 0}), flashes[0]);
        }
    }
}

TEST_F(CharacterActionsTest, AHitWaitsForTheKeysOfTheAttackersLastScheduleOfThatAction)
{
    auto* schedule = new CActorEventSchedule;
    // Key 0 matches the action id 0 of the hit below, and the target matches the character hit;
    // together they make the hit wait for this schedule.
    schedule->m_nKey = 0;
    schedule->m_nTarget = kTargetId;
    schedule->m_nKeyCount = 2;
    schedule->m_afKeyTimes[0] = 0.2f;
    schedule->m_afKeyTimes[1] = 0.4f;
    // Longer than the 0.5 seconds the test plays through, so both keys are reached within the
    // schedule's lifetime.
    schedule->m_fLifetime = 5.0f;
    // The test does not delete the schedule after queueing it; it keeps the pointer only to
    // advance the time by hand.
    m_Caster.QueueSchedule(schedule);

    m_Target.OnActionHit(0, kCasterId, 5, 3);
    EXPECT_TRUE(m_TargetController.plays.empty());
    EXPECT_TRUE(Commands(65).empty());
    // At 0.3 the first key, 0.2, has passed but not the second, 0.4. Each key plays the reaction
    // once, and the flash is held back for the last key.
    schedule->Update(0.3f);
    ASSERT_EQ(1u, m_TargetController.plays.size());
    EXPECT_TRUE(Commands(65).empty());
    // The steps add up to 0.5, which passes the second key.
    schedule->Update(0.2f);
    EXPECT_EQ(2u, m_TargetController.plays.size());
    EXPECT_EQ(1u, Commands(65).size());
}

TEST_F(CharacterActionsTest, SkillHitsOfKindOneFlinchWithTheSkillsMotionAndFlash)
{
    LoadTables();
    m_Target.OnSkillHit(kCastAction, 0x7777, 1, 1, 40);
    ASSERT_EQ(1u, m_TargetController.plays.size());
    // The motion comes from column 0 of the skill's row, index 42, which is group 284, id 6.
    EXPECT_TRUE(SamePlay(m_TargetController.plays[0], 284, 6, 2));
    EXPECT_EQ(1u, Commands(65).size());

    // A character whose state word holds 0x20000000 flinches without the flash.
    m_TargetController.plays.clear();
    // The first hit's flash is still in the log and would hide that the second hit sends none.
    m_Effects.received.clear();
    m_Target.m_nStateWord |= 0x20000000u;
    m_Target.OnSkillHit(kCastAction, 0x7777, 1, 1, 40);
    EXPECT_EQ(1u, m_TargetController.plays.size());
    EXPECT_TRUE(Commands(65).empty());
}

TEST_F(CharacterActionsTest, AResultPlaysTheStrikeOnAPlayerCharacterAndTimesItsEffects)
{
    LoadTables();
    S_ACTION_COMMAND command;
    command.Clear().SetResult(kCastAction, kTargetId);
    m_Caster.ApplyActionResult(command, 0, 0, 0, 0);
    ASSERT_EQ(1u, m_CasterController.plays.size());
    // A result plays the strike from column 19, index 41, which is group 322, id 6. No cast was
    // started first, so no earlier schedule delays it.
    EXPECT_TRUE(SamePlay(m_CasterController.plays[0], 322, 6, 2));
    ASSERT_EQ(1u, m_Caster.GetScheduleCount());
    // The new schedule carries the action as its key and the target, the same two fields by which
    // a later hit finds the schedule to wait for.
    EXPECT_EQ(kCastAction, m_Caster.FindSchedule(0)->m_nKey);
    EXPECT_EQ(kTargetId, m_Caster.FindSchedule(0)->m_nTarget);
    // The hostile-or-not flash: the target character is not hostile.
    const auto flashes = Commands(65);
    ASSERT_EQ(1u, flashes.size());
    EXPECT_EQ(6, flashes[0][0]);
}

// A skill's result on a non-player caster shows what a player caster's shows, and flashes for the
// special ranges too; a player caster keeps those without the flash.
TEST_F(CharacterActionsTest, ANonPlayerCastersResultPlaysItsStrikeAndFlashesForEverySkill)
{
    constexpr int32_t kSpecialSkill = 20001;
    // Both skills get the same action row, so the cases differ only in the caster's kind and the
    // id's range.
    LoadTables({kCastAction, kSpecialSkill});
    struct S_CASE {
        bool nonPlayer;
        int32_t skillId;
        size_t flashes;
    };
    const S_CASE cases[] = {
        {true, kCastAction, 1},
        {true, kSpecialSkill, 1},
        {false, kCastAction, 1},
        {false, kSpecialSkill, 0},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << "non-player " << c.nonPlayer << ", skill " << c.skillId);
        m_Effects.received.clear();
        const int32_t casterId = c.nonPlayer ? static_cast<int32_t>(0x81000300u) : 0x00000300;
        std::unique_ptr<CCharacter> caster;
        if (c.nonPlayer)
            caster.reset(new CCharacterKind3(casterId));
        else
            caster.reset(new CPlayerCharacter(casterId));
        CScriptedController controller;
        caster->SetActionController(&controller);
        m_World.Add(*caster);
        S_ACTION_COMMAND command;
        // The fixture's own caster serves as the target here; the acting character is the one made
        // for the case.
        command.Clear().SetResult(c.skillId, kCasterId);
        caster->ApplyActionResult(command, 0, 0, 0, 0);
        ASSERT_EQ(1u, controller.plays.size());
        EXPECT_TRUE(SamePlay(controller.plays[0], 322, 6, 2));
        ASSERT_EQ(1u, caster->GetScheduleCount());
        EXPECT_EQ(c.skillId, caster->FindSchedule(0)->m_nKey);
        EXPECT_EQ(kCasterId, caster->FindSchedule(0)->m_nTarget);
        const auto flashes = Commands(65);
        ASSERT_EQ(c.flashes, flashes.size());
        if (c.flashes != 0) {
            EXPECT_EQ(casterId, flashes[0][1]);
            EXPECT_EQ(6, flashes[0][0]);   // the target is not hostile
        }
        // The world holds a raw pointer and the character is destroyed at the end of this pass, so
        // its entry has to go first.
        m_World.actors.erase(casterId);
    }
}

TEST_F(CharacterActionsTest, AMotionCommandOnAScheduleStartsTheMotionWhenItsTimeComes)
{
    auto* schedule = new CActorEventSchedule;
    // The message is addressed to the actor task and names the character and the motion. It passes
    // through the spy to the real task, which finds the target through the world.
    schedule->Schedule(0.25f, S_TASK_MESSAGE(kTaskActors, TASK_KIND_DATA, 5, kTargetId, 322, 6), 1);
    m_Target.QueueSchedule(schedule);
    schedule->ScheduleFromMotion(1);
    schedule->Update(0.1f);
    EXPECT_TRUE(m_TargetController.plays.empty());
    // The elapsed time becomes 0.3 and passes the message's 0.25; after the first step it was only
    // 0.1.
    schedule->Update(0.2f);
    ASSERT_EQ(1u, m_TargetController.plays.size());
    EXPECT_TRUE(SamePlay(m_TargetController.plays[0], 322, 6, 2));
}

TEST_F(CharacterActionsTest, TwoOwnersHoldOneMotionUntilBothLetGo)
{
    // The last argument is the owner's token. A second owner asking for the same motion joins the
    // current request instead of queueing another.
    m_Target.PlayAction(326, 6, 2, 1, 1, 11);
    m_Target.PlayAction(326, 6, 2, 1, 1, 12);
    EXPECT_EQ(2u, m_Target.GetCurrentRequest().owners.size());

    EXPECT_TRUE(m_Target.ReleaseMotion(326, 6, 2, 0, 11, 0));
    EXPECT_TRUE(m_TargetController.rests.empty());
    EXPECT_EQ(326, m_Target.GetCurrentRequest().nGroup);

    // The last owner to leave empties the request, and only then does the controller get its rest.
    EXPECT_TRUE(m_Target.ReleaseMotion(326, 6, 2, 0, 12, 0));
    ASSERT_EQ(1u, m_TargetController.rests.size());
    EXPECT_EQ(std::make_pair(2, 1), m_TargetController.rests[0]);
    EXPECT_EQ(0, m_Target.GetCurrentRequest().nGroup);
}

TEST_F(CharacterActionsTest, LettingGoOfAnOwnerNobodyHoldsClearsEveryRequestAndRests)
{
    m_Target.PlayAction(326, 6, 2, 1, 1, 11);
    m_Target.PlayAction(284, 6, 2, 1, 1, 12);
    ASSERT_EQ(1u, m_Target.GetQueuedRequests().size());

    // Neither motion 291 nor owner 99 matches a request. The call returns false, but it still
    // drops the current request and the queue and rests once.
    EXPECT_FALSE(m_Target.ReleaseMotion(291, 6, 2, 0, 99, 0));
    EXPECT_EQ(0, m_Target.GetCurrentRequest().nGroup);
    EXPECT_TRUE(m_Target.GetQueuedRequests().empty());
    ASSERT_EQ(1u, m_TargetController.rests.size());
    EXPECT_EQ(std::make_pair(2, 1), m_TargetController.rests[0]);
}

TEST_F(CharacterActionsTest, ANewOwnerOfAnotherMotionQueuesTheCurrentOneAndTheQueueResumes)
{
    m_Target.PlayAction(326, 6, 2, 1, 1, 11);
    m_Target.PlayAction(284, 6, 2, 1, 1, 12);
    EXPECT_EQ(284, m_Target.GetCurrentRequest().nGroup);
    // Releasing the current motion takes the queued one back as current and plays it again, so no
    // rest comes in between.
    EXPECT_TRUE(m_Target.ReleaseMotion(284, 6, 2, 0, 12, 0));
    // The queued stance plays again for its owner.
    EXPECT_EQ(326, m_Target.GetCurrentRequest().nGroup);
    EXPECT_TRUE(m_Target.GetQueuedRequests().empty());
    EXPECT_TRUE(SamePlay(m_TargetController.plays.back(), 326, 6, 2));
}

TEST_F(CharacterActionsTest, AConditionWithoutARunningSourceScheduleGetsANewScheduleAndHoldsItsMotion)
{
    LoadTables();
    const int32_t slots[1] = {0};
    const uint16_t skills[1] = {kStanceSkill};
    const uint8_t levels[1] = {1};
    const uint16_t values[1] = {30};
    // The last three arguments are the number of entries, the type and whether to add (1) or
    // remove (0). The caster has no schedule for this skill, so the target makes its own.
    m_Target.SetConditions(kCasterId, slots, skills, levels, values, 1, 1, 1);

    EXPECT_EQ(1, m_Target.m_Conditions.GetCount());
    EXPECT_EQ(2u, m_Target.GetScheduleCount());   // the effects' and the motion's
    ASSERT_FALSE(m_TargetController.plays.empty());
    EXPECT_TRUE(SamePlay(m_TargetController.plays.back(), 326, 6, 2));
    const S_CONDITION* entry = m_Target.m_Conditions.GetEntryBySlot(0);
    ASSERT_NE(nullptr, entry);
    EXPECT_NE(0, entry->nValue1);
    ASSERT_EQ(1u, m_Target.GetCurrentRequest().owners.size());
    // The condition stores the owner token under which its motion is held, which ties the entry to
    // the request it must release later.
    EXPECT_EQ(static_cast<uint32_t>(entry->nValue1), m_Target.GetCurrentRequest().owners[0]);
    const auto sounds = Commands(63);
    ASSERT_EQ(1u, sounds.size());
    // The first word of command 63 is the value in column 7 of the skill's row.
    EXPECT_EQ(777, sounds[0][0]);
}

TEST_F(CharacterActionsTest, AConditionFromASourceCastingTheSkillWaitsOnTheSourcesSchedule)
{
    LoadTables();
    auto* casting = new CActorEventSchedule;
    // The key is the condition's skill and the target is the character receiving it; both must
    // match for the condition to wait on this schedule.
    casting->m_nKey = kStanceSkill;
    casting->m_nTarget = kTargetId;
    casting->ScheduleFromMotion(1);
    casting->m_nKeyCount = 1;
    casting->m_afKeyTimes[0] = 0.3f;
    m_Caster.QueueSchedule(casting);

    const int32_t slots[1] = {0};
    const uint16_t skills[1] = {kStanceSkill};
    const uint8_t levels[1] = {1};
    const uint16_t values[1] = {30};
    m_Target.SetConditions(kCasterId, slots, skills, levels, values, 1, 1, 1);
    EXPECT_EQ(0u, m_Target.GetScheduleCount());
    EXPECT_TRUE(m_TargetController.plays.empty());
    // The step to 0.4 passes the key at 0.3, and the condition's motion plays on the target
    // although the schedule belongs to the caster.
    casting->Update(0.4f);
    ASSERT_EQ(1u, m_TargetController.plays.size());
    EXPECT_TRUE(SamePlay(m_TargetController.plays[0], 326, 6, 2));
}

TEST_F(CharacterActionsTest, RemovingConditionsReleasesOnlyTheFirstEntrysMotion)
{
    LoadTables();
    const int32_t slots[2] = {0, 1};
    const uint16_t skills[2] = {kStanceSkill, kFlinchSkill};
    const uint8_t levels[2] = {1, 1};
    const uint16_t values[2] = {30, 30};
    // The entries are taken in order: the stance plays first, then the flinch replaces it as
    // current and pushes it into the queue.
    m_Target.SetConditions(0, nullptr, skills, levels, values, 2, 2, 1);
    ASSERT_EQ(284, m_Target.GetCurrentRequest().nGroup);
    ASSERT_EQ(1u, m_Target.GetQueuedRequests().size());

    m_Target.SetConditions(0, slots, skills, levels, values, 2, 2, 0);
    EXPECT_EQ(0, m_Target.m_Conditions.GetCount());
    // The stance of the first entry let go; the flinch of the second still held.
    EXPECT_TRUE(m_Target.GetQueuedRequests().empty());
    EXPECT_EQ(284, m_Target.GetCurrentRequest().nGroup);
    EXPECT_EQ(1u, m_Target.GetCurrentRequest().owners.size());
    EXPECT_TRUE(m_TargetController.rests.empty());
}

TEST_F(CharacterActionsTest, APendingEffectWaitsOnlyForATargetWhoseDetailsHaveNotArrived)
{
    struct Case {
        bool targetLoaded;
        uint16_t targetStatus;
        bool played;
    };
    // A target not yet loaded lets the effect wait, and its details then play it with status 1 or
    // drop it unplayed with status 0. A loaded target leaves nothing waiting and no command 45 is
    // sent.
    const Case cases[] = {{false, 1, true}, {true, 1, false}, {false, 0, false}};
    LoadTables();
    m_ActionWorld.indices[5] = static_cast<uint32_t>(kTargetId);
    for (const Case& c : cases) {
        ClearPendingEffects();
        m_Effects.received.clear();
        // A fresh tracker undoes the SetLoaded of the fixture or of the case before.
        m_Target.m_Tracker = CActorDetailTracker(static_cast<uint32_t>(kTargetId));
        if (c.targetLoaded)
            m_Target.m_Tracker.SetLoaded();
        S_RES_2_75 caster = Reply(0x200000u);
        caster.linkFlag = 1;
        caster.linkValue = kCastAction;
        // The reply names the target by index, not by id; the world's table turns 5 into the
        // target's id.
        caster.linkedIndex = 5;
        int32_t changed = 0;
        m_Caster.ApplyCharacterDetails(caster, changed);
        EXPECT_EQ(c.targetLoaded ? 0u : 1u, CountPendingEffects()) << c.targetLoaded;

        S_RES_2_75 target = Reply(0);
        target.status = c.targetStatus;
        m_Target.ApplyCharacterDetails(target, changed);
        EXPECT_EQ(c.played ? 1u : 0u, Commands(45).size()) << c.targetLoaded << " " << c.targetStatus;
        // Once the target's details have been applied nothing waits any more, whether the effect
        // was shown or not.
        EXPECT_EQ(0u, CountPendingEffects());
    }
}

TEST_F(CharacterActionsTest, APendingEffectWithoutItsActionOrSkillRowShowsNothing)
{
    // The other action has an action row but no skill row; an unknown id has neither.
    struct Case {
        int32_t actionId;
        bool played;
    };
    const Case cases[] = {{kCastAction, true}, {kOtherAction, false}, {999, false}};
    LoadTables();
    for (const Case& c : cases) {
        ClearPendingEffects();
        m_Effects.received.clear();
        const S_PENDING_EFFECT effect = {static_cast<uint32_t>(c.actionId), static_cast<uint32_t>(kCasterId)};
        // The effect is filed under the target it waits for, while the record itself names the
        // action and the caster.
        ASSERT_TRUE(AddPendingEffect(kTargetId, effect));
        int32_t changed = 0;
        m_Target.ApplyCharacterDetails(Reply(0), changed);
        EXPECT_EQ(c.played ? 1u : 0u, Commands(45).size()) << c.actionId;
        EXPECT_EQ(0u, CountPendingEffects()) << c.actionId;
    }
}

TEST_F(CharacterActionsTest, APendingEffectIsDroppedWhenItsTargetLeaves)
{
    ASSERT_TRUE(AddPendingEffect(kTargetId, {kCastAction, static_cast<uint32_t>(kCasterId)}));
    // A target holds at most one pending effect; a second one is refused while the first waits.
    EXPECT_FALSE(AddPendingEffect(kTargetId, {kOtherAction, static_cast<uint32_t>(kCasterId)}));
    int32_t deleteIt = 0;
    m_Target.Leave(deleteIt);
    EXPECT_EQ(0u, CountPendingEffects());
}

TEST_F(CharacterActionsTest, TheOwnPlayerShowsOnlyServerStartsOfSpecialIdsAndVariantsTwoAndThree)
{
    struct Case {
        int32_t id;
        int32_t variant;
        bool shown;
    };
    // An ordinary id is shown only with variant 2 or 3, while ids in the special ranges are shown
    // with variants 0 and 1 as well. A start that is not shown leaves the state bit clear too.
    const Case cases[] = {{kCastAction, 0, false}, {kCastAction, 1, false}, {kCastAction, 2, true},
                          {kCastAction, 3, true},  {20001, 0, true},        {25999, 1, true}};
    LoadTables({kCastAction, 20001, 25999});
    for (const Case& c : cases) {
        CLocalPlayer own(kCasterId);
        CScriptedController controller;
        own.SetActionController(&controller);
        own.StartAction(Start(c.id, kTargetId), 100.0f, c.variant);
        EXPECT_EQ(c.shown ? 1u : 0u, controller.plays.size()) << c.id << " " << c.variant;
        EXPECT_EQ(c.shown, (own.m_nStateWord & 0x8000u) != 0) << c.id << " " << c.variant;
    }
}

TEST_F(CharacterActionsTest, AResultEndsTheOwnActionWithoutTheEndOfAServerCancel)
{
    LoadTables();
    CLocalPlayer own(kCasterId);
    CScriptedController controller;
    own.SetActionController(&controller);
    // The own player has the same id as the fixture's caster and takes over its entry in the
    // world.
    m_World.Add(own);
    // Variant 2 is needed here: with 0 or 1 the own player would not show the start of an ordinary
    // action, and nothing would be running for the result to end.
    own.StartAction(Start(kCastAction, kTargetId), 100.0f, 2);
    own.m_fCastTime = own.m_fCastCountdown = 1.5f;
    S_ACTION_COMMAND result;
    // Type 4 with the id left 0: the id comes from the running action.
    result.Clear().SetResult(0, kTargetId);
    own.ApplyActionResult(result, 0, 0, 0, 0);
    EXPECT_EQ(0u, own.m_nStateWord & 0x8000u);
    EXPECT_EQ(0.0f, own.m_fCastCountdown);
    // The end of mode 1 rests nobody; the strike of the result waits behind the cast's schedule.
    EXPECT_TRUE(controller.rests.empty());
    // The cast's schedule is still there, so the strike is stored as the motion of a second one
    // instead of playing at once.
    ASSERT_EQ(2u, own.GetScheduleCount());
    EXPECT_EQ(322, own.GetNewestSchedule()->m_Motion.nGroup);
    EXPECT_EQ(kCastAction, own.GetNewestSchedule()->m_nKey);
    // Points the shared id back at the fixture's caster before the local player is destroyed, so
    // the world keeps no pointer to it.
    m_World.Add(m_Caster);
}

TEST_F(CharacterActionsTest, ConditionRangesAndCostsOfTheOwnPlayer)
{
    struct Case {
        int32_t skillId;
        bool in20000s, in25000s;
    };
    const Case cases[] = {{20000, false, false}, {20001, true, false}, {20999, true, false}, {21000, false, false},
                          {25000, false, false}, {25001, false, true}, {25999, false, true}, {26000, false, false}};
    for (const Case& c : cases) {
        CLocalPlayer own(kCasterId);
        own.m_Conditions.Add(0, c.skillId, 1, 10);
        EXPECT_EQ(c.in20000s, own.HasConditionIn20000s()) << c.skillId;
        EXPECT_EQ(c.in25000s, own.HasConditionIn25000s()) << c.skillId;
    }
    CLocalPlayer own(kCasterId);
    EXPECT_EQ(37, own.ScaleCost(37));
    own.m_nCostPercent = 150;
    // 37 at 150 percent is 55.5, and the fraction is dropped.
    EXPECT_EQ(55, own.ScaleCost(37));
}

TEST_F(CharacterActionsTest, MotionIndicesOutsideTheTableGiveNoMotion)
{
    EXPECT_EQ(0, GetActionMotion(-1).nGroup);
    // The count itself is the first index past the end. Both out-of-range lookups give an entry
    // with group 0, which stands for no motion.
    EXPECT_EQ(0, GetActionMotion(kActionMotionCount).nGroup);
    EXPECT_EQ(257, GetActionMotion(1).nGroup);
    EXPECT_EQ(44, GetActionMotion(338).nGroup);
    EXPECT_EQ(3, GetActionMotion(338).nFlags);
}

TEST_F(CharacterActionsTest, PersistentMotionsAreMarkedInTheirActionMotionEntry)
{
    struct Case {
        int32_t group, id, mode;
        int32_t index;
        bool persistent;
    };
    // Id 22 finds the entry of id 6 because its low four bits are 6 (22 = 16 + 6).
    const Case cases[] = {
        {326, 6, 1, 43, true},     // a condition's held stance
        {321, 6, 1, 40, false},    // the cast
        {44, 6, 1, 338, true},
        {56, 8, 0, 131, true},
        {326, 6, 0, -1, false},    // another mode is another motion
        {326, 22, 1, 43, true},    // the key keeps four bits of the id
        {999, 6, 1, -1, false},
        {0, 0, 0, -1, false},      // empty entries index nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.index, FindActionMotionIndex(c.group, c.id, c.mode)) << c.group << "," << c.id << "," << c.mode;
        // A motion without an entry, index -1, is never persistent.
        EXPECT_EQ(c.persistent, GetActionMotionRules().IsPersistentMotion(c.group, c.id, c.mode))
            << c.group << "," << c.id << "," << c.mode;
    }
}

TEST_F(CharacterActionsTest, OwnerTokensSkipZeroWhenTheCounterWraps)
{
    SetMotionOwnerTokenCounter(0xFFFFFFFEu);
    // The counter is advanced before it is returned. The next step would wrap to 0, which is
    // passed over so that a token is never zero.
    EXPECT_EQ(0xFFFFFFFFu, NextMotionOwnerToken());
    EXPECT_EQ(1u, NextMotionOwnerToken());
}

// A loaded player character shows a special-range condition at once: its motion when it comes,
// the rest motion when it goes. Other conditions and characters not loaded yet wait for the
// conditions' own schedules.
TEST_F(CharacterActionsTest, ASpecialRangeConditionOnALoadedPlayerPlaysItsMotionAtOnce)
{
    LoadTables();
    struct S_CASE {
        const char* why;
        bool loaded;
        uint16_t skillId;
        int32_t add;
        std::vector<CScriptedController::S_PLAY> plays;
        std::vector<std::pair<int32_t, int32_t>> rests;
    };
    // The player is new in each case, so the removed condition was never added to it; the rest
    // comes from the removal call alone.
    const S_CASE cases[] = {
        {"added", true, kIdleSkill, 1, {{326, 6, 2, 0}}, {}},
        {"removed", true, kIdleSkill, 0, {}, {{2, 0}}},
        {"not loaded", false, kIdleSkill, 1, {}, {}},
        {"outside the ranges", true, static_cast<uint16_t>(kBelowIdleRange), 1, {}, {}},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.why);
        CPlayerCharacter player(0x00000400);
        CScriptedController controller;
        player.SetActionController(&controller);
        if (c.loaded)
            player.m_Tracker.SetLoaded();
        const uint16_t skills[1] = {c.skillId};
        const uint8_t levels[1] = {1};
        const uint16_t values[1] = {30};
        // Type 12 shows no condition effects or motions of its own.
        player.SetConditions(0, nullptr, skills, levels, values, 1, 12, c.add);
        ASSERT_EQ(c.plays.size(), controller.plays.size());
        for (size_t i = 0; i < c.plays.size(); ++i) {
            EXPECT_TRUE(SamePlay(controller.plays[i], c.plays[i].group, c.plays[i].id, c.plays[i].mode));
            // SamePlay does not look at the flags, so they are compared here.
            EXPECT_EQ(c.plays[i].flags, controller.plays[i].flags);
        }
        EXPECT_EQ(c.rests, controller.rests);
        // The controller is declared after the player and is destroyed first, so the player lets
        // go of it here.
        player.SetActionController(nullptr);
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
