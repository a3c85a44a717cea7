// The own player's casts: the cast started from the own request, the server's cast times and
// slot countdowns, the engaged target, and the position synchronisation of special conditions;
// and the slot states worked out from them (countdown, cost, range, class and type flags).
#include "Client/Actor/CharacterTestSupport.h"

#include <map>

#include "Client/Actor/PlayerController/PlayerController.h"
#include "Client/Actor/PlayerController/TargetRecord.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/SkillBook.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "tools/DataWriters/Tables/GameTableWriters.h"

namespace CALYXO_TEST_FILE {

namespace {

using tools::DataCell;

constexpr int32_t kOwnId = static_cast<int32_t>(0x81000500u);
constexpr int32_t kEnemyId = static_cast<int32_t>(0x81000600u);
constexpr int32_t kStrikeSkill = 100;   // aimed at an enemy (type 2), cast 1.5 s, shared countdown 4
constexpr int32_t kHealSkill = 101;     // type 1, cast 0.8 s
constexpr int32_t kInstantSkill = 102;  // no cast time
constexpr int32_t kSlotSkill = 103;     // another skill on the page
// Skills of the slot states, each with cost 40 at level 1: aimed at enemies or at friends within
// range 10 and open to classes 1 to 6 up to level 5; of type 102; open to class 2 and to class 7.
constexpr int32_t kEnemyRangeSkill = 104;
constexpr int32_t kFriendRangeSkill = 105;
constexpr int32_t kTypedSkill = 106;
constexpr int32_t kClass7Skill = 107;
constexpr uint32_t kLevelTable = 0x5EED0001u;

struct S_ROW {
    int32_t key;
    std::vector<std::pair<int, int32_t>> cells;   // column, value
};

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

CTableRowRef Row(uint32_t tableId, int32_t key)
{
    const CDataTable* table = g_DataTableRegistry.GetTable(tableId);
    return table ? table->FindRow(&key) : CTableRowRef();
}

// A world whose own skill book holds the test's skills and which keeps a current target record.
class CSkillWorld : public CCharacterWorld {
public:
    CSkillRecord* FindOwnSkill(int32_t id) override
    {
        const auto it = skills.find(id);
        return it == skills.end() ? nullptr : &it->second;
    }
    const CSkillRecord* FindSkill(int32_t id) const override
    {
        const auto it = skills.find(id);
        return it == skills.end() ? nullptr : &it->second;
    }
    S_TARGET* EditTargetRecord(int which) override { return which == 0 ? &current : nullptr; }
    const S_TARGET* GetTargetRecord(int which) const override { return which == 0 ? &current : nullptr; }
    int32_t TakeOwnPendingUse(int32_t value) override
    {
        const int32_t taken = pendingUse;
        if (pendingUse == value)
            pendingUse = 0;
        return taken;
    }
    std::map<int32_t, CSkillRecord> skills;
    S_TARGET current;
    int32_t pendingUse = 0;
};

class LocalPlayerCastsTest : public CActorTaskFixture {
protected:
    void SetUp() override
    {
        CActorTaskFixture::SetUp();
        std::vector<uint8_t> master;
        std::string error;
        const std::vector<S_ROW> actions = {{kStrikeSkill, {{0, 40}}}, {kHealSkill, {{0, 40}}}, {kInstantSkill, {{0, 40}}}};
        // Skill rows: column 1 the range, 3 the type, 6 whom it is aimed at, 9 + class the highest
        // level a class may use.
        const std::vector<std::pair<int, int32_t>> classes1To6 = {{10, 5}, {11, 5}, {12, 5}, {13, 5}, {14, 5}, {15, 5}};
        auto ranged = [&](int32_t aim) {
            std::vector<std::pair<int, int32_t>> cells = {{1, 10}, {3, 2}, {6, aim}};
            cells.insert(cells.end(), classes1To6.begin(), classes1To6.end());
            return cells;
        };
        const std::vector<S_ROW> skills = {
            {kStrikeSkill, {{3, 2}}}, {kHealSkill, {{3, 1}}}, {kInstantSkill, {{3, 2}}}, {kSlotSkill, {{3, 1}}},
            {kEnemyRangeSkill, ranged(3)}, {kFriendRangeSkill, ranged(2)}, {kTypedSkill, {{3, 102}, {6, 1}}},
            {kClass7Skill, {{3, 1}, {6, 1}, {11, 5}, {16, 5}}}};
        // Level rows: column 0 the cost, column 1 the cast time in tenths, column 3 the shared
        // countdown.
        const std::vector<S_ROW> levels = {{1, {{1, 15}, {3, 4}}}, {2, {{1, 8}}}, {3, {{1, 0}}}, {4, {{0, 40}}}};
        ASSERT_TRUE(tools::WriteMasterTable({{0x6620AE8Eu, Table(actions, 23)},
                                             {0xCCCDE191u, Table(skills, 23)},
                                             {kLevelTable, Table(levels, 4)}},
                                            master, error))
            << error;
        ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
        const std::pair<int32_t, int32_t> levelRows[] = {
            {kStrikeSkill, 1}, {kHealSkill, 2}, {kInstantSkill, 3}, {kSlotSkill, 3},
            {kEnemyRangeSkill, 4}, {kFriendRangeSkill, 4}, {kTypedSkill, 4}, {kClass7Skill, 4}};
        for (const auto& skill : levelRows) {
            CSkillRecord& record = m_Skills.skills[skill.first];
            record.m_nSkillId = static_cast<uint32_t>(skill.first);
            record.m_aRows[0] = Row(0xCCCDE191u, skill.first);
            record.m_aRows[2] = Row(kLevelTable, skill.second);   // level 1
        }
        m_Own.SetActionController(&m_Controller);
        const int32_t ids[15] = {kStrikeSkill, kSlotSkill};
        const uint8_t levels1[15] = {1, 1};
        m_Own.SetSlotPage(0, ids, levels1);
        g_PlayerController.GetSync().nPending = 0;
    }
    void TearDown() override
    {
        g_DataTableRegistry.Unload();
        g_PlayerController.GetSync().nPending = 0;
        CActorTaskFixture::TearDown();
    }
    static S_ACTION_COMMAND Start(int32_t id, int32_t target)
    {
        S_ACTION_COMMAND command;
        command.Clear().SetStart(id, target);
        command.nSubId = 1;
        return command;
    }

