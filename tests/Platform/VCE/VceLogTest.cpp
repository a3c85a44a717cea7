// The kit's log lines: each failure the kit logs, driven through the kit over sockets in memory,
// reaches the sink as its exact line while logging is on, and nothing reaches it while it is off.
#include "Platform/VCE/Vce.h"

#include "Support/KeyexPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using Bytes = std::vector<uint8_t>;
using testing_support::KeyexPeer;

constexpr uintptr_t kSocket = 4242;   // the number the memory socket gives the kit

// The server end of the memory socket.
struct S_MEMORY_PEER {
    Bytes toKit;
    size_t nTaken = 0;
    Bytes fromKit;
};
S_MEMORY_PEER g_peer;

int PeerConnect(const char*, int, uintptr_t* socket)
{
    *socket = kSocket;
    return 1;
}
int PeerConnectState(uintptr_t)
{
    return 1;
}
int PeerSend(uintptr_t, const uint8_t* data, int length)
{
    g_peer.fromKit.insert(g_peer.fromKit.end(), data, data + length);
    return length;
}
int PeerReceive(uintptr_t, uint8_t* data, int capacity)
{
    const size_t left = g_peer.toKit.size() - g_peer.nTaken;
    if (left == 0)
        return -1;   // nothing waits
    const size_t n = std::min(left, static_cast<size_t>(capacity));
    std::copy_n(g_peer.toKit.begin() + static_cast<std::ptrdiff_t>(g_peer.nTaken), n, data);
    g_peer.nTaken += n;
    return static_cast<int>(n);
}
void PeerClose(uintptr_t) {}

const vce_socket_calls kMemorySockets = {PeerConnect, PeerConnectState, PeerSend, PeerReceive, PeerClose};

std::vector<std::string> g_lines;
void RecordLine(const char* line)
{
    g_lines.emplace_back(line);
}

bool g_bRefuse = false;
int Message(vce_conn_t, const uint8_t*, int)
{
    return g_bRefuse ? -1 : 0;
}

