// The kit's connections against listeners on 127.0.0.1: connect, framing, send room, parse count,
// idle time-out and the close watcher.
#include "Platform/VCE/Vce.h"

#include "Support/LoopbackListener.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using Listener = testing_support::LoopbackListener;

// The message and close callbacks take no user pointer, so what they see goes into one global that
// SetUp resets before each test.
struct Seen
{
    std::vector<std::string> records;
    std::vector<int> closes;
    int refuseFrom = -1;   // the message callback refuses the n-th record (0-based)
};
Seen g_seen;

int RecordMessage(vce_conn_t, const uint8_t* data, int length)
{
    // The explicit length keeps records that contain zero bytes whole.
    g_seen.records.emplace_back(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
    // The record is stored before this check, so the size is its index plus one. With refuseFrom 0
    // the first record makes the size 1, which is above 0, and is refused; -1 turns refusing off.
    if (g_seen.refuseFrom >= 0 && static_cast<int>(g_seen.records.size()) > g_seen.refuseFrom)
        return -1;
    return 0;
}

int RecordClose(vce_conn_t conn, int code)
{
    g_seen.closes.push_back(code);
    // The watcher still reads the connection's state buffer.
    int size = 0;
    EXPECT_NE(vce_conn_get_state_buffer(conn, &size), nullptr);
    // The 8 is the last argument MakeContext passes to vce_tcpcontext_create.
    EXPECT_EQ(size, 8);
    return 0;
}

class VceKit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_seen = Seen();
        vce_limit_t limit;
        vce_limit_clear(&limit);
        // ContextLimitIsKept depends on this 2: its third context must fail.
        limit.nTcpContexts = 2;
        limit.nConnections = 2;
        ASSERT_EQ(vce_initialize_limited(&limit), 1);
    }
    void TearDown() override { vce_finalize(); }

    // Tests shrink sendSize to reach the end of the send room, or idleSeconds to see the time-out
    // within the test's run.
    vce_tcpcontext_t MakeContext(int sendSize = 4096, int idleSeconds = 60)
    {
        vce_tcpcontext_t ctx = vce_tcpcontext_create(0, nullptr, 0, 1, 4096, sendSize, idleSeconds, 0, 0, 1, 0, 8);
        EXPECT_NE(ctx, nullptr);
        vce_tcpcontext_set_conn_parser(ctx, vce_parse_len16, RecordMessage);
        vce_tcpcontext_set_conn_closewatcher(ctx, RecordClose);
        return ctx;
    }

    // Connects to the listener and runs the heartbeat until the kit reports send room.
    vce_conn_t ConnectTo(Listener& l, vce_tcpcontext_t ctx)
    {
        // The handle is valid as soon as the connect has started, but it has no send room until
        // heartbeats have completed it. The loop waits for that room, for 200 rounds of 5 ms,
        // about a second at least.
        vce_conn_t conn = vce_tcpcontext_connect(ctx, "127.0.0.1", l.Port());
        EXPECT_TRUE(vce_conn_is_valid(conn));
        l.Accept();
        for (int i = 0; i < 200 && vce_conn_get_send_free(conn) < 1; ++i) {
            vce_heartbeat();
            Sleep(5);
        }
        EXPECT_GT(vce_conn_get_send_free(conn), 0);
        return conn;
    }

    // Returns without a word when the time runs out, so the caller must check the result itself.
    void PumpUntil(const std::function<bool()>& done, int ms = 2000)
    {
        const DWORD start = GetTickCount();
        // The unsigned difference stays right when the tick count wraps round to zero.
        while (!done() && GetTickCount() - start < static_cast<DWORD>(ms)) {
            vce_heartbeat();
            Sleep(2);
        }
    }
};

} // namespace

TEST_F(VceKit, Length16WriterPutsBigEndianLengthBeforeRecord)
{
    Listener l;
    vce_conn_t conn = ConnectTo(l, MakeContext());
    std::string record(1000, 'r');
    // The result counts the length field too: 1000 + 2. As 1000 is 0x03E8, the high byte 0x03 must
    // come first on the wire.
    ASSERT_EQ(vce_write_len16(conn, reinterpret_cast<const uint8_t*>(record.data()), 1000), 1002);
    vce_heartbeat();
    const std::string got = l.Receive(1002);
    ASSERT_EQ(got.size(), 1002u);
    EXPECT_EQ(static_cast<uint8_t>(got[0]), 0x03);
    EXPECT_EQ(static_cast<uint8_t>(got[1]), 0xE8);
    EXPECT_EQ(got.substr(2), record);
}

