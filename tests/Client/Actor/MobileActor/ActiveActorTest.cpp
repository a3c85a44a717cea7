/*
 * Checks the condition list on its own, then the active actor that owns such a list along with
 * queued schedules and delayed event holders, and last the command made for a hit result. The list
 * tests add, remove and tick entries and read the slots back; the class counts also need skill
 * rows, written and loaded in memory. The actor tests register a recording mover under id 77 in a
 * fake world, and commands addressed to 77 show up in its played list.
 */
#include <gtest/gtest.h>

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/Characters/ConditionList.h"
#include "Client/Actor/ScheduleTestSupport.h"

#include <map>
#include <string>

#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/SkillBook.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"

namespace CALYXO_TEST_FILE {

namespace {

// Slot i gets skill 100 + i and remaining time 10 + i, so a skill id read back tells where it was
// added: 129 came from slot 29.
void Fill(CConditionList& list, int n)
{
    for (int i = 0; i < n; ++i)
        list.Add(static_cast<uint32_t>(i), 100 + i, static_cast<uint8_t>(i), static_cast<int16_t>(10 + i));
}

TEST(ConditionListTest, RemovingMovesTheLastEntryOrFreesInPlace)
{
    struct Case {
        uint8_t slot;
        int32_t slot0, slot1, slot2;
    };
    // The high bit of the argument selects freeing in place; without it the last entry fills the
    // gap. 0x9E is 0x80 + 30, one past the last slot, 29.
    const Case cases[] = {
        {0x00, 102, 101, 0},   // the third entry moves into slot 0
        {0x80, 0, 101, 102},   // slot 0 is freed where it is
        {0x9E, 100, 101, 102}, // slot 30 lies outside: ignored
    };
    for (const Case& c : cases) {
        CConditionList list;
        Fill(list, 3);
        list.Remove(c.slot);
        EXPECT_EQ(list.GetCount(), c.slot == 0x9E ? 3 : 2);
        // One pointer to the first entry reads all three slots as an array, including a vacated
        // one that the count of 2 no longer covers.
        const S_CONDITION* raw = list.GetEntry(0);
        ASSERT_NE(raw, nullptr);
        EXPECT_EQ(raw[0].nSkillId, c.slot0) << int(c.slot);
        EXPECT_EQ(raw[1].nSkillId, c.slot1) << int(c.slot);
        EXPECT_EQ(raw[2].nSkillId, c.slot2) << int(c.slot);
        if (c.slot != 0x9E) {
            // The vacated slot carries the marker 255: slot 2 after the move, slot 0 after freeing
            // in place.
            EXPECT_EQ(raw[c.slot == 0 ? 2 : 0].nFreeMarker, 255);
        }
    }
}

TEST(ConditionListTest, TickStopsAtZero)
{
    CConditionList list;
    list.Add(0, 5, 1, 1);
    list.Add(1, 6, 1, 0);
    // 1 - 1.5 would be -0.5, but the remaining time is held at 0. The entry that starts at 0 must
    // not go negative either.
    list.Tick(1.5f);
    EXPECT_FLOAT_EQ(list.GetEntry(0)->fRemaining, 0.0f);
    EXPECT_FLOAT_EQ(list.GetEntry(1)->fRemaining, 0.0f);
    list.Tick(1.0f);
    EXPECT_FLOAT_EQ(list.GetEntry(0)->fRemaining, 0.0f);
}

TEST(ConditionListTest, AddingAtAUsedSlotReplacesItAndTheCountNeverPassesThirty)
{
    CConditionList list;
    list.Add(0, 5, 1, 10);
    list.Add(0, 6, 2, 20);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetEntry(0)->nSkillId, 6);
    EXPECT_EQ(list.GetEntry(1), nullptr);

