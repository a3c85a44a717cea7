// The game socket over the real kit against a listener on 127.0.0.1: connect event, framed
// heartbeat, received records, close by the peer, and the enciphered modes.
#include "NetTestSupport.h"
#include "Support/KeyexPeer.h"
#include "Support/LoopbackListener.h"

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

namespace CALYXO_TEST_FILE {

namespace {

using testing_support::KeyexPeer;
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
    // A mode-1 connection switched to mode-2 routing shows the receive side over a plain socket.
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

TEST(SocketLoopback, EncipheredModesCarryFramedRecordsBothWays)
{
    struct Case { int mode; int kind; Bytes reply; std::string seen; };
    const Case cases[] = {
        // Mode 3 (Blowfish): the 7-byte framed heartbeat in one 8-byte block; a record 11 back.
        {3, VCE_CIPHER_BLOWFISH, Bytes{0, 9, 11, 0, 0, 0, 0, 0, 0, 0, 2}, "event 8 11 0 "},
        // Mode 2 (Rijndael): the ping in 16-byte cipher blocks; a notice 129/61 back.
        {2, VCE_CIPHER_RIJNDAEL, Bytes{0, 4, 129, 61, 0, 5}, "handle 4 129/61 1 serial 0"},
    };
    for (const Case& c : cases) {
        CLiveSocket s;
        ASSERT_EQ(s.Init(), 1);
        CLoggingApp app;
        s.SetEventSink(&app);
        s.SetClock(HeartbeatClock);
        LoopbackListener l;
        KeyexPeer peer(c.kind);
        ASSERT_EQ(s.Connect("127.0.0.1", l.Port(), c.mode), 0);
        l.Accept();
        PumpUntil(s, [&] { return l.Pending() >= 8; });
        l.Send(peer.TakeExchange(l.ReceiveBytes(8)));
        PumpUntil(s, [&] { return !app.log.empty(); });
        ASSERT_EQ(app.log, (std::vector<std::string>{"event 0 0 0 0"})) << c.mode;
        PumpUntil(s, [&] { return l.Pending() >= 4; });
        const Bytes length = l.ReceiveBytes(4);
        ASSERT_EQ(length.size(), 4u);
        const Bytes value = l.ReceiveBytes((length[2] << 8) | length[3]);
        Bytes exchange(length);
        exchange.insert(exchange.end(), value.begin(), value.end());
        peer.TakeExchange(exchange);
        ASSERT_TRUE(peer.IsKeyed());

        // Mode 3 sends the heartbeat at once; mode 2 sends its ping through the batch.
        EXPECT_EQ(s.SendHeartbeat(), 1);
        if (c.mode == 2)
            s.Flush();
        PumpUntil(s, [&] { return l.Pending() >= 8; });
        const Bytes head = l.ReceiveBytes(8);
        ASSERT_EQ(head.size(), 8u) << c.mode;
        const int enciphered = (head[2] << 8) | head[3];
        const Bytes body = l.ReceiveBytes(enciphered);
        ASSERT_EQ(static_cast<int>(body.size()), enciphered);
        Bytes block(head);
        block.insert(block.end(), body.begin(), body.end());
        const Bytes plain = peer.Decipher(block);
        ASSERT_GE(plain.size(), 2u);
        EXPECT_EQ(static_cast<size_t>((plain[0] << 8) | plain[1]), plain.size() - 2);   // one framed record
        EXPECT_EQ(enciphered % (c.kind == VCE_CIPHER_BLOWFISH ? 8 : 16), 0);
        if (c.mode == 3) {
            EXPECT_EQ(head, (Bytes{0, 0, 0, 8, 0, 0, 0, 7}));
            EXPECT_EQ(plain, (Bytes{0x00, 0x05, 0x1D, 0x01, 0x02, 0x03, 0x04}));
        }

        l.Send(peer.Encipher(c.reply));
        PumpUntil(s, [&] { return app.log.size() > 1; });
        ASSERT_EQ(app.log.size(), 2u) << c.mode;
        EXPECT_EQ(app.log[1].substr(0, c.seen.size()), c.seen);
        s.Close();
    }
}

TEST(SocketLoopback, RefusedKeyExchangeIsAFailedConnectWithoutCloseCode)
{
    CLiveSocket s;
    ASSERT_EQ(s.Init(), 1);
    CLoggingApp app;
    s.SetEventSink(&app);
    LoopbackListener l;
    ASSERT_EQ(s.Connect("127.0.0.1", l.Port(), 3), 0);
    l.Accept();
    PumpUntil(s, [&] { return l.Pending() >= 8; });
    l.ReceiveBytes(8);
    l.Send(KeyexPeer::Parameters(4, KeyexPeer::Generator(), KeyexPeer::Modulus(), "1234"));
    PumpUntil(s, [&] { return !app.log.empty(); });
    ASSERT_EQ(app.log.size(), 1u);
    EXPECT_EQ(app.log[0].substr(0, 8), "event 1 ");
    EXPECT_EQ(s.GetConnectionState(), 3);
    s.Close();
}

}  // namespace CALYXO_TEST_FILE
