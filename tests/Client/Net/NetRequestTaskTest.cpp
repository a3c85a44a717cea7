// Request router: message filtering, the no-connection report, reply registration and its
// completion by a replayed reply renumbered to this run's serial.
#include "NetTestSupport.h"

#include "Client/Net/PendingRequests.h"
#include "Client/Net/NetRequestTask.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/VectorMath.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

// The window controller the test requests name as their reply target.
constexpr S_TASK_ADDRESS kReplyController{kTaskClassWindowController, 0x50017};

// Stands in the task tree at a chosen address and keeps a copy of each message delivered there, so
// a test can see who was told what.
class CInbox : public CTaskNode
{
public:
    explicit CInbox(S_TASK_ADDRESS address) : CTaskNode(address) { SetFlags(TASK_FLAG_KEPT | TASK_FLAG_UPDATE); }
    int OnMessage(const S_TASK_MESSAGE& msg) override
    {
        received.push_back(msg);
        return 1;
    }
    std::vector<S_TASK_MESSAGE> received;
};

// The router is wired to real pending requests and a capturing socket, while two inboxes under the
// global root play the game state and the window that asked. The socket starts without Init or
// Pretend, so a test that needs a connection must set it up itself.
class RequestRouter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_RootTask.AddChild(&gameState);
        g_RootTask.AddChild(&window);
        router.SetPendingRequests(&pending);
        router.SetSocket(&socket);
    }
    void TearDown() override
    {
        socket.SetPacketPlayer(nullptr); // a test's own player is gone by now
        pending.Clear();
        // The inboxes are members of the fixture but hang under the global root, so they have to
        // leave it before they are destroyed. The posted queue is shared too and is emptied so
        // that no message reaches the next test.
        gameState.Detach();
        window.Detach();
        PostedQueueClear();
    }

    CInbox gameState{kTaskGameState};
    CInbox window{kReplyController};
    CNetRequestTask router;
    CPendingRequests pending;
    CCapturingClientSocket socket;
};

// Lays out the usual request words: 0 and 1 hold the address that wants the reply, 2 the reply's
// sub id, and 3 whether it is delivered at once (1) or posted (0).
S_TASK_MESSAGE RequestMessage(int32_t requestId, int32_t replySubId, int32_t sendNow)
{
    return S_TASK_MESSAGE(kTaskRequestRouter, TASK_KIND_DATA, requestId, kReplyController.nClassCode,
                          kReplyController.nId, replySubId, sendNow, 0);
}

} // namespace

TEST_F(RequestRouter, IsKeptStateTaskOfClassTwelve)
{
    EXPECT_EQ(router.GetClassCode(), kTaskRequestRouter.nClassCode);
    EXPECT_EQ(router.GetId(), kTaskRequestRouter.nId);
    EXPECT_EQ(router.GetPriority(), 1001);
    EXPECT_TRUE(router.HasFlags(TASK_FLAG_KEPT));
}

TEST_F(RequestRouter, MessagesOutsideRequestRangeOrGroupsWithoutHandlerAreIgnored)
{
    // 2047 and 35840 lie just outside the accepted range, 2048 and 35839 are its first and last
    // ids, and 9000 lies inside it. An ignored message still answers 1, so the return value alone
    // does not tell that a request was handled.
    const int32_t subIds[] = {2047, 35840, 9000, 2048, 35839};
    for (int32_t sub : subIds)
        EXPECT_EQ(router.HandleMessage(RequestMessage(sub, 1, 1)), 1) << sub;
    S_TASK_MESSAGE notData = RequestMessage(2051, 1, 1);
    notData.nKind = TASK_KIND_ENABLE;
    EXPECT_EQ(router.HandleMessage(notData), 1);
    EXPECT_EQ(router.GetGroupHandler(8), nullptr);
    EXPECT_EQ(router.GetGroupHandler(-1), nullptr);
    EXPECT_EQ(router.GetGroupHandler(35), nullptr);
    // The socket has no connection here, so a message that got as far as RequireConnection would
    // have left a report in this inbox.
    EXPECT_TRUE(gameState.received.empty());
    EXPECT_EQ(pending.GetCount(), 0u);
}

TEST_F(RequestRouter, MissingConnectionReportsToGameStateAndRegistersNothing)
{
    // The check itself sends the report, and it arrives without the posted queue being run.
    EXPECT_FALSE(router.RequireConnection());
    ASSERT_EQ(gameState.received.size(), 1u);
    const S_TASK_MESSAGE& m = gameState.received[0];
    EXPECT_EQ(m.nKind, 3);
    EXPECT_EQ(m.nSubId, 0);
    EXPECT_EQ(m.anParam[0], 79999);
    EXPECT_EQ(pending.GetCount(), 0u);
}

TEST_F(RequestRouter, ReplyWithoutSubIdIsNotRegistered)
{
    const S_TASK_MESSAGE req = RequestMessage(2051, 0, 1);
    // Serial 5 would be usable, but reply sub id 0 means that nobody waits for an answer. The
    // second attempt turns this around: a valid sub id with the failed serial -1.
    EXPECT_FALSE(router.RegisterReply(5, req, CNetRequestTask::MakeReplyMessage(req)));
    const S_TASK_MESSAGE wanted = RequestMessage(2051, 3, 1);
    EXPECT_FALSE(router.RegisterReply(-1, wanted, CNetRequestTask::MakeReplyMessage(wanted)));
    EXPECT_EQ(pending.GetCount(), 0u);
}

