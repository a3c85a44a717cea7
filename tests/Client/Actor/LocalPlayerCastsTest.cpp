// The own player's casts: the cast started from the own request, the server's cast times and
// slot countdowns, the engaged target, and the position synchronisation of special conditions.
#include "CharacterTestSupport.h"

#include <map>

#include "Client/Actor/PlayerController.h"
#include "Client/Actor/TargetRecord.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/SkillBook.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "tools/DataWriters/Tables/GameTableWriters.h"

namespace {

using tools::DataCell;

// Drives the local player's casts against skill rows built in memory. SetUp writes a small master
// table, loads it into the global registry and points the test world's skill records at its rows.
// The tests then hand the player commands, server times or conditions and read back its cast
// fields, target ids and level entries. The registry and g_PlayerController outlive a test, so the
// pending sync count is put back to zero both before and after.
constexpr int32_t kOwnId = static_cast<int32_t>(0x81000500u);
constexpr int32_t kEnemyId = static_cast<int32_t>(0x81000600u);
constexpr int32_t kStrikeSkill = 100;   // aimed at an enemy (type 2), cast 1.5 s, shared countdown 4
constexpr int32_t kHealSkill = 101;     // type 1, cast 0.8 s
constexpr int32_t kInstantSkill = 102;  // no cast time
constexpr int32_t kSlotSkill = 103;     // another skill on the page
constexpr uint32_t kLevelTable = 0x5EED0001u;

struct S_ROW {
    int32_t key;
    std::vector<std::pair<int, int32_t>> cells;   // column, value
};

// Cells that a row does not name stay integer 0. A cell's column must lie below the given column
// count, since it indexes the vector unchecked. A failed write is reported with EXPECT, because
// the fatal ASSERT form cannot be used in a function that returns a value.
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

// Gives an empty reference when the table is not loaded, so it has to be called after
// LoadMasterImage.
CTableRowRef Row(uint32_t tableId, int32_t key)
{
    const CDataTable* table = g_DataTableRegistry.GetTable(tableId);
    return table ? table->FindRow(&key) : CTableRowRef();
}

// A world whose own skill book holds the test's skills and which keeps a current target record.
class CSkillWorld : public CCharacterWorld {
public:
    // Hands out a pointer into the map, whose elements stay put when others are inserted. Null is
    // how the world reports a skill the player does not have, as with id 999 in the first test.
    CSkillRecord* FindOwnSkill(int32_t id) override
    {
        const auto it = skills.find(id);
        return it == skills.end() ? nullptr : &it->second;
    }
    S_TARGET* EditTargetRecord(int which) override { return which == 0 ? &current : nullptr; }
    const S_TARGET* GetTargetRecord(int which) const override { return which == 0 ? &current : nullptr; }
    std::map<int32_t, CSkillRecord> skills;
    S_TARGET current;
};

class LocalPlayerCastsTest : public CActorTaskFixture {
protected:
    void SetUp() override
    {
        CActorTaskFixture::SetUp();
        std::vector<uint8_t> master;
        std::string error;
        const std::vector<S_ROW> actions = {{kStrikeSkill, {{0, 40}}}, {kHealSkill, {{0, 40}}}, {kInstantSkill, {{0, 40}}}};
        const std::vector<S_ROW> skills = {
            {kStrikeSkill, {{3, 2}}}, {kHealSkill, {{3, 1}}}, {kInstantSkill, {{3, 2}}}, {kSlotSkill, {{3, 1}}}};
        // Level rows: column 1 the cast time in tenths, column 3 the shared countdown.
        const std::vector<S_ROW> levels = {{1, {{1, 15}, {3, 4}}}, {2, {{1, 8}}}, {3, {{1, 0}}}};
        ASSERT_TRUE(tools::WriteMasterTable({{0x6620AE8Eu, Table(actions, 23)},
                                             {0xCCCDE191u, Table(skills, 23)},
                                             {kLevelTable, Table(levels, 4)}},
                                            master, error))
            << error;
        ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
        const std::pair<int32_t, int32_t> levelRows[] = {
            {kStrikeSkill, 1}, {kHealSkill, 2}, {kInstantSkill, 3}, {kSlotSkill, 3}};
        for (const auto& skill : levelRows) {
            CSkillRecord& record = m_Skills.skills[skill.first];
            record.m_nSkillId = static_cast<uint32_t>(skill.first);
            record.m_aRows[0] = Row(0xCCCDE191u, skill.first);
            record.m_aRows[2] = Row(kLevelTable, skill.second);   // level 1
        }
        m_Own.SetActionController(&m_Controller);
        // Both skills sit on page 0 at level 1 and the other thirteen slots are zero. kSlotSkill
        // is the other skill that the strike's shared countdown is expected to reach.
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

TEST_F(LocalPlayerCastsTest, ACastStartsOnlyWithACastTimeAndEngagesAnEnemyTarget)
{
    struct Case {
        int32_t skill;
        int32_t target;
        float castTime;
        bool started;
        int32_t engaged;
    };
    // The instant skill has type 2 just like the strike, so its row shows that without a cast time
    // even an attack on an enemy engages nothing.
    const Case cases[] = {
        {kStrikeSkill, kEnemyId, 1.5f, true, kEnemyId},
        {kStrikeSkill, kOwnId, 1.5f, true, 0},     // aimed at oneself: no target is engaged
        {kStrikeSkill, 0, 1.5f, true, 0},
        {kHealSkill, kEnemyId, 0.8f, true, 0},     // not an attack
        {kInstantSkill, kEnemyId, 0.0f, false, 0}, // no cast time: nothing starts
        {999, kEnemyId, 0.0f, false, 0},           // a skill the book does not know
    };
    for (const Case& c : cases) {
        // A new player and controller for each case keep the engaged target and the recorded plays
        // of the case before out of the results. The world's target record is shared and is reset
        // by hand.
        CLocalPlayer own(kOwnId);
        CScriptedController controller;
        own.SetActionController(&controller);
        m_Skills.current = S_TARGET();
        m_Skills.current.nId = kEnemyId;
        own.StartCast(Start(c.skill, c.target));
        EXPECT_FLOAT_EQ(c.castTime, own.m_fCastTime) << c.skill << " " << c.target;
        // Bit 0x8000 of the state word marks an action under way.
        EXPECT_EQ(c.started, (own.m_nStateWord & 0x8000u) != 0) << c.skill;
        EXPECT_EQ(c.started ? 1u : 0u, controller.plays.size()) << c.skill;
        EXPECT_EQ(c.engaged, own.GetTargetId(CLocalPlayer::TARGET_ENGAGED)) << c.skill << " " << c.target;
        EXPECT_EQ(c.engaged, own.GetTargetId(CLocalPlayer::TARGET_CURRENT)) << c.skill << " " << c.target;
        EXPECT_EQ(c.engaged != 0 ? 1 : 0, m_Skills.current.nEngaged) << c.skill << " " << c.target;
    }
}

TEST_F(LocalPlayerCastsTest, TheCurrentTargetKeepsThePreviousOneAndClearingDisengages)
{
    m_Skills.current.nId = 77;
    m_Own.SetCurrentTarget(55);
    // If an unchanged target were not ignored, this second call would move 55 into the previous
    // slot and the 0 expected below would be lost.
    m_Own.SetCurrentTarget(55);
    EXPECT_EQ(0, m_Own.GetTargetId(CLocalPlayer::TARGET_PREVIOUS));   // the same target again
    // Engaging also makes 77 the current target, which pushes 55 into the previous slot, and it
    // marks the world's record, whose id is 77 as well.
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
        // The level entries live in the world's skill records and outlast a case. Without this
        // reset the 9 seconds left by mode 2 would show up in mode 3, which expects 0.
        for (auto& skill : m_Skills.skills)
            skill.second.GetLevelEntry(1) = S_SKILL_LEVEL_ENTRY();
        S_ACTION_COMMAND command = Start(kStrikeSkill, kEnemyId);
        // The 20 is in tenths, so modes 0 to 2 cast for 2.0 s, while mode 3 uses the skill's own
        // 15 tenths instead. The 9 becomes a 9 s countdown in modes 1 and 2; the strike's shared 4
        // s is shorter and so does not replace it.
        m_Own.ApplyCastTime(command, 20, 9, c.mode);
        EXPECT_FLOAT_EQ(c.castTime, m_Own.m_fCastTime) << c.mode;
        EXPECT_FLOAT_EQ(c.castTime, m_Own.m_fCastCountdown) << c.mode;
        const S_SKILL_LEVEL_ENTRY& own = m_Skills.skills[kStrikeSkill].GetLevelEntry(1);
        // The shared countdown reaches the cast skill's entry too, when it is longer.
        EXPECT_FLOAT_EQ(c.slotCountdown, own.fCountdown) << c.mode;
        // The level row of kSlotSkill has 0 in the shared column, so its 4 s can only come from
        // the strike's row.
        const S_SKILL_LEVEL_ENTRY& other = m_Skills.skills[kSlotSkill].GetLevelEntry(1);
        EXPECT_FLOAT_EQ(c.sharedCountdown, other.fCountdown) << c.mode;
        EXPECT_EQ(c.sharedCountdown > 0.0f ? 1u : 0u, other.nShared) << c.mode;
        EXPECT_EQ(kStrikeSkill, m_Own.GetCurrentAction().nActionId) << c.mode;
    }
}

TEST_F(LocalPlayerCastsTest, TheCastCountdownRunsOnlyWhileAnActionIsUnderWay)
{
    m_Own.m_fCastCountdown = 1.0f;
    m_Own.Update(0.25f, m_Own);
    EXPECT_FLOAT_EQ(1.0f, m_Own.m_fCastCountdown);
    m_Own.m_nStateWord |= 0x8000u;
    m_Own.Update(0.25f, m_Own);
    EXPECT_FLOAT_EQ(0.75f, m_Own.m_fCastCountdown);
    // A step longer than the 0.75 s left stops at 0 instead of going on to -1.25.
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
    // Ids 20001 to 25999 ask for a sync, tested at both ends and one step outside each. The other
    // rows show that an add of 0, a count of 0 or an ordinary skill asks for nothing.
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
