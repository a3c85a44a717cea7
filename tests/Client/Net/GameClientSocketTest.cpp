// Client socket: serials, mode-2 batching, sends outside the connected state, the ping ring,
// heartbeat, control records and the first-byte dispatch.
#include "NetTestSupport.h"

#include "Client/Net/Messages/Category1.h"
#include "Client/Net/Messages/Category129.h"
#include "Client/Net/Messages/Category24.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

class ClientSocket : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(socket.Init(), 1);
        socket.SetEventSink(&app);
        app.player = &player;
        socket.SetPacketPlayer(&player);
        socket.Pretend(2, 2);
    }
    void TearDown() override { socket.Close(); }

    // The player and the sink outlive the socket, whose destructor still tells the player to stop
    // recording.
    CFakePlayer player;
    CLoggingApp app;
    CCapturingClientSocket socket;
};

uint32_t s_clockValue = 0;
uint32_t FixedClock()
{
    return s_clockValue;
}

Bytes Record(int length, uint8_t fill)
{
    return Bytes(static_cast<size_t>(length), fill);
}

} // namespace

TEST_F(ClientSocket, ThreeSmallRecordsLeaveAsOneBatchOnFlush)
{
    for (uint8_t i = 1; i <= 3; ++i) {
        const Bytes r = Record(10, i);
        EXPECT_EQ(socket.Send(r.data(), 10), 1);
    }
    EXPECT_TRUE(socket.writes.empty());
    EXPECT_EQ(socket.Flush(), 1);
    ASSERT_EQ(socket.writes.size(), 1u);
    const Bytes& b = socket.writes[0];
    ASSERT_EQ(b.size(), 37u);
    EXPECT_EQ(b[0], 254);
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[2], 10);
    EXPECT_EQ(b[3], 1);
    EXPECT_EQ(b[25], 0);
    EXPECT_EQ(b[26], 10);
    EXPECT_EQ(b[27], 3);
}

// The batch is 1024 bytes with its marker: a record needs length + 2 bytes after the marker, so
// 1021 bytes is the largest that is batched; a larger one goes alone rather than being lost.
TEST_F(ClientSocket, RecordTooLargeForBatchGoesAloneAtOnce)
{
    const int alone[] = {1023, 1022};
    for (int n : alone) {
        socket.writes.clear();
        const Bytes big = Record(n, 7);
        EXPECT_EQ(socket.Send(big.data(), n), 1) << n;
        ASSERT_EQ(socket.writes.size(), 1u) << n;
        EXPECT_EQ(socket.writes[0], big) << n;
        EXPECT_EQ(socket.GetBatchFill(), 0) << n;
    }
    socket.writes.clear();
    const Bytes fits = Record(1021, 8);
    EXPECT_EQ(socket.Send(fits.data(), 1021), 1);
    EXPECT_TRUE(socket.writes.empty());
    EXPECT_EQ(socket.GetBatchFill(), 1024);
    EXPECT_EQ(socket.Flush(), 1);
    ASSERT_EQ(socket.writes.size(), 1u);
    EXPECT_EQ(socket.writes[0].size(), 1024u);
    EXPECT_EQ(socket.writes[0][1], 0x03);
    EXPECT_EQ(socket.writes[0][2], 0xFD);
}

TEST_F(ClientSocket, FlushWithNothingQueuedSendsNothing)
{
    EXPECT_EQ(socket.Flush(), 1);
    EXPECT_EQ(socket.Flush(), 1);
    EXPECT_TRUE(socket.writes.empty());
}

TEST_F(ClientSocket, FullBatchIsSentBeforeRecordThatWouldOverflowIt)
{
    const Bytes r = Record(600, 1);
    EXPECT_EQ(socket.Send(r.data(), 600), 1);
    EXPECT_EQ(socket.Send(r.data(), 600), 1);
    ASSERT_EQ(socket.writes.size(), 1u);
    EXPECT_EQ(socket.writes[0].size(), 603u);
    EXPECT_EQ(socket.GetBatchFill(), 603);
}

TEST_F(ClientSocket, BatchTheKitCannotTakeStaysQueuedAndNewRecordIsRefused)
{
    const Bytes r = Record(600, 1);
    EXPECT_EQ(socket.Send(r.data(), 600), 1);
    socket.refuseWrites = true;
    EXPECT_EQ(socket.Send(r.data(), 600), 0);
    EXPECT_EQ(socket.GetBatchFill(), 603);
    EXPECT_EQ(socket.Flush(), 0);
    socket.refuseWrites = false;
    EXPECT_EQ(socket.Flush(), 1);
    ASSERT_EQ(socket.writes.size(), 1u);
    EXPECT_EQ(socket.writes[0].size(), 603u);
}

