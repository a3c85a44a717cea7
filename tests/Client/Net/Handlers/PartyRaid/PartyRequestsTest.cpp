// The request router's group 5 on a connected socket: each party request id's argument block
// becomes its category-4 request's bytes, and the reply is filed under the serial with its
// context (the id, or a kept copy of the invited name that the pending record owns).
#include "Client/Net/Handlers/RequestGroupTestSupport.h"

#include "Client/Base/RequestBlock.h"
#include "Client/Net/Handlers/PartyRaid/PartyHandlers.h"
#include "tools/DataWriters/Messages/PartyMessageWriters.h"

#include <functional>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

constexpr int32_t kReplySubId = 0x60015;

class PartyRequests : public CRequestGroupTest {
protected:
    void Send(int32_t requestId, const CRequestBlock* block, int32_t reply = kReplySubId)
    {
        SendBlock(requestId, block, reply);
    }
};

struct S_REQUEST_CASE {
    const char* what;
    int32_t requestId;
    int32_t id;
    uint8_t answer;
    std::function<Bytes(uint16_t serial)> expected;
    int32_t context;
};

TEST_F(PartyRequests, EachRequestIdSendsItsRequestAndFilesItsReply)
{
    const S_REQUEST_CASE cases[] = {
        {"invite", PARTY_REQUEST_INVITE, 0x01000201, 0,
         [](uint16_t s) { return tools::WritePartyIdRequest(1, s, 0x01000201); }, 0x01000201},
        {"decline", PARTY_REQUEST_DECLINE, 0x01000202, 254,
         [](uint16_t s) { return tools::WritePartyDeclineRequest(s, 0x01000202, 254); }, 0x01000202},
        {"cancel invitation", PARTY_REQUEST_CANCEL_INVITE, 0x01000203, 0,
         [](uint16_t s) { return tools::WritePartyIdRequest(4, s, 0x01000203); }, 0x01000203},
        {"accept", PARTY_REQUEST_ACCEPT, 0x01000204, 0,
         [](uint16_t s) { return tools::WritePartyIdRequest(7, s, 0x01000204); }, 0x01000204},
        {"leave", PARTY_REQUEST_LEAVE, 0x01000205, 0, [](uint16_t s) { return tools::WritePartyLeaveRequest(s); }, 0},
        {"change leader", PARTY_REQUEST_CHANGE_LEADER, 0x01000206, 0,
         [](uint16_t s) { return tools::WritePartyIdRequest(9, s, 0x01000206); }, 0x01000206},
        {"kick", PARTY_REQUEST_KICK, 0x01000207, 0,
         [](uint16_t s) { return tools::WritePartyIdRequest(10, s, 0x01000207); }, 0x01000207},
    };
    for (const S_REQUEST_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // {2, id, answer}: the answer is the byte at offset 8, the low byte of word 2.
        const CRequestBlock block = CRequestBlock().AddWords({c.id, c.answer});
        socket.writes.clear();
        Send(c.requestId, &block);
        ASSERT_EQ(1u, socket.writes.size());
        const uint16_t serial = SerialOf(socket.writes[0]);
        EXPECT_EQ(c.expected(serial), socket.writes[0]);
        const S_PENDING_REQUEST* filed = pending.Find(serial);
        ASSERT_NE(nullptr, filed);
        EXPECT_EQ(kReplySubId, filed->msg.nSubId);
        EXPECT_EQ(kAsker.nClassCode, filed->msg.nClassCode);
        EXPECT_EQ(c.context, static_cast<int32_t>(filed->msg.anParam[0]));
        EXPECT_EQ(static_cast<uint32_t>(c.requestId), filed->nValue);
    }
}

// The name goes out as UTF-8; the reply keeps a copy of its first nine units, owned by the
// pending record (freed with it however the request ends).
TEST_F(PartyRequests, InvitingByNameKeepsACopyOfTheNameWithTheReply)
{
    const std::wstring name = L"Gudrun\x00E9ksdottir";
    const CRequestBlock block = CRequestBlock().AddAddress(name.c_str());
    Send(PARTY_REQUEST_INVITE_BY_NAME, &block);
    ASSERT_EQ(1u, socket.writes.size());
    const uint16_t serial = SerialOf(socket.writes[0]);
    EXPECT_EQ(tools::WritePartyNameRequest(serial, "Gudrun\xC3\xA9ksdottir"), socket.writes[0]);
    const S_PENDING_REQUEST* filed = pending.Find(serial);
    ASSERT_NE(nullptr, filed);
    ASSERT_NE(nullptr, filed->pOwnedText.get());
    EXPECT_EQ(reinterpret_cast<TaskPayloadWord>(filed->pOwnedText.get()), filed->msg.anParam[0]);
    EXPECT_EQ(std::wstring(L"Gudrun\x00E9ks"), filed->pOwnedText.get());
    // Without a reply sub-id nothing is kept, so nothing can be left behind.
    socket.writes.clear();
    Send(PARTY_REQUEST_INVITE_BY_NAME, &block, 0);
    EXPECT_EQ(1u, socket.writes.size());
    EXPECT_EQ(1u, pending.GetCount());
}

TEST_F(PartyRequests, RequestsWithoutTheirArgumentsSendNothing)
{
    const CRequestBlock noName;
    Send(PARTY_REQUEST_INVITE_BY_NAME, &noName);
    Send(PARTY_REQUEST_INVITE, nullptr);
    Send(PARTY_REQUEST_KICK, nullptr);
    Send(5126, &noName);   // no such request
    Send(5127, &noName);
    EXPECT_TRUE(socket.writes.empty());
    EXPECT_EQ(0u, pending.GetCount());
    // Leaving reads no block.
    Send(PARTY_REQUEST_LEAVE, nullptr);
    EXPECT_EQ(1u, socket.writes.size());
}

TEST_F(PartyRequests, WithoutAConnectionNothingIsSent)
{
    socket.Pretend(0, 1);
    router.connected = false;
    const CRequestBlock block = CRequestBlock().AddWord(5);
    Send(PARTY_REQUEST_INVITE, &block);
    Send(PARTY_REQUEST_LEAVE, nullptr);
    EXPECT_TRUE(socket.writes.empty());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
