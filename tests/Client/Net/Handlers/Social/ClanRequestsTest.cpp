// The request router's group 10 on a connected socket: each clan request id's argument block
// becomes its category-9 request's bytes, the reply is filed under the serial with its context,
// and a request that sends nothing answers its requester with 0 at once.
#include "Client/Net/Handlers/RequestGroupTestSupport.h"

#include "Client/Base/ClanRequests.h"
#include "Client/Base/RequestBlock.h"
#include "Client/GameState/ClanManager.h"
#include "Client/GameState/GameStateTask.h"
#include "tools/DataWriters/Messages/ClanMessageWriters.h"

#include <functional>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

constexpr int32_t kReplySubId = 0x60013;

// The clan manager under test lives in the global g_GameStateTask, not in the fixture, so an
// offer, member entry or list flag set by one test would still be there for the next. TearDown
// empties it for that reason.
class ClanRequests : public CRequestGroupTest {
protected:
    void TearDown() override
    {
        Clan().ClearMemberList();
        Clan().Reset();
        CRequestGroupTest::TearDown();
    }
    static CClanManager& Clan() { return g_GameStateTask.GetClanManager(); }
    // A reply of 0 means that no answer is wanted: the request still goes out, but nothing is
    // filed for it.
    void Send(int32_t requestId, const CRequestBlock* block, int32_t reply = kReplySubId)
    {
        SendBlock(requestId, block, reply);
    }
    // The replies the asker heard at once, by their results.
    std::vector<TaskPayloadWord> Answers()
    {
        // Reading also empties the asker's record, so a second call returns only what arrived
        // since the first. Tests that call it twice rely on this to tell a new answer from an old
        // one.
        std::vector<TaskPayloadWord> results;
        for (const S_TASK_MESSAGE& m : asker.received)
            results.push_back(m.anParam[kPendingResultParam]);
        asker.received.clear();
        return results;
    }
};

struct S_REQUEST_CASE
{
    const char* what;
    int32_t requestId;
    TaskPayloadWord id;
    // The serial is known only after the send, so the expected bytes are built from the serial
    // read back out of the written request.
    std::function<Bytes(uint16_t serial)> expected;
    // Payload word 0 of the filed message. It is the id for requests about one character or clan
    // and 0 for the rest.
    TaskPayloadWord context;
};

TEST_F(ClanRequests, EachRequestIdSendsItsRequestAndFilesItsReply)
{
    // Withdraw passes 0 in its block and yet expects 42 in its bytes: the offer's id comes from
    // the clan manager, not from the requester.
    Clan().SetCreationOffer(42, 100);
    // The decline case shows the narrowing of an argument word: 0x1FE is passed and only its low
    // byte, 0xFE, is sent.
    const S_REQUEST_CASE cases[] = {
        {"withdraw", kClanRequestWithdraw, 0, [](uint16_t s) { return tools::WriteClanValueRequest(2, s, 42); }, 0},
        {"invite", kClanRequestInvite, 0x01000201, [](uint16_t s) { return tools::WriteClanValueRequest(5, s, 0x01000201); },
         0x01000201},
        {"decline", kClanRequestDecline, 0x1FE, [](uint16_t s) { return tools::WriteClanAnswerRequest(s, 0xFE); }, 0},
        {"accept", kClanRequestAccept, 0, [](uint16_t s) { return tools::WriteClanEmptyRequest(7, s); }, 0},
        {"leave", kClanRequestLeave, 0, [](uint16_t s) { return tools::WriteClanEmptyRequest(11, s); }, 0},
        {"rank 2", kClanRequestRank2, 5, [](uint16_t s) { return tools::WriteClanValueRequest(8, s, 5); }, 5},
        {"rank 3", kClanRequestRank3, 6, [](uint16_t s) { return tools::WriteClanValueRequest(9, s, 6); }, 6},
        {"hand over", kClanRequestHandOver, 7, [](uint16_t s) { return tools::WriteClanValueRequest(4, s, 7); }, 7},
        {"expel", kClanRequestExpel, 8, [](uint16_t s) { return tools::WriteClanValueRequest(10, s, 8); }, 8},
        {"clan name", kClanRequestClanName, 33, [](uint16_t s) { return tools::WriteClanValueRequest(18, s, 33); }, 33},
    };
    for (const S_REQUEST_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        const CRequestBlock block = CRequestBlock().AddWord(c.id);
        // Emptied for each case so that exactly one write, at index 0, belongs to this request.
        socket.writes.clear();
        Send(c.requestId, &block);
        ASSERT_EQ(1u, socket.writes.size());
        const uint16_t serial = SerialOf(socket.writes[0]);
        EXPECT_EQ(c.expected(serial), socket.writes[0]);
        // The serial on the wire is also the key of the pending record, which is how a later reply
        // finds its requester.
        const S_PENDING_REQUEST* filed = pending.Find(serial);
        ASSERT_NE(nullptr, filed);
        EXPECT_EQ(kReplySubId, filed->msg.nSubId);
        EXPECT_EQ(c.context, filed->msg.anParam[0]);
    }
    // Asking for a clan's name leaves a pending entry until the reply.
    ASSERT_NE(nullptr, Clan().FindMember(33));
    // Only the clan name case used id 33, so its request made this entry. nKnown is 0 because no
    // reply has supplied the name yet.
    EXPECT_EQ(0, Clan().FindMember(33)->nKnown);
    Clan().EraseClanName(33);
}

