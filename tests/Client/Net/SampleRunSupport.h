#pragma once
// One sample run's stream played through the game socket, as the program's replay plays it: the
// socket pretends an open game connection, the router of the test (when it has one) answers the
// requests the handlers make, the own player is the recorded player, the world entry's held-back
// replies are asked for, and the clock moves 200 ms a step until the stream has played.
#include "NetTestSupport.h"

#include "Client/Base/RootTask.h"
#include "Client/GameState/Dialogs/DeferredNoticeQueue.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/Handlers/CategoryHandlerTable.h"
#include "Client/Net/Handlers/RequestGroupHost.h"
#include "Client/Net/NetRequestTask.h"
#include "Client/Net/PendingRequests.h"
#include "Client/Net/ServerMessageRoute.h"
#include "Client/Replay/PacketRecorder.h"
#include "Support/NullReplayHost.h"
#include "tools/DataBuilder/Runs/SampleReplay.h"

#include <vector>

namespace testing_support {

// The replay host of one run: its stream, delivered into the socket.
class CSampleRunHost : public CNullReplayHost {
public:
    CSampleRunHost(int run, CGameClientSocket& socket) : m_nRun(run), m_Socket(socket) { nowMs = 1000; }

    bool ReadDataFile(uint32_t fileId, std::vector<uint8_t>& bytes) override
    {
        if (fileId != CPacketRecorder::kFirstStreamId)
            return false;
        bytes = tools::SampleReplayStream(m_nRun);
        return true;
    }
    void DeliverReceivedRecord(const uint8_t* data, uint32_t length) override
    {
        m_Socket.OnData(data, static_cast<int>(length));
    }

private:
    int m_nRun;
    CGameClientSocket& m_Socket;
};

// The application's side of a run: the socket's records go through the server-message route into
// HandleCategory (the test's own, as a rule the handler table and then a look at the state), and
// the notices the game state's queue holds back come back the same way.
class CSampleRunApp : public INetEventSink, public ICategoryHandler, public IDeferredNoticeSink {
public:
    int OnNetworkEvent(int type, int category, int id, int status, intptr_t payload) override
    {
        if (type == NET_EVENT_RECORD || type == NET_EVENT_FAILED_REPLY)
            return DispatchServerMessage(type, category, id, status, reinterpret_cast<S_MSG_HEADER*>(payload), player,
                                         *this);
        return 0;
    }
    int Redeliver(int eventType, int category, int id, int status, void* record) override
    {
        return HandleCategory(eventType, category, id, status, static_cast<S_MSG_HEADER*>(record));
    }
    // The handler table works on the game state and its pending requests; the notice queue
    // hands held notices back here until Detach.
    void Attach(CGameStateTask& state, CPendingRequests& pending, IPacketPlayerLink& link)
    {
        game = &state;
        player = &link;
        table.GetContext().pGameState = &state;
        table.GetContext().pPending = &pending;
        state.GetFeatureStates().m_NoticeQueue.SetSink(this);
    }
    void Detach()
    {
        if (game != nullptr)
            game->GetFeatureStates().m_NoticeQueue.SetSink(nullptr);
    }

    CGameStateTask* game = nullptr;
    IPacketPlayerLink* player = nullptr;
    CCategoryHandlerTable table;
};

// A router that counts as connected, for runs whose handlers send requests.
class CConnectedRunRouter : public CNetRequestTask {
public:
    bool RequireConnection() override { return true; }
};

// The socket as an open game connection whose received records reach the sink through the
// player link.
inline bool OpenRunSocket(CCapturingClientSocket& socket, INetEventSink& sink, IPacketPlayerLink& link)
{
    if (socket.Init() != 1)
        return false;
    socket.SetEventSink(&sink);
    socket.SetPacketPlayer(&link);
    socket.Pretend(2, 2);
    return true;
}

// The router of the run in the task tree, sending through the socket; DetachRunRouter takes it
// out again.
inline void AttachRunRouter(CNetRequestTask& router, CGameClientSocket& socket, CPendingRequests& pending)
{
    router.SetSocket(&socket);
    router.SetPendingRequests(&pending);
    InstallRequestGroups(router);
    router.SetFlags(TASK_FLAG_KEPT);
    g_RootTask.AddChild(&router);
}

inline void DetachRunRouter(CNetRequestTask& router)
{
    g_RootTask.RemoveChild(&router);
}

// Plays the run to its end (at most 400 steps of 200 ms); the own player is the recorded one, made
// as an actor first when makeOwnActor is set. The replay is back at the first run afterwards, so
// that later tests start where they expect. Returns the own player's id, 0 when nothing played.
inline uint32_t PlaySampleRun(int run, CGameStateTask& game, CCapturingClientSocket& socket, bool makeOwnActor = true)
{
    CSampleRunHost host(run, socket);
    CPacketRecorder& player = CPacketRecorder::Instance();
    player.SetHost(&host);
    uint32_t own = 0;
    if (StartPacketPlayback() == 1) {
        own = player.GetReplayPlayerId();
        game.SetOwnPlayerId(own);
        if (makeOwnActor)
            game.FindOrCreateActor(own);
        socket.Request_24_1();
        socket.Request_34_1();
        socket.Request_2_52();
        for (int step = 0; step < 400 && IsPacketPlaying(); ++step) {
            host.nowMs += 200;
            socket.Flush();
            socket.Poll(0);
        }
        StopPacketPlayback();
    }
    player.ResetBenchmark();
    player.SetHost(nullptr);
    return own;
}

} // namespace testing_support
