// Hits and skill hits on an actor: which effect commands and notices they make, and whether
// they wait for the attacker's motion or go at once.
#include "Client/Actor/CharacterTestSupport.h"

#include "Client/Actor/ActorEventSchedule.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/Formats/MrtTable.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "tools/DataWriters/Tables/GameTableWriters.h"

namespace CALYXO_TEST_FILE {

namespace {

using tools::DataCell;

constexpr int32_t kTargetId = 0x2001;
constexpr int32_t kAttackerId = static_cast<int32_t>(0x81000100u);

class HitEventsTest : public CActorTaskFixture {
protected:
    void SetUp() override
    {
        CActorTaskFixture::SetUp();
        g_RootTask.AddChild(&m_Notices);
        m_World.Add(m_Target);
        const std::vector<uint8_t> mrt = tools::BuildMrt({{0x00000000u, 555}});
        ASSERT_EQ(1, LoadMrtTableImage(mrt.data(), mrt.size()));
    }
    void TearDown() override
    {
        ClearMrtTable();
        g_DataTableRegistry.Unload();
        m_Notices.Detach();
        CActorTaskFixture::TearDown();
    }
    // The effect command 63 effects and other sub-ids the effect-command task received.
    std::vector<int32_t> Effects() const
    {
        std::vector<int32_t> out;
        for (const auto& m : m_Effects.received)
            out.push_back(m.nSubId == 63 ? static_cast<int32_t>(m.anParam[0]) : m.nSubId * 10000);
        return out;
    }
    CActorEventSchedule* QueueAttack(int32_t key, int32_t target)
    {
        auto* schedule = new CActorEventSchedule;
        schedule->m_nKey = key;
        schedule->m_nTarget = target;
        schedule->m_nKeyCount = 2;
        schedule->m_afKeyTimes[0] = 0.2f;
        schedule->m_afKeyTimes[1] = 0.4f;
        m_Attacker.QueueSchedule(schedule);
        return schedule;
    }
    // Skill tables: the hit-effect row (column 9) and the effect row of the skill.
    void LoadSkillTables(int32_t skillId)
    {
        std::string error;
        std::vector<uint8_t> hits, effects, master;
        tools::DataTableSpec hitSpec;
        std::vector<DataCell> hitCells(10, DataCell::MakeInt(0));
        hitCells[9] = DataCell::MakeInt(640);
        hitSpec.rows = {{{skillId}, hitCells}};
        ASSERT_TRUE(tools::WriteDataTable(hitSpec, hits, error)) << error;
        tools::DataTableSpec effectSpec;
        std::vector<DataCell> cells(23, DataCell::MakeInt(0));
        cells[1] = DataCell::MakeInt(331);   // effect A
        cells[2] = DataCell::MakeInt(1);     // mode A
        cells[3] = DataCell::MakeInt(631);   // effect a
        effectSpec.rows = {{{skillId}, cells}};
        ASSERT_TRUE(tools::WriteDataTable(effectSpec, effects, error)) << error;
        ASSERT_TRUE(tools::WriteMasterTable({{0x6620AE8Eu, hits}, {0xCCCDE191u, effects}}, master, error)) << error;
        ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
    }