TEST_F(ClanRequests, FoundingSendsTheOfferTheMarkAndTheNameAndKeepsTheName)
{
    Clan().SetCreationOffer(42, 100);
    const std::wstring name = L"Reef";
    // The mark is narrowed to a byte: 0x103 is passed, and 3 is both sent and filed as the
    // context.
    const CRequestBlock block = CRequestBlock().AddWord(0x103).AddAddress(name.c_str());
    Send(kClanRequestFound, &block);
    ASSERT_EQ(1u, socket.writes.size());
    const uint16_t serial = SerialOf(socket.writes[0]);
    EXPECT_EQ(tools::WriteClanFoundRequest(serial, 42, 3, "Reef"), socket.writes[0]);
    // The name is kept at the time of sending, before any reply has come.
    EXPECT_STREQ(L"Reef", Clan().GetPendingClanName());
    EXPECT_EQ(3, pending.Find(serial)->msg.anParam[0]);

    // The router's buffer holds 41 bytes: a longer name goes out cut to them.
    const std::wstring longName(42, L'c');
    // 42 characters are passed, one more than fits, so 41 are expected on the wire.
    const CRequestBlock longBlock = CRequestBlock().AddWord(1).AddAddress(longName.c_str());
    Send(kClanRequestFound, &longBlock);
    ASSERT_EQ(2u, socket.writes.size());
    EXPECT_EQ(tools::WriteClanFoundRequest(SerialOf(socket.writes[1]), 42, 1, std::string(41, 'c')), socket.writes[1]);

    // A name of 42 bytes handed to the sender goes out as the single byte 0.
    const std::string name42(42, 'c');
    // Calling the socket directly skips the router's cut, so all 42 bytes reach the sender. The
    // two limits behave differently: the router shortens a long name, the sender drops it whole.
    ASSERT_GE(socket.Request_9_1(42, 1, name42.c_str()), 1);
    ASSERT_EQ(3u, socket.writes.size());
    EXPECT_EQ(tools::WriteClanFoundRequest(SerialOf(socket.writes[2]), 42, 1, ""), socket.writes[2]);
    EXPECT_EQ(0x00, socket.writes[2].back());
}

TEST_F(ClanRequests, PagesOfTooManyIdsGoOutEmpty)
{
    // The ids run from 100 to 120. One array serves all three blocks, and only the count word
    // after it differs.
    int32_t ids[21] = {};
    for (int i = 0; i < 21; ++i)
        ids[i] = 100 + i;
    // Eleven is one more than a detail page takes. The page is not cut to ten: the request goes
    // out with no ids at all.
    const CRequestBlock eleven = CRequestBlock().AddAddress(ids).AddWord(11);
    Send(kClanRequestDetailPage, &eleven, 0);
    const CRequestBlock ten = CRequestBlock().AddAddress(ids).AddWord(10);
    Send(kClanRequestDetailPage, &ten, 0);
    const CRequestBlock twentyOne = CRequestBlock().AddAddress(ids).AddWord(21);
    Send(kClanRequestStatusPage, &twentyOne, 0);
    ASSERT_EQ(3u, socket.writes.size());
    EXPECT_EQ(tools::WriteClanIdsRequest(20, SerialOf(socket.writes[0]), {}), socket.writes[0]);
    // Byte 4 is the first one after the category, the request id and the two serial bytes. It is 0
    // when the page holds no ids.
    EXPECT_EQ(0x00, socket.writes[0][4]);
    // Ten ids still go out whole, from 100 to 109. The two pointers mark the begin and the end of
    // the range.
    EXPECT_EQ(tools::WriteClanIdsRequest(20, SerialOf(socket.writes[1]), {ids, ids + 10}), socket.writes[1]);
    EXPECT_EQ(tools::WriteClanIdsRequest(21, SerialOf(socket.writes[2]), {}), socket.writes[2]);
    // No reply wanted: nothing is filed.
    EXPECT_EQ(0u, pending.GetCount());
}