    // The first pass replaces slot 0 and adds 29 more; the second replaces all thirty, so the
    // count stays 30. Slot 30 then lies outside and is dropped.
    Fill(list, 30);
    Fill(list, 30);
    list.Add(30, 7, 1, 1);
    EXPECT_EQ(list.GetCount(), 30);
    EXPECT_EQ(list.GetEntry(30), nullptr);
    EXPECT_EQ(list.GetEntryBySlot(29)->nSkillId, 129);
    EXPECT_EQ(list.Find(129), list.GetEntryBySlot(29));
}

// A skill book of skills 1..4 whose rows hold 1, 2, 1 and 3 in column 4.
class CClassSkillWorld : public CFakeActorWorld {
public:
    CClassSkillWorld()
    {
        tools::DataTableSpec layout;
        const int32_t classes[] = {1, 2, 1, 3};
        for (int32_t id = 1; id <= 4; ++id) {
            std::vector<tools::DataCell> cells(6, tools::DataCell::MakeInt(0));
            cells[4] = tools::DataCell::MakeInt(classes[id - 1]);
            layout.rows.push_back({{id}, cells});
        }
        std::vector<uint8_t> table, master;
        std::string error;
        EXPECT_TRUE(tools::WriteDataTable(layout, table, error)) << error;
        EXPECT_TRUE(tools::WriteMasterTable({{kTable, table}}, master, error)) << error;
        EXPECT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
        const CDataTable* loaded = g_DataTableRegistry.GetTable(kTable);
        for (int32_t id = 1; id <= 4; ++id) {
            skills[id].m_nSkillId = static_cast<uint32_t>(id);
            // A failed load has already been reported by the expectations above; this check keeps
            // it from also dereferencing a null table.
            if (loaded)
                skills[id].m_aRows[0] = loaded->FindRow(&id);
        }
    }
    // The registry is global, so the table has to go before another test uses it.
    ~CClassSkillWorld() override { g_DataTableRegistry.Unload(); }
    const CSkillRecord* FindSkill(int32_t id) const override
    {
        const auto it = skills.find(id);
        return it == skills.end() ? nullptr : &it->second;
    }

