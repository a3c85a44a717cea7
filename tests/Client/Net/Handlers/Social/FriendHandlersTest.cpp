// The friend list's messages: the replies of category 13 and the notices of category 140 change
// the game state's friend list, complete the pending request with the operation's code and fire
// the events of group 20; the request router's group 16 checks the list before it sends, answers
// a refusal at once and drives the loading chain.
#include "Client/Net/NetTestSupport.h"
#include "Client/Net/Handlers/HandlerTestSupport.h"

#include "Client/Base/FriendRequests.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Net/Handlers/Social/FriendHandlers.h"
#include "Client/Net/Handlers/RequestGroupHost.h"
#include "Client/Net/NetRequestTask.h"
#include "tools/DataWriters/Messages/FriendMessageWriters.h"

#include <functional>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

// Lies outside 2001 to 2009, the sub-ids of the subscribed events, so Results and Events can sort
// the same asker's messages without overlap.
constexpr int32_t kReplySubId = 77;

// Answers the connection check with yes, so that requests reach their group handlers without a
// real connection.
class CFriendRouter : public CNetRequestTask {
public:
    bool RequireConnection() override { return true; }
};

// Lets a test choose whether the game screen exists. That decides whether an invitation notice is
// announced or declined.
class CScreenHost : public CRecordingHost {
public:
    bool HasInGameScreen() override { return inGame; }
    bool inGame = false;
};

// The reply and notice handlers and the request router share one friend list, one pending store
// and one capturing socket here. A request that a handler raises by itself therefore shows up in
// the same writes as one a test asks for.
class FriendHandlers : public CHandlerTest {
protected:
    void SetUp() override
    {
        CHandlerTest::SetUp();
        // The router checks the program's game state: the handlers work on the same one here.
        List().Clear();
        table.GetContext().pGameState = &g_GameStateTask;
        table.GetContext().pHost = &screenHost;
        router.SetSocket(&socket);
        router.SetPendingRequests(&pending);
        InstallRequestGroups(router);
        Attach(g_RootTask, router);
        socket.Pretend(2, 1);
        // The asker subscribes to events 1 to 9 of the friend group, each under its own sub-id:
        // event 8 arrives as 2008.
        for (uint32_t n = 1; n <= 9; ++n)
            g_EventBus.Subscribe(kEventGroupFriend, n, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, 2000 + static_cast<int32_t>(n)), 1);
    }
    void TearDown() override
    {
        List().Clear();
        pending.Clear();
        // The router is a member of the fixture while the root task is global. It has to be
        // detached before the fixture is destroyed, or the root would keep a pointer to a dead
        // child.
        g_RootTask.RemoveChild(&router);
        CHandlerTest::TearDown();
    }

    static CFriendList& List() { return g_GameStateTask.GetFeatureStates().m_FriendList; }

    // A reply of 0 also blanks the asker's class and id, so the request has nobody to answer. The
    // block travels as a pointer in a payload word and must stay alive during the call.
    void Request(int32_t requestId, const CRequestBlock* block = nullptr, int32_t reply = kReplySubId)
    {
        router.HandleMessage(S_TASK_MESSAGE(kTaskRequestRouter, TASK_KIND_DATA, requestId, reply ? kAsker.nClassCode : 0,
                                            reply ? kAsker.nId : 0, reply, 1, reinterpret_cast<TaskPayloadWord>(block)));
    }

    // The results the asker received, in order (payload word 6), and the events as 2000 + n.
    std::vector<int> Results() const
    {
        std::vector<int> out;
        for (const S_TASK_MESSAGE& m : asker.received)
            if (m.nSubId == kReplySubId)
                out.push_back(static_cast<int>(m.anParam[kPendingResultParam]));
        return out;
    }
    std::vector<int> Events() const
    {
        std::vector<int> out;
        // Both bounds are exclusive, which leaves 2001 to 2009. Subtracting 2000 gives back the
        // event number.
        for (const S_TASK_MESSAGE& m : asker.received)
            if (m.nSubId > 2000 && m.nSubId < 2010)
                out.push_back(m.nSubId - 2000);
        return out;
    }

    // Takes a message the way the client would: decode the bytes into the record type R, then hand
    // the record to the handler table under its own category and id.
    template <class R>
    int ReceiveBytes(const Bytes& bytes)
    {
        auto record = std::make_unique<R>();
        ConstructRecord(*record);
        // A negative result means that the bytes did not decode. The expectation records the
        // failure but does not stop the helper.
        EXPECT_GE(DecodeRecord(*record, bytes.data(), static_cast<int>(bytes.size())), 0);
        // Only replies carry a status. A notice is given 1, so it takes the same path as a
        // successful reply.
        const int status = R::kFamily == ERecordFamily::Reply ? record->status : 1;
        return table.HandleCategory(status == 1 ? 4 : 5, record->category, record->id, status, record.get());
    }

    // Puts bare ids on the list. Names, groups and other details are not set this way.
    void Fill(std::vector<int32_t> ids)
    {
        List().ApplyIdList(ids.data(), static_cast<int>(ids.size()));
    }

    // The serial stands in bytes 2 and 3, high byte first: 0x01 0x2D gives 301.
    static uint16_t SerialOf(const Bytes& w) { return static_cast<uint16_t>((w[2] << 8) | w[3]); }

    CFriendRouter router;
    CCapturingClientSocket socket;
    CScreenHost screenHost;
};

