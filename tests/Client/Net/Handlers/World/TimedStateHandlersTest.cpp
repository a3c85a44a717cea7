// The category-37 timer: its replies and notices on the category-37 state, the countdown of the
// own player's frame step, and the request router's group 33.
#include "Client/Net/Handlers/RequestGroupTestSupport.h"

#include "Client/Base/EventIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/GameState/Category37State.h"
#include "Client/Net/Handlers/World/TimedStateHandlers.h"
#include "Client/Net/Messages/Category37.h"
#include "tools/DataWriters/Messages/TimerMessageWriters.h"

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// The group sits above the low ten bits of a request id, so kGroup33 + 2 = 33 * 1024 + 2 = 33794
// is sub-request 2 of group 33.
constexpr int32_t kGroup33 = 33 * 1024;
constexpr int32_t kReplySubId = 66;

// Fixture that makes bus events countable: the five category-37 events go to the asker as messages
// numbered 3300 plus the event number, and Events() turns these back into event numbers in order
// of arrival.
class TimedStateHandlers : public CRequestGroupTest {
protected:
    void SetUp() override
    {
        CRequestGroupTest::SetUp();
        const S_EVENT_ID events[] = {kEventCategory37Cleared, kEventCategory37Set, kEventCategory37Tick,
                                     kEventCategory37Notice4, kEventCategory37Notice5};
        for (const S_EVENT_ID& e : events)
            g_EventBus.Subscribe(e, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 3300 + e.nEvent), 1);
    }
    void TearDown() override
    {
        // The bus is global, so its subscriptions are dropped here, while the base fixture is
        // still set up.
        g_EventBus.Clear();
        CRequestGroupTest::TearDown();
    }
    CCategory37State& Timer() { return game->GetFeatureStates().m_Category37; }
    std::vector<int32_t> Events()
    {
        std::vector<int32_t> events;
        // The range keeps out the asker's other messages, such as a request's answer under
        // kReplySubId (66), so tests compare events alone.
        for (const S_TASK_MESSAGE& m : asker.received)
            if (m.nSubId >= 3300 && m.nSubId < 3400)
                events.push_back(m.nSubId - 3300);
        return events;
    }
};

} // namespace

TEST_F(TimedStateHandlers, StartRequestIsFiledWithItsValuesAndItsReplyStartsTheTimer)
{
    // The second word is wider than its field: 0x10002 keeps its low 16 bits, so both the written
    // record and the timer hold 2.
    const CRequestBlock block = CRequestBlock().AddWords({11, 0x10002, 77});
    SendBlock(kGroup33 + 2, &block, kReplySubId);
    ASSERT_EQ(1u, socket.writes.size());
    // The reply has to carry the serial of the written request. It brings only the result 1 and
    // the duration 30; the values 11, 2 and 77 checked below come from the filed request.
    const uint16_t serial = SerialOf(socket.writes[0]);
    EXPECT_EQ(tools::WriteTimerStartRequest(serial, 11, 2, 77), socket.writes[0]);
    EXPECT_EQ(1, Receive<S_RES_37_1>(tools::WriteTimerStartReply(serial, 1, 30)));
    EXPECT_EQ(1, Timer().m_nRunning);
    EXPECT_EQ(30u, Timer().m_nDuration);
    EXPECT_FLOAT_EQ(30.0f, Timer().m_fRemaining);
    EXPECT_EQ(11, Timer().m_nFirstRequestValue);
    EXPECT_EQ(2, Timer().m_nSecondRequestValue);
    EXPECT_EQ(77, Timer().m_nTimerId);
    EXPECT_EQ(std::vector<int32_t>({5}), Events());
    EXPECT_EQ(0u, pending.GetCount());
}

