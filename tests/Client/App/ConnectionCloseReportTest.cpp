// How a connection the kit closes reaches the game flow: the kit's close watcher, the socket's
// event 2, the application's check of expected closes and the text number 161000 + close code
// that the game-state task receives. The application's own socket runs over sockets in memory.
#include "Client/App/BenchmarkApp.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/TaskTestSupport.h"
#include "Support/KeyexPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using Bytes = std::vector<uint8_t>;

// The server end of the memory socket: what it sends, how its stream ends, and whether the
// client's writes fail.
struct S_MEMORY_PEER {
    Bytes toClient;
    size_t nSent = 0;
    int nAfterData = -1;   // what a read returns once everything was taken: -1 nothing waits, 0 closed, -2 error
    bool bWritesFail = false;
    Bytes fromClient;
};
S_MEMORY_PEER* s_pPeer = nullptr;

int PeerConnect(const char*, int, uintptr_t* socket)
{
    *socket = 1;
    return 1;
}
int PeerConnectState(uintptr_t)
{
    return 1;
}
int PeerSend(uintptr_t, const uint8_t* data, int length)
{
    if (!s_pPeer || s_pPeer->bWritesFail)
        return -1;
    s_pPeer->fromClient.insert(s_pPeer->fromClient.end(), data, data + length);
    return length;
}
int PeerReceive(uintptr_t, uint8_t* data, int capacity)
{
    if (!s_pPeer)
        return -2;
    const size_t left = s_pPeer->toClient.size() - s_pPeer->nSent;
    if (left == 0)
        return s_pPeer->nAfterData;
    const size_t n = std::min(left, static_cast<size_t>(capacity));
    std::copy_n(s_pPeer->toClient.begin() + static_cast<std::ptrdiff_t>(s_pPeer->nSent), n, data);
    s_pPeer->nSent += n;
    return static_cast<int>(n);
}
void PeerClose(uintptr_t) {}

const vce_socket_calls kMemorySockets = {PeerConnect, PeerConnectState, PeerSend, PeerReceive, PeerClose};

class ConnectionCloseReport : public CTaskTreeTest {
protected:
    void SetUp() override
    {
        CTaskTreeTest::SetUp();
        Attach(g_RootTask, gameState);
    }
    void TearDown() override
    {
        s_pPeer = nullptr;
        CTaskTreeTest::TearDown();
    }

    // The text numbers the game-state task was sent.
    std::vector<int32_t> Reported() const
    {
        std::vector<int32_t> numbers;
        for (const S_TASK_MESSAGE& m : gameState.received)
            if (m.nKind == TASK_KIND_DATA && m.nSubId == 0)
                numbers.push_back(static_cast<int32_t>(m.anParam[0]));
        return numbers;
    }

    CRecordingNode gameState{kTaskGameState, nullptr, "game state"};
};

enum class ECause { Data, WriteHeartbeat, KeyThenData, SocketOnClosed };

} // namespace

TEST_F(ConnectionCloseReport, EveryCloseOfTheKitReachesTheGameStateAsItsTextNumber)
{
    Bytes tooLong = {0xFF, 0xFF};
    tooLong.resize(2 + 40000, 0);
    const struct {
        const char* name;
        int mode;
        ECause cause;
        Bytes data;        // what the server sends after the connect
        int afterData;     // how its stream ends
        int kitCode;       // SocketOnClosed: the code the kit hands over
        int32_t number;    // what the game state is sent
    } cases[] = {
        {"the peer closes", 1, ECause::Data, {}, 0, 0, 161001},
        {"a read error", 1, ECause::Data, {}, -2, 0, 161001},
        {"a write error", 1, ECause::WriteHeartbeat, {}, -1, 0, 161001},
        {"a record the parser refuses", 1, ECause::Data, {0, 1, 200}, -1, 0, 161006},
        {"a record longer than the receive buffer", 1, ECause::Data, tooLong, -1, 0, 161007},
        {"a block the decoder refuses", 3, ECause::KeyThenData, {0, 0, 0x80, 0, 0, 0, 0, 8}, -1, 0, 161004},
        // No test peer makes the kit fail to encipher or wait out its idle time-out; the kit's
        // own tests show that those causes give these codes.
        {"an encoder failure", 1, ECause::SocketOnClosed, {}, -1, VCE_CLOSE_ENCODER, 161005},
        {"the idle time-out", 1, ECause::SocketOnClosed, {}, -1, VCE_CLOSE_TIMEOUT, 161008},
    };

    CBenchmarkApp app;
    CGameClientSocket& socket = app.GetSocket();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gameState.received.clear();
        app.SetConnectionState(0);
        S_MEMORY_PEER peer;
        s_pPeer = &peer;
        ASSERT_EQ(1, socket.Init());
        vce_set_socket_calls(&kMemorySockets);
        ASSERT_EQ(0, socket.Connect("server", 1, c.mode));
        if (c.cause == ECause::KeyThenData) {
            testing_support::KeyexPeer keys(VCE_CIPHER_BLOWFISH);
            for (int i = 0; i < 20 && peer.fromClient.size() < 8; ++i)
                socket.Poll(1);
            ASSERT_EQ(8u, peer.fromClient.size()) << "the client's hello";
            peer.toClient = keys.TakeExchange(peer.fromClient);
        }
        for (int i = 0; i < 20 && app.GetConnectionState() != 3; ++i)
            socket.Poll(1);
        ASSERT_EQ(3, app.GetConnectionState()) << "connected";
        EXPECT_TRUE(Reported().empty());

        peer.toClient.insert(peer.toClient.end(), c.data.begin(), c.data.end());
        peer.nAfterData = c.afterData;
        if (c.cause == ECause::WriteHeartbeat) {
            peer.bWritesFail = true;
            EXPECT_EQ(1, socket.SendHeartbeat());
        }
        if (c.cause == ECause::SocketOnClosed)
            socket.OnClosed(c.kitCode);
        for (int i = 0; i < 40 && Reported().empty(); ++i)
            socket.Poll(1);

        EXPECT_EQ(std::vector<int32_t>{c.number}, Reported());
        EXPECT_FALSE(socket.IsConnected());
        socket.Close();
        s_pPeer = nullptr;
    }
}

}  // namespace CALYXO_TEST_FILE
