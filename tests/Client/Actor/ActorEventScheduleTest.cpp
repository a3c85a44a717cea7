/*
 * Checks how task messages are held back and released in step with an actor's motion. A schedule
 * takes a motion's key times from a fake model world, turns them into delays for messages, and
 * counts those down in Update; a message that falls due reaches a recording mover or the posted
 * queue, where the tests count it. The motion has to be set and its timing read before Update does
 * anything. A simpler holder with one timer, which releases its whole content together, is checked
 * as well, and so is the registry of serials that both kinds share.
 */
#include <gtest/gtest.h>

#include <climits>

#include "Client/Actor/ActorEventSchedule.h"
#include "ScheduleTestSupport.h"

namespace CALYXO_TEST_FILE {

namespace {

// Ties actor 77 to a mover that records what it is told to play, so messages addressed to 77 can
// be counted through mover.played.
class ActorEventScheduleTest : public ::testing::Test {
protected:
    ActorEventScheduleTest() : mover(77)
    {
        world.actors[77] = &mover;
        models.mover = &mover;
    }
    // The posted queue outlives the fixture, so a message left in it would be counted by the next
    // test that looks at its size.
    ~ActorEventScheduleTest() override { PostedQueueClear(); }

    // Starts a schedule for motion (40, 3) with the given first timing table.
    void Start(CActorEventSchedule& schedule, std::initializer_list<float> keys)
    {
        // Fills table 0 from its first slot and leaves later slots as they were. The number of
        // keys is not checked, so it must fit the table.
        int i = 0;
        for (float key : keys)
            models.timing.afKeys[0][i++] = key;
        models.timing.fLength = 1.5f;
        // The timing has to be complete by now, because ScheduleFromMotion reads it. Starting can
        // itself reach the mover, so tests that count plays clear the record or note its size
        // afterwards.
        schedule.SetMotion(77, 40, 3, 2);
        schedule.ScheduleFromMotion(1);
    }

