// The kit connection wrapper over the real kit: framing choice, connect result, send room,
// records split across reads, idle time-out and close by the peer.
#include "Client/Net/VceSocket.h"
#include "Support/LoopbackListener.h"

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using Peer = testing_support::LoopbackListener;

// Feeds CVceSocket its settings from public fields and logs what comes back through the callbacks.
// A test sets port, sendBuffer and idle before connecting, then reads the vectors once it has
// polled.
class CProbeSocket : public CVceSocket
{
public:
    int port = 0;
    int sendBuffer = 4096;
    int idle = 60;
    std::vector<int> connectResults;
    std::vector<std::string> records;
    std::vector<int> closes;

    const char* GetHost() override { return "127.0.0.1"; }
    int GetPort() override { return port; }
    int GetSendBufferSize() override { return sendBuffer; }
    int GetIdleTimeout() override { return idle; }
    void OnConnectResult(int code) override { connectResults.push_back(code); }
    int OnData(const uint8_t* data, int length) override
    {
        // Copied by length, so a record containing a zero byte stays whole and can be compared
        // after the callback has returned.
        records.emplace_back(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
        return 0;
    }
    void OnClosed(int code) override
    {
        // The base handler runs first, so this override adds a log entry to the normal close
        // handling instead of replacing it.
        CVceSocket::OnClosed(code);
        closes.push_back(code);
    }
    int Write(const std::string& s) { return RawSend(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int>(s.size())); }
};

class VceSocket : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(InitNetworkKit(1, 0), 1); }
    void TearDown() override
    {
        // The socket is closed while the kit is still up; only then is the kit finalized and
        // marked down, since the next SetUp starts it again and expects 1.
        s.Close();
        vce_finalize();
        SetNetworkKitDown();
    }
    // Returns quietly on time-out, so the caller has to check the condition afterwards. The
    // unsigned subtraction survives a wrap of the tick count: from 0xFFFFFFF0 to 0x10 is 32 ms.
    void PumpUntil(const std::function<bool()>& done, int ms = 3000)
    {
        const DWORD start = GetTickCount();
        while (!done() && GetTickCount() - start < static_cast<DWORD>(ms)) {
            s.Poll(1);
            Sleep(2);
        }
    }
    void ConnectTo(Peer& p)
    {
        s.port = p.Port();
        // Framing has to be chosen before Connect, which returns 0 without it. The state then goes
        // from 1 while connecting to 2 once result 0 has arrived.
        ASSERT_EQ(s.SetFraming(0, 0), 1);
        ASSERT_EQ(s.Connect(), 1);
        EXPECT_EQ(s.GetConnectionState(), 1);
        p.Accept();
        PumpUntil([&] { return !s.connectResults.empty(); });
        ASSERT_EQ(s.connectResults, std::vector<int>{0});
        EXPECT_EQ(s.GetConnectionState(), 2);
        EXPECT_TRUE(s.IsConnected());
    }
    CProbeSocket s;
};

} // namespace

TEST_F(VceSocket, FramingKindsOutsideRangeKeepNothing)
{
    EXPECT_EQ(s.SetFraming(4, 0), 0);
    EXPECT_EQ(s.GetFraming(), nullptr);
    EXPECT_EQ(s.SetFraming(0, -1), 0);
    EXPECT_EQ(s.GetFraming(), nullptr);
    EXPECT_EQ(s.Connect(), 0);
    EXPECT_EQ(s.CloseConnection(), 0);
    EXPECT_FALSE(s.IsConnected());
    EXPECT_EQ(s.Write("x"), 0);
    // Reader kind 3 parses lines and writer kind 2 sends raw, so no overhead bytes are added.
    // Kinds 0 and 0, used by ConnectTo, put a two-byte length before each record.
    ASSERT_EQ(s.SetFraming(3, 2), 1);
    ASSERT_NE(s.GetFraming(), nullptr);
    EXPECT_EQ(s.GetFraming()->pReader, &vce_parse_line);
    EXPECT_EQ(s.GetFraming()->pWriter, &vce_write_raw);
    EXPECT_EQ(s.GetFraming()->nWriteOverhead, 0);
}

