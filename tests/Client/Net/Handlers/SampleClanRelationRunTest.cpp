// The fourth sample run's stream, played by the application's packet player into the game socket:
// the relation replies after the world entry set the relation and load the relation list page by
// page through the client's own requests, and the notices through the run move the relation on
// until it ends.
#include "../NetTestSupport.h"
#include "HandlerTestSupport.h"
#include "RequestGroupTestSupport.h"

#include "Client/GameState/ClanRelationState.h"
#include "Client/Net/AppPacketPlayerLink.h"
#include "Client/Net/Handlers/RequestGroupHost.h"
#include "Client/Replay/PacketRecorder.h"
#include "Support/NullReplayHost.h"
#include "tools/DataBuilder/SampleClanRelation.h"
#include "tools/DataBuilder/SampleReplay.h"

#include <string>
#include <utility>
#include <vector>

namespace {

class CReplayHost : public testing_support::CNullReplayHost {
public:
    CReplayHost() { nowMs = 1000; }
    CGameClientSocket* socket = nullptr;
    bool ReadDataFile(uint32_t fileId, std::vector<uint8_t>& bytes) override
    {
        if (fileId != CPacketRecorder::kFirstStreamId)
            return false;
        bytes = tools::SampleReplayStream(tools::kSampleRelationRun);
        return true;
    }
    void DeliverReceivedRecord(const uint8_t* data, uint32_t length) override
    {
        socket->OnData(data, static_cast<int>(length));
    }
};

// The application's link, noting each request the client queues for a recorded reply.
class CNotingLink : public CAppPacketPlayerLink {
public:
    void OnReplaySend(uint16_t serial, uint8_t category, uint8_t id) override
    {
        if (category == 36)
            sent.push_back(id);
        CAppPacketPlayerLink::OnReplaySend(serial, category, id);
    }
    std::vector<int> sent;
};

// The relation as each record of category 36 or 155 left it, with the requests queued so far.
struct S_SNAPSHOT {
    int category = 0;
    int id = 0;
    int state = 0;
    int display = 0;
    std::wstring target;
    std::wstring previous;
    int32_t counts[4] = {};
    int entries = 0;
    int listComplete = 0;
    int32_t value = 0;
    std::wstring player;
    int16_t endCode = 0;
    std::vector<int> sent;
};

class CRelationRunApp : public INetEventSink, public ICategoryHandler {
public:
    IPacketPlayerLink* player = nullptr;
    CNotingLink* link = nullptr;
    CCategoryHandlerTable* table = nullptr;
    std::vector<S_SNAPSHOT> records;