TEST_F(RequestRouter, GroupTwoTakesKindAndSubIdOneWordLater)
{
    S_TASK_MESSAGE req = RequestMessage(2051, 0, 0);
    req.anParam[2] = 3;
    req.anParam[3] = 44;
    req.anParam[4] = 1;
    // The 3 is the index of the word with the reply's sub id; the kind is read from the word
    // before it. RegisterReply's last argument, 4, likewise names the word with the send-now flag.
    const S_TASK_MESSAGE reply = CNetRequestTask::MakeReplyMessage(req, 3);
    EXPECT_EQ(reply.nClassCode, kReplyController.nClassCode);
    EXPECT_EQ(reply.nId, kReplyController.nId);
    EXPECT_EQ(reply.nKind, 3);
    EXPECT_EQ(reply.nSubId, 44);
    ASSERT_TRUE(router.RegisterReply(9, req, reply, 4));
    ASSERT_NE(pending.Find(9), nullptr);
    EXPECT_EQ(pending.Find(9)->nSendNow, 1u);
    EXPECT_EQ(pending.Find(9)->nValue, 2051u);
}

// While a stream plays the wrapper still hands out a serial: the reply context is registered and
// the replayed reply, renumbered to that serial, completes it.
TEST_F(RequestRouter, ReplayedReplyCompletesRequestMadeDuringReplay)
{
    ASSERT_EQ(socket.Init(), 1);
    CFakePlayer player;
    player.playing = true;
    socket.SetPacketPlayer(&player);
    socket.Pretend(2, 2);

    // Completes by the serial found in the record, after the dispatch has renumbered it. With the
    // recorded 256 still in place, no pending request would match and the window would get
    // nothing.
    struct CCompleter : CLoggingApp
    {
        CPendingRequests* pending = nullptr;
        int HandleCategory(int type, int category, int id, int status, S_MSG_HEADER* record) override
        {
            CLoggingApp::HandleCategory(type, category, id, status, record);
            pending->Complete(record->serial, status);
            return 1;
        }
    } app;
    app.pending = &pending;
    app.player = &player;
    socket.SetEventSink(&app);

    const S_TASK_MESSAGE req = RequestMessage(2051, 12, 1);
    const int serial = socket.Request_1_1(1, 2, "acc", "pw", 0);
    ASSERT_EQ(serial, 2);
    // The context must be registered before OnData, which handles the reply within the call. The
    // request asks for delivery at once, so the window has its message as soon as OnData returns.
    ASSERT_TRUE(router.RegisterReply(serial, req, CNetRequestTask::MakeReplyMessage(req)));

    const uint8_t recorded[] = {1, 1, 0x01, 0x00, 0, 1, 5};   // recorded with serial 256
    EXPECT_EQ(socket.OnData(recorded, sizeof recorded), 0);
    ASSERT_EQ(window.received.size(), 1u);
    EXPECT_EQ(window.received[0].nSubId, 12);
    EXPECT_EQ(window.received[0].anParam[6], 1);
    EXPECT_EQ(pending.GetCount(), 0u);
    EXPECT_TRUE(socket.writes.empty());
    socket.Close();
}

TEST_F(RequestRouter, TargetRequestsGoOutWithPositionInThousandths)
{
    ASSERT_EQ(socket.Init(), 1);
    socket.Pretend(2, 1);
    S_VECTOR4 pos = {};
    pos.x = 1.5f;
    pos.y = -2.0009f;
    pos.z = 3.0f;
    pos.w = 1.0f;
    // Each coordinate is multiplied by 1000 and cut toward zero: 1.5 gives 1500 (0x05DC), and
    // -2.0009 gives -2000 (0xFFFFF830), where rounding would give -2001. The w component is not
    // sent.
    EXPECT_EQ(router.SendRequest20_1AtPosition(9, pos), 1);
    EXPECT_EQ(router.SendRequest20_1Secondary(77), 1);
    EXPECT_EQ(router.SendRequest20_16Mode1(), 1);
    EXPECT_EQ(router.SendRequest20_16Mode2(), 1);
    ASSERT_EQ(socket.writes.size(), 4u);
    EXPECT_EQ(socket.writes[0], (Bytes{20, 1, 0, 2, 1, 0, 0, 0, 9, 0, 0, 0x05, 0xDC, 0xFF, 0xFF, 0xF8, 0x30,
                                       0, 0, 0x0B, 0xB8}));
    EXPECT_EQ(socket.writes[1], (Bytes{20, 1, 0, 3, 2, 0, 0, 0, 0x4D, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(socket.writes[2], (Bytes{20, 16, 0, 4, 1}));
    EXPECT_EQ(socket.writes[3], (Bytes{20, 16, 0, 5, 2}));

    // State 3 closes the pretended connection, so the send answers 0. A router that was never
    // given a socket answers 0 as well.
    socket.Pretend(3, 1);
    EXPECT_EQ(router.SendRequest20_16Mode1(), 0);
    CNetRequestTask unwired;
    EXPECT_EQ(unwired.SendRequest20_16Mode2(), 0);
    socket.Close();
}

TEST(InventoryPosition, EquipmentAndBagSlotsMapToPagesAndIndices)
{
    struct Case { int slot, page, index; };
    // Slots 0 to 10 are page 4 with the slot as index. From 11 on, pages hold 20 slots: slot 70 is
    // 70 - 11 = 59, so page 59 / 20 = 2 and index 59 % 20 = 19. The cases sit on both sides of
    // each change of page tested.
    const Case cases[] = {{0, 4, 0}, {10, 4, 10}, {11, 0, 0}, {30, 0, 19}, {31, 1, 0}, {70, 2, 19}};
    for (const Case& c : cases) {
        EXPECT_EQ(InventoryPageOfSlot(c.slot), c.page) << c.slot;
        EXPECT_EQ(InventoryIndexOnPage(c.slot), c.index) << c.slot;
    }
}

}  // namespace CALYXO_TEST_FILE
