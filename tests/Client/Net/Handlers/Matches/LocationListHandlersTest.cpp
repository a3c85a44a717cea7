// The location list of category 31 through its replies and the request router's group 12: the
// fetch from reply 31/2 through the batch requests to reply 31/3, the detail request of one
// record and its reply, and the events of group 16.
#include "Client/Net/Handlers/RequestGroupTestSupport.h"

#include "Client/Base/EventIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/GameState/Category31State.h"
#include "Client/Net/Handlers/Matches/LocationListHandlers.h"
#include "Client/Net/Messages/Category31.h"
#include "tools/DataWriters/Messages/LocationListMessageWriters.h"

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

constexpr int32_t kGroup12 = 12 * 1024;
constexpr int32_t kReplySubId = 66;

// The request router as the list reaches it: hands every message to the router under test, so
// that the batch requests land in the capturing socket.
class CForwardingRouter : public CTaskNode {
public:
    explicit CForwardingRouter(CNetRequestTask& router)
        : CTaskNode(kTaskRequestRouter.nClassCode, kTaskRequestRouter.nId), m_Router(router)
    {
    }
    int OnMessage(const S_TASK_MESSAGE& msg) override { return m_Router.HandleMessage(msg); }

private:
    CNetRequestTask& m_Router;
};

std::vector<int32_t> Range(int32_t first, int n)
{
    std::vector<int32_t> v;
    for (int i = 0; i < n; ++i)
        v.push_back(first + i);
    return v;
}

class LocationListHandlers : public CRequestGroupTest {
protected:
    void SetUp() override
    {
        CRequestGroupTest::SetUp();
        Attach(g_RootTask, forwarder);
        for (const S_EVENT_ID& e : {kEventLocationRecords, kEventLocationFetchStep})
            g_EventBus.Subscribe(e, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 1600 + e.nEvent), 1);
        g_GameStateTask.GetFeatureStates().m_Category31.Reset();
    }
    void TearDown() override
    {
        g_EventBus.Clear();
        g_GameStateTask.GetFeatureStates().m_Category31.Reset();
        CRequestGroupTest::TearDown();
    }
    // The list the replies fill (the handlers' game state).
    CCategory31State& List() { return game->GetFeatureStates().m_Category31; }
    // The list the router reads (the program's game state).
    static CCategory31State& RouterList() { return g_GameStateTask.GetFeatureStates().m_Category31; }
    std::vector<int32_t> Events()
    {
        std::vector<int32_t> events;
        for (const S_TASK_MESSAGE& m : asker.received)
            if (m.nSubId >= 1600 && m.nSubId < 1700)
                events.push_back(m.nSubId - 1600);
        return events;
    }
    static std::vector<tools::LocationEntry> Entries(int n, int32_t first)
    {
        std::vector<tools::LocationEntry> v(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            v[static_cast<size_t>(i)].e1 = first + i;
            v[static_cast<size_t>(i)].name1 = "Ford";
            v[static_cast<size_t>(i)].name2 = "Shallow";
        }
        return v;
    }

    CForwardingRouter forwarder{router};
    CRecordingNode gameState{kTaskGameState, nullptr, "game state"};
};

} // namespace