TEST_F(FriendHandlers, RepliesChangeTheListAndCompleteWithTheOperationsCode)
{
    // Each case prepares the list, builds a reply for the serial it is given, feeds it to the
    // handler, and names the code the requester must hear. The check then looks at the list that
    // is left.
    struct S_CASE {
        const char* what;
        std::function<void()> before;
        std::function<Bytes(uint16_t)> reply;
        std::function<int(const Bytes&)> receive;
        int result;
        std::function<void()> check;
    };
    // The argument is a typed null pointer that is never dereferenced. It only carries the record
    // type into the lambda, where remove_pointer_t recovers it for ReceiveBytes.
    auto receive = [this](auto* tag) {
        return [this, tag](const Bytes& b) { return ReceiveBytes<std::remove_pointer_t<decltype(tag)>>(b); };
    };
    // The result is either the reply's own status or a code from the list. A reply with status 1
    // can still end in a refusal when the list does not fit it, as for status 1 without an
    // invitation, while the server's 1409 is passed on unchanged.
    const S_CASE cases[] = {
        {"2 stores the invited id", [] {}, [](uint16_t s) { return tools::WriteFriendAddByNameReply(s, 1, 55); },
         receive(static_cast<S_RES_13_2*>(nullptr)), 1,
         [] { EXPECT_EQ(55, List().GetPendingAdd().nId); EXPECT_EQ(CFriendList::kFlagAddPending, List().GetFlags()); }},
        {"3 without an invitation", [] {}, [](uint16_t s) { return tools::WriteFriendStatusReply(3, s, 1); },
         receive(static_cast<S_RES_13_3*>(nullptr)), CFriendList::kRefused, [] {}},
        {"5 adds the inviter", [] { List().OnIncomingWithName(66, "Ines", 4); },
         [](uint16_t s) { return tools::WriteFriendAcceptReply(s, 1, 1, {400, 2, 31}); },
         receive(static_cast<S_RES_13_5*>(nullptr)), 1,
         [] {
             // The new friend is put together from two sources: id 66 and the name come from the
             // invitation stored earlier, the three values 400, 2 and 31 from the reply. The
             // invitation has to be on the list before the reply arrives.
             const S_FRIEND_ENTRY* e = List().FindFriend(66);
             ASSERT_NE(nullptr, e);
             EXPECT_STREQ(L"Ines", e->szName);
             EXPECT_EQ(400, e->nValueA);
             EXPECT_EQ(2, e->nValueB);
             EXPECT_EQ(31, e->nValueC);
             // Accepting uses up the invitation, so no flag is left standing.
             EXPECT_EQ(0u, List().GetFlags());
         }},
        {"5 of an existing friend", [this] { Fill({66}); List().OnIncomingWithName(66, "Ines", 4); },
         [](uint16_t s) { return tools::WriteFriendAcceptReply(s, 1, 0, {}); },
         receive(static_cast<S_RES_13_5*>(nullptr)), CFriendList::kAlreadyFriend, [] {}},
        {"6 removes the kept friend", [this] { Fill({70, 71}); },
         [](uint16_t s) { return tools::WriteFriendStatusReply(6, s, 1); }, receive(static_cast<S_RES_13_6*>(nullptr)),
         1, [] { EXPECT_EQ(nullptr, List().FindFriend(70)); EXPECT_EQ(70, List().GetLastChanged().nId); }},
        {"7 moves the kept friend", [this] { Fill({70}); }, [](uint16_t s) { return tools::WriteFriendStatusReply(7, s, 1); },
         receive(static_cast<S_RES_13_7*>(nullptr)), 1, [] { EXPECT_EQ(3, List().FindFriend(70)->nGroup); }},
        {"a failure status changes nothing", [this] { Fill({70}); },
         [](uint16_t s) { return tools::WriteFriendStatusReply(6, s, 1409); }, receive(static_cast<S_RES_13_6*>(nullptr)),
         1409, [] { EXPECT_NE(nullptr, List().FindFriend(70)); }},
        {"14 keeps the names and succeeds", [] {},
         [](uint16_t s) { return tools::WriteFriendGroupNamesReply(s, 1, {"Harbour", "", "Old friends"}); },
         receive(static_cast<S_RES_13_14*>(nullptr)), 1,
         [] {
             // Group names are cut to 8 characters: "Old friends" is kept as "Old frie". An empty
             // name is stored as empty and does not shift the ones after it.
             EXPECT_STREQ(L"Harbour", List().GetGroup(0).szName);
             EXPECT_STREQ(L"", List().GetGroup(1).szName);
             EXPECT_STREQ(L"Old frie", List().GetGroup(2).szName);
         }},
    };
    // Each case takes the next serial, starting with 301. The pending store is not emptied between
    // cases, so different serials keep a reply from completing another case's request.
    uint16_t serial = 300;
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        List().Clear();
        asker.received.clear();
        c.before();
        ++serial;
        // The kept payload words of 13/6 and 13/7 (friend id; group and friend id).
        const bool move = std::string(c.what).find("7 ") == 0;
        // Replies 6 and 7 carry no friend id, so the handler must take it from the words filed
        // with the request. The move case files group 3 and then friend 70; the other cases file
        // 70 and 0.
        pending.AddWithMessage(serial, 0, S_TASK_MESSAGE(kAsker, TASK_KIND_DATA, kReplySubId, move ? 3 : 70, move ? 70 : 0), 1);
        c.receive(c.reply(serial));
        // Compares the whole list of results, so a second answer to the same request would fail as
        // well.
        EXPECT_EQ(std::vector<int>{c.result}, Results());
        c.check();
    }
}

