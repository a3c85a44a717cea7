// Enciphered connections of the kit against a test server on 127.0.0.1: the exchange, framed
// records both ways inside blocks, the block limits, the failed exchanges and the plaintext left
// behind.
#include "Platform/VCE/Vce.h"

#include "Support/HeapScan.h"
#include "Support/KeyexPeer.h"
#include "Support/TestInputs.h"
#include "Support/LoopbackListener.h"

#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using Bytes = std::vector<uint8_t>;
using testing_support::KeyexPeer;
using testing_support::LoopbackListener;

struct Seen
{
    std::vector<Bytes> records;
    std::vector<int> closes;
};
Seen g_seen;

int RecordMessage(vce_conn_t, const uint8_t* data, int length)
{
    g_seen.records.emplace_back(data, data + length);
    return 0;
}

int RecordClose(vce_conn_t, int code)
{
    g_seen.closes.push_back(code);
    return 0;
}

uint32_t ReadU32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

Bytes Framed(const Bytes& record)
{
    Bytes out{uint8_t(record.size() >> 8), uint8_t(record.size())};
    out.insert(out.end(), record.begin(), record.end());
    return out;
}

Bytes Concat(const std::vector<Bytes>& parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

class VceKitCipher : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_seen = Seen();
        ASSERT_EQ(vce_initialize_limited(nullptr), 1);
    }
    void TearDown() override { vce_finalize(); }

    vce_tcpcontext_t MakeContext(int kind, int sendSize = 32768)
    {
        vce_tcpcontext_t ctx = vce_tcpcontext_create(0, nullptr, 0, 1, 32768, sendSize, 60, kind, 16, 1, 0, 8);
        EXPECT_NE(ctx, nullptr);
        vce_tcpcontext_set_conn_parser(ctx, vce_parse_len16, RecordMessage);
        vce_tcpcontext_set_conn_closewatcher(ctx, RecordClose);
        return ctx;
    }

    void PumpUntil(const std::function<bool()>& done, int ms = 3000)
    {
        const DWORD start = GetTickCount();
        while (!done() && GetTickCount() - start < static_cast<DWORD>(ms)) {
            vce_heartbeat();
            Sleep(2);
        }
    }

    // Runs the kit until count bytes from it have arrived at the listener, and takes them.
    Bytes ReceiveFromKit(LoopbackListener& l, int count)
    {
        PumpUntil([&] { return l.Pending() >= count; });
        return l.ReceiveBytes(count);
    }

    // Connects and answers the hello with the given parameters (the peer's own when empty).
    vce_conn_t StartExchange(LoopbackListener& l, vce_tcpcontext_t ctx, KeyexPeer& peer, const Bytes& parameters = {})
    {
        const vce_conn_t conn = vce_tcpcontext_connect(ctx, "127.0.0.1", l.Port());
        EXPECT_TRUE(vce_conn_is_valid(conn));
        l.Accept();
        const Bytes hello = ReceiveFromKit(l, 8);
        EXPECT_EQ(hello, (Bytes{0, 0, 0, 1, 0, 0, 0, 16}));
        EXPECT_EQ(vce_conn_get_send_free(conn), 0);   // no room before the keys are set
        l.Send(parameters.empty() ? peer.TakeExchange(hello) : parameters);
        return conn;
    }

    // The whole exchange: the kit reports send room and the peer holds the same keys.
    vce_conn_t ConnectKeyed(LoopbackListener& l, vce_tcpcontext_t ctx, KeyexPeer& peer)
    {
        const vce_conn_t conn = StartExchange(l, ctx, peer);
        PumpUntil([&] { return vce_conn_get_send_free(conn) > 0; });
        EXPECT_GT(vce_conn_get_send_free(conn), 0);
        const Bytes length = ReceiveFromKit(l, 4);
        const Bytes value = ReceiveFromKit(l, static_cast<int>(ReadU32(length.data())));
        peer.TakeExchange(Concat({length, value}));
        EXPECT_TRUE(peer.IsKeyed());
        return conn;
    }

    // One block from the kit as the peer receives it: header and enciphered bytes.
    Bytes ReceiveBlock(LoopbackListener& l)
    {
        const Bytes head = ReceiveFromKit(l, 8);
        if (head.size() < 8)
            return head;
        return Concat({head, ReceiveFromKit(l, static_cast<int>(ReadU32(head.data())))});
    }
};