// A batch may carry the login request with the password: its bytes are zeroed once handed to the
// connection, and when a batch that never went is dropped.
TEST_F(ClientSocket, BatchBytesAreZeroedOnceSentOrDropped)
{
    const Bytes zeros(CGameClientSocket::kBatchCapacity, 0);
    const Bytes r = Record(600, 0x5A);
    EXPECT_EQ(socket.Send(r.data(), 600), 1);
    EXPECT_EQ(socket.Flush(), 1);
    EXPECT_EQ(socket.BatchBytes(), zeros);

    // Sent ahead of a record that would overflow it: only the new batch is left.
    EXPECT_EQ(socket.Send(r.data(), 600), 1);
    EXPECT_EQ(socket.Send(r.data(), 600), 1);
    ASSERT_EQ(socket.writes.size(), 2u);
    const Bytes batch = socket.BatchBytes();
    ASSERT_EQ(batch.size(), zeros.size());
    EXPECT_EQ(Bytes(batch.begin(), batch.begin() + 3), (Bytes{254, 0x02, 0x58}));
    EXPECT_EQ(Bytes(batch.begin() + 3, batch.begin() + 603), r);
    EXPECT_EQ(Bytes(batch.begin() + 603, batch.end()), Bytes(zeros.size() - 603, 0));

    // Refused by the kit, then dropped when the socket is set up again.
    socket.refuseWrites = true;
    EXPECT_EQ(socket.Flush(), 0);
    ASSERT_EQ(socket.Init(), 1);
    EXPECT_EQ(socket.GetBatchFill(), 0);
    EXPECT_EQ(socket.BatchBytes(), zeros);
}

TEST_F(ClientSocket, ModeOneRecordsAreWrittenAtOnce)
{
    socket.Pretend(2, 1);
    const Bytes r = Record(10, 1);
    EXPECT_EQ(socket.Send(r.data(), 10), 1);
    ASSERT_EQ(socket.writes.size(), 1u);
    EXPECT_EQ(socket.writes[0], r);
}

// A failed or closed connection must not report a send as done: the request wrapper then
// returns -1 instead of a serial whose reply will never come.
TEST_F(ClientSocket, SendOutsideConnectedStateFailsAndReportsOnceWhenOpen)
{
    const int states[] = {0, 1, 3};
    for (int state : states) {
        socket.Pretend(state, 2);
        socket.SetOpenFlag(1);
        app.log.clear();
        const Bytes r = Record(10, 1);
        EXPECT_EQ(socket.Send(r.data(), 10), 0) << state;
        EXPECT_EQ(socket.Send(r.data(), 10), 0) << state;
        EXPECT_EQ(socket.Request_1_1(1, 2, "a", "b", 0), -1) << state;
        ASSERT_EQ(app.log.size(), 1u) << state;
        EXPECT_EQ(app.log[0], "event 3 0 0 2");
        EXPECT_FALSE(socket.IsOpen());
    }
    EXPECT_TRUE(socket.writes.empty());
    EXPECT_EQ(socket.GetBatchFill(), 0);
}

TEST_F(ClientSocket, SerialsRunFromTwoAndWrapToOne)
{
    CGameClientSocket fresh;
    EXPECT_EQ(fresh.NextSerial(), 2);
    for (int i = 0; i < 32764; ++i)
        fresh.NextSerial();
    EXPECT_EQ(fresh.NextSerial(), 32767);   // the 32766th serial
    EXPECT_EQ(fresh.NextSerial(), 1);
    EXPECT_EQ(fresh.NextSerial(), 2);
}

TEST_F(ClientSocket, LoginRequestGoesIntoBatchWithItsSerial)
{
    const int serial = socket.Request_1_1(3, 2, "acc", "pw", 9);
    EXPECT_EQ(serial, 2);
    ASSERT_EQ(socket.Flush(), 1);
    ASSERT_EQ(socket.writes.size(), 1u);
    const Bytes& b = socket.writes[0];
    const Bytes expect{254, 0, 23, 1, 1, 0, 2, 0, 0, 0, 3, 0, 0, 0, 2, 3, 'a', 'c', 'c', 2, 'p', 'w', 0, 0, 0, 9};
    EXPECT_EQ(b, expect);
}