TEST_F(VceKit, Length16ReaderDeliversRecordSplitAcrossReadsWhole)
{
    Listener l;
    ConnectTo(l, MakeContext());
    // The length 1 is given because the literal alone would end at its zero byte and send nothing.
    // This is only the high half of the length field.
    l.Send(std::string("\x00", 1));
    // A fixed number of passes, since there is no event to wait for when the test expects that
    // nothing is delivered.
    for (int i = 0; i < 10; ++i) {
        vce_heartbeat();
        Sleep(2);
    }
    EXPECT_TRUE(g_seen.records.empty());
    // Completes the length, 5, but brings only three of the five bytes, so the reader must still
    // hold the record back.
    l.Send(std::string("\x05hel", 4));
    for (int i = 0; i < 10; ++i) {
        vce_heartbeat();
        Sleep(2);
    }
    EXPECT_TRUE(g_seen.records.empty());
    l.Send("lo");
    PumpUntil([] { return !g_seen.records.empty(); });
    ASSERT_EQ(g_seen.records.size(), 1u);
    EXPECT_EQ(g_seen.records[0], "hello");
}

TEST_F(VceKit, ParseCountLimitsRecordsPerPass)
{
    Listener l;
    vce_tcpcontext_t ctx = MakeContext();
    vce_tcpcontext_set_conn_parse_count(ctx, 1);
    ConnectTo(l, ctx);
    // The literals are split because "\x01a" would be read as the single character 0x1A. Three
    // records of 2 + 1 bytes make the 9.
    l.Send(std::string("\x00\x01" "a" "\x00\x01" "b" "\x00\x01" "c", 9));
    // Gives all nine bytes time to arrive, so that the first pass is held to one record by the
    // parse count and not by missing data.
    Sleep(50);
    vce_heartbeat();
    EXPECT_EQ(g_seen.records.size(), 1u);
    // Nothing more is sent; these passes deliver the two records still waiting, one each.
    vce_heartbeat();
    vce_heartbeat();
    ASSERT_EQ(g_seen.records.size(), 3u);
    EXPECT_EQ(g_seen.records[2], "c");
}

TEST_F(VceKit, WriterRefusesRecordWithoutSendRoomAndQueuesNothing)
{
    Listener l;
    vce_conn_t conn = ConnectTo(l, MakeContext(16));
    ASSERT_EQ(vce_conn_get_send_free(conn), 16);
    const uint8_t data[16] = {};
    // 15 + 2 = 17 bytes do not fit in 16. The room stays at 16, so not even the length field was
    // queued.
    EXPECT_EQ(vce_write_len16(conn, data, 15), VCE_E_NOROOM);
    EXPECT_EQ(vce_conn_get_send_free(conn), 16);
    // 14 + 2 fills the room exactly. No heartbeat runs before the next check, so nothing is sent
    // that could free it again.
    EXPECT_EQ(vce_write_len16(conn, data, 14), 16);
    EXPECT_EQ(vce_conn_get_send_free(conn), 0);
}

TEST_F(VceKit, Length16WriterRefusesRecordLongerThanItsLengthField)
{
    Listener l;
    // A send size of 70000 holds even 65537 bytes, so the refusal below comes from the 16-bit
    // length field and not from missing room.
    vce_tcpcontext_t ctx = vce_tcpcontext_create(0, nullptr, 0, 1, 4096, 70000, 60, 0, 0, 1, 0, 8);
    vce_tcpcontext_set_conn_parser(ctx, vce_parse_len16, RecordMessage);
    vce_conn_t conn = ConnectTo(l, ctx);
    std::vector<uint8_t> big(65536);
    EXPECT_EQ(vce_write_len16(conn, big.data(), 65536), VCE_E_TOOLONG);
    // 65535 is the largest value two bytes hold; with the field it makes 65537.
    EXPECT_EQ(vce_write_len16(conn, big.data(), 65535), 65537);
}