    static constexpr uint32_t kTable = 0x5EED0004u;
    std::map<int32_t, CSkillRecord> skills;
};

TEST(ConditionListTest, ClassCountsFollowColumnFourOfTheSkillRows)
{
    struct Case {
        const char* name;
        std::vector<int32_t> skills;   // added at slots 0, 1, ...
        uint8_t removedSlot;           // 0xFF: nothing removed
        int32_t class1, class2;
    };
    // In the third case skills 1 and 3 are class 1, skill 4 is class 3 and skill 9 has no record,
    // which gives 2 and 0. In the last, skill 3 moves into slot 0, leaving one entry of each
    // class.
    const Case cases[] = {
        {"empty", {}, 0xFF, 0, 0},
        {"one of each", {1, 2}, 0xFF, 1, 1},
        {"two of class 1, a class 3 and an unknown skill", {1, 3, 4, 9}, 0xFF, 2, 0},
        {"a class-2 skill twice", {2, 2, 1}, 0xFF, 1, 2},
        {"the removed entry no longer counts", {1, 2, 3}, 0x00, 1, 1},
    };
    CClassSkillWorld world;
    for (const Case& c : cases) {
        CConditionList list;
        for (size_t i = 0; i < c.skills.size(); ++i)
            list.Add(static_cast<uint32_t>(i), c.skills[i], 1, 10);
        if (c.removedSlot != 0xFF)
            list.Remove(c.removedSlot);
        EXPECT_EQ(c.class1, list.CountClass1()) << c.name;
        EXPECT_EQ(c.class2, list.CountClass2()) << c.name;
    }
}

class ActiveActorTest : public ::testing::Test {
protected:
    // The world holds a plain pointer to the actor. Being declared first, it is built before the
    // actor and destroyed after it.
    ActiveActorTest() : actor(77) { world.actors[77] = &actor; }
    CFakeActorWorld world;
    CRecordingMover actor;
};

TEST_F(ActiveActorTest, DieZeroesConditionsAndCurrentGaugesButKeepsTheMaxima)
{
    Fill(actor.m_Conditions, 5);
    actor.m_nGauge1 = 40;
    actor.m_nGauge1Max = 50;
    actor.m_nGauge2 = 7;
    actor.m_nGauge2Max = 9;
    // Five conditions vanish at once, yet the change notification is counted only once.
    actor.Die(nullptr);
    EXPECT_EQ(actor.m_Conditions.GetCount(), 0);
    EXPECT_EQ(actor.m_nGauge1, 0);
    EXPECT_EQ(actor.m_nGauge2, 0);
    EXPECT_EQ(actor.m_nGauge1Max, 50);
    EXPECT_EQ(actor.m_nGauge2Max, 9);
    EXPECT_EQ(actor.m_nConditionsChanged, 1);
    actor.m_Conditions.Add(4, 1, 1, 1);
    EXPECT_EQ(actor.m_Conditions.GetCount(), 1);   // slot 4 was zeroed, so it counts as new
}

TEST_F(ActiveActorTest, SetConditionsSkipsUnknownSkillsAndUsesTheGivenSlots)
{
    const int32_t slots[] = {3, 1, 0};
    const uint16_t skills[] = {10, 5000, 12};
    const uint8_t levels[] = {1, 2, 3};
    const uint16_t durations[] = {30, 40, 50};
    // Without a slot array skill 10 lands in slot 0. The unknown skill 5000 adds nothing, so three
    // inputs leave two entries and one change notification.
    actor.SetConditions(0, nullptr, skills, levels, durations, 3, 0, 1);
    EXPECT_EQ(actor.m_Conditions.GetCount(), 2);
    EXPECT_EQ(actor.m_Conditions.GetEntryBySlot(0)->nSkillId, 10);
    EXPECT_FLOAT_EQ(actor.m_Conditions.GetEntryBySlot(0)->fRemaining, 30.0f);
    EXPECT_EQ(actor.m_nConditionsChanged, 1);
    actor.SetConditions(0, slots, skills, levels, durations, 3, 0, 0);   // removes slots 3 and 0
    EXPECT_EQ(actor.m_Conditions.GetCount(), 0);
}

TEST_F(ActiveActorTest, FinishedSchedulesArePoppedAndTheNextStartsItsMotion)
{
    auto* empty = new CActorEventSchedule;
    auto* next = new CActorEventSchedule;
    next->m_nKey = 31;
    next->SetMotion(77, 40, 3, 2);
    // Queueing hands the schedule over to the actor; the test never deletes it. This one was given
    // no key and is found under 0.
    actor.QueueSchedule(empty);
    actor.QueueSchedule(next);
    EXPECT_EQ(actor.FindSchedule(0), empty);
    EXPECT_EQ(actor.FindSchedule(31), next);
    EXPECT_EQ(actor.FindSchedule(32), nullptr);

    // A single update both drops the empty schedule and starts the motion of the next one, so no
    // frame is lost between them.
    actor.Update(0.016f, actor);
    EXPECT_EQ(actor.GetScheduleCount(), 1u);
    ASSERT_EQ(actor.played.size(), 1u);
    EXPECT_EQ(actor.played[0].group, 40);
    EXPECT_EQ(actor.played[0].id, 3);
    // No model plays the motion, so the schedule has none and goes on the next update.
    actor.Update(0.016f, actor);
    EXPECT_EQ(actor.GetScheduleCount(), 0u);
}

TEST_F(ActiveActorTest, PendingMotionCommandsFireAtOnceOnRequestAndHoldersDieWithTheirTimer)
{
    auto* schedule = new CActorEventSchedule;
    schedule->Schedule(2.0f, MotionCommand(77, 1, 1), 1);
    actor.QueueSchedule(schedule);
    auto* early = new CActorDelayedEvents;
    early->m_nTarget = 5;
    early->m_fTimer = 0.5f;
    early->AppendCopy(MotionCommand(77, 2, 2));
    auto* late = new CActorDelayedEvents;
    late->m_nTarget = 5;
    late->m_fTimer = 0.5f;
    actor.AddDelayedEvents(early);
    actor.AddDelayedEvents(late);
    EXPECT_EQ(actor.FindDelayedEventsForTarget(5), late);
    EXPECT_EQ(actor.FindDelayedEventsForTarget(6), nullptr);

    // Neither time has come yet: one motion comes from the queued schedule, the other from the
    // early holder. The late holder has no command to play.
    actor.FireAllMotionCommands();
    EXPECT_EQ(actor.played.size(), 2u);

    actor.m_nFlags = 0;
    const size_t before = CountActorSchedules();
    // 0.6 passes both 0.5 timers but not the 2.0 of the queued command. Both holders are
    // destroyed, hence two fewer live objects, while the schedule stays; one more motion is
    // played.
    actor.Update(0.6f, actor);
    EXPECT_EQ(actor.GetDelayedEventsCount(), 0u);
    EXPECT_EQ(CountActorSchedules(), before - 2);
    EXPECT_EQ(actor.played.size(), 3u);
}

} // namespace

namespace {

TEST(HitReactionTest, ResultKindsChooseTheReactionCommand)
{
    CActorKind16 target(0x1234);
    struct Case {
        int32_t kind;
        bool made;
        intptr_t flag;
    };
    // Kinds 18 and 19 make no command, so their message is not looked at. Of the others only kind
    // 5 sets the flag in the second parameter.
    const Case cases[] = {{1, true, 0}, {5, true, 1}, {18, false, 0}, {19, false, 0}, {36, true, 0}};
    for (const Case& c : cases) {
        S_TASK_MESSAGE msg;
        EXPECT_EQ(MakeEffectCommand27(c.kind, target, msg), c.made) << c.kind;
        if (!c.made)
            continue;
        EXPECT_EQ(msg.nClassCode, kTaskEffectCommands.nClassCode);
        EXPECT_EQ(msg.nId, kTaskEffectCommands.nId);
        EXPECT_EQ(msg.nSubId, 27);
        EXPECT_EQ(msg.anParam[0], 0x1234);
        EXPECT_EQ(msg.anParam[1], c.flag);
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