    int OnNetworkEvent(int type, int category, int id, int status, intptr_t payload) override
    {
        if (type == NET_EVENT_RECORD || type == NET_EVENT_FAILED_REPLY)
            return DispatchServerMessage(type, category, id, status, reinterpret_cast<S_MSG_HEADER*>(payload), player,
                                         *this);
        return 0;
    }
    int HandleCategory(int type, int category, int id, int status, S_MSG_HEADER* record) override
    {
        if (category != 36 && category != 155)
            return 0;
        const int result = table->HandleCategory(type, category, id, status, record);
        const CClanRelationState& s = g_GameStateTask.GetFeatureStates().m_ClanRelation;
        S_SNAPSHOT snap;
        snap.category = category;
        snap.id = id;
        snap.state = s.GetState();
        snap.display = s.GetDisplayState();
        snap.target = s.GetTargetClanName();
        snap.previous = s.GetPreviousClanName();
        for (int i = 0; i < 4; ++i)
            snap.counts[i] = s.GetInfoValue(i);
        snap.entries = s.GetEntryCount();
        snap.listComplete = s.IsListComplete();
        snap.value = s.GetRelationValue();
        snap.player = s.GetPlayerName();
        snap.endCode = s.GetEndCode();
        snap.sent = link->sent;
        records.push_back(snap);
        return result;
    }
};

class SampleClanRelationRun : public CHandlerTest {
protected:
    void SetUp() override
    {
        CHandlerTest::SetUp();
        g_GameStateTask.GetFeatureStates().m_ClanRelation.Destroy();
        table.GetContext().pGameState = &g_GameStateTask;
    }
    void TearDown() override
    {
        g_GameStateTask.GetFeatureStates().m_ClanRelation.Destroy();
        pending.Clear();
        CHandlerTest::TearDown();
    }
};

TEST_F(SampleClanRelationRun, StreamSetsTheRelationLoadsTheListAndEndsTheRelation)
{
    CCapturingClientSocket socket;
    ASSERT_EQ(socket.Init(), 1);
    CNotingLink link;
    CRelationRunApp app;
    app.player = &link;
    app.link = &link;
    app.table = &table;
    socket.SetEventSink(&app);
    socket.SetPacketPlayer(&link);
    socket.Pretend(2, 2);
    // The request router sends the relation state's own requests on this socket.
    CConnectedRouter router;
    router.SetSocket(&socket);
    router.SetPendingRequests(&pending);
    InstallRequestGroups(router);
    Attach(g_RootTask, router);

    CReplayHost host;
    host.socket = &socket;
    CPacketRecorder& player = CPacketRecorder::Instance();
    player.SetHost(&host);
    ASSERT_EQ(StartPacketPlayback(), 1);
    socket.Request_24_1();
    socket.Request_34_1();
    socket.Request_2_52();
    for (int step = 0; step < 400 && IsPacketPlaying(); ++step) {
        host.nowMs += 200;
        socket.Flush();
        socket.Poll(0);
    }
    StopPacketPlayback();
    ResetBenchmarkReplay();
    player.SetHost(nullptr);

    const std::vector<std::pair<int, int>> expectedOrder = {
        {36, 1}, {36, 7}, {36, 9}, {36, 10}, {36, 10}, {155, 2}, {155, 20}, {155, 8}, {155, 14}, {155, 21}};
    std::vector<std::pair<int, int>> order;
    for (const S_SNAPSHOT& s : app.records)
        order.emplace_back(s.category, s.id);
    ASSERT_EQ(expectedOrder, order);
    const std::vector<S_SNAPSHOT>& r = app.records;
    const std::wstring clan = L"Millford Gu";

    // 36/1: state 1, the counts (second, first, fourth, third as stored) and the request 36/7.
    EXPECT_EQ(1, r[0].state);
    EXPECT_EQ(2, r[0].display);
    EXPECT_EQ(4, r[0].counts[0]);
    EXPECT_EQ(3, r[0].counts[2]);
    EXPECT_EQ(std::vector<int>{7}, r[0].sent);
    // 36/7: the relation with the other clan.
    EXPECT_EQ(clan, r[1].target);
    EXPECT_EQ(clan, r[1].previous);
    // 36/9 asks for the first page of ten at once, the first 36/10 for the last four.
    EXPECT_EQ((std::vector<int>{7, 10}), r[2].sent);
    EXPECT_EQ(10, r[3].entries);
    EXPECT_EQ(0, r[3].listComplete);
    EXPECT_EQ((std::vector<int>{7, 10, 10}), r[3].sent);
    EXPECT_EQ(tools::kSampleRelationListCount, r[4].entries);
    EXPECT_EQ(1, r[4].listComplete);
    EXPECT_EQ((std::vector<int>{7, 10, 10}), r[4].sent);
    // The notices.
    EXPECT_EQ(5, r[5].counts[0]);
    EXPECT_EQ(tools::kSampleRelationValue, r[6].value);
    EXPECT_EQ(1, r[6].state);
    EXPECT_EQ(1, r[7].state);
    EXPECT_EQ(3, r[8].state);
    EXPECT_EQ(2, r[8].display);
    EXPECT_EQ(L"Edric", r[8].player);
    EXPECT_EQ(0, r[9].state);
    EXPECT_EQ(0, r[9].display);
    EXPECT_EQ(L"", r[9].target);
    EXPECT_EQ(clan, r[9].previous);
    EXPECT_EQ(tools::kSampleRelationEndCode, r[9].endCode);
}

} // namespace