    CSkillWorld m_Skills;
    CLocalPlayer m_Own{kOwnId};
    CScriptedController m_Controller;
};

// The cast sets the engaged and current target ids only: the target record is marked engaged by
// the attack, not by the cast.
TEST_F(LocalPlayerCastsTest, ACastStartsOnlyWithACastTimeAndEngagesAnEnemyTarget)
{
    struct Case {
        int32_t skill;
        int32_t target;
        float castTime;
        bool started;
        int32_t engaged;
    };
    const Case cases[] = {
        {kStrikeSkill, kEnemyId, 1.5f, true, kEnemyId},
        {kStrikeSkill, kOwnId, 1.5f, true, 0},     // aimed at oneself: no target is engaged
        {kStrikeSkill, 0, 1.5f, true, 0},
        {kHealSkill, kEnemyId, 0.8f, true, 0},     // not an attack
        {kInstantSkill, kEnemyId, 0.0f, false, 0}, // no cast time: nothing starts
        {999, kEnemyId, 0.0f, false, 0},           // a skill the book does not know
    };
    for (const Case& c : cases) {
        CLocalPlayer own(kOwnId);
        CScriptedController controller;
        own.SetActionController(&controller);
        m_Skills.current = S_TARGET();
        m_Skills.current.nId = kEnemyId;
        own.StartCast(Start(c.skill, c.target));
        EXPECT_FLOAT_EQ(c.castTime, own.m_fCastTime) << c.skill << " " << c.target;
        EXPECT_EQ(c.started, (own.m_nStateWord & 0x8000u) != 0) << c.skill;
        EXPECT_EQ(c.started ? 1u : 0u, controller.plays.size()) << c.skill;
        EXPECT_EQ(c.engaged, own.GetTargetId(CLocalPlayer::TARGET_ENGAGED)) << c.skill << " " << c.target;
        EXPECT_EQ(c.engaged, own.GetTargetId(CLocalPlayer::TARGET_CURRENT)) << c.skill << " " << c.target;
        EXPECT_EQ(0, m_Skills.current.nEngaged) << c.skill << " " << c.target;
    }
}

TEST_F(LocalPlayerCastsTest, TheCurrentTargetKeepsThePreviousOneAndClearingDisengages)
{
    m_Skills.current.nId = 77;
    m_Own.SetCurrentTarget(55);
    m_Own.SetCurrentTarget(55);
    EXPECT_EQ(0, m_Own.GetTargetId(CLocalPlayer::TARGET_PREVIOUS));   // the same target again
    m_Own.SetEngagedTarget(77);
    EXPECT_EQ(77, m_Own.GetTargetId(CLocalPlayer::TARGET_ENGAGED));
    EXPECT_EQ(77, m_Own.GetTargetId(CLocalPlayer::TARGET_LAST));
    EXPECT_EQ(55, m_Own.GetTargetId(CLocalPlayer::TARGET_PREVIOUS));
    EXPECT_EQ(1, m_Skills.current.nEngaged);
    m_Own.ClearEngagedTarget();
    EXPECT_EQ(0, m_Own.GetTargetId(CLocalPlayer::TARGET_ENGAGED));
    EXPECT_EQ(0, m_Own.GetTargetId(CLocalPlayer::TARGET_LAST));
    EXPECT_EQ(77, m_Own.GetTargetId(CLocalPlayer::TARGET_CURRENT));
    EXPECT_EQ(0, m_Skills.current.nEngaged);
}

TEST_F(LocalPlayerCastsTest, TheServerCastTimeSetsTheCountdownsByMode)
{
    struct Case {
        int32_t mode;
        float castTime;       // from the time given (tenths), or the skill's own in mode 3
        float slotCountdown;  // the cast skill's own level entry
        float sharedCountdown;
    };
    const Case cases[] = {{0, 2.0f, 0.0f, 0.0f}, {1, 2.0f, 9.0f, 4.0f}, {2, 2.0f, 9.0f, 4.0f}, {3, 1.5f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        for (auto& skill : m_Skills.skills)
            skill.second.GetLevelEntry(1) = S_SKILL_LEVEL_ENTRY();
        S_ACTION_COMMAND command = Start(kStrikeSkill, kEnemyId);
        m_Own.ApplyCastTime(command, 20, 9, c.mode);
        EXPECT_FLOAT_EQ(c.castTime, m_Own.m_fCastTime) << c.mode;
        EXPECT_FLOAT_EQ(c.castTime, m_Own.m_fCastCountdown) << c.mode;
        const S_SKILL_LEVEL_ENTRY& own = m_Skills.skills[kStrikeSkill].GetLevelEntry(1);
        // The shared countdown reaches the cast skill's entry too, when it is longer.
        EXPECT_FLOAT_EQ(c.slotCountdown, own.fCountdown) << c.mode;
        const S_SKILL_LEVEL_ENTRY& other = m_Skills.skills[kSlotSkill].GetLevelEntry(1);
        EXPECT_FLOAT_EQ(c.sharedCountdown, other.fCountdown) << c.mode;
        EXPECT_EQ(c.sharedCountdown > 0.0f ? 1u : 0u, other.nShared) << c.mode;
        EXPECT_EQ(kStrikeSkill, m_Own.GetCurrentAction().nActionId) << c.mode;
    }
}

// An ended or applied action lets the player control go on: an engaged action approach resumes
// its attack-follow at the own approach distance (0.8 x 800 plus the radius 30, in steps of
// 200); and the inventory's pending item use is taken when it is that action's skill.
TEST_F(LocalPlayerCastsTest, AnEndedOrAppliedActionResumesTheAttackFollowAndTakesThePendingUse)
{
    struct Case {
        const char* name;
        int32_t type;     // of the command given; 2 is applied as a result
        int32_t skill;
        int32_t pendingBefore;
        int32_t pendingAfter;
    };
    const Case cases[] = {
        {"ended", 3, kStrikeSkill, kStrikeSkill, 0},
        {"ended as type 4", 4, kStrikeSkill, kStrikeSkill, 0},
        {"ended, a skill the book does not know", 3, 999, 999, 0},
        {"applied", 2, kStrikeSkill, kStrikeSkill, 0},
        {"ended, another item's skill waits", 3, kStrikeSkill, kHealSkill, kHealSkill},
    };
    CCharacterKind3 enemy{kEnemyId};
    enemy.m_nRadius = 30;
    enemy.m_vPosition = {0.0f, 0.0f, 3000.0f, 1.0f};
    m_Skills.ownId = static_cast<uint32_t>(kOwnId);
    m_Skills.Add(m_Own);
    m_Skills.Add(enemy);
    m_Skills.targets[0] = kEnemyId;
    m_Own.m_nApproachDistance = 800;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_PlayerController.Reset();
        m_Own.ResetMode();
        g_PlayerController.StartAction(kStrikeSkill, 1, 300.0f, 1, 1);   // performed at once: pending
        g_PlayerController.OnAttackNotice(kEnemyId);                    // engaged
        ASSERT_EQ(PLAYER_STATE_ACTION, g_PlayerController.GetState());
        m_Skills.pendingUse = c.pendingBefore;
        S_ACTION_COMMAND command;
        command.Clear();
        command.nType = c.type;
        command.nActionId = c.skill;
        command.nSubId = 1;
        if (c.type == 2)
            m_Own.ApplyActionResult(command, 0, 0, 0, 0);
        else
            m_Own.EndAction(command, 0);
        EXPECT_EQ(PLAYER_STATE_ATTACK_FOLLOW, g_PlayerController.GetState());
        EXPECT_TRUE(m_Own.IsPulledToward(kEnemyId, 670, 200));
        EXPECT_EQ(c.pendingAfter, m_Skills.pendingUse);
    }
    g_PlayerController.Reset();
}

TEST_F(LocalPlayerCastsTest, TheCastCountdownRunsOnlyWhileAnActionIsUnderWay)
{
    m_Own.m_fCastCountdown = 1.0f;
    m_Own.Update(0.25f, m_Own);
    EXPECT_FLOAT_EQ(1.0f, m_Own.m_fCastCountdown);
    m_Own.m_nStateWord |= 0x8000u;
    m_Own.Update(0.25f, m_Own);
    EXPECT_FLOAT_EQ(0.75f, m_Own.m_fCastCountdown);
    m_Own.Update(2.0f, m_Own);
    EXPECT_FLOAT_EQ(0.0f, m_Own.m_fCastCountdown);
}

TEST_F(LocalPlayerCastsTest, AnAddedSpecialConditionAsksForAPositionSync)
{
    struct Case {
        uint16_t skill;
        int32_t add;
        uint32_t count;
        int32_t pending;
    };
    const Case cases[] = {{20001, 1, 1, 1}, {25999, 1, 1, 1}, {20000, 1, 1, 0}, {26000, 1, 1, 0},
                          {20001, 0, 1, 0}, {20001, 1, 0, 0}, {kSlotSkill, 1, 1, 0}};
    for (const Case& c : cases) {
        g_PlayerController.GetSync().nPending = 0;
        const uint16_t ids[1] = {c.skill};
        const uint8_t levels[1] = {1};
        const uint16_t values[1] = {10};
        m_Own.SetConditions(0, nullptr, ids, levels, values, c.count, 0, c.add);
        EXPECT_EQ(c.pending, g_PlayerController.GetSync().nPending) << c.skill << " " << c.add << " " << c.count;
    }
}

} // namespace

// The flag byte of a skill's level-1 entry after one slot-state step of the own player.
class LocalPlayerSlotStatesTest : public LocalPlayerCastsTest {
protected:
    void SetUp() override
    {
        LocalPlayerCastsTest::SetUp();
        m_Enemy.m_nRelation = 2;
        m_Skills.actors[kEnemyId] = &m_Enemy;
        m_Skills.actors[kFriendId] = &m_Friend;
        m_Own.m_nGauge2 = 100;
        m_Own.SetClassCode(2);
    }
    S_SKILL_LEVEL_ENTRY& Entry(int32_t skill) { return m_Skills.skills[skill].GetLevelEntry(1); }
    uint32_t Step(int32_t skill, float dt = 0.0f)
    {
        m_Own.UpdateSlotState(dt, skill, 1);
        return Entry(skill).nWord5;
    }