TEST_F(VceKit, OtherFramingKindsWriteTheirMarks)
{
    Listener l;
    vce_conn_t conn = ConnectTo(l, MakeContext());
    const uint8_t rec[3] = {'a', 'b', 'c'};
    EXPECT_EQ(vce_write_len32(conn, rec, 3), 7);
    EXPECT_EQ(vce_write_line(conn, rec, 3), 4);
    EXPECT_EQ(vce_write_raw(conn, rec, 3), 3);
    vce_heartbeat();
    // 7 + 4 + 3 = 14 bytes, in the order written. "\x03" stands apart from "abc" because a, b and
    // c are hex digits and would join the escape.
    EXPECT_EQ(l.Receive(14), std::string("\0\0\0\x03" "abc" "abc\n" "abc", 14));
}

TEST_F(VceKit, LineAndRawParsersSplitAsTheirKindSays)
{
    auto cb = [](vce_conn_t, const uint8_t* d, int n) {
        g_seen.records.emplace_back(reinterpret_cast<const char*>(d), static_cast<size_t>(n));
        return 0;
    };
    vce_conn_t c{};
    const std::string text = "one\r\ntwo\nthr";
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    // The parsers return the bytes they used up. "one\r\n" uses 5 but delivers "one" without its
    // line end, "two\n" uses 4, and "thr" has no line end yet, so 0 asks for more. The raw parser
    // takes the same three bytes at once.
    EXPECT_EQ(vce_parse_line(c, p, 12, cb), 5);
    EXPECT_EQ(vce_parse_line(c, p + 5, 7, cb), 4);
    EXPECT_EQ(vce_parse_line(c, p + 9, 3, cb), 0);
    EXPECT_EQ(vce_parse_raw(c, p + 9, 3, cb), 3);
    EXPECT_EQ(g_seen.records, (std::vector<std::string>{"one", "two", "thr"}));
    // Big-endian 0x40000001, over a gigabyte. The parser must fail with a negative result, as 0
    // would mean waiting for the rest.
    const uint8_t huge[4] = {0x40, 0, 0, 1};
    EXPECT_LT(vce_parse_len32(c, huge, 4, cb), 0);
}

TEST_F(VceKit, IdleTimeoutClosesConnectionAndCallsWatcher)
{
    Listener l;
    vce_conn_t conn = ConnectTo(l, MakeContext(4096, 1));
    // Neither side sends anything, so the one-second idle limit runs out well inside the 3000 ms
    // allowed.
    PumpUntil([] { return !g_seen.closes.empty(); }, 3000);
    ASSERT_EQ(g_seen.closes.size(), 1u);
    EXPECT_EQ(g_seen.closes[0], VCE_CLOSE_TIMEOUT);
    EXPECT_FALSE(vce_conn_is_valid(conn));
}

TEST_F(VceKit, PeerCloseCallsWatcherAfterDeliveringWhatArrived)
{
    Listener l;
    vce_conn_t conn = ConnectTo(l, MakeContext());
    l.Send(std::string("\x00\x02hi", 4));
    // No heartbeat runs between the send and the close, so the kit may find the record and the end
    // of the stream together and must not lose the record.
    l.ClosePeer();
    PumpUntil([] { return !g_seen.closes.empty(); });
    ASSERT_EQ(g_seen.records.size(), 1u);
    EXPECT_EQ(g_seen.records[0], "hi");
    ASSERT_EQ(g_seen.closes.size(), 1u);
    EXPECT_EQ(g_seen.closes[0], VCE_CLOSE_PEER);
    EXPECT_FALSE(vce_conn_is_valid(conn));
}

TEST_F(VceKit, RefusedRecordClosesAsProtocolError)
{
    Listener l;
    vce_conn_t conn = ConnectTo(l, MakeContext());
    g_seen.refuseFrom = 0;
    l.Send(std::string("\x00\x01x", 3));
    PumpUntil([] { return !g_seen.closes.empty(); });
    ASSERT_EQ(g_seen.closes.size(), 1u);
    EXPECT_EQ(g_seen.closes[0], VCE_CLOSE_PROTOCOL);
    EXPECT_FALSE(vce_conn_is_valid(conn));
}

