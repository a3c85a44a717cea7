// The first sample run's stream, played by the application's packet player into the game socket,
// loads the own player's friend list through the handlers and the request router (ids, two detail
// pages, group names), then changes it with the run's notices; the client's own refusal of the
// invitation by name joins the replay's request queue.
#include "Client/Net/NetTestSupport.h"
#include "Client/Net/Handlers/HandlerTestSupport.h"

#include "Client/Net/AppPacketPlayerLink.h"
#include "Client/Net/Handlers/RequestGroupHost.h"
#include "Client/Net/NetRequestTask.h"
#include "Client/Replay/PacketRecorder.h"
#include "Support/NullReplayHost.h"
#include "tools/DataBuilder/Runs/SampleFriends.h"
#include "tools/DataBuilder/Runs/SampleReplay.h"

#include <map>

namespace CALYXO_TEST_FILE {

namespace {

class CFriendRunRouter : public CNetRequestTask {
public:
    bool RequireConnection() override { return true; }
};

class CReplayHost : public testing_support::CNullReplayHost {
public:
    CReplayHost() { nowMs = 1000; }
    CGameClientSocket* socket = nullptr;
    bool ReadDataFile(uint32_t fileId, std::vector<uint8_t>& bytes) override
    {
        if (fileId != CPacketRecorder::kFirstStreamId)
            return false;
        bytes = tools::SampleReplayStream(tools::kSampleFriendRun);
        return true;
    }
    void DeliverReceivedRecord(const uint8_t* data, uint32_t length) override
    {
        socket->OnData(data, static_cast<int>(length));
    }
};

// The list as a notice left it.
struct S_SNAPSHOT {
    int total = 0;
    std::map<int32_t, int32_t> online;   // by id
    uint32_t flags = 0;
    int32_t lastChanged = 0;
};

// The application's side: the dispatch renumbers replies, the friend categories go to the real
// handlers, and each notice of category 140 leaves a snapshot of the list.
class CFriendRunApp : public INetEventSink, public ICategoryHandler {
public:
    IPacketPlayerLink* player = nullptr;
    CCategoryHandlerTable* table = nullptr;
    std::vector<std::pair<int, S_SNAPSHOT>> notices;
    int loadingReplies = 0;