TEST_F(ClanRequests, TheInvitationByNameKeepsANameCopyOwnedByThePendingRecord)
{
    const std::wstring name = L"Gudrunsdottir";
    const CRequestBlock block = CRequestBlock().AddAddress(name.c_str());
    Send(kClanRequestInviteByName, &block);
    ASSERT_EQ(1u, socket.writes.size());
    const uint16_t serial = SerialOf(socket.writes[0]);
    EXPECT_EQ(tools::WriteClanNameRequest(serial, "Gudrunsdottir"), socket.writes[0]);
    const S_PENDING_REQUEST* filed = pending.Find(serial);
    ASSERT_NE(nullptr, filed);
    ASSERT_NE(nullptr, filed->pOwnedText.get());
    // The request carries all 13 characters, while the copy kept for the reply holds only the
    // first 9.
    EXPECT_STREQ(L"Gudrunsdo", filed->pOwnedText.get());
    // Payload word 0 is a pointer into the record's own text, so it is valid only as long as the
    // pending record keeps that text.
    EXPECT_EQ(reinterpret_cast<TaskPayloadWord>(filed->pOwnedText.get()), filed->msg.anParam[0]);
}

// The member ids go out only for a clan whose list is neither loaded nor under way; otherwise the
// requester hears 0 at once.
TEST_F(ClanRequests, TheMemberIdsAreAskedForOnce)
{
    // No own clan has been set yet, so there is no list to ask for.
    Send(kClanRequestMemberIds, nullptr);
    EXPECT_TRUE(socket.writes.empty());
    EXPECT_EQ(std::vector<TaskPayloadWord>{0}, Answers());

    // With an own clan known, the same request goes out, and sending it raises the pending flag.
    Clan().ApplyOwnPlayerInfo(7, "Harbourwatch", 12, 2, 1);
    Send(kClanRequestMemberIds, nullptr);
    ASSERT_EQ(1u, socket.writes.size());
    EXPECT_EQ(tools::WriteClanEmptyRequest(19, SerialOf(socket.writes[0])), socket.writes[0]);
    EXPECT_EQ(1, Clan().IsListRequestPending());

    // The flag is lowered by hand so that the next refusal can come only from the loaded list, not
    // from a request still under way.
    Clan().SetListRequestPending(0);
    const int32_t id = 5;
    Clan().ApplyMemberIds(0, 0, &id, 0);
    ASSERT_EQ(1, Clan().IsListLoaded());
    Send(kClanRequestMemberIds, nullptr);
    EXPECT_EQ(1u, socket.writes.size());
    // One 0 only: the first answer was drained above, and the request that was sent gave no
    // immediate answer.
    EXPECT_EQ(std::vector<TaskPayloadWord>{0}, Answers());
}

// A member-id request that cannot go out leaves no flag behind: a later one is sent.
TEST_F(ClanRequests, AFailedMemberIdSendLetsALaterRequestRetry)
{
    Clan().ApplyOwnPlayerInfo(7, "Harbourwatch", 12, 2, 1);
    socket.refuseWrites = true;
    Send(kClanRequestMemberIds, nullptr);
    // The flag must be down after a failed send. If it stayed up, each later request would be
    // refused as already under way.
    EXPECT_EQ(0, Clan().IsListRequestPending());
    EXPECT_EQ(std::vector<TaskPayloadWord>{0}, Answers());
    socket.refuseWrites = false;
    Send(kClanRequestMemberIds, nullptr);
    EXPECT_EQ(1u, socket.writes.size());
}

// The status check goes out once while it runs; the second request produces nothing at all.
TEST_F(ClanRequests, AStatusCheckTwiceSendsOne)
{
    Send(kClanRequestStatusCheck, nullptr);
    Send(kClanRequestStatusCheck, nullptr);
    ASSERT_EQ(1u, socket.writes.size());
    EXPECT_EQ(tools::WriteClanEmptyRequest(22, SerialOf(socket.writes[0])), socket.writes[0]);
    // Unlike the member id request, a repeated status check does not even answer 0, so a requester
    // must not count on hearing back.
    EXPECT_TRUE(Answers().empty());
    EXPECT_EQ(1u, pending.GetCount());
}

TEST_F(ClanRequests, ARequestWithoutItsBlockAnswersZero)
{
    // These three requests read their arguments from the block. With a null block each one must
    // stop before sending and answer 0.
    Send(kClanRequestInvite, nullptr);
    Send(kClanRequestFound, nullptr);
    Send(kClanRequestInviteByName, nullptr);
    EXPECT_TRUE(socket.writes.empty());
    EXPECT_EQ((std::vector<TaskPayloadWord>{0, 0, 0}), Answers());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