// Every failure answers the requester at once with all payload words 0.
TEST_F(TimedStateHandlers, GroupThirtyThreeFailuresAnswerAtOnceWithZero)
{
    const CRequestBlock block = CRequestBlock().AddWords({1, 2, 3});
    // Sub-request 3 does write its record, but with no reply id nothing stays pending, so it too
    // is answered at once. The other two fail before anything is written.
    const struct {
        int32_t sub;
        const CRequestBlock* block;
        int32_t reply;
        size_t writes;
    } cases[] = {{2, nullptr, kReplySubId, 0}, {3, nullptr, 0, 1}, {4, &block, kReplySubId, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sub);
        socket.writes.clear();
        asker.received.clear();
        SendBlock(kGroup33 + c.sub, c.block, c.reply);
        EXPECT_EQ(c.writes, socket.writes.size());
        ASSERT_EQ(1u, asker.received.size());
        for (TaskPayloadWord word : asker.received[0].anParam)
            EXPECT_EQ(0, static_cast<int64_t>(word));
    }
    EXPECT_EQ(0u, pending.GetCount());
}

// The countdown goes below 0 and still fires every frame until a reply or notice stops it.
TEST_F(TimedStateHandlers, CountdownGoesBelowZeroAndKeepsFiring)
{
    Timer().StartFromReply(1, 0, 0, 5);
    asker.received.clear();
    // Three steps of 0.75 take 2.25 from a duration of 1, which leaves -1.25. The received list
    // was emptied after the start, so the three events 5 come from the steps alone.
    for (int i = 0; i < 3; ++i)
        Timer().Tick(0.75f);
    EXPECT_FLOAT_EQ(-1.25f, Timer().m_fRemaining);
    EXPECT_EQ(1, Timer().m_nRunning);
    EXPECT_EQ(std::vector<int32_t>({5, 5, 5}), Events());
    // The stop reply below carries serial 9, so a request is filed under that serial first.
    File(9, kReplySubId);
    Receive<S_RES_37_3>(tools::WriteTimerStopReply(9, 1));
    EXPECT_EQ(0, Timer().m_nRunning);
    EXPECT_EQ(0, Timer().m_nTimerId);
    asker.received.clear();
    Timer().Tick(1.0f);
    EXPECT_TRUE(Events().empty());
}

TEST_F(TimedStateHandlers, NoticesSetRestartAndClearTheTimer)
{
    // The set notice brings no duration. A restart takes the one already held, so 40 set here is
    // what m_fRemaining shows after the second notice.
    Timer().m_nDuration = 40;
    // With the flag false the values are stored but the timer stays stopped; with true the same
    // notice starts it and sets the id to 8.
    Receive<S_NTF_156_2>(tools::WriteTimerSetNotice(1, 2, 3, false, 0));
    EXPECT_EQ(0, Timer().m_nRunning);
    EXPECT_EQ(3, Timer().m_nThirdValue);
    Receive<S_NTF_156_2>(tools::WriteTimerSetNotice(1, 2, 3, true, 8));
    EXPECT_EQ(1, Timer().m_nRunning);
    EXPECT_FLOAT_EQ(40.0f, Timer().m_fRemaining);
    EXPECT_EQ(8, Timer().m_nTimerId);
    Receive<S_NTF_156_3>(tools::WriteTimerClearNotice(true, 12));
    EXPECT_EQ(0, Timer().m_nRunning);
    EXPECT_EQ(0, Timer().m_nSecondId);
    EXPECT_EQ(12, Timer().m_nLastValue);
    Receive<S_NTF_156_4>(tools::WriteTimerBareNotice(4));
    Receive<S_NTF_156_5>(tools::WriteTimerBareNotice(5));
    // The received list is not emptied between the notices, so this also checks the order of
    // events across all five.
    EXPECT_EQ(std::vector<int32_t>({4, 5, 4, 3, 6, 7}), Events());
}

// The own player's frame step counts a running timer down.
TEST_F(TimedStateHandlers, OwnPlayerStepCountsTheTimerDown)
{
    MakeOwn();
    // Nothing calls Tick directly here: the world step has to reach the timer through the own
    // player, and 10 - 0.5 gives 9.5.
    Timer().StartFromReply(10, 0, 0, 1);
    game->StepWorld(0.5f);
    EXPECT_FLOAT_EQ(9.5f, Timer().m_fRemaining);
}

}  // namespace CALYXO_TEST_FILE