TEST_F(FriendHandlers, NoticesFireTheirEventOrTheRefusal)
{
    struct S_CASE {
        const char* what;
        std::function<void()> before;
        std::function<int()> receive;
        int event;
    };
    // Event 1 stands for a notice the list refuses. The same online notice for id 80 gives event 8
    // when 80 is a friend and event 1 when it is a stranger, and an answer notice without an own
    // request gives 1 too.
    const S_CASE cases[] = {
        {"10 comes online", [this] { Fill({80}); },
         [this] { return ReceiveBytes<S_NTF_140_10>(tools::WriteFriendOnlineNotice(80, 5, 9)); }, 8},
        {"10 for a stranger", [] {}, [this] { return ReceiveBytes<S_NTF_140_10>(tools::WriteFriendOnlineNotice(80, 5, 9)); }, 1},
        {"9 goes offline", [this] { Fill({80}); }, [this] { return ReceiveBytes<S_NTF_140_9>(tools::WriteFriendIdNotice(9, 80)); }, 9},
        {"6 removes", [this] { Fill({80}); }, [this] { return ReceiveBytes<S_NTF_140_6>(tools::WriteFriendIdNotice(6, 80)); }, 7},
        {"6 for a stranger", [] {}, [this] { return ReceiveBytes<S_NTF_140_6>(tools::WriteFriendIdNotice(6, 80)); }, 1},
        {"3 withdraws", [] { List().OnIncomingWithName(81, "Ola", 3); },
         [this] { return ReceiveBytes<S_NTF_140_3>(tools::WriteFriendAskWithdrawnNotice()); }, 4},
        {"4 without an own request", [] {}, [this] { return ReceiveBytes<S_NTF_140_4>(tools::WriteFriendAskAnsweredNotice(254)); }, 1},
        {"4 ends the own request", [] { List().ApplyAddByNameReply(true, 90); },
         [this] { return ReceiveBytes<S_NTF_140_4>(tools::WriteFriendAskAnsweredNotice(254)); }, 5},
        {"5 adds the asked character", [] { List().ApplyAddByNameReply(true, 90); },
         [this] { return ReceiveBytes<S_NTF_140_5>(tools::WriteFriendAskAcceptedNotice({3, 1, 4}, 1)); }, 6},
        {"2 with the game screen", [this] { screenHost.inGame = true; },
         [this] { return ReceiveBytes<S_NTF_140_2>(tools::WriteFriendAskedByNameNotice(91, "Pia")); }, 2},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        List().Clear();
        asker.received.clear();
        // Reset before the case's own preparation runs, because the last case switches the game
        // screen on there.
        screenHost.inGame = false;
        c.before();
        // The handler returns 1 for refused notices too. Only the event tells the two outcomes
        // apart.
        EXPECT_EQ(1, c.receive());
        EXPECT_EQ(std::vector<int>{c.event}, Events());
    }
    // The loop clears the list at the start of a case, not at its end, so the invitation of the
    // last case is still there to look at.
    EXPECT_STREQ(L"Pia", List().GetIncoming().szName);
    EXPECT_EQ(CFriendList::kFlagIncoming, List().GetFlags());
}