class VceKitBothCiphers : public VceKitCipher, public ::testing::WithParamInterface<int>
{
};

} // namespace

TEST_P(VceKitBothCiphers, FramedRecordsTravelBothWaysInsideBlocks)
{
    const int kind = GetParam();
    LoopbackListener l;
    KeyexPeer peer(kind);
    const vce_conn_t conn = ConnectKeyed(l, MakeContext(kind), peer);

    // Two records written in one pass leave in one block.
    const Bytes first{0x1D, 1, 2, 3, 4};
    const Bytes second{7, 7, 7};
    EXPECT_EQ(vce_write_len16(conn, first.data(), 5), 7);
    EXPECT_EQ(vce_write_len16(conn, second.data(), 3), 5);
    const Bytes block = ReceiveBlock(l);
    ASSERT_GE(block.size(), 8u);
    EXPECT_EQ(ReadU32(block.data()), 16u);   // 12 bytes round to 8 or 0, plus one cipher block
    EXPECT_EQ(ReadU32(block.data() + 4), 12u);
    EXPECT_EQ(peer.Decipher(block), Concat({Framed(first), Framed(second)}));

    l.Send(peer.Encipher(Concat({Framed({9, 8, 7}), Framed({6})})));
    PumpUntil([&] { return g_seen.records.size() >= 2; });
    EXPECT_EQ(g_seen.records, (std::vector<Bytes>{{9, 8, 7}, {6}}));
    EXPECT_TRUE(g_seen.closes.empty());

    l.ClosePeer();
    PumpUntil([&] { return !g_seen.closes.empty(); });
    EXPECT_EQ(g_seen.closes, std::vector<int>{VCE_CLOSE_PEER});
}

// A record the caller wrote leaves the kit enciphered only: once its block is on the wire, the
// plaintext stream holds no copy of it, although the connection is still open.
TEST_P(VceKitBothCiphers, SentPlaintextLeavesNoCopyInTheKit)
{
    LoopbackListener l;
    KeyexPeer peer(GetParam());
    const vce_conn_t conn = ConnectKeyed(l, MakeContext(GetParam()), peer);
    char marker[41];
    testing_support::MakeHeapMarker(marker, static_cast<uint32_t>(GetParam()));
    ASSERT_EQ(vce_write_len16(conn, reinterpret_cast<const uint8_t*>(marker), 40), 42);
    const Bytes block = ReceiveBlock(l);
    ASSERT_GE(block.size(), 8u);
    ASSERT_EQ(ReadU32(block.data() + 4), 42u);
    EXPECT_EQ(testing_support::CountMarkerInHeaps(marker), 0);
    EXPECT_TRUE(vce_conn_is_valid(conn));
}

TEST_P(VceKitBothCiphers, ServerStatusFourIsAFailedConnectWithoutCloseCode)
{
    LoopbackListener l;
    KeyexPeer peer(GetParam());
    const vce_conn_t conn = StartExchange(l, MakeContext(GetParam()), peer,
                                          KeyexPeer::Parameters(4, "2", KeyexPeer::Modulus(), "1234"));
    PumpUntil([&] { return !vce_conn_is_valid(conn); });
    EXPECT_FALSE(vce_conn_is_valid(conn));
    EXPECT_TRUE(g_seen.closes.empty());
}

INSTANTIATE_TEST_SUITE_P(BothCiphers, VceKitBothCiphers, ::testing::Values(VCE_CIPHER_BLOWFISH, VCE_CIPHER_RIJNDAEL));

