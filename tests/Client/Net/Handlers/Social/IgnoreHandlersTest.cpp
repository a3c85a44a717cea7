// The ignore list's messages: the replies of category 14 change the game state's ignore list and
// complete the pending request with the operation's code; the request router's group 17 sends
// the ignore requests and answers at once with 0 whatever sends nothing.
#include "Client/Net/Handlers/RequestGroupTestSupport.h"

#include "Client/Base/IgnoreRequests.h"
#include "Client/Base/RequestBlock.h"
#include "Client/Net/Handlers/Social/IgnoreHandlers.h"
#include "tools/DataWriters/Messages/IgnoreMessageWriters.h"

#include <functional>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// The sub-id under which answers come back. Results counts only messages that carry it.
constexpr int32_t kReplySubId = 0x6000A;

class IgnoreHandlers : public CRequestGroupTest {
protected:
    CIgnoreList& List() { return game->GetFeatureStates().m_IgnoreList; }

    // Starts the list afresh and adds consecutive ids. Fill(3) gives 1, 2 and 3, which is why the
    // cases below treat 2 as listed and 9 or 40 as not listed.
    void Fill(int count, int firstId = 1)
    {
        List().BeginList();
        for (int i = 0; i < count; ++i)
            List().AppendListed(firstId + i, "N", 1, 0);
    }

    // The results the asker received under the reply sub-id (payload word 6), in order.
    std::vector<int> Results() const
    {
        std::vector<int> out;
        for (const S_TASK_MESSAGE& m : asker.received)
            if (m.nSubId == kReplySubId)
                out.push_back(static_cast<int>(m.anParam[kPendingResultParam]));
        return out;
    }

    // Hands the written reply to the handler table with a request pending under its serial (or not).
    int Reply(const Bytes& bytes, bool filed = true)
    {
        // The record is filed under the serial found in the reply's own bytes 2 and 3. Without it
        // the handler meets a reply that nobody asked for.
        if (filed)
            File(static_cast<uint16_t>((bytes[2] << 8) | bytes[3]), kReplySubId);
        // Byte 1 holds the message id, which selects the record type to decode into. Any id other
        // than 1 to 4 is taken as 5.
        switch (bytes[1]) {
        case 1: return Receive<S_RES_14_1>(bytes);
        case 2: return Receive<S_RES_14_2>(bytes);
        case 3: return Receive<S_RES_14_3>(bytes);
        case 4: return Receive<S_RES_14_4>(bytes);
        default: return Receive<S_RES_14_5>(bytes);
        }
    }
};