TEST_F(FriendHandlers, InvitationWithoutTheGameScreenIsDeclinedByTheClient)
{
    screenHost.inGame = false;
    EXPECT_EQ(1, ReceiveBytes<S_NTF_140_2>(tools::WriteFriendAskedByNameNotice(91, "Pia")));
    ASSERT_EQ(1u, socket.writes.size());
    // The answer is sent by the notice handler itself. No request was made through the router by
    // this test.
    EXPECT_EQ(tools::WriteFriendAnswerRequest(SerialOf(socket.writes[0]), kFriendAutomaticRefusal), socket.writes[0]);
    // Event 1, the refusal, takes the place of event 2, which the same notice fires when the game
    // screen is there.
    EXPECT_EQ(std::vector<int>{1}, Events());
    // Nobody waits for that reply.
    EXPECT_EQ(nullptr, pending.Find(SerialOf(socket.writes[0])));
}

TEST_F(FriendHandlers, RouterSendsEachRequestWithItsBlock)
{
    static const wchar_t kName[] = L"Wena";
    struct S_CASE {
        const char* what;
        int32_t requestId;
        std::function<void()> before;
        CRequestBlock block;
        std::function<Bytes(uint16_t)> expected;
    };
    // Some requests need the list in a certain state before they are sent: cancelling needs an add
    // under way, answering and accepting need an invitation. The move case passes 0x102 as its
    // group and expects 2, the low byte.
    const S_CASE cases[] = {
        {"16386", kFriendRequestAddByName, [] {}, CRequestBlock().AddAddress(kName),
         [](uint16_t s) { return tools::WriteFriendNameRequest(s, "Wena"); }},
        {"16387", kFriendRequestAddById, [] {}, CRequestBlock().AddWord(0x01000020),
         [](uint16_t s) { return tools::WriteFriendIdRequest(1, s, 0x01000020); }},
        {"16388", kFriendRequestCancelAdd, [] { List().ApplyAddByNameReply(true, 9); }, {},
         [](uint16_t s) { return tools::WriteFriendEmptyRequest(3, s); }},
        {"16389", kFriendRequestAnswer, [] { List().OnIncomingWithName(9, "A", 1); }, CRequestBlock().AddWord(254),
         [](uint16_t s) { return tools::WriteFriendAnswerRequest(s, 254); }},
        {"16390", kFriendRequestAccept, [] { List().OnIncomingWithName(9, "A", 1); }, {},
         [](uint16_t s) { return tools::WriteFriendEmptyRequest(5, s); }},
        {"16391", kFriendRequestRemove, [] {}, CRequestBlock().AddWord(44), [](uint16_t s) { return tools::WriteFriendIdRequest(6, s, 44); }},
        {"16394", kFriendRequestGroupNames, [] {}, CRequestBlock(), [](uint16_t s) { return tools::WriteFriendEmptyRequest(14, s); }},
        {"16395", kFriendRequestMove, [] {}, CRequestBlock().AddWords({0x102, 44}), [](uint16_t s) { return tools::WriteFriendMoveRequest(s, 2, 44); }},
        {"16397", kFriendRequestIdList, [] {}, CRequestBlock(), [](uint16_t s) { return tools::WriteFriendEmptyRequest(11, s); }},
        {"16398", kFriendRequestDetailPass, [this] { Fill({5, 6}); }, {},
         [](uint16_t s) { return tools::WriteFriendIdsRequest(12, s, {5, 6}); }},
        {"16400", kFriendRequestStatusPass,
         [this] {
             // Starting and finishing a paging pass marks the list as loaded, which a status pass
             // requires. It also starts a waiting time, so the timer is set to 0 to let the next
             // pass go out at once.
             Fill({5});
             List().StartPaging();
             List().FinishPaging();
             List().SetRefreshTimer(0.0f);
         },
         CRequestBlock(), [](uint16_t s) { return tools::WriteFriendIdsRequest(13, s, {5}); }},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        List().Clear();
        socket.writes.clear();
        asker.received.clear();
        c.before();
        Request(c.requestId, &c.block);
        ASSERT_EQ(1u, socket.writes.size());
        const uint16_t serial = SerialOf(socket.writes[0]);
        EXPECT_EQ(c.expected(serial), socket.writes[0]);
        const S_PENDING_REQUEST* filed = pending.Find(serial);
        ASSERT_NE(nullptr, filed);
        // The pending record also keeps the request id, so it shows which request the reply will
        // belong to.
        EXPECT_EQ(static_cast<uint32_t>(c.requestId), filed->nValue);
        // A request that was sent gives no result yet. The answer comes with the reply.
        EXPECT_TRUE(Results().empty());
        // A name asked for with a reply wanted becomes the outgoing request's name.
        if (c.requestId == kFriendRequestAddByName) {
            EXPECT_STREQ(kName, List().GetPendingAdd().szName);
        }
    }
}

