// The request router's group 30 on a connected socket: each relation request id's argument block
// becomes its category-36 request's bytes, the reply is filed under the serial with its context
// and text copy, and a request that sends nothing, is refused or wants no reply answers its
// requester with an all-zero message at once.
#include "Client/Net/Handlers/RequestGroupTestSupport.h"

#include "Client/Base/ClanRelationRequests.h"
#include "Client/Base/RequestBlock.h"
#include "Client/GameState/ClanManager.h"
#include "Client/GameState/ClanRelationState.h"
#include "Client/GameState/GameStateTask.h"
#include "tools/DataWriters/Messages/ClanRelationMessageWriters.h"

#include <functional>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

// Sends relation requests through the router as a client task would and checks both ends: the
// bytes on the socket and the entry filed for the reply. The serial links the two, so the tests
// read it from the written bytes and look up the pending request with it. Requests that carry a
// text also file a copy of it, cut to the length the relation state keeps. When nothing goes out,
// the requester must still get exactly one empty answer, and no pending entry or list flag may be
// left behind.
constexpr int32_t kReplySubId = 0x60002;

// Adds access to the clan manager and the relation state to the request fixture. Both belong to
// the global game state task.
class ClanRelationRequests : public CRequestGroupTest {
protected:
    void TearDown() override
    {
        // A list flag or an own clan left in the global state would change which requests the next
        // test can send.
        Relation().Destroy();
        Clan().Reset();
        CRequestGroupTest::TearDown();
    }
    static CClanManager& Clan() { return g_GameStateTask.GetClanManager(); }
    static CClanRelationState& Relation() { return g_GameStateTask.GetFeatureStates().m_ClanRelation; }
    void Send(int32_t requestId, const CRequestBlock* block, int32_t reply = kReplySubId)
    {
        SendBlock(requestId, block, reply);
    }
    // The asker heard one message at once, all of its payload words 0.
    void ExpectOneEmptyAnswer()
    {
        // Asks for exactly one message: a requester that hears nothing would wait on, and one that
        // hears two would handle an answer twice.
        ASSERT_EQ(1u, asker.received.size());
        EXPECT_EQ(kReplySubId, asker.received[0].nSubId);
        for (TaskPayloadWord w : asker.received[0].anParam)
            EXPECT_EQ(0, w);
        asker.received.clear();
    }
};

// The expected bytes are a function of the serial, because the router chooses it only when the
// request is sent.
struct S_REQUEST_CASE
{
    const char* what;
    int32_t requestId;
    std::function<Bytes(uint16_t serial)> expected;
};

TEST_F(ClanRelationRequests, EachRequestIdSendsItsRequestAndFilesItsReply)
{
    const S_REQUEST_CASE cases[] = {
        {"overview", kRelationRequestOverview, [](uint16_t s) { return tools::WriteRelationRequest(1, s); }},
        {"clear text", kRelationRequestClearText, [](uint16_t s) { return tools::WriteRelationRequest(4, s); }},
        {"text", kRelationRequestText, [](uint16_t s) { return tools::WriteRelationRequest(5, s); }},
        {"relation", kRelationRequestRelation, [](uint16_t s) { return tools::WriteRelationRequest(7, s); }},
        {"end", kRelationRequestEnd, [](uint16_t s) { return tools::WriteRelationRequest(13, s); }},
        {"answer", kRelationRequestAnswer, [](uint16_t s) { return tools::WriteRelationRequest(18, s); }},
        {"withdraw", kRelationRequestWithdraw, [](uint16_t s) { return tools::WriteRelationRequest(19, s); }},
        {"list", kRelationRequestList, [](uint16_t s) { return tools::WriteRelationListRequest(s, 4); }},
    };
    for (const S_REQUEST_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the list request uses this word, and it sends the low byte: 0x104 becomes 4. The
        // other rows expect nothing but their message number and the serial.
        const CRequestBlock block = CRequestBlock().AddWord(0x104);
        socket.writes.clear();
        Send(c.requestId, &block);
        ASSERT_EQ(1u, socket.writes.size());
        const uint16_t serial = SerialOf(socket.writes[0]);
        EXPECT_EQ(c.expected(serial), socket.writes[0]);
        const S_PENDING_REQUEST* filed = pending.Find(serial);
        ASSERT_NE(nullptr, filed);
        EXPECT_EQ(kReplySubId, filed->msg.nSubId);
        // The request id is filed as the context, so a reply handler can tell which kind of
        // request a serial belongs to.
        EXPECT_EQ(static_cast<uint32_t>(c.requestId), filed->nValue);
    }
    // A request that went out is answered only by its reply, so the asker has heard nothing yet.
    EXPECT_TRUE(asker.received.empty());
}

