// The game state's connection through the game socket: which request each of the actors' asks
// sends, the serial it answers, the pending record it files, and the answers without a socket.
#include "../NetTestSupport.h"

#include "Client/GameState/GameStateTask.h"
#include "Client/Net/Handlers/SocketGameConnection.h"
#include "Client/Net/PendingRequests.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

// Exercises a CSocketGameConnection that is wired to a capturing socket and to a store of pending
// requests. Each test calls the connection, then looks at what it left behind: the bytes in
// socket.writes, the entry in pending, or the delay worked out from the socket's ping ring. SetUp
// has to prepare the socket before the connection is given its address. The connection is declared
// last, so it is destroyed before the two objects it was pointed at.
class SocketGameConnection : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(socket.Init(), 1);
        socket.Pretend(2, 1);
        connection.SetSocket(&socket);
        connection.SetPendingRequests(&pending);
    }
    void TearDown() override { socket.Close(); }

    CCapturingClientSocket socket;
    CPendingRequests pending;
    CSocketGameConnection connection;
};

TEST_F(SocketGameConnection, EachAskSendsItsRequestWithTheActorAndAnswersItsSerial)
{
    struct Case {
        const char* ask;
        uint8_t category, id;
        uint32_t actor;
    };
    const Case cases[] = {
        {"character details", 2, 75, 0x01000010u},
        {"object details", 33, 19, 0xA5000001u},
        {"relative position", 6, 26, 0x01000011u},
        {"absolute position", 6, 48, 0x01000012u},
        {"path", 6, 128, 0xA2000032u},
    };
    // Category 6 goes through SendPositionQuery with the id as the query number; the other two
    // choose their request by the flag, true for 33 and false for 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ask);
        socket.writes.clear();
        uint16_t serial = 0xFFFF;
        if (c.category == 6)
            serial = connection.SendPositionQuery(c.id, c.actor);
        else
            serial = connection.SendDetailRequest(c.category == 33, c.actor, 0x180004);
        ASSERT_EQ(socket.writes.size(), 1u);
        const Bytes& w = socket.writes[0];
        // Guards the reads below, which go up to byte 7.
        ASSERT_GE(w.size(), 8u);
        EXPECT_EQ(w[0], c.category);
        EXPECT_EQ(w[1], c.id);
        // The serial travels high byte first in bytes 2 and 3. Its clear top bit also tells it
        // from 0xFFFF, the answer when nothing was sent.
        EXPECT_EQ(serial, static_cast<uint16_t>(w[2] << 8 | w[3]));
        EXPECT_EQ(serial & 0x8000u, 0u);
        EXPECT_EQ(static_cast<uint32_t>(w[4] << 24 | w[5] << 16 | w[6] << 8 | w[7]), c.actor);
    }
}

TEST_F(SocketGameConnection, OtherQueriesSendNothing)
{
    // 25, 27 and 127 lie right beside the accepted queries 26 and 128, so a range check in place
    // of exact matches would fail here.
    for (uint8_t query : {uint8_t{0}, uint8_t{25}, uint8_t{27}, uint8_t{127}})
        EXPECT_EQ(connection.SendPositionQuery(query, 0x01000010u), 0xFFFF) << int(query);
    EXPECT_TRUE(socket.writes.empty());
}

TEST_F(SocketGameConnection, AFiledRequestWaitsInThePendingRequestsWithItsActor)
{
    connection.FileDetailRequest(12, 0x01000010u);
    ASSERT_NE(pending.Find(12), nullptr);
    EXPECT_EQ(pending.Find(12)->nValue, 0x01000010u);
}

TEST_F(SocketGameConnection, WithoutSocketAndStoreNothingIsSentFiledOrLost)
{
    // This connection was given neither pointer, so every call must cope with null; the fixture's
    // own socket and store must stay untouched.
    CSocketGameConnection none;
    EXPECT_EQ(none.SendDetailRequest(false, 0x01000010u, 1), 0xFFFF);
    EXPECT_EQ(none.SendDetailRequest(true, 0xA5000001u, 1), 0xFFFF);
    EXPECT_EQ(none.SendPositionQuery(26, 0x01000010u), 0xFFFF);
    none.FileDetailRequest(12, 0x01000010u);
    EXPECT_EQ(none.GetWorstKeepAliveDelay(), 0);
    EXPECT_EQ(pending.GetCount(), 0u);
    EXPECT_TRUE(socket.writes.empty());
}

uint32_t s_nNow = 0;
uint32_t TestClock()
{
    return s_nNow;
}

// The socket's keep-alive ring answers the delay: a probe sent at 1000 ms and unanswered at
// 31001 ms waits 30001 ms, which the game state counts as a lost connection.
TEST_F(SocketGameConnection, TheKeepAliveDelayIsTheOldestProbesWait)
{
    S_PING_RING& ring = socket.GetPingRing();
    ring.Clear();
    ring.clock = TestClock;
    s_nNow = 1000;
    ring.AddProbe(1000);
    // The limit itself still counts as connected: at 31000 ms the wait is 30000 and not lost, one
    // millisecond later it is.
    for (const uint32_t now : {1000u, 31000u, 31001u}) {
        s_nNow = now;
        EXPECT_EQ(connection.GetWorstKeepAliveDelay(), static_cast<int32_t>(now - 1000)) << now;
        EXPECT_EQ(CGameStateTask::IsKeepAliveLost(connection.GetWorstKeepAliveDelay()), now > 31000) << now;
    }
    ring.clock = nullptr;
}

} // namespace

}  // namespace CALYXO_TEST_FILE