TEST_F(VceKitCipher, UnusableGroupFailsTheExchange)
{
    struct Case { const char* name; std::string modulus; std::string serverValue; };
    const Case cases[] = {
        {"1-bit modulus", "1", "1234"},
        {"server value 1", KeyexPeer::Modulus(), "1"},
        {"composite 2^1024 + 1", "1" + std::string(255, '0') + "1", "1234"},
        // Closed at once, as for a composite, without proving the prime.
        {"4088-bit prime",
         KeyexPeer::ModulusOf(testing_support::ReadTestInput("found-connection-blowfish-3.bin")), "1234"},
    };
    for (const Case& c : cases) {
        g_seen = Seen();
        LoopbackListener l;
        KeyexPeer peer(VCE_CIPHER_BLOWFISH);
        vce_tcpcontext_t ctx = MakeContext(VCE_CIPHER_BLOWFISH);
        const vce_conn_t conn = StartExchange(l, ctx, peer, KeyexPeer::Parameters(0, "2", c.modulus, c.serverValue));
        PumpUntil([&] { return !vce_conn_is_valid(conn); });
        EXPECT_FALSE(vce_conn_is_valid(conn)) << c.name;
        EXPECT_TRUE(g_seen.closes.empty()) << c.name;
        EXPECT_EQ(l.Pending(), 0) << c.name;
        vce_tcpcontext_cleanup(ctx);
    }
}

TEST_F(VceKitCipher, RijndaelCutsTenThousandBytesIntoTwoBlocksAndJoinsTheCutRecord)
{
    LoopbackListener l;
    KeyexPeer peer(VCE_CIPHER_RIJNDAEL);
    const vce_conn_t conn = ConnectKeyed(l, MakeContext(VCE_CIPHER_RIJNDAEL), peer);
    // Nine framed records of 1002 bytes and one of 984: 10002 bytes, the ninth cut at 8136.
    std::vector<Bytes> records;
    for (int i = 0; i < 10; ++i)
        records.push_back(Bytes(i < 9 ? 1000 : 982, static_cast<uint8_t>(i + 1)));
    Bytes plain;
    for (const Bytes& r : records) {
        EXPECT_GT(vce_write_len16(conn, r.data(), static_cast<int>(r.size())), 0);
        plain = Concat({plain, Framed(r)});
    }
    ASSERT_EQ(plain.size(), 10002u);
    const Bytes one = ReceiveBlock(l);
    const Bytes two = ReceiveBlock(l);
    ASSERT_GE(two.size(), 8u);
    EXPECT_EQ(ReadU32(one.data() + 4), 8136u);
    EXPECT_EQ(ReadU32(one.data()), 8144u);
    EXPECT_EQ(ReadU32(two.data() + 4), 1866u);
    EXPECT_EQ(ReadU32(two.data()), 1872u);
    EXPECT_EQ(peer.Decipher(Concat({one, two})), plain);

    // The same bytes back: the cut record arrives only with the second block.
    const Bytes back = peer.Encipher(plain);
    const size_t firstBlock = 8 + ReadU32(back.data());
    l.Send(Bytes(back.begin(), back.begin() + static_cast<long>(firstBlock)));
    PumpUntil([&] { return g_seen.records.size() >= 8; });
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(g_seen.records.size(), 8u);
    l.Send(Bytes(back.begin() + static_cast<long>(firstBlock), back.end()));
    PumpUntil([&] { return g_seen.records.size() >= 10; });
    EXPECT_EQ(g_seen.records, records);
}

TEST_F(VceKitCipher, RefusedBlockHeadersCloseWithTheDecoderCode)
{
    struct Case { const char* name; uint32_t enciphered; int firstBytes; int restBytes; };
    const Case cases[] = {
        {"length 32768", 32768, 0, 0},
        {"length 12", 12, 8, 4},
    };
    for (const Case& c : cases) {
        g_seen = Seen();
        LoopbackListener l;
        KeyexPeer peer(VCE_CIPHER_BLOWFISH);
        vce_tcpcontext_t ctx = MakeContext(VCE_CIPHER_BLOWFISH);
        ConnectKeyed(l, ctx, peer);
        Bytes head{uint8_t(c.enciphered >> 24), uint8_t(c.enciphered >> 16), uint8_t(c.enciphered >> 8),
                   uint8_t(c.enciphered), 0, 0, 0, 1};
        l.Send(Concat({head, Bytes(static_cast<size_t>(c.firstBytes), 0)}));
        if (c.restBytes > 0) {
            // Not refused before its 20 bytes are there.
            PumpUntil([] { return false; }, 100);
            EXPECT_TRUE(g_seen.closes.empty()) << c.name;
            l.Send(Bytes(static_cast<size_t>(c.restBytes), 0));
        }
        PumpUntil([&] { return !g_seen.closes.empty(); });
        EXPECT_EQ(g_seen.closes, std::vector<int>{VCE_CLOSE_DECODER}) << c.name;
        vce_tcpcontext_cleanup(ctx);
    }
}