// Reply 31/2 with 25 codes: three batch requests of 10, 10 and 5 codes of its kind, one after
// each reply 31/3; the step after the third ends the fetch.
TEST_F(LocationListHandlers, FetchAsksForTwentyFiveCodesTenTenAndFive)
{
    const CRequestBlock filter = CRequestBlock().AddWords({11, 0x10002, 3, 0x101, 2, 3, 4, 5});
    SendBlock(kGroup12 + 3, &filter, kReplySubId);
    ASSERT_EQ(1u, socket.writes.size());
    const uint16_t serial = SerialOf(socket.writes[0]);
    tools::LocationFilter sent;
    sent.value1 = 11;
    sent.value2 = 2;
    sent.value3 = 3;
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    std::copy(std::begin(bytes), std::end(bytes), sent.b);
    EXPECT_EQ(tools::WriteLocationFetchRequest(serial, sent), socket.writes[0]);
    EXPECT_EQ(0, RouterList().m_nFinished) << "the fetch request starts a fetch";
    List().m_nFinished = 0;

    EXPECT_EQ(1, Receive<S_RES_31_2>(tools::WriteLocationFetchReply(serial, 1, Range(500, 25), 7)));
    EXPECT_EQ(0u, pending.GetCount());
    ASSERT_EQ(2u, socket.writes.size());
    EXPECT_EQ(tools::WriteLocationBatchRequest(SerialOf(socket.writes[1]), 7, Range(500, 10)), socket.writes[1]);
    EXPECT_EQ(1, Receive<S_RES_31_3>(tools::WriteLocationRecordsReply(0, 1, 0, Entries(10, 1))));
    ASSERT_EQ(3u, socket.writes.size());
    EXPECT_EQ(tools::WriteLocationBatchRequest(SerialOf(socket.writes[2]), 7, Range(510, 10)), socket.writes[2]);
    EXPECT_EQ(1, Receive<S_RES_31_3>(tools::WriteLocationRecordsReply(0, 1, 0, Entries(10, 11))));
    ASSERT_EQ(4u, socket.writes.size());
    EXPECT_EQ(tools::WriteLocationBatchRequest(SerialOf(socket.writes[3]), 7, Range(520, 5)), socket.writes[3]);
    EXPECT_EQ(0, List().m_nFinished);
    EXPECT_EQ(1, Receive<S_RES_31_3>(tools::WriteLocationRecordsReply(0, 1, 0, Entries(5, 21))));
    EXPECT_EQ(4u, socket.writes.size());
    EXPECT_EQ(1, List().m_nFinished);
    EXPECT_EQ(25, List().m_nRecordsReceived);
    EXPECT_EQ(25, List().m_Records[24].nValue1);
    EXPECT_STREQ(L"Ford", List().m_Records[24].szName);
    EXPECT_STREQ(L"Shallow", List().m_Records[24].szText);
    // The asker had its reply to the fetch request, then the events: (16, 6) after 31/2 and
    // (16, 4), (16, 6) after every 31/3.
    EXPECT_EQ(std::vector<int32_t>({6, 4, 6, 4, 6, 4, 6}), Events());
}

// A fetch request the socket could not send leaves the list finished and files nothing; the next
// attempt sends and starts the fetch.
TEST_F(LocationListHandlers, UnsentFetchRequestLeavesTheListFinishedForTheNextAttempt)
{
    const CRequestBlock filter = CRequestBlock().AddWords({11, 2, 3, 1, 2, 3, 4, 5});
    socket.refuseWrites = true;
    SendBlock(kGroup12 + 3, &filter, kReplySubId);
    EXPECT_TRUE(socket.writes.empty());
    EXPECT_EQ(1, RouterList().m_nFinished);
    EXPECT_EQ(0u, pending.GetCount());

    socket.refuseWrites = false;
    SendBlock(kGroup12 + 3, &filter, kReplySubId);
    ASSERT_EQ(1u, socket.writes.size());
    EXPECT_EQ(0, RouterList().m_nFinished);
    EXPECT_EQ(1u, pending.GetCount());
}

TEST_F(LocationListHandlers, FailedBatchReplyEndsTheFetch)
{
    List().m_nFinished = 0;
    Receive<S_RES_31_2>(tools::WriteLocationFetchReply(4, 1, Range(500, 25), 7));
    ASSERT_EQ(1u, socket.writes.size());
    EXPECT_EQ(1, Receive<S_RES_31_3>(tools::WriteLocationRecordsReply(0, 3, 0, {})));
    EXPECT_EQ(1u, socket.writes.size());
    EXPECT_EQ(1, List().m_nFinished);
    EXPECT_EQ(0, List().m_nRecordsReceived);
    EXPECT_EQ(std::vector<int32_t>({6, 6}), Events()) << "no (16, 4) for a failed batch";
}

// A batch arriving when 100 records are in appends nothing, asks for nothing and ends the fetch.
TEST_F(LocationListHandlers, BatchAtOneHundredRecordsEndsTheFetch)
{
    Receive<S_RES_31_2>(tools::WriteLocationFetchReply(4, 1, Range(500, 200), 7));
    List().m_nRecordsReceived = 100;
    List().m_nFinished = 0;
    const size_t writes = socket.writes.size();
    Receive<S_RES_31_3>(tools::WriteLocationRecordsReply(0, 1, 0, Entries(3, 900)));
    EXPECT_EQ(writes, socket.writes.size());
    EXPECT_EQ(100, List().m_nRecordsReceived);
    EXPECT_EQ(1, List().m_nFinished);
}

// Reply 31/1 keeps the codes; reply 31/1 that failed changes nothing. Neither completes.
TEST_F(LocationListHandlers, CodesReplyKeepsTheCountOnlyWithStatusOne)
{
    File(5, kReplySubId);
    Receive<S_RES_31_1>(tools::WriteLocationCodesReply(5, 1, {1, 2, 3}));
    EXPECT_EQ(3, List().m_nCodeCount);
    Receive<S_RES_31_1>(tools::WriteLocationCodesReply(5, 2, {}));
    EXPECT_EQ(3, List().m_nCodeCount);
    EXPECT_EQ(1u, pending.GetCount());
}