TEST_F(VceSocket, RawSendWritesWholeFramedRecordOnlyWhenRoomAllows)
{
    Peer p;
    s.sendBuffer = 101;
    ConnectTo(p);
    EXPECT_EQ(s.Write(std::string(100, 'a')), 0);   // 100 + 2 > 101 free bytes
    // 99 + 2 fills the 101 bytes exactly. The refused record left nothing behind, as the first
    // bytes to arrive are 00 63, the length 99.
    EXPECT_EQ(s.Write(std::string(99, 'b')), 1);
    s.Poll(1);
    const std::string got = p.Receive(101);
    ASSERT_EQ(got.size(), 101u);
    EXPECT_EQ(got.substr(0, 2), std::string("\x00\x63", 2));
    EXPECT_EQ(got.substr(2), std::string(99, 'b'));
}

TEST_F(VceSocket, ThousandByteRecordLeavesWithItsLength)
{
    Peer p;
    ConnectTo(p);
    EXPECT_EQ(s.Write(std::string(1000, 'r')), 1);
    s.Poll(1);
    const std::string got = p.Receive(1002);
    ASSERT_EQ(got.size(), 1002u);
    // 1000 is 0x03E8, and the high byte goes first.
    EXPECT_EQ(static_cast<uint8_t>(got[0]), 0x03);
    EXPECT_EQ(static_cast<uint8_t>(got[1]), 0xE8);
}

TEST_F(VceSocket, RecordSplitAcrossReadsArrivesWhole)
{
    Peer p;
    ConnectTo(p);
    // Only the first half of the two-byte length is sent, so no record may be reported yet.
    p.Send(std::string("\x00", 1));
    for (int i = 0; i < 5; ++i) {
        s.Poll(1);
        Sleep(2);
    }
    EXPECT_TRUE(s.records.empty());
    // The literal is split because a, b and c are hex digits and would otherwise be read as part
    // of the \x03 escape.
    p.Send(std::string("\x03" "abc", 4));
    PumpUntil([&] { return !s.records.empty(); });
    EXPECT_EQ(s.records, std::vector<std::string>{"abc"});
}

TEST_F(VceSocket, PeerCloseReachesOnClosed)
{
    Peer p;
    ConnectTo(p);
    p.ClosePeer();
    PumpUntil([&] { return !s.closes.empty(); });
    EXPECT_EQ(s.closes, std::vector<int>{VCE_CLOSE_PEER});
    EXPECT_EQ(s.GetConnectionState(), 3);
    EXPECT_FALSE(s.IsConnected());
}

TEST_F(VceSocket, IdleTimeoutClosesQuietConnection)
{
    Peer p;
    // Must be lowered before ConnectTo, and the close has to come within the 3000 ms that
    // PumpUntil waits.
    s.idle = 1;
    ConnectTo(p);
    PumpUntil([&] { return !s.closes.empty(); });
    EXPECT_EQ(s.closes, std::vector<int>{VCE_CLOSE_TIMEOUT});
}

TEST_F(VceSocket, ConnectToClosedPortEndsInFailedState)
{
    int port = 0;
    {
        Peer gone;
        port = gone.Port();
    }
    s.port = port;
    ASSERT_EQ(s.SetFraming(0, 0), 1);
    // The failure may be reported inside Connect or by a later Poll. Both ways must give a single
    // -1 and no close code, because the connection was never up.
    if (s.Connect() == 1)
        PumpUntil([&] { return !s.connectResults.empty(); });
    EXPECT_EQ(s.connectResults, std::vector<int>{-1});
    EXPECT_EQ(s.GetConnectionState(), s.connectResults.empty() ? 0 : 3);
    EXPECT_TRUE(s.closes.empty());
}

}  // namespace CALYXO_TEST_FILE