TEST_F(ClanRelationRequests, TextRequestsKeepACopyOfTheTextWithTheirValues)
{
    const std::wstring text = L"Keep the peace";
    const CRequestBlock setText = CRequestBlock().AddAddress(text.c_str());
    Send(kRelationRequestSetText, &setText);
    ASSERT_EQ(1u, socket.writes.size());
    uint16_t serial = SerialOf(socket.writes[0]);
    EXPECT_EQ(tools::WriteRelationTextRequest(serial, "Keep the peace"), socket.writes[0]);
    const S_PENDING_REQUEST* filed = pending.Find(serial);
    ASSERT_NE(nullptr, filed);
    ASSERT_NE(nullptr, filed->pOwnedText);
    EXPECT_STREQ(L"Keep the peace", filed->pOwnedText.get());
    // Payload word 0 points to the filed copy and not to the caller's string, which may be gone
    // when the reply arrives.
    EXPECT_EQ(reinterpret_cast<TaskPayloadWord>(filed->pOwnedText.get()), filed->msg.anParam[0]);

    const std::wstring name = L"Millford Guard";   // 14 units: the copy keeps 11
    // The values are cut to their width in the message: 0x10002 keeps its low 16 bits, 2, and
    // 0x301 its low byte, 1.
    const CRequestBlock byName = CRequestBlock().AddAddress(name.c_str()).AddWords({7, 0x10002, 0x301});
    Send(kRelationRequestByName, &byName);
    ASSERT_EQ(2u, socket.writes.size());
    serial = SerialOf(socket.writes[1]);
    // The server gets the full name of 14 characters. Only the kept copy is cut to 11.
    EXPECT_EQ(tools::WriteRelationByNameRequest(serial, "Millford Guard", 7, 2, 1), socket.writes[1]);
    filed = pending.Find(serial);
    ASSERT_NE(nullptr, filed);
    EXPECT_STREQ(L"Millford Gu", filed->pOwnedText.get());
    // The filed words hold the cut values 7, 2 and 1, the same numbers that were sent.
    EXPECT_EQ(7, filed->msg.anParam[1]);
    EXPECT_EQ(2, filed->msg.anParam[2]);
    EXPECT_EQ(1, filed->msg.anParam[3]);

    // The own clan is set to 7 so that the target, 33, counts as another clan. A request by id for
    // the own clan is not sent.
    Clan().ApplyOwnPlayerInfo(7, "Harbourwatch", 12, 2, 1);
    const CRequestBlock byId = CRequestBlock().AddWord(33).AddAddress(name.c_str()).AddWords({-2, 5, 0x103});
    Send(kRelationRequestById, &byId);
    ASSERT_EQ(3u, socket.writes.size());
    serial = SerialOf(socket.writes[2]);
    // The negative value goes out as -2, and 0x103 is cut to its low byte, 3.
    EXPECT_EQ(tools::WriteRelationByIdRequest(serial, 33, -2, 5, 3), socket.writes[2]);
    filed = pending.Find(serial);
    ASSERT_NE(nullptr, filed);
    EXPECT_STREQ(L"Millford Gu", filed->pOwnedText.get());
    // Here the clan id takes word 1, so the values follow one place later than in the request by
    // name: 5 is in word 3 and 3 in word 4.
    EXPECT_EQ(33, filed->msg.anParam[1]);
    EXPECT_EQ(5, filed->msg.anParam[3]);
    EXPECT_EQ(3, filed->msg.anParam[4]);
}

TEST_F(ClanRelationRequests, RequestsThatSendNothingAnswerAtOnceWithAnEmptyMessage)
{
    Clan().ApplyOwnPlayerInfo(7, "Harbourwatch", 12, 2, 1);
    const std::wstring text = L"x";
    struct S_CASE
    {
        const char* what;
        int32_t requestId;
        CRequestBlock block;
    };
    // Four ways to send nothing: a disabled id, the own clan 7 as target, an id without a request
    // (30735 is 30 * 1024 + 15), and a text request whose text address is 0.
    const S_CASE cases[] = {
        {"disabled text request", kRelationRequestDisabled, CRequestBlock().AddWord(1).AddAddress(text.c_str())},
        {"own clan", kRelationRequestById, CRequestBlock().AddWord(7).AddAddress(text.c_str()).AddWords({0, 0, 0})},
        {"sub-id 15", 30735, CRequestBlock()},
        {"text without text", kRelationRequestSetText, CRequestBlock().AddWord(0)},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        Send(c.requestId, &c.block);
        EXPECT_TRUE(socket.writes.empty());
        ExpectOneEmptyAnswer();
    }
    // An entry left here would wait for a reply that cannot come.
    EXPECT_EQ(0u, pending.GetCount());
    // The relation state itself classes clan 7 as the own clan, which is why the second row is
    // refused.
    EXPECT_EQ(CClanRelationState::kOwnClan, Relation().CheckTarget(Clan(), 7));
}

TEST_F(ClanRelationRequests, AListRequestDuringAFetchSendsNothing)
{
    const CRequestBlock block = CRequestBlock().AddWord(0);
    Send(kRelationRequestList, &block);
    ASSERT_EQ(1u, socket.writes.size());
    // The flag is set by sending the request and stays set while the list is being fetched.
    EXPECT_EQ(1, Relation().IsListRequestPending());
    Send(kRelationRequestList, &block);
    // The count stays at 1: the second request is not written but answered at once with an empty
    // message.
    EXPECT_EQ(1u, socket.writes.size());
    ExpectOneEmptyAnswer();
}

// A list request that did not go out must not block every later one.
TEST_F(ClanRelationRequests, AListRequestThatFailsToSendLeavesNoFlag)
{
    const CRequestBlock block = CRequestBlock().AddWord(0);
    // The socket refuses the write, so the request fails after the router has accepted it and not
    // because a fetch is running.
    socket.refuseWrites = true;
    Send(kRelationRequestList, &block);
    ExpectOneEmptyAnswer();
    EXPECT_EQ(0, Relation().IsListRequestPending());
    socket.refuseWrites = false;
    Send(kRelationRequestList, &block);
    // The refused write was not recorded, so this one is the second attempt, which also sets the
    // flag again.
    EXPECT_EQ(1u, socket.writes.size());
    EXPECT_EQ(1, Relation().IsListRequestPending());
}

TEST_F(ClanRelationRequests, NothingIsSentWithoutAConnection)
{
    router.connected = false;
    socket.Pretend(0, 1);
    const CRequestBlock block = CRequestBlock();
    Send(kRelationRequestOverview, &block);
    EXPECT_TRUE(socket.writes.empty());
    // Nothing may be filed either, since without a connection no reply would ever remove the
    // entry.
    EXPECT_EQ(0u, pending.GetCount());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