TEST_F(VceKitCipher, PlainContextSendsNoHelloAndReportsRoomAtOnce)
{
    LoopbackListener l;
    vce_tcpcontext_t ctx = MakeContext(VCE_CIPHER_NONE);
    const vce_conn_t conn = vce_tcpcontext_connect(ctx, "127.0.0.1", l.Port());
    l.Accept();
    PumpUntil([&] { return vce_conn_get_send_free(conn) > 0; });
    EXPECT_GT(vce_conn_get_send_free(conn), 0);
    const Bytes record{1, 2, 3};
    vce_write_len16(conn, record.data(), 3);
    EXPECT_EQ(ReceiveFromKit(l, 5), Framed(record));
}

namespace {

class VceKitEveryKind : public VceKitCipher, public ::testing::WithParamInterface<int>
{
protected:
    // A connection of the parameter's kind with send room: keyed, or plain and connected.
    vce_conn_t Connect(LoopbackListener& l, KeyexPeer& peer)
    {
        if (GetParam() != VCE_CIPHER_NONE)
            return ConnectKeyed(l, MakeContext(GetParam()), peer);
        const vce_conn_t conn = vce_tcpcontext_connect(MakeContext(VCE_CIPHER_NONE), "127.0.0.1", l.Port());
        l.Accept();
        PumpUntil([&] { return vce_conn_get_send_free(conn) > 0; });
        return conn;
    }
    // The bytes as the server puts them on the wire.
    Bytes OnWire(KeyexPeer& peer, const Bytes& plain)
    {
        return GetParam() == VCE_CIPHER_NONE ? plain : peer.Encipher(plain);
    }
};

} // namespace

TEST_P(VceKitEveryKind, RecordsThatFitTheReceiveStreamArriveWhole)
{
    LoopbackListener l;
    KeyexPeer peer(GetParam() == VCE_CIPHER_NONE ? VCE_CIPHER_BLOWFISH : GetParam());
    Connect(l, peer);
    // 43,006 framed bytes for a receive stream of 32,768: the blocks that carry the second record
    // do not fit while the first record still waits to be parsed.
    const std::vector<Bytes> records = {Bytes(5000, 0x11), Bytes(30000, 0x22), Bytes(8000, 0x33)};
    Bytes plain;
    for (const Bytes& r : records)
        plain = Concat({plain, Framed(r)});
    l.Send(OnWire(peer, plain));
    PumpUntil([&] { return g_seen.records.size() >= 3 || !g_seen.closes.empty(); });
    EXPECT_EQ(g_seen.records, records);
    EXPECT_TRUE(g_seen.closes.empty());
}

TEST_P(VceKitEveryKind, RecordLongerThanTheReceiveStreamClosesWithTheOverflowCode)
{
    LoopbackListener l;
    KeyexPeer peer(GetParam() == VCE_CIPHER_NONE ? VCE_CIPHER_BLOWFISH : GetParam());
    const vce_conn_t conn = Connect(l, peer);
    const std::vector<Bytes> records = {Bytes(100, 0x44), Bytes(40000, 0x55)};
    l.Send(OnWire(peer, Concat({Framed(records[0]), Framed(records[1])})));
    PumpUntil([&] { return !g_seen.closes.empty(); });
    EXPECT_EQ(g_seen.records, std::vector<Bytes>{records[0]});
    EXPECT_EQ(g_seen.closes, std::vector<int>{VCE_CLOSE_OVERFLOW});
    EXPECT_FALSE(vce_conn_is_valid(conn));
}