TEST_F(IgnoreHandlers, RepliesChangeTheListAndCompleteWithTheOperationsCode)
{
    const struct {
        const char* what;
        int listed;
        Bytes reply;
        bool filed;
        // Code 1800 covers both an id already listed and a list that is full at 50; 1804 is for an
        // id that is not listed. Codes set by the server, such as 1400 and 1802, are passed on as
        // they are. An empty vector means that nobody is answered.
        std::vector<int> results;
        int count;
        // The id expected in the list's last entry after the reply; 0 means that it must be the
        // same as before.
        int32_t lastId;
    } cases[] = {
        {"list of two", 3, tools::WriteIgnoreListReply(1, 1, {{40, "Ada", 0}, {41, "Bo", 1}}), true, {1}, 2, 0},
        {"list refused", 3, tools::WriteIgnoreListReply(1, 1400, {}), true, {1400}, 3, 0},
        {"add by id", 3, tools::WriteIgnoreCharacterReply(2, 2, 1, {40, "Ada", 0}), true, {1}, 4, 40},
        {"add by id listed", 3, tools::WriteIgnoreCharacterReply(2, 2, 1, {2, "Ada", 0}), true, {1800}, 3, 2},
        {"add by id without a pending request", 3, tools::WriteIgnoreCharacterReply(2, 2, 1, {40, "Ada", 0}), false,
         {}, 3, 0},
        {"add by name at 50", 50, tools::WriteIgnoreCharacterReply(3, 3, 1, {90, "Cy", 0}), true, {1800}, 50, 90},
        {"add by name", 3, tools::WriteIgnoreCharacterReply(3, 3, 1, {90, "Cy", 0}), true, {1}, 4, 90},
        {"remove", 3, tools::WriteIgnoreRemoveReply(4, 1, 2), true, {1}, 2, 2},
        {"remove unlisted", 3, tools::WriteIgnoreRemoveReply(4, 1, 9), true, {1804}, 3, 0},
        {"remove refused by the server", 3, tools::WriteIgnoreRemoveReply(4, 1802, 2), true, {1802}, 3, 0},
        {"kind change", 3, tools::WriteIgnoreCharacterReply(5, 5, 1, {3, "", 1}), true, {1}, 3, 3},
        {"kind change unlisted", 3, tools::WriteIgnoreCharacterReply(5, 5, 1, {9, "", 1}), true, {1804}, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        game->GetFeatureStates().ClearAll();
        Fill(c.listed);
        // A copy taken before the reply, so that it still holds the old id if the reply changes
        // the last entry.
        const S_IGNORE_ENTRY before = List().GetLastEntry();
        asker.received.clear();
        EXPECT_EQ(1, Reply(c.reply, c.filed));
        EXPECT_EQ(c.results, Results());
        // An add reply without a pending request leaves the count at 3, while the same reply with
        // one raises it to 4.
        EXPECT_EQ(c.count, List().GetCount());
        // A refused add still sets the last entry: id 2 when it was listed already, id 90 when the
        // list was full. A refused removal or kind change leaves it alone.
        EXPECT_EQ(c.lastId == 0 ? before.nId : c.lastId, List().GetLastEntry().nId);
        // The cases use the same few serials again, so a record left over from one could be
        // completed by the next.
        pending.Clear();
    }
}

TEST_F(IgnoreHandlers, AListReplyFillsTheEntriesInOrderWithNamesAndKinds)
{
    // Ids 70 and 71 are there to be replaced: a list reply does not add to the old entries but
    // takes their place.
    Fill(2, 70);
    Reply(tools::WriteIgnoreListReply(1, 1, {{40, "Ada", 0}, {41, "", 1}}));
    ASSERT_EQ(2, List().GetCount());
    EXPECT_STREQ(L"Ada", List().GetEntry(0).szName);
    EXPECT_EQ(0, List().GetEntry(0).nFlag);
    EXPECT_STREQ(L"", List().GetEntry(1).szName);
    EXPECT_EQ(1, List().GetEntry(1).nFlag);
    EXPECT_EQ(nullptr, List().Find(70));
}

TEST_F(IgnoreHandlers, TheRouterSendsEachRequestAndFilesItsReply)
{
    static const wchar_t kName[] = L"Maru";
    // The kind is sent as one byte: 0x100 is passed and 0 is expected.
    const CRequestBlock byId = CRequestBlock().AddWords({0x01000031, 0x100});
    // By name, the address comes first and the kind second.
    const CRequestBlock byName = CRequestBlock().AddAddress(kName).AddWord(1);
    // The second word does not appear in the bytes; a removal sends only the id.
    const CRequestBlock remove = CRequestBlock().AddWords({42, 0});
    const CRequestBlock kind = CRequestBlock().AddWords({42, 1});
    const struct {
        int32_t request;
        const CRequestBlock* block;
        std::function<Bytes(uint16_t)> expected;
    } cases[] = {
        {kIgnoreRequestList, nullptr, [](uint16_t s) { return tools::WriteIgnoreListRequest(s); }},
        {kIgnoreRequestAddById, &byId, [](uint16_t s) { return tools::WriteIgnoreIdValueRequest(2, s, 0x01000031, 0); }},
        {kIgnoreRequestAddByName, &byName, [](uint16_t s) { return tools::WriteIgnoreNameRequest(s, "Maru", 1); }},
        {kIgnoreRequestRemove, &remove, [](uint16_t s) { return tools::WriteIgnoreRemoveRequest(s, 42); }},
        {kIgnoreRequestSetValue, &kind, [](uint16_t s) { return tools::WriteIgnoreIdValueRequest(5, s, 42, 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        socket.writes.clear();
        asker.received.clear();
        SendBlock(c.request, c.block, kReplySubId);
        ASSERT_EQ(1u, socket.writes.size());
        const uint16_t serial = SerialOf(socket.writes[0]);
        EXPECT_EQ(c.expected(serial), socket.writes[0]);
        EXPECT_TRUE(Results().empty());
        ASSERT_NE(nullptr, pending.Find(serial));
        // The request id is kept in the pending record along with the serial.
        EXPECT_EQ(static_cast<uint32_t>(c.request), pending.Find(serial)->nValue);
    }
}

TEST_F(IgnoreHandlers, WhatSendsNothingAnswersAtOnceWithZero)
{
    // Two different causes with the same outcome: an id the group does not handle, and a known id
    // whose arguments are missing.
    const struct {
        const char* what;
        int32_t request;
        int32_t reply;
    } cases[] = {
        {"17415 has no request", 17415, kReplySubId},
        {"a missing argument block", kIgnoreRequestRemove, kReplySubId},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        socket.writes.clear();
        asker.received.clear();
        SendBlock(c.request, nullptr, c.reply);
        EXPECT_TRUE(socket.writes.empty());
        // Exactly one 0, so the requester is not left waiting for a reply that cannot come.
        EXPECT_EQ(std::vector<int>{0}, Results());
    }
}

TEST_F(IgnoreHandlers, ANameIsSentAsUtf8OfAtMost33Bytes)
{
    // 36 letters, each one byte in UTF-8. The first 33 are sent, so the text ends at the second
    // "g" and "hij" is lost.
    static const wchar_t kLong[] = L"abcdefghijklmnopqrstuvwxyzabcdefghij";
    const CRequestBlock block = CRequestBlock().AddAddress(kLong).AddWord(0);
    SendBlock(kIgnoreRequestAddByName, &block, kReplySubId);
    ASSERT_EQ(1u, socket.writes.size());
    EXPECT_EQ(tools::WriteIgnoreNameRequest(SerialOf(socket.writes[0]), "abcdefghijklmnopqrstuvwxyzabcdefg", 0),
              socket.writes[0]);
}

TEST_F(IgnoreHandlers, WithoutAConnectionTheRouterReportsAndSendsNothing)
{
    router.connected = false;
    SendBlock(kIgnoreRequestList, nullptr, kReplySubId);
    EXPECT_TRUE(socket.writes.empty());
    // Without a connection the requester does not even hear the 0 that other unsent requests give.
    EXPECT_TRUE(Results().empty());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