TEST_F(FriendHandlers, RefusedRequestAnswersWithItsCodeThenWithZero)
{
    struct S_CASE {
        const char* what;
        int32_t requestId;
        std::function<void()> before;
        int code;
    };
    // Each case sets up the one list state that forbids the request. The second column is what is
    // asked for, the last the code the list gives as its reason.
    const S_CASE cases[] = {
        {"16387 at 100 friends", kFriendRequestAddById,
         [this] {
             std::vector<int32_t> ids;
             // Ids 100 to 199 make exactly 100 friends, at which the list counts as full.
             for (int i = 0; i < 100; ++i)
                 ids.push_back(100 + i);
             Fill(ids);
         },
         CFriendList::kListFull},
        {"16387 while an add is under way", kFriendRequestAddById, [] { List().ApplyAddByNameReply(true, 5); },
         CFriendList::kAddUnderWay},
        {"16388 without an add", kFriendRequestCancelAdd, [] {}, CFriendList::kRefused},
        {"16389 without an invitation", kFriendRequestAnswer, [] {}, CFriendList::kNoIncoming},
        {"16390 without an invitation", kFriendRequestAccept, [] {}, CFriendList::kNoIncoming},
        {"16397 once loaded", kFriendRequestIdList, [] { List().StartPaging(); List().FinishPaging(); }, CFriendList::kRefused},
        {"16400 right after a pass", kFriendRequestStatusPass, [] { List().StartPaging(); List().FinishPaging(); },
         CFriendList::kRefused},
        {"16400 before the list is loaded", kFriendRequestStatusPass, [] {}, CFriendList::kRefused},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        List().Clear();
        socket.writes.clear();
        asker.received.clear();
        c.before();
        // Every case passes the same block with one valid word, so a refusal comes from the state
        // of the list and not from a missing argument.
        const CRequestBlock block = CRequestBlock().AddWord(0x01000020);
        Request(c.requestId, &block);
        EXPECT_TRUE(socket.writes.empty());
        // The asker hears twice: first the list's reason, then the router's 0 for a request that
        // sent nothing. A requester has to cope with both, in this order.
        EXPECT_EQ((std::vector<int>{c.code, 0}), Results());
    }
}