Bytes U32(uint32_t v)
{
    return Bytes{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

Bytes Concat(const std::vector<Bytes>& parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Where the case's bytes go in: as the server's answer to the hello, after the whole exchange
// (enciphered by the peer when the case says so), on a plain connection, or to the server side of
// the exchange after it answered the hello.
enum class EStage { Exchange, Keyed, Plain, Server };

struct S_LOG_CASE {
    const char* name;
    int kind;
    EStage stage;
    Bytes bytes;
    bool encipher;
    bool refuse;        // the message callback refuses every record
    std::string line;   // the one line the sink gets
};

std::vector<S_LOG_CASE> LogCases()
{
    const std::string p = KeyexPeer::Modulus();
    const Bytes refusedRecord{0, 3, 1, 2, 3};
    return {
        {"server status 4", VCE_CIPHER_BLOWFISH, EStage::Exchange, KeyexPeer::Parameters(4, "2", p, "1234"), false,
         false, "Note:10323 conn_t detected encryption negotiation error on fd 4242 error code:-19"},
        {"generator of 63 digits", VCE_CIPHER_RIJNDAEL, EStage::Exchange,
         KeyexPeer::Parameters(0, std::string(63, '2'), p, "1234"), false, false,
         "Note:10323 conn_t detected encryption negotiation error on fd 4242 error code:-2"},
        {"block of 32768 under Blowfish", VCE_CIPHER_BLOWFISH, EStage::Keyed, Concat({U32(32768), U32(1)}), false,
         false, "Note:10324 conn_t detected decoding error on fd 4242 error code: -2"},
        {"negative enciphered length", VCE_CIPHER_BLOWFISH, EStage::Keyed, Concat({U32(0x80000000u), U32(1)}), false,
         false, "Note:10324 conn_t detected decoding error on fd 4242 error code: -22"},
        {"block of 12 under Blowfish", VCE_CIPHER_BLOWFISH, EStage::Keyed, Concat({U32(12), U32(1), Bytes(12, 0)}),
         false, false, "Note:10324 conn_t detected decoding error on fd 4242 error code: -23"},
        {"payload above the enciphered length", VCE_CIPHER_RIJNDAEL, EStage::Keyed,
         Concat({U32(16), U32(17), Bytes(16, 0)}), false, false,
         "Note:10324 conn_t detected decoding error on fd 4242 error code: -24"},
        {"refused record inside a block", VCE_CIPHER_BLOWFISH, EStage::Keyed, refusedRecord, true, true,
         "Note:10326 conn_t detected protocol error on fd 4242 error code: -1"},
        {"refused record on a plain connection", VCE_CIPHER_NONE, EStage::Plain, refusedRecord, false, true,
         "Note:10326 conn_t detected protocol error on fd 4242 error code: -1"},
        {"client value of 1023 digits", VCE_CIPHER_BLOWFISH, EStage::Server, U32(1023), false, false,
         "Note:10330 key exchange: bad client public key length: 1023"},
    };
}

class VceLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_peer = S_MEMORY_PEER();
        g_lines.clear();
        g_bRefuse = false;
        ASSERT_EQ(vce_initialize_limited(nullptr), 1);
        vce_set_socket_calls(&kMemorySockets);
        vce_set_log_sink(RecordLine);
    }
    void TearDown() override
    {
        vce_set_logging(0);
        vce_set_log_sink(nullptr);
        vce_finalize();
    }

    static void Passes(int count)
    {
        for (int i = 0; i < count; ++i)
            vce_heartbeat();
    }

    // Connects the kit over the memory socket and feeds the case's bytes where the case says.
    // Returns the lines the sink got.
    std::vector<std::string> Drive(const S_LOG_CASE& c)
    {
        g_peer = S_MEMORY_PEER();
        g_lines.clear();
        g_bRefuse = c.refuse;
        vce_tcpcontext_t ctx = vce_tcpcontext_create(0, nullptr, 0, 1, 32768, 32768, 60, c.kind,
                                                     c.kind == VCE_CIPHER_NONE ? 0 : 16, 1, 0, 0);
        EXPECT_NE(ctx, nullptr) << c.name;
        if (!ctx)
            return g_lines;
        vce_tcpcontext_set_conn_parser(ctx, vce_parse_len16, Message);
        const vce_conn_t conn = vce_tcpcontext_connect(ctx, "server", 1);
        EXPECT_TRUE(vce_conn_is_valid(conn)) << c.name;
        Passes(1);
        KeyexPeer peer(c.kind == VCE_CIPHER_NONE ? VCE_CIPHER_BLOWFISH : c.kind);
        if (c.stage != EStage::Plain) {
            EXPECT_EQ(g_peer.fromKit.size(), 8u) << c.name;   // the hello
            const Bytes hello = g_peer.fromKit;
            g_peer.fromKit.clear();
            const Bytes parameters = peer.TakeExchange(hello);
            if (c.stage == EStage::Server) {
                peer.TakeExchange(c.bytes);
                EXPECT_EQ(peer.LastResult(), -19) << c.name;
            } else if (c.stage == EStage::Exchange) {
                g_peer.toKit = c.bytes;
            } else {
                g_peer.toKit = parameters;
                Passes(2);   // takes the parameters, then sends the client value
                peer.TakeExchange(g_peer.fromKit);
                EXPECT_TRUE(peer.IsKeyed()) << c.name;
                EXPECT_GT(vce_conn_get_send_free(conn), 0) << c.name;
            }
        }
        if (c.stage == EStage::Keyed || c.stage == EStage::Plain) {
            const Bytes wire = c.encipher ? peer.Encipher(c.bytes) : c.bytes;
            g_peer.toKit.insert(g_peer.toKit.end(), wire.begin(), wire.end());
        }
        if (c.stage != EStage::Server) {
            Passes(3);
            EXPECT_FALSE(vce_conn_is_valid(conn)) << c.name;
        }
        vce_tcpcontext_cleanup(ctx);
        return g_lines;
    }
};

} // namespace

TEST_F(VceLog, EachFailureTheKitLogsReachesTheSinkAsItsLine)
{
    vce_set_logging(1);
    for (const S_LOG_CASE& c : LogCases())
        EXPECT_EQ(Drive(c), std::vector<std::string>{c.line}) << c.name;
}

TEST_F(VceLog, NothingReachesTheSinkWhileLoggingIsOff)
{
    for (const S_LOG_CASE& c : LogCases())
        EXPECT_TRUE(Drive(c).empty()) << c.name;
}

}  // namespace CALYXO_TEST_FILE