// Request 12293 names a record by its index: only indexes of the table go out, with the fetch's
// kind and the record's first value, and the reply fills that record.
TEST_F(LocationListHandlers, DetailRequestNamesAnExistingRecordAndItsReplyFillsIt)
{
    RouterList().m_nFetchKind = 7;
    RouterList().m_Records[42].nValue1 = 0x2A2A;
    const struct {
        int32_t index;
        size_t writes;
    } cases[] = {{100, 0}, {-1, 0}, {1000, 0}, {42, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        socket.writes.clear();
        const CRequestBlock block = CRequestBlock().AddWord(c.index);
        SendBlock(kGroup12 + 5, &block, kReplySubId);
        EXPECT_EQ(c.writes, socket.writes.size());
    }
    ASSERT_EQ(1u, socket.writes.size());
    const uint16_t serial = SerialOf(socket.writes[0]);
    EXPECT_EQ(tools::WriteLocationDetailRequest(serial, 7, 0x2A2A), socket.writes[0]);
    ASSERT_EQ(1u, pending.GetCount());
    List().m_nWaitingForDetails = 1;
    EXPECT_EQ(1, Receive<S_RES_31_4>(tools::WriteLocationDetailReply(serial, 1, "Ford", "Shallow water")));
    EXPECT_EQ(CCategory31State::kRecordDetailed, List().m_Records[42].nState);
    EXPECT_STREQ(L"Ford", List().m_Records[42].szSecondName);
    EXPECT_STREQ(L"Shallow water", List().m_Records[42].szLongText);
    EXPECT_EQ(0, List().m_nWaitingForDetails);
    EXPECT_EQ(0u, pending.GetCount());
    ASSERT_FALSE(asker.received.empty());
    EXPECT_EQ(kReplySubId, asker.received.back().nSubId);
    EXPECT_EQ(1, static_cast<int32_t>(asker.received.back().anParam[6]));
}

TEST_F(LocationListHandlers, FailedDetailReplyMarksTheRecordAndUnknownSerialsAreIgnored)
{
    File(9, kReplySubId, 0, 3);
    Receive<S_RES_31_4>(tools::WriteLocationDetailReply(9, 4, "", ""));
    EXPECT_EQ(CCategory31State::kRecordFailed, List().m_Records[3].nState);
    Receive<S_RES_31_4>(tools::WriteLocationDetailReply(10, 1, "x", "y"));
    for (const S_CATEGORY31_RECORD& r : List().m_Records)
        EXPECT_NE(CCategory31State::kRecordDetailed, r.nState);
}

// Request 12290 asks for the codes and files nothing; 12292 sends its block's codes.
TEST_F(LocationListHandlers, CodesAndBatchRequestsFileNothing)
{
    SendBlock(kGroup12 + 2, nullptr, kReplySubId);
    ASSERT_EQ(1u, socket.writes.size());
    EXPECT_EQ(tools::WriteLocationCodesRequest(SerialOf(socket.writes[0])), socket.writes[0]);
    const int32_t codes[3] = {5, 6, 7};
    const CRequestBlock batch = CRequestBlock().AddWord(0x102).AddAddress(codes).AddWord(3);
    SendBlock(kGroup12 + 4, &batch, kReplySubId);
    ASSERT_EQ(2u, socket.writes.size());
    EXPECT_EQ(tools::WriteLocationBatchRequest(SerialOf(socket.writes[1]), 2, {5, 6, 7}), socket.writes[1]);
    const CRequestBlock tooMany = CRequestBlock().AddWord(2).AddAddress(codes).AddWord(11);
    SendBlock(kGroup12 + 4, &tooMany, kReplySubId);
    ASSERT_EQ(3u, socket.writes.size());
    EXPECT_EQ(tools::WriteLocationBatchRequest(SerialOf(socket.writes[2]), 2, {}), socket.writes[2]);
    EXPECT_EQ(0u, pending.GetCount());
}

// Without a connection no request of group 12 goes out and the game state hears 79999.
TEST_F(LocationListHandlers, DisconnectedRequestsReachNoSender)
{
    Attach(g_RootTask, gameState);
    router.connected = false;
    socket.Pretend(0, 2);
    const CRequestBlock block = CRequestBlock().AddWords({1, 2, 3, 4, 5, 6, 7, 8});
    for (int32_t sub : {2, 3, 4, 5})
        SendBlock(kGroup12 + sub, &block, kReplySubId);
    EXPECT_TRUE(socket.writes.empty());
    ASSERT_EQ(4u, gameState.received.size());
    EXPECT_EQ(CNetRequestTask::kNoConnectionReport, static_cast<int32_t>(gameState.received[0].anParam[0]));
}

}  // namespace CALYXO_TEST_FILE