    int OnNetworkEvent(int type, int category, int id, int status, intptr_t payload) override
    {
        if (type == NET_EVENT_RECORD || type == NET_EVENT_FAILED_REPLY)
            return DispatchServerMessage(type, category, id, status, reinterpret_cast<S_MSG_HEADER*>(payload), player,
                                         *this);
        return 0;
    }
    int HandleCategory(int type, int category, int id, int status, S_MSG_HEADER* record) override
    {
        if (category != 13 && category != 140)
            return 0;
        const int result = table->HandleCategory(type, category, id, status, record);
        if (category == 13)
            ++loadingReplies;
        if (category == 140) {
            const CFriendList& list = g_GameStateTask.GetFeatureStates().m_FriendList;
            S_SNAPSHOT s;
            s.total = list.GetTotal();
            for (int g = 0; g < CFriendList::kGroupCount; ++g)
                for (int i = 0; i < list.GetGroup(g).nCount; ++i)
                    s.online[list.GetGroup(g).aEntries[i].nId] = list.GetGroup(g).aEntries[i].nOnline;
            s.flags = list.GetFlags();
            s.lastChanged = list.GetLastChanged().nId;
            notices.emplace_back(id, s);
        }
        return result;
    }
};

class SampleFriendRun : public CHandlerTest {
protected:
    void SetUp() override
    {
        CHandlerTest::SetUp();
        g_GameStateTask.GetFeatureStates().m_FriendList.Clear();
        table.GetContext().pGameState = &g_GameStateTask;
    }
    void TearDown() override
    {
        g_GameStateTask.GetFeatureStates().m_FriendList.Clear();
        CHandlerTest::TearDown();
    }
};

TEST_F(SampleFriendRun, StreamLoadsTheListAndItsNoticesChangeIt)
{
    // Declared before the socket, whose destructor still tells the link to stop recording.
    CAppPacketPlayerLink link;
    CCapturingClientSocket socket;
    ASSERT_EQ(socket.Init(), 1);
    CFriendRunApp app;
    app.player = &link;
    app.table = &table;
    socket.SetEventSink(&app);
    socket.SetPacketPlayer(&link);
    socket.Pretend(2, 2);

    CFriendRunRouter router;
    router.SetSocket(&socket);
    router.SetPendingRequests(&pending);
    InstallRequestGroups(router);
    Attach(g_RootTask, router);

    CReplayHost host;
    host.socket = &socket;
    CPacketRecorder& player = CPacketRecorder::Instance();
    player.SetHost(&host);
    ASSERT_EQ(StartPacketPlayback(), 1);
    // The world entry's three requests, whose replies the stream holds back until they are made.
    socket.Request_24_1();
    socket.Request_34_1();
    socket.Request_2_52();
    uint16_t declined = 0;
    for (int step = 0; step < 400 && IsPacketPlaying(); ++step) {
        host.nowMs += 200;
        socket.Flush();
        socket.Poll(0);
        // The client's refusal of the invitation waits in the replay's queue for a reply.
        if (declined == 0)
            declined = TakePendingRequestSerial(13, 4);
    }
    StopPacketPlayback();
    // The stream's end moved the player on to the next run: the next test that plays a stream
    // starts from the first again.
    ResetBenchmarkReplay();
    player.SetHost(nullptr);
    g_RootTask.RemoveChild(&router);
    EXPECT_TRUE(socket.writes.empty());
    EXPECT_NE(0, declined);

    // Loading: the ids, two pages, the group names.
    EXPECT_EQ(4, app.loadingReplies);
    const CFriendList& list = g_GameStateTask.GetFeatureStates().m_FriendList;
    EXPECT_TRUE(list.IsLoaded());
    const char* const groupNames[5] = {"Harbour", "Guild", "Old frie", "Traders", ""};
    for (int g = 0; g < 5; ++g) {
        const std::string expected = groupNames[g];
        EXPECT_EQ(std::wstring(expected.begin(), expected.end()), list.GetGroup(g).szName) << g;
    }
    const uint32_t t0 = 0x01000010u, t1 = 0x01000011u, visitor = 0x01000040u;
    int inGroup[5] = {};
    for (int i = 0; i < tools::kSampleFriendCount; ++i) {
        const tools::SampleFriend f = tools::SampleFriendAt(i, t0, t1, visitor);
        if (f.id == tools::SampleFriendRemoving())
            continue;
        SCOPED_TRACE(f.name);
        const S_FRIEND_ENTRY* e = list.FindFriend(f.id);
        ASSERT_NE(nullptr, e);
        const std::string name = f.name;
        EXPECT_EQ(std::wstring(name.begin(), name.end()), e->szName);
        EXPECT_EQ(f.group, e->nGroup);
        ++inGroup[f.group];
    }
    for (int g = 0; g < 5; ++g)
        EXPECT_EQ(inGroup[g], list.GetGroup(g).nCount) << g;
    EXPECT_EQ(tools::kSampleFriendCount - 1, list.GetTotal());

    // The notices in the run's order: online, offline, the invitation by name, the removal.
    ASSERT_EQ(4u, app.notices.size());
    EXPECT_EQ(10, app.notices[0].first);
    EXPECT_EQ(1, app.notices[0].second.online.at(tools::SampleFriendComingOnline()));
    EXPECT_EQ(9, app.notices[1].first);
    EXPECT_EQ(0, app.notices[1].second.online.at(tools::SampleFriendGoingOffline()));
    EXPECT_EQ(1, app.notices[1].second.online.at(tools::SampleFriendComingOnline()));
    EXPECT_EQ(2, app.notices[2].first);
    EXPECT_EQ(CFriendList::kFlagIncoming, app.notices[2].second.flags);
    EXPECT_EQ(tools::kSampleFriendAskerId, app.notices[2].second.lastChanged);
    EXPECT_EQ(6, app.notices[3].first);
    EXPECT_EQ(tools::kSampleFriendCount, app.notices[2].second.total);
    EXPECT_EQ(tools::kSampleFriendCount - 1, app.notices[3].second.total);
    EXPECT_EQ(tools::SampleFriendRemoving(), app.notices[3].second.lastChanged);
    EXPECT_STREQ(L"Katla", list.GetLastChanged().szName);
    socket.Close();
}

} // namespace

}  // namespace CALYXO_TEST_FILE
