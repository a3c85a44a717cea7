// The game socket over the real kit against a listener on 127.0.0.1: connect event, framed
// heartbeat, received records, close by the peer, and the refused enciphered mode.
#include "NetTestSupport.h"
#include "Support/LoopbackListener.h"

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using testing_support::LoopbackListener;

uint32_t HeartbeatClock()
{
    return 0x01020304;
}

// The client socket as the program has it: every write goes to the kit.
class CLiveSocket : public CGameClientSocket
{
};

void PumpUntil(CGameClientSocket& s, const std::function<bool()>& done)
{
    const DWORD start = GetTickCount();
    while (!done() && GetTickCount() - start < 3000) {
        s.Poll(1);
        Sleep(2);
    }
}

} // namespace

TEST(SocketLoopback, LoginModeConnectsSendsFramedHeartbeatAndSeesClose)
{
    CLiveSocket s;
    ASSERT_EQ(s.Init(), 1);
    CLoggingApp app;
    s.SetEventSink(&app);
    s.SetClock(HeartbeatClock);
    LoopbackListener l;
    ASSERT_EQ(s.Connect("127.0.0.1", l.Port(), 1), 0);
    EXPECT_EQ(s.GetConnectionState(), 1);
    l.Accept();
    PumpUntil(s, [&] { return !app.log.empty(); });
    ASSERT_EQ(app.log, (std::vector<std::string>{"event 0 0 0 0"}));
    EXPECT_EQ(s.GetConnectionState(), 2);
    EXPECT_TRUE(s.IsConnected());

    EXPECT_EQ(s.SendHeartbeat(), 1);
    s.Poll(1);
    EXPECT_EQ(l.ReceiveBytes(7), (Bytes{0x00, 0x05, 0x1D, 0x01, 0x02, 0x03, 0x04}));

    l.ClosePeer();
    PumpUntil(s, [&] { return app.log.size() > 1; });
    ASSERT_EQ(app.log.size(), 2u);
    EXPECT_EQ(app.log[1], "event 2 0 " + std::to_string(VCE_CLOSE_PEER) + " 0");
    EXPECT_EQ(s.GetConnectionState(), 3);
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(s.SendHeartbeat(), 0);   // closed: nothing is reported as sent

    s.ReleaseContext();
    s.Close();
    EXPECT_FALSE(IsNetworkKitUp());
}

TEST(SocketLoopback, ModeTwoRecordsArriveThroughTheKitAndRefusalClosesConnection)
{
    // Mode 2 asks for an enciphered connection, which this build's kit refuses; a mode-1
    // connection switched to mode-2 routing shows the receive side over a real socket.
    CCapturingClientSocket s;
    ASSERT_EQ(s.Init(), 1);
    CLoggingApp app;
    s.SetEventSink(&app);
    LoopbackListener l;
    ASSERT_EQ(s.Connect("127.0.0.1", l.Port(), 1), 0);
    l.Accept();
    PumpUntil(s, [&] { return !app.log.empty(); });
    s.Pretend(2, 2);
    l.Send(Bytes{0, 4, 129, 61, 0, 5, 0, 2, 129});   // notice 129/61 then the first bytes of the next
    PumpUntil(s, [&] { return app.log.size() > 1; });
    ASSERT_EQ(app.log.size(), 2u);
    EXPECT_EQ(app.log[1], "handle 4 129/61 1 serial 0");
    l.Send(Bytes{200});                               // the second record {129, 200}: unknown id
    PumpUntil(s, [&] { return app.log.size() > 2; });
    ASSERT_EQ(app.log.size(), 3u);
    EXPECT_EQ(app.log[2], "event 2 0 " + std::to_string(VCE_CLOSE_PROTOCOL) + " 0");
    s.Close();
}

TEST(SocketLoopback, EncipheredModeCannotStartInThisBuild)
{
    CLiveSocket s;
    ASSERT_EQ(s.Init(), 1);
    CLoggingApp app;
    s.SetEventSink(&app);
    EXPECT_EQ(s.Connect("127.0.0.1", 9, 2), -1);
    EXPECT_TRUE(app.log.empty());   // the context could not be made: no connect was started
    EXPECT_EQ(GetNetworkKitError(), VCE_E_CIPHER);
    s.Close();
}