TEST_F(VceKit, LocalCloseInvalidatesHandleWithoutWatcher)
{
    Listener l;
    vce_conn_t conn = ConnectTo(l, MakeContext());
    vce_conn_close(conn);
    EXPECT_FALSE(vce_conn_is_valid(conn));
    // A dead handle may still be asked for its send room and reports 0.
    EXPECT_EQ(vce_conn_get_send_free(conn), 0);
    vce_heartbeat();
    EXPECT_TRUE(g_seen.closes.empty());
    EXPECT_EQ(l.Receive(1), "");   // the listener sees the end of the stream
}

TEST_F(VceKit, ConnectToClosedPortEndsWithInvalidHandle)
{
    int port = 0;
    {
        // The inner scope ends the listener before the connect, which leaves a port number that
        // nobody listens on.
        Listener gone;
        port = gone.Port();
    }
    vce_tcpcontext_t ctx = MakeContext();
    vce_conn_t conn = vce_tcpcontext_connect(ctx, "127.0.0.1", port);
    // The refusal may show at once or only in a later heartbeat; both are accepted. The watcher
    // stays silent because the connection was never established.
    if (vce_conn_is_valid(conn)) {
        EXPECT_EQ(vce_conn_get_send_free(conn), 0);
        PumpUntil([&] { return !vce_conn_is_valid(conn); }, 3000);
    }
    EXPECT_FALSE(vce_conn_is_valid(conn));
    EXPECT_TRUE(g_seen.closes.empty());
}

TEST_F(VceKit, ContextRefusesUnavailableCiphersOtherKeyLengthsAndListening)
{
    // The eighth and ninth arguments are the cipher kind and the key length. Each error is read
    // straight after its call, before another call can replace it.
    EXPECT_EQ(vce_tcpcontext_create(0, nullptr, 0, 1, 64, 64, 1, 4, 16, 1, 0, 8), nullptr);
    EXPECT_EQ(vce_get_last_error(), VCE_E_CIPHER);
    EXPECT_EQ(vce_tcpcontext_create(0, nullptr, 0, 1, 64, 64, 1, 2, 8, 1, 0, 8), nullptr);
    EXPECT_EQ(vce_get_last_error(), VCE_E_BADARG);
    EXPECT_NE(vce_tcpcontext_create(0, nullptr, 0, 1, 64, 64, 1, 2, 16, 1, 0, 8), nullptr);
    // A first argument of 1 asks for a listening context. Only one context exists by now, so the
    // limit of two is not what refuses it.
    EXPECT_EQ(vce_tcpcontext_create(1, "127.0.0.1", 1, 1, 64, 64, 1, 0, 0, 1, 0, 8), nullptr);
    EXPECT_EQ(vce_get_last_error(), VCE_E_BADARG);
}

TEST_F(VceKit, ContextLimitIsKept)
{
    EXPECT_NE(vce_tcpcontext_create(0, nullptr, 0, 1, 64, 64, 1, 0, 0, 1, 0, 8), nullptr);
    EXPECT_NE(vce_tcpcontext_create(0, nullptr, 0, 1, 64, 64, 1, 0, 0, 1, 0, 8), nullptr);
    EXPECT_EQ(vce_tcpcontext_create(0, nullptr, 0, 1, 64, 64, 1, 0, 0, 1, 0, 8), nullptr);
    EXPECT_EQ(vce_get_last_error(), VCE_E_LIMIT);
}

// Plain TEST, so the fixture's SetUp does not initialise the kit. After other tests in the same
// process this relies on their vce_finalize.
TEST(VceKitLifetime, NothingWorksBeforeInitialisation)
{
    EXPECT_EQ(vce_tcpcontext_create(0, nullptr, 0, 1, 64, 64, 1, 0, 0, 1, 0, 8), nullptr);
    EXPECT_EQ(vce_get_last_error(), VCE_E_NOTINIT);
    EXPECT_EQ(vce_heartbeat(), 0);
    vce_conn_t none;
    vce_conn_clear(&none);
    EXPECT_FALSE(vce_conn_is_valid(none));
}

}  // namespace CALYXO_TEST_FILE