namespace {

// A socket in memory: its far end takes whatever the kit writes and has nothing to send back but
// what the test puts there.
struct S_MEMORY_WIRE
{
    Bytes fromKit;
    Bytes toKit;
    size_t nTaken = 0;
};
S_MEMORY_WIRE g_wire;

int WireConnect(const char*, int, uintptr_t* socket)
{
    *socket = 1;
    return 1;
}
int WireConnectState(uintptr_t)
{
    return 1;
}
int WireSend(uintptr_t, const uint8_t* data, int length)
{
    g_wire.fromKit.insert(g_wire.fromKit.end(), data, data + length);
    return length;
}
int WireReceive(uintptr_t, uint8_t* data, int capacity)
{
    const size_t left = g_wire.toKit.size() - g_wire.nTaken;
    if (left == 0)
        return -1;   // nothing waits
    const size_t n = left < static_cast<size_t>(capacity) ? left : static_cast<size_t>(capacity);
    std::copy_n(g_wire.toKit.begin() + static_cast<std::ptrdiff_t>(g_wire.nTaken), n, data);
    g_wire.nTaken += n;
    return static_cast<int>(n);
}
void WireClose(uintptr_t) {}

const vce_socket_calls kMemoryWire = {WireConnect, WireConnectState, WireSend, WireReceive, WireClose};

} // namespace

// A socket that takes everything at once still gets at most 8192 bytes a pass. Under Blowfish the
// second record's block waits while the first block drains and then leaves whole.
TEST_P(VceKitEveryKind, APassWritesAtMost8192BytesAndAWaitingBlockLeavesWhole)
{
    g_wire = S_MEMORY_WIRE();
    vce_set_socket_calls(&kMemoryWire);
    const int kind = GetParam();
    KeyexPeer peer(kind == VCE_CIPHER_NONE ? VCE_CIPHER_BLOWFISH : kind);
    const vce_conn_t conn = vce_tcpcontext_connect(MakeContext(kind), "server", 1);
    ASSERT_TRUE(vce_conn_is_valid(conn));
    if (kind != VCE_CIPHER_NONE) {
        vce_heartbeat();   // the hello
        const Bytes hello = g_wire.fromKit;
        g_wire.fromKit.clear();
        g_wire.toKit = peer.TakeExchange(hello);
        vce_heartbeat();   // takes the parameters
        vce_heartbeat();   // sends the client value
        peer.TakeExchange(g_wire.fromKit);
        ASSERT_TRUE(peer.IsKeyed());
        g_wire.fromKit.clear();
    }
    const std::vector<Bytes> records = {Bytes(30000, 0x11), Bytes(20000, 0x22), Bytes(5000, 0x33)};
    Bytes plain;
    for (const Bytes& r : records)
        plain = Concat({plain, Framed(r)});

    // Each record is written as soon as the kit reports room for it.
    size_t written = 0;
    size_t largestPass = 0;
    for (int pass = 0; pass < 40; ++pass) {
        while (written < records.size() &&
               vce_conn_get_send_free(conn) >= static_cast<int>(records[written].size()) + 2) {
            ASSERT_GT(vce_write_len16(conn, records[written].data(), static_cast<int>(records[written].size())), 0);
            ++written;
        }
        const size_t before = g_wire.fromKit.size();
        vce_heartbeat();
        largestPass = std::max(largestPass, g_wire.fromKit.size() - before);
    }
    EXPECT_EQ(written, records.size());
    EXPECT_LE(largestPass, 8192u);
    EXPECT_EQ(kind == VCE_CIPHER_NONE ? g_wire.fromKit : peer.Decipher(g_wire.fromKit), plain);
    EXPECT_TRUE(vce_conn_is_valid(conn));
    EXPECT_TRUE(g_seen.closes.empty());
}

INSTANTIATE_TEST_SUITE_P(EveryKind, VceKitEveryKind,
                         ::testing::Values(VCE_CIPHER_NONE, VCE_CIPHER_BLOWFISH, VCE_CIPHER_RIJNDAEL));

}  // namespace CALYXO_TEST_FILE
