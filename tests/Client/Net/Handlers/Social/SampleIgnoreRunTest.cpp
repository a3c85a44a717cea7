// The first sample run's stream, played by the application's packet player into the game socket,
// fills the own player's ignore list with the list reply after the world entry, then adds a fifth
// character and switches one character's kind with replies nobody asked for.
#include "Client/Net/NetTestSupport.h"
#include "Client/Net/Handlers/HandlerTestSupport.h"

#include "Client/Net/AppPacketPlayerLink.h"
#include "Client/Replay/PacketRecorder.h"
#include "Support/NullReplayHost.h"
#include "tools/DataBuilder/Runs/SampleIgnoreList.h"
#include "tools/DataBuilder/Runs/SampleReplay.h"

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

class CReplayHost : public testing_support::CNullReplayHost {
public:
    CReplayHost() { nowMs = 1000; }
    CGameClientSocket* socket = nullptr;
    bool ReadDataFile(uint32_t fileId, std::vector<uint8_t>& bytes) override
    {
        if (fileId != CPacketRecorder::kFirstStreamId)
            return false;
        bytes = tools::SampleReplayStream(tools::kSampleIgnoreRun);
        return true;
    }
    void DeliverReceivedRecord(const uint8_t* data, uint32_t length) override
    {
        socket->OnData(data, static_cast<int>(length));
    }
};

// The list as each reply of category 14 left it.
struct S_SNAPSHOT {
    int id = 0;
    int count = 0;
    std::vector<int32_t> ids;
    std::vector<int> kinds;
    int32_t lastId = 0;
    int lastKind = 0;
};

// The application's side: the dispatch renumbers replies, category 14 goes to the real handler
// and each of its replies leaves a snapshot of the list.
class CIgnoreRunApp : public INetEventSink, public ICategoryHandler {
public:
    IPacketPlayerLink* player = nullptr;
    CCategoryHandlerTable* table = nullptr;
    std::vector<S_SNAPSHOT> replies;

    int OnNetworkEvent(int type, int category, int id, int status, intptr_t payload) override
    {
        if (type == NET_EVENT_RECORD || type == NET_EVENT_FAILED_REPLY)
            return DispatchServerMessage(type, category, id, status, reinterpret_cast<S_MSG_HEADER*>(payload), player,
                                         *this);
        return 0;
    }
    int HandleCategory(int type, int category, int id, int status, S_MSG_HEADER* record) override
    {
        if (category != 14)
            return 0;
        const int result = table->HandleCategory(type, category, id, status, record);
        const CIgnoreList& list = g_GameStateTask.GetFeatureStates().m_IgnoreList;
        S_SNAPSHOT s;
        s.id = id;
        s.count = list.GetCount();
        for (int i = 0; i < list.GetCount(); ++i) {
            s.ids.push_back(list.GetEntry(i).nId);
            s.kinds.push_back(list.GetEntry(i).nFlag);
        }
        s.lastId = list.GetLastEntry().nId;
        s.lastKind = list.GetLastEntry().nFlag;
        replies.push_back(s);
        return result;
    }
};

class SampleIgnoreRun : public CHandlerTest {
protected:
    void SetUp() override
    {
        CHandlerTest::SetUp();
        g_GameStateTask.GetFeatureStates().m_IgnoreList.Clear();
        table.GetContext().pGameState = &g_GameStateTask;
    }
    void TearDown() override
    {
        g_GameStateTask.GetFeatureStates().m_IgnoreList.Clear();
        CHandlerTest::TearDown();
    }
};

TEST_F(SampleIgnoreRun, StreamFillsTheListThenAddsOneAndSwitchesAKind)
{
    // Declared before the socket, whose destructor still tells the link to stop recording.
    CAppPacketPlayerLink link;
    CCapturingClientSocket socket;
    ASSERT_EQ(socket.Init(), 1);
    CIgnoreRunApp app;
    app.player = &link;
    app.table = &table;
    socket.SetEventSink(&app);
    socket.SetPacketPlayer(&link);
    socket.Pretend(2, 2);

    CReplayHost host;
    host.socket = &socket;
    CPacketRecorder& player = CPacketRecorder::Instance();
    player.SetHost(&host);
    ASSERT_EQ(StartPacketPlayback(), 1);
    // The world entry's three requests, whose replies the stream holds back until they are made.
    socket.Request_24_1();
    socket.Request_34_1();
    socket.Request_2_52();
    for (int step = 0; step < 400 && IsPacketPlaying(); ++step) {
        host.nowMs += 200;
        socket.Flush();
        socket.Poll(0);
    }
    StopPacketPlayback();
    // The stream's end moved the player on to the next run: the next test that plays a stream
    // starts from the first again.
    ResetBenchmarkReplay();
    player.SetHost(nullptr);

    const uint32_t visitor = 0x01000040u;
    std::vector<int32_t> listed;
    std::vector<int> kinds;
    for (int i = 0; i < tools::kSampleIgnoreListed; ++i) {
        listed.push_back(tools::SampleIgnoredAt(i, visitor).id);
        kinds.push_back(tools::SampleIgnoredAt(i, visitor).kind);
    }
    ASSERT_EQ(3u, app.replies.size());
    // 14/1: the four characters in order, one of kind 1.
    EXPECT_EQ(1, app.replies[0].id);
    EXPECT_EQ(listed, app.replies[0].ids);
    EXPECT_EQ(kinds, app.replies[0].kinds);
    EXPECT_EQ(1, app.replies[0].kinds[2]);
    // 14/3: a fifth, which becomes the last entry.
    const tools::SampleIgnored added = tools::SampleIgnoredAt(tools::kSampleIgnoreListed, visitor);
    EXPECT_EQ(3, app.replies[1].id);
    EXPECT_EQ(5, app.replies[1].count);
    EXPECT_EQ(added.id, app.replies[1].ids[4]);
    EXPECT_EQ(added.id, app.replies[1].lastId);
    // 14/5: the first character's kind switches and it becomes the last entry.
    EXPECT_EQ(5, app.replies[2].id);
    EXPECT_EQ(5, app.replies[2].count);
    EXPECT_EQ(tools::SampleIgnoreSwitched(), app.replies[2].ids[0]);
    EXPECT_EQ(tools::kSampleIgnoreSwitchedKind, app.replies[2].kinds[0]);
    EXPECT_EQ(tools::SampleIgnoreSwitched(), app.replies[2].lastId);
    EXPECT_EQ(tools::kSampleIgnoreSwitchedKind, app.replies[2].lastKind);

    const CIgnoreList& list = g_GameStateTask.GetFeatureStates().m_IgnoreList;
    EXPECT_STREQ(L"Tamsin", list.GetLastEntry().szName);
    EXPECT_STREQ(L"Wanderer", list.GetEntry(1).szName);
    EXPECT_STREQ(L"Yorick", list.GetEntry(4).szName);
    EXPECT_NE(nullptr, list.Find(static_cast<int32_t>(visitor)));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