TEST_F(ClientSocket, RequestWhilePlayingReachesNoSocketButGetsSerial)
{
    player.playing = true;
    EXPECT_EQ(socket.Request_1_1(3, 2, "acc", "pw", 9), 2);
    EXPECT_EQ(socket.Request_1_1(3, 2, "acc", "pw", 9), 3);
    EXPECT_EQ(socket.Flush(), 1);
    EXPECT_TRUE(socket.writes.empty());
    ASSERT_EQ(player.queue[1 << 8 | 1].size(), 2u);
    EXPECT_EQ(player.queue[1 << 8 | 1].front(), 2);
}

TEST_F(ClientSocket, PingRingFillsAtFiveAndAnswerCompletesOlderProbes)
{
    s_clockValue = 100;
    S_PING_RING ring;
    ring.clock = FixedClock;
    ring.Clear();
    for (uint32_t v = 1; v <= 6; ++v)
        ring.AddProbe(v * 10);
    EXPECT_EQ(ring.next, S_PING_RING::kNone);
    EXPECT_EQ(ring.sentValues[0], 10u);   // the sixth was not recorded
    ring.OnAnswer(30);
    EXPECT_EQ(ring.states[0], 2);
    EXPECT_EQ(ring.states[1], 2);
    EXPECT_EQ(ring.states[2], 2);
    EXPECT_EQ(ring.states[3], 1);
    EXPECT_EQ(ring.oldestPending, 3);
    EXPECT_EQ(ring.next, 0);
    ring.OnAnswer(999);   // no such probe: nothing changes
    EXPECT_EQ(ring.oldestPending, 3);
    s_clockValue = 150;
    EXPECT_EQ(ring.GetWorstDelay(), 150 - 40);
}

TEST_F(ClientSocket, PingGoesOutAndItsAnswerIsMatched)
{
    s_clockValue = 0x01020304;
    socket.SetClock(FixedClock);
    socket.Pretend(2, 1);
    EXPECT_EQ(socket.SendHeartbeat(), 1);
    ASSERT_EQ(socket.writes.size(), 1u);
    EXPECT_EQ(socket.writes[0], (Bytes{29, 1, 2, 3, 4}));
    EXPECT_FALSE(socket.IsSentThisTick());

    socket.Pretend(2, 2);
    EXPECT_EQ(socket.SendHeartbeat(), 1);
    EXPECT_TRUE(socket.IsSentThisTick());
    EXPECT_EQ(socket.GetPingRing().states[0], 1);
    ASSERT_EQ(socket.Flush(), 1);
    EXPECT_EQ(socket.writes[1], (Bytes{254, 0, 5, 35, 1, 2, 3, 4}));
    const uint8_t answer[] = {35, 1, 2, 3, 4};
    EXPECT_EQ(socket.Dispatch(answer, 5), 0);
    EXPECT_EQ(socket.GetPingRing().states[0], 2);
    const uint8_t cut[] = {35, 1, 2};
    EXPECT_EQ(socket.Dispatch(cut, 3), -2);
}

TEST_F(ClientSocket, ConnectWithModeOutsideRangeChangesNothing)
{
    EXPECT_EQ(socket.Connect("127.0.0.1", 1, 4), -1);
    EXPECT_EQ(socket.Connect("127.0.0.1", 1, 0), -1);
    EXPECT_EQ(socket.GetMode(), 2);
    EXPECT_STREQ(socket.GetHost(), "");
    EXPECT_EQ(socket.GetPort(), 0);
}

TEST_F(ClientSocket, ControlRecordRaisesEventSeven)
{
    const uint8_t off[] = {255, 0};
    const uint8_t on[] = {255, 7};
    const uint8_t lone[] = {255};
    EXPECT_EQ(socket.Dispatch(off, 2), 0);
    EXPECT_EQ(socket.Dispatch(on, 2), 0);
    EXPECT_EQ(socket.Dispatch(lone, 1), -2);
    EXPECT_EQ(app.log, (std::vector<std::string>{"event 7 255 0 0", "event 7 255 0 1"}));
}

TEST_F(ClientSocket, RefusedFirstBytesAndShortRecordsRaiseNothing)
{
    struct Case { Bytes data; int result; };
    const Case cases[] = {
        {{7}, -1},                  // category 7 is no category
        {{0, 1}, -1},
        {{150, 1, 0, 0}, -1},       // only inside a packed run
        {{129}, -1},                // a known category without its id byte
        {{1}, -1},
        {{129, 200}, -1},           // unknown id
        {{254, 0, 2, 7, 0}, -1},    // the batch's only element is refused
        {{254, 0, 3, 129, 50}, -2}, // element runs one byte past the end
        {{254, 0}, -2},             // element length cut short
    };
    for (const Case& c : cases)
        EXPECT_EQ(socket.Dispatch(c.data.data(), static_cast<int>(c.data.size())), c.result) << int(c.data[0]);
    EXPECT_EQ(socket.Dispatch(nullptr, 0), -1);
    EXPECT_TRUE(app.log.empty());
}