    CFakeActorWorld world;
    CFakeTimingModels models;
    CRecordingMover mover;
};

TEST_F(ActorEventScheduleTest, ADelayOfZeroRunsTheMessageAtOnceAndKeepsNothing)
{
    CActorEventSchedule schedule;
    schedule.Schedule(0.0f, MotionCommand(77, 12, 5), 1);
    ASSERT_EQ(mover.played.size(), 1u);
    EXPECT_EQ(mover.played[0].group, 12);
    EXPECT_EQ(mover.played[0].id, 5);
    EXPECT_EQ(mover.played[0].mode, 2);
    EXPECT_EQ(mover.played[0].flag, 1);
    // A message that ran at once leaves no entry behind for Update to find.
    EXPECT_TRUE(schedule.m_TimedMessages.empty());

    // Any other message with send flag 0 is posted.
    schedule.Schedule(0.0f, S_TASK_MESSAGE(kTaskClassUnused, 1, TASK_KIND_DATA, 9), 0);
    EXPECT_EQ(PostedQueueSize(), 1u);
}

TEST_F(ActorEventScheduleTest, KeyReadingStopsAtTheFirstTimeNotAboveZero)
{
    // Traced through the first row: 0.2 and 0.5 are taken, 0.0 ends the reading and 0.9 is never
    // reached, which leaves two keys with 0.5 as the last. A negative time ends it in the same
    // way.
    struct Case {
        std::initializer_list<float> first;
        float second0;
        int count;
        float lastKey;
    };
    const Case cases[] = {
        {{0.2f, 0.5f, 0.0f, 0.9f}, 0.0f, 2, 0.5f},
        {{0.3f, -1.0f, 0.7f}, 0.0f, 1, 0.3f},
        {{0.0f, 0.4f}, 0.6f, 1, 0.6f},   // an empty first table falls to the second
    };
    for (const Case& c : cases) {
        // Start overwrites just the slots it is given, so keys from the case before would
        // otherwise remain behind the new ones.
        models.timing = S_MOTION_TIMING();
        models.timing.afKeys[1][0] = c.second0;
        CActorEventSchedule schedule;
        Start(schedule, c.first);
        ASSERT_EQ(schedule.m_nKeyCount, c.count);
        EXPECT_FLOAT_EQ(schedule.m_afKeyTimes[c.count - 1], c.lastKey);
        EXPECT_FLOAT_EQ(schedule.m_fMotionLength, 1.5f);
        EXPECT_FLOAT_EQ(schedule.m_fLifetime, 5.0f);
    }
}

TEST_F(ActorEventScheduleTest, AMotionThatDidNotStartOrIsNotPlayedIsReset)
{
    // The fake now reports another motion than the one asked for, so the schedule drops its own:
    // the id goes to 0 and the key at 0.2 is not taken.
    models.playsOther = true;
    CActorEventSchedule schedule;
    Start(schedule, {0.2f});
    EXPECT_EQ(schedule.m_Motion.nId, 0);
    EXPECT_EQ(schedule.m_Motion.nVariant, 2);
    EXPECT_EQ(schedule.m_nKeyCount, 0);
}

TEST_F(ActorEventScheduleTest, KeysPlacesMessagesByTypeAndKeysPassed)
{
    // With four keys, type 0 adds a message for each key not yet passed, so 2 passed leaves 2.
    // Type 1 aims at the first key and type 2 at the last; once that key is passed the message
    // runs at once. Type 3 adds and runs nothing.
    struct Case {
        int type;
        int passed;
        size_t added;
        int playedAtOnce;
    };
    const Case cases[] = {
        {0, 2, 2, 0}, {0, 0, 4, 0}, {1, 0, 1, 0}, {1, 1, 0, 1}, {2, 3, 1, 0}, {3, 0, 0, 0}, {2, 4, 0, 1},
    };
    for (const Case& c : cases) {
        mover.played.clear();
        CActorEventSchedule schedule;
        Start(schedule, {0.1f, 0.2f, 0.3f, 0.4f});
        // Taken after Start, so whatever Start played is left out of the comparison.
        const size_t before = mover.played.size();
        // The index and elapsed time are set by hand to put the schedule in the middle of its
        // motion without calling Update.
        schedule.m_nKeyIndex = c.passed;
        schedule.m_fElapsed = 0.05f;
        schedule.ScheduleAtKeys(MotionCommand(77, 9, 9), c.type, 0.5f);
        EXPECT_EQ(schedule.m_TimedMessages.size(), c.added) << c.type << " " << c.passed;
        EXPECT_EQ(static_cast<int>(mover.played.size() - before), c.playedAtOnce) << c.type << " " << c.passed;
        // The delay is the key time less the time already elapsed plus the offset: 0.4 - 0.05 +
        // 0.5 = 0.85.
        if (c.type == 2 && c.added == 1) {
            EXPECT_FLOAT_EQ(schedule.m_TimedMessages[0].fDelay, 0.4f - 0.05f + 0.5f);
        }
    }
}

TEST_F(ActorEventScheduleTest, WithoutKeyTimesEveryTypeRunsAtOnce)
{
    // Nothing was started, so there are no keys to wait for. Type 3 is left out, since the test
    // above shows it running nothing.
    for (int type = 0; type < 3; ++type) {
        mover.played.clear();
        CActorEventSchedule schedule;
        schedule.ScheduleAtKeys(MotionCommand(77, 9, 9), type, 0.0f);
        EXPECT_TRUE(schedule.m_TimedMessages.empty());
        EXPECT_EQ(mover.played.size(), 1u);
    }
}

TEST_F(ActorEventScheduleTest, AnUnstartedScheduleIgnoresUpdate)
{
    CActorEventSchedule schedule;
    schedule.Schedule(0.1f, MotionCommand(77, 9, 9), 1);
    schedule.Update(1.0f);
    EXPECT_TRUE(mover.played.empty());
    // The step of 1.0 is well past the delay of 0.1, yet neither the delay nor the elapsed time
    // moves until a motion has been started.
    EXPECT_FLOAT_EQ(schedule.m_TimedMessages[0].fDelay, 0.1f);
    EXPECT_FLOAT_EQ(schedule.m_fElapsed, 0.0f);
}

TEST_F(ActorEventScheduleTest, UpdateRunsDueMessagesOncePassesOneKeyAndEndsTheLifetime)
{
    CActorEventSchedule schedule;
    // Scheduled before the start and still pending after it: starting a motion does not drop
    // messages already held.
    schedule.Schedule(0.25f, MotionCommand(77, 9, 9), 1);
    Start(schedule, {0.1f, 0.2f});
    mover.played.clear();
    schedule.Update(0.3f);
    EXPECT_EQ(mover.played.size(), 1u);
    // A message that has run stays in the list with delay -1, which keeps later updates from
    // running it again.
    EXPECT_FLOAT_EQ(schedule.m_TimedMessages[0].fDelay, -1.0f);
    EXPECT_EQ(schedule.m_nKeyIndex, 1);   // two keys lie behind, one is passed per update
    EXPECT_TRUE(schedule.IsIdle());
    // Idle means no message is still due; finished also waits for the keys, and one of the two has
    // not been passed yet.
    EXPECT_FALSE(schedule.IsFinished());
    schedule.Update(0.01f);
    EXPECT_EQ(schedule.m_nKeyIndex, 2);
    EXPECT_TRUE(schedule.IsFinished());
    // About 4.69 of the lifetime of 5 is left at this point, so the step uses it up and the value
    // settles at -1.
    schedule.Update(5.0f);
    EXPECT_EQ(mover.played.size(), 1u);
    EXPECT_FLOAT_EQ(schedule.m_fLifetime, -1.0f);
}

TEST_F(ActorEventScheduleTest, MotionAndEffectCommandsAreRemovedByWhatTheyName)
{
    CActorEventSchedule schedule;
    schedule.Schedule(0.5f, MotionCommand(77, 9, 9), 1);
    schedule.Schedule(0.5f, MotionCommand(77, 9, 9), 1);
    schedule.Schedule(0.5f, S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 32, 1, 2, 3), 1);
    schedule.Schedule(0.5f, S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 64, 1, 2, 8), 1);
    schedule.Schedule(0.5f, S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 32, 1, 2, 8), 1);
    EXPECT_FALSE(schedule.RemoveMotionCommand(9, 9, 78));
    // Two equal commands are held and one call takes out just one, which brings the list from five
    // to four. The call before it named actor 78 and matched nothing.
    EXPECT_TRUE(schedule.RemoveMotionCommand(9, 9, 77));
    EXPECT_EQ(schedule.m_TimedMessages.size(), 4u);
    // Sub-id 32 matches three words, 64 two.
    EXPECT_TRUE(schedule.RemoveEffectCommands(S_TASK_MESSAGE(kTaskEffectCommands, TASK_KIND_DATA, 0, 1, 2, 3)));
    // The stored message's sub-id decides how much is compared, as the query carries 0. Against
    // words 1, 2, 3 the first effect message matches in full and the 64 matches on 1 and 2; the
    // last has 8 as its third word and stays.
    EXPECT_EQ(schedule.m_TimedMessages.size(), 2u);
    EXPECT_EQ(schedule.m_TimedMessages[1].msg.nSubId, 32);

    // Plays the remaining motion command without waiting for its 0.5 and leaves it in the list.
    schedule.FireMotionCommands();
    EXPECT_EQ(mover.played.size(), 1u);
    EXPECT_EQ(schedule.m_TimedMessages.size(), 2u);
}