    CCommandLog m_Notices{kNoticeProbe};
    CActorKind4 m_Target{kTargetId};
    CCharacterKind3 m_Attacker{kAttackerId};
};

TEST_F(HitEventsTest, ResultKindsChooseReactionHitEffectAndNoticeWithoutAnAttacker)
{
    struct Case {
        int32_t kind;
        std::vector<int32_t> effects;   // 63's effect, or sub-id x 10000 for other commands
    };
    const Case cases[] = {
        {18, {707}},             // no hit reaction, still the effect 707
        {19, {707}},
        {20, {270000, 705}},
        {1, {270000, 555}},      // the material pair (0, 0) of the MRT table
        {5, {270000, 555}},
        {36, {270000, 555}},
        {3, {270000}},           // no hit effect for other kinds
    };
    for (const Case& c : cases) {
        m_Effects.received.clear();
        m_Notices.received.clear();
        m_Target.OnActionHit(9, 0x3333, c.kind, 12);
        EXPECT_EQ(c.effects, Effects()) << c.kind;
        ASSERT_EQ(1u, m_Notices.received.size()) << c.kind;
        const S_TASK_MESSAGE& notice = m_Notices.received[0];
        EXPECT_EQ(2, notice.nSubId);
        EXPECT_EQ(0x3333, notice.anParam[0]);
        EXPECT_EQ(kTargetId, notice.anParam[1]);
        EXPECT_EQ(c.kind, notice.anParam[3]);
        EXPECT_EQ(12, notice.anParam[4]);
    }
}

TEST_F(HitEventsTest, AHitWaitsForTheKeyTimesOfTheAttackersMotion)
{
    m_World.Add(m_Attacker);
    CActorEventSchedule* schedule = QueueAttack(9, kTargetId);
    m_Target.OnActionHit(9, kAttackerId, 1, 12);
    EXPECT_TRUE(m_Effects.received.empty());
    EXPECT_TRUE(m_Notices.received.empty());
    // Reaction and hit effect at both key times, the notice at the last one.
    ASSERT_EQ(5u, schedule->m_TimedMessages.size());
    EXPECT_EQ(2, schedule->m_TimedMessages.back().msg.nSubId);
    EXPECT_FLOAT_EQ(0.4f, schedule->m_TimedMessages.back().fDelay);

    struct Case {
        const char* what;
        int32_t key, target;
        uint16_t hitFlag;
    };
    const Case atOnce[] = {
        {"another action", 10, kTargetId, 0},
        {"another target", 9, kTargetId + 1, 0},
        {"already hit", 9, kTargetId, 1},
    };
    for (const Case& c : atOnce) {
        m_Effects.received.clear();
        CActorEventSchedule* other = QueueAttack(c.key, c.target);
        other->m_nHitFlag = c.hitFlag;
        m_Target.OnActionHit(9, kAttackerId, 1, 12);
        EXPECT_EQ(2u, m_Effects.received.size()) << c.what;
        EXPECT_TRUE(other->m_TimedMessages.empty()) << c.what;
    }
}

TEST_F(HitEventsTest, ADelayedEventsHolderOfTheActionKeepsTheMessagesOnlyForItsOwnTarget)
{
    m_World.Add(m_Attacker);
    auto* holder = new CActorDelayedEvents;
    holder->m_nKey = 9;
    holder->m_nSource = kAttackerId;
    holder->m_nTarget = kTargetId;
    holder->m_fTimer = 1.0f;
    m_Attacker.AddDelayedEvents(holder);
    QueueAttack(9, kTargetId);   // the holder comes first

    m_Target.OnActionHit(9, kAttackerId, 18, 7);
    EXPECT_TRUE(m_Effects.received.empty());
    EXPECT_EQ(2u, holder->m_HeldMessages.size());   // effect 707 and the notice
    EXPECT_EQ(18, holder->m_nResultKind);
    EXPECT_EQ(7, holder->m_nValue);

    holder->m_nTarget = kTargetId + 1;
    m_Target.OnActionHit(9, kAttackerId, 18, 7);
    EXPECT_EQ(std::vector<int32_t>{707}, Effects());
    EXPECT_EQ(2u, holder->m_HeldMessages.size());
}

TEST_F(HitEventsTest, SkillHitsOfKindTwoGoAtOnceWhileOthersWaitForTheCastersMotion)
{
    LoadSkillTables(120);
    m_World.Add(m_Attacker);
    CActorEventSchedule* schedule = QueueAttack(120, kTargetId);

    // Kind 2 takes no effects of its own: the caster's hit effect and the notice, at once.
    m_Target.OnSkillHit(120, kAttackerId, 2, 40, 3);
    EXPECT_EQ(std::vector<int32_t>{640000}, Effects());
    ASSERT_EQ(1u, m_Notices.received.size());
    EXPECT_EQ(4, m_Notices.received[0].nSubId);
    EXPECT_EQ(120, m_Notices.received[0].anParam[2]);
    EXPECT_TRUE(schedule->m_TimedMessages.empty());

    // Kind 1: the caster's hit effect at once, effects A and a at both key times, the notice at
    // the last.
    m_Effects.received.clear();
    m_Notices.received.clear();
    m_Target.OnSkillHit(120, kAttackerId, 1, 40, 3);
    EXPECT_EQ(std::vector<int32_t>{640000}, Effects());
    EXPECT_TRUE(m_Notices.received.empty());
    ASSERT_EQ(5u, schedule->m_TimedMessages.size());
    EXPECT_EQ(33, schedule->m_TimedMessages[0].msg.nSubId);
    EXPECT_EQ(331, schedule->m_TimedMessages[0].msg.anParam[1]);

    // Without the skill's effect row nothing at all happens.
    m_Effects.received.clear();
    m_Target.OnSkillHit(121, kAttackerId, 1, 40, 3);
    EXPECT_TRUE(m_Effects.received.empty());
    EXPECT_TRUE(m_Notices.received.empty());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