TEST_F(FriendHandlers, RenameRequestSendsAndQueuesAtMostFour)
{
    static const wchar_t* const kNames[5] = {L"One", L"Two", L"Three", L"Four", L"Five"};
    // The count word says 2 x renames: five (group, name) pairs follow it.
    CRequestBlock block;
    // Each pair is a group number and the address of its new name, for groups 0 to 4.
    for (int i = 0; i < 5; ++i)
        block.AddWord(i).AddAddress(kNames[i]);
    Request(kFriendRequestRename, &block, 0);
    ASSERT_EQ(1u, socket.writes.size());
    const uint16_t serial = SerialOf(socket.writes[0]);
    // The fifth pair is dropped without an error; the first four are sent in their order.
    EXPECT_EQ(tools::WriteFriendRenameRequest(serial, {{0, "One"}, {1, "Two"}, {2, "Three"}, {3, "Four"}}), socket.writes[0]);
    EXPECT_EQ(4, List().GetRenameCount());
    // Filed even though nobody waits: its reply applies the renames.
    ASSERT_NE(nullptr, pending.Find(serial));
    // The reply holds only a status, so the new names must come from the renames queued when the
    // request was sent.
    ReceiveBytes<S_RES_13_8>(tools::WriteFriendStatusReply(8, serial, 1));
    EXPECT_STREQ(L"Four", List().GetGroup(3).szName);
    // Group 4 keeps its empty name, since "Five" was never queued.
    EXPECT_STREQ(L"", List().GetGroup(4).szName);
    // Applying the renames empties the queue, so they cannot be applied again by a later reply.
    EXPECT_EQ(0, List().GetRenameCount());
}