// Batches inside batches are dispatched again, up to a fixed depth; a deeper nest is refused
// rather than recursing without bound.
TEST_F(ClientSocket, NestedBatchesAreDispatchedUpToAFixedDepth)
{
    auto nest = [](int depth) {
        Bytes inner{129, 50};
        for (int i = 0; i < depth; ++i) {
            Bytes outer{254, uint8_t(inner.size() >> 8), uint8_t(inner.size())};
            outer.insert(outer.end(), inner.begin(), inner.end());
            inner = outer;
        }
        return inner;
    };
    const Bytes ok = nest(CGameClientSocket::kMaxBatchDepth);
    EXPECT_EQ(socket.Dispatch(ok.data(), static_cast<int>(ok.size())), 0);
    EXPECT_EQ(app.log, (std::vector<std::string>{"handle 4 129/50 1 serial 0"}));
    const Bytes deep = nest(CGameClientSocket::kMaxBatchDepth + 1);
    EXPECT_EQ(socket.Dispatch(deep.data(), static_cast<int>(deep.size())), -1);
    const Bytes huge = nest(20000);
    EXPECT_EQ(socket.Dispatch(huge.data(), static_cast<int>(huge.size())), -1);
    EXPECT_EQ(app.log.size(), 1u);
    EXPECT_EQ(socket.Dispatch(ok.data(), static_cast<int>(ok.size())), 0);   // the depth count recovered
    EXPECT_EQ(app.log.size(), 2u);
}

TEST_F(ClientSocket, FailedReplyIsDeliveredAsEventFive)
{
    const uint8_t reply[] = {1, 1, 0, 4, 0, 3};
    EXPECT_EQ(socket.Dispatch(reply, 6), 0);
    EXPECT_EQ(app.log, (std::vector<std::string>{"handle 5 1/1 3 serial 4"}));
}

// A record whose decode fails is not handed on as data: a notice is dropped (the dispatch still
// answers 0), a reply goes on as failed with status 0 and no fields.
TEST_F(ClientSocket, NoticeCutAtSecondFieldIsDropped)
{
    const uint8_t notice[] = {129, 29, 0, 0, 0, 42, 1};
    EXPECT_EQ(socket.Dispatch(notice, 7), 0);
    EXPECT_TRUE(app.log.empty());
}

TEST_F(ClientSocket, ReplyCutInsideItsFieldsGoesOnAsFailedWithStatusZero)
{
    const uint8_t reply[] = {24, 1, 0, 9, 0, 1, 0, 0, 0, 5, 0};
    EXPECT_EQ(socket.Dispatch(reply, static_cast<int>(sizeof reply)), 0);
    ASSERT_EQ(app.log, (std::vector<std::string>{"handle 5 24/1 0 serial 9"}));
    S_RES_24_1 got;
    std::memcpy(&got, app.last.data(), sizeof got);
    EXPECT_EQ(got.value1, 0);
    EXPECT_EQ(got.status, 0);
}

TEST_F(ClientSocket, DispatchAnswersWhatTheCategoryHandlerAnswers)
{
    app.result = 1;
    const uint8_t reply[] = {1, 1, 0, 4, 0, 3};
    // The dispatch itself answers 0 for a delivered record; the application's road gives the
    // handler's result.
    EXPECT_EQ(socket.Dispatch(reply, 6), 0);
    S_RES_1_1 record;
    ConstructRecord(record, 4, 3);
    EXPECT_EQ(1, DispatchServerMessage(5, 1, 1, 3, &record, nullptr, app));
    app.result = 0;
    EXPECT_EQ(0, DispatchServerMessage(5, 1, 1, 3, &record, nullptr, app));
}

TEST_F(ClientSocket, ReceivedModeTwoRecordIsRecordedEvenWhenRefused)
{
    const uint8_t refused[] = {7, 1};
    EXPECT_EQ(socket.OnData(refused, 2), -1);
    EXPECT_EQ(player.recorded, 1);
    socket.Pretend(2, 1);
    EXPECT_EQ(socket.OnData(refused, 2), -1);   // login mode: not recorded
    EXPECT_EQ(player.recorded, 1);
}

}  // namespace CALYXO_TEST_FILE