    static constexpr int32_t kFriendId = static_cast<int32_t>(0x81000700u);
    CCharacterKind3 m_Enemy{kEnemyId};
    CCharacterKind3 m_Friend{kFriendId};
};

TEST_F(LocalPlayerSlotStatesTest, ARunningCountdownFallsToZeroAndIsFlaggedWhileItRuns)
{
    S_SKILL_LEVEL_ENTRY& entry = Entry(kClass7Skill);
    entry.fCountdown = 1.0f;
    const struct {
        uint32_t running;
        float dt;
        float left;
        bool counting;
    } steps[] = {{0, 0.25f, 1.0f, false}, {1, 0.25f, 0.75f, true}, {1, 2.0f, 0.0f, true}, {1, 0.25f, 0.0f, false}};
    for (const auto& step : steps) {
        entry.nRunning = step.running;
        const uint32_t flags = Step(kClass7Skill, step.dt);
        EXPECT_FLOAT_EQ(step.left, entry.fCountdown) << step.running << " " << step.dt;
        EXPECT_EQ(step.counting, (flags & 0x4u) != 0) << step.running << " " << step.dt;
    }
}

TEST_F(LocalPlayerSlotStatesTest, TheCostAgainstTheSecondGaugeSetsTheGaugeFlag)
{
    // Cost 40 scaled by the cost percent, against the second gauge's current value.
    const struct {
        int32_t gauge;
        uint16_t percent;
        bool low;
    } cases[] = {{40, 100, false}, {39, 100, true}, {20, 50, false}, {19, 50, true}, {79, 200, true}};
    for (const auto& c : cases) {
        m_Own.m_nGauge2 = c.gauge;
        m_Own.m_nCostPercent = c.percent;
        EXPECT_EQ(c.low, (Step(kClass7Skill) & 0x10u) != 0) << c.gauge << " " << c.percent;
    }
}

TEST_F(LocalPlayerSlotStatesTest, ATargetOfTheAimedKindBeyondFourFifthsOfTheRangeIsOutOfRange)
{
    const struct {
        int32_t skill;
        int32_t target;
        float distance;
        bool outOfRange;
    } cases[] = {
        {kEnemyRangeSkill, kEnemyId, 8.0f, false}, {kEnemyRangeSkill, kEnemyId, 8.5f, true},
        {kEnemyRangeSkill, kFriendId, 50.0f, false},  // not the kind the skill is aimed at
        {kFriendRangeSkill, kFriendId, 8.5f, true},   {kFriendRangeSkill, kEnemyId, 50.0f, false},
        {kEnemyRangeSkill, 0, 50.0f, false},          // no current target
        {kEnemyRangeSkill, 0x12345, 50.0f, false},    // a target without an actor
    };
    for (const auto& c : cases) {
        m_Skills.current = S_TARGET();
        m_Skills.current.nId = c.target;
        m_Enemy.m_fReferenceDistance = c.distance;
        m_Friend.m_fReferenceDistance = c.distance;
        Entry(c.skill).nWord5 = 0x20u | 0x08u;
        const uint32_t flags = Step(c.skill);
        EXPECT_EQ(c.outOfRange, (flags & 0x20u) != 0) << c.skill << " " << c.target << " " << c.distance;
        EXPECT_EQ(0u, flags & 0x08u) << c.skill;
    }
}

TEST_F(LocalPlayerSlotStatesTest, AnEdgeMeasuredTargetUsesTheTargetRecordsDistance)
{
    constexpr int32_t kEdgeId = static_cast<int32_t>(0xA5000010u);
    CCharacterKind3 block{kEdgeId};
    block.m_nRelation = 3;
    block.m_fReferenceDistance = 1.0f;
    m_Skills.actors[kEdgeId] = &block;
    m_Skills.current = S_TARGET();
    m_Skills.current.nId = kEdgeId;
    m_Skills.current.fDistance = 9.0f;
    EXPECT_NE(0u, Step(kEnemyRangeSkill) & 0x20u);
    m_Skills.current.fDistance = 7.0f;
    EXPECT_EQ(0u, Step(kEnemyRangeSkill) & 0x20u);
}

TEST_F(LocalPlayerSlotStatesTest, TheClassColumnsAndTheTypeTableDecideWhetherASkillIsUsable)
{
    const struct {
        int32_t skill;
        int32_t ownKind;      // the character's class
        int32_t secondKind;   // the second class code
        uint8_t typeEntry;  // small table B's entry of type 102
        uint32_t flags;     // of 0x1 and 0x40
    } cases[] = {
        {kEnemyRangeSkill, 2, 0, 0, 0x00},
        {kEnemyRangeSkill, 0, 0, 0, 0x01},  // class 0 reads column 9
        {kClass7Skill, 2, 0, 0, 0x01},      // class 7's column allows the level: needs second class 7
        {kClass7Skill, 2, 7, 0, 0x00},
        {kClass7Skill, 3, 7, 0, 0x01},
        {kTypedSkill, 2, 0, 0, 0x40},
        {kTypedSkill, 2, 0, 1, 0x00},
    };
    for (const auto& c : cases) {
        m_Own.SetClassCode(c.ownKind);
        m_Own.SetSecondClassCode(c.secondKind);
        m_Own.SetByte5(1, c.typeEntry);
        Entry(c.skill).nWord5 = 0;
        EXPECT_EQ(c.flags, Step(c.skill) & 0x41u) << c.skill << " " << c.ownKind << " " << c.secondKind;
    }
}

TEST_F(LocalPlayerSlotStatesTest, TheFirstTenSlotsWithALevelAndTheSetGroupSkillsAreStepped)
{
    // Slot 0 has level 0, slot 1 a level, slot 10 lies past the counted slots; group skill 0.
    int32_t ids[15] = {kEnemyRangeSkill, kFriendRangeSkill};
    uint8_t levels[15] = {0, 1};
    ids[10] = kTypedSkill;
    levels[10] = 1;
    m_Own.SetSlotPage(0, ids, levels);
    m_Own.m_anGroupSkills[0] = kClass7Skill;
    for (int32_t skill : {kEnemyRangeSkill, kFriendRangeSkill, kTypedSkill, kClass7Skill})
        Entry(skill).nWord5 = 0x08u;
    m_Own.UpdateSlotStates(0.0f);
    EXPECT_EQ(0x08u, Entry(kEnemyRangeSkill).nWord5);
    EXPECT_EQ(0u, Entry(kFriendRangeSkill).nWord5 & 0x08u);
    EXPECT_EQ(0x08u, Entry(kTypedSkill).nWord5);
    EXPECT_EQ(0u, Entry(kClass7Skill).nWord5 & 0x08u);
}

}  // namespace CALYXO_TEST_FILE