TEST_F(FriendHandlers, LoadingChainPagesDetailsAndEndsWithTheWindowsCommand)
{
    // Twelve ids, 500 to 511, need two detail pages: one of ten and one of two.
    std::vector<int32_t> ids;
    for (int i = 0; i < 12; ++i)
        ids.push_back(500 + i);
    // Stands in for the friend panel and records what the loading chain sends to it. It is a local
    // object, so it must leave the global root task before the test returns.
    CRecordingNode panel{kTaskHudFriendPanel, nullptr, "friend panel"};
    Attach(g_RootTask, panel);
    ReceiveBytes<S_RES_13_11>(tools::WriteFriendIdListReply(0, 1, ids));
    EXPECT_EQ(12, List().GetTotal());
    // A failing ASSERT returns from the test at once. The panel is detached first in that case, or
    // the root task would keep a pointer to a destroyed local.
    if (socket.writes.size() != 1u)
        g_RootTask.RemoveChild(&panel);
    ASSERT_EQ(1u, socket.writes.size());
    // The id list reply alone sets off the first detail request; no further request is made by the
    // test. It asks for the first ten ids, 500 to 509.
    EXPECT_EQ(tools::WriteFriendIdsRequest(12, SerialOf(socket.writes[0]), std::vector<int32_t>(ids.begin(), ids.begin() + 10)),
              socket.writes[0]);
    std::vector<tools::FriendDetail> page(10);
    for (int i = 0; i < 10; ++i) {
        page[static_cast<size_t>(i)].id = ids[static_cast<size_t>(i)];
        // Groups repeat 0 to 3, so friend 503, at index 3, gets group 3 and the name "F3".
        page[static_cast<size_t>(i)].group = static_cast<uint8_t>(i % 4);
        page[static_cast<size_t>(i)].name = "F" + std::to_string(i);
    }
    ReceiveBytes<S_RES_13_12>(tools::WriteFriendDetailsReply(0, 1, page));
    if (socket.writes.size() != 2u)
        g_RootTask.RemoveChild(&panel);
    ASSERT_EQ(2u, socket.writes.size());
    // Each details reply asks for the next page, here the two ids that were left.
    EXPECT_EQ(tools::WriteFriendIdsRequest(12, SerialOf(socket.writes[1]), {510, 511}), socket.writes[1]);
    // Having asked for the last page is not enough: the list counts as loaded only when that
    // page's reply has arrived.
    EXPECT_FALSE(List().IsLoaded());
    // The reply is empty although two ids were asked for. It still ends the chain, with no third
    // request.
    ReceiveBytes<S_RES_13_12>(tools::WriteFriendDetailsReply(0, 1, {}));
    EXPECT_EQ(2u, socket.writes.size());
    EXPECT_TRUE(List().IsLoaded());
    EXPECT_EQ(3, List().FindFriend(503)->nGroup);
    EXPECT_STREQ(L"F3", List().FindFriend(503)->szName);
    // The last page request went out with nothing left: the panel hears of it with result 0.
    g_RootTask.RemoveChild(&panel);
    ASSERT_FALSE(panel.received.empty());
    // The end of loading is the last message the panel got. Its record can still be read after it
    // was detached.
    EXPECT_EQ(kFriendDetailsLoadedCommand, panel.received.back().nSubId);
    EXPECT_EQ(0, panel.received.back().anParam[kPendingResultParam]);
}

TEST_F(FriendHandlers, EmptyIdListTellsThePanelAtOnce)
{
    CRecordingNode panel{kTaskHudFriendPanel, nullptr, "friend panel"};
    Attach(g_RootTask, panel);
    // With no ids there are no details to ask for, so the same reply marks the list as loaded and
    // tells the panel without sending anything.
    ReceiveBytes<S_RES_13_11>(tools::WriteFriendIdListReply(0, 1, {}));
    g_RootTask.RemoveChild(&panel);
    ASSERT_FALSE(panel.received.empty());
    EXPECT_EQ(kFriendDetailsLoadedCommand, panel.received.front().nSubId);
    EXPECT_TRUE(List().IsLoaded());
    EXPECT_TRUE(socket.writes.empty());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