TEST_F(ActorEventScheduleTest, SerialsAreRegisteredNeverZeroAndLeaveTheMapWithTheirSchedule)
{
    // The next value after -1 would be 0, which is skipped, so the first schedule gets 1.
    SetActorScheduleSerialCounter(-1);
    const size_t before = CountActorSchedules();
    {
        // The inner scope ends the lives of all three objects before the registry is checked
        // again.
        CActorEventSchedule first;
        CActorDelayedEvents second;
        EXPECT_EQ(first.m_nSerial, 1);
        EXPECT_EQ(second.m_nSerial, 2);
        // Must stop the test on null, since the next line reads through the result.
        ASSERT_NE(FindActorSchedule(2), nullptr);
        EXPECT_EQ(FindActorSchedule(2)->nKind, 1);
        EXPECT_EQ(FindActorSchedule(1)->pSchedule, &first);
        SetActorScheduleSerialCounter(INT_MAX);
        CActorEventSchedule third;
        // The counter wraps round past INT_MAX, so a serial may be negative but not 0.
        EXPECT_EQ(third.m_nSerial, INT_MIN);
    }
    EXPECT_EQ(CountActorSchedules(), before);
    EXPECT_EQ(FindActorSchedule(1), nullptr);
}

TEST_F(ActorEventScheduleTest, DelayedEventsReleaseEverythingWhenTheTimerRunsOut)
{
    CActorDelayedEvents holder;
    holder.AppendCopy(MotionCommand(77, 1, 1));
    holder.AppendCopy(S_TASK_MESSAGE(kTaskClassUnused, 1, TASK_KIND_DATA, 9));
    holder.Update(1.0f);   // timer 0: not armed
    EXPECT_TRUE(mover.played.empty());
    holder.m_fTimer = 0.5f;
    // Plays the motion command early but keeps both messages held, which is why the same command
    // is played a second time when the timer ends.
    holder.FireMotionCommands();
    EXPECT_EQ(mover.played.size(), 1u);
    holder.Update(0.3f);
    EXPECT_EQ(holder.m_HeldMessages.size(), 2u);
    // The timer goes from 0.5 to 0.2 and then below zero; at that moment both messages leave
    // together and the timer is set to -1, which no longer counts as armed.
    holder.Update(0.3f);
    EXPECT_EQ(mover.played.size(), 2u);
    EXPECT_TRUE(holder.m_HeldMessages.empty());
    EXPECT_FLOAT_EQ(holder.m_fTimer, -1.0f);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
