// The request router's group 15 on a connected socket: each sub-id's payload words become its
// category-12 request's bytes, and its reply context is filed under the serial.
#include "Client/Net/Handlers/RequestGroupTestSupport.h"

#include "Client/Base/RequestBlock.h"
#include "Client/Net/Handlers/Dialogs/DialogRequests.h"
#include "tools/DataWriters/Messages/DialogMessageWriters.h"

#include <functional>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

// A request id is its group times 1024 plus the sub-id, so sub-id 5 of group 15 is 15365. The
// filed record keeps this full number in nValue.
constexpr int32_t kBase = 15 * 1024;
// A non-zero reply sub-id asks for the request to be filed; passing 0 sends it without filing
// anything.
constexpr int32_t kReplySubId = 77;

class DialogRequests : public CRequestGroupTest {
protected:
    void Send(int32_t subId, const CRequestBlock* block, int32_t reply = kReplySubId)
    {
        SendBlock(kBase + subId, block, reply);
    }


};

// One row of the group's mapping. The serial is known only after sending, so the expected bytes
// are a function of it rather than a fixed array.
struct S_GROUP15_CASE
{
    const char* what;
    int32_t subId;
    CRequestBlock block;
    std::function<Bytes(uint16_t serial)> expected;       // the request's bytes for its serial
    std::vector<TaskPayloadWord> context;                 // payload words 0 to 3 of the reply
};

TEST_F(DialogRequests, EachSubIdSendsItsRequestAndFilesItsReplyContext)
{
    static const uint8_t kIds[] = {4, 9};
    static const int16_t kXs[] = {100, -5};
    static const int16_t kYs[] = {200, 6};
    static const uint8_t kBlock[] = {8, 1, 2};
    // Sub-ids and message ids differ by no fixed amount: 5 sends 12/3, while 37 sends 12/48.
    // Several words carry bits above their field's width to show the narrowing: 0x1C001 is sent as
    // 0xC001 but filed whole, and 0x105 is both sent and filed as 5. The positions case files its
    // first id, 4, and "byte and later point" files 0x11 and 0x22, which it does not send.
    const S_GROUP15_CASE cases[] = {
        {"remove", 5, CRequestBlock().AddWord(0x1C001), [](uint16_t s) { return tools::WriteDialogRequestI16(3, s, int16_t(0xC001)); },
         {0x1C001, 0, 0, 0}},
        {"details", 7, CRequestBlock().AddWords({12, 99}), [](uint16_t s) { return tools::WriteDialogRequestI16(8, s, 12); }, {12, 99, 0, 0}},
        {"choice", 8, CRequestBlock().AddWord(2), [](uint16_t s) { return tools::WriteDialogRequestI32(9, s, 2); }, {0, 0, 0, 0}},
        {"answer 11", 10, CRequestBlock().AddWord(-3), [](uint16_t s) { return tools::WriteDialogRequestI32(11, s, -3); }, {0, 0, 0, 0}},
        {"answer 12", 11, CRequestBlock().AddWord(1), [](uint16_t s) { return tools::WriteDialogRequestI32(12, s, 1); }, {0, 0, 0, 0}},
        {"notice value", 14, CRequestBlock().AddWord(77), [](uint16_t s) { return tools::WriteDialogRequestI32(15, s, 77); }, {0, 0, 0, 0}},
        {"three values", 17, CRequestBlock().AddWords({1, 0x10002, 3}),
         [](uint16_t s) { return tools::WriteDialogRequestI16s(19, s, {1, 2, 3}); }, {0, 0, 0, 0}},
        {"five values", 21, CRequestBlock().AddWords({1, 2, 3, 4, 5}),
         [](uint16_t s) { return tools::WriteDialogRequestI16s(23, s, {1, 2, 3, 4, 5}); }, {0, 0, 0, 0}},
        {"four values", 24, CRequestBlock().AddWords({1, 2, 3, 4}),
         [](uint16_t s) { return tools::WriteDialogRequestI16s(26, s, {1, 2, 3, 4}); }, {0, 0, 0, 0}},
        {"no fields", 26, CRequestBlock(), [](uint16_t s) { return tools::WriteDialogRequestHead(28, s); }, {0, 0, 0, 0}},
        {"byte and point", 29, CRequestBlock().AddWords({0x105, 7, 8}),
         [](uint16_t s) { return tools::WriteByteAndPointRequest(31, s, 5, 7, 8); }, {5, 0, 0, 0}},
        {"positions", 30, CRequestBlock().AddWord(2).AddAddress(kIds).AddAddress(kXs).AddAddress(kYs).AddWord(0x109),
         [](uint16_t s) { return tools::WritePositionsRequest(s, {{4, 100, 200}, {9, -5, 6}}, 9); },
         {4, 0, 0, 0}},
        {"block", 32, CRequestBlock().AddWord(3).AddAddress(kBlock),
         [](uint16_t s) {
             // The block request is the head, then the length byte 3, then the three bytes
             // themselves. The filed context is the block's first byte, 8.
             Bytes b = tools::WriteDialogRequestHead(34, s);
             b.insert(b.end(), {3, 8, 1, 2});
             return b;
         },
         {8, 0, 0, 0}},
        {"byte and later point", 33, CRequestBlock().AddWords({0x106, 0x10011, 0x10022, 44, 55}),
         [](uint16_t s) { return tools::WriteByteAndPointRequest(35, s, 6, 44, 55); }, {6, 0x11, 0x22, 0}},
        {"board", 37, CRequestBlock(), [](uint16_t s) { return tools::WriteDialogRequestHead(48, s); }, {0, 0, 0, 0}},
        {"queue done", 39, CRequestBlock(), [](uint16_t s) { return tools::WriteDialogRequestHead(41, s); }, {0, 0, 0, 0}},
        {"answer 44", 42, CRequestBlock().AddWord(6), [](uint16_t s) { return tools::WriteDialogRequestI32(44, s, 6); }, {0, 0, 0, 0}},
        {"value 47", 45, CRequestBlock().AddWords({9, 10}), [](uint16_t s) { return tools::WriteDialogRequestI16(47, s, 9); }, {9, 10, 0, 0}},
        {"byte 55", 52, CRequestBlock().AddWord(0x1FF), [](uint16_t s) { return tools::WriteDialogRequestU8(55, s, 0xFF); }, {0, 0, 0, 0}},
    };
    for (const S_GROUP15_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the writes makes writes[0] belong to this case, so the serial read from it
        // leads to this case's pending record.
        socket.writes.clear();
        Send(c.subId, &c.block);
        ASSERT_EQ(1u, socket.writes.size());
        const uint16_t serial = SerialOf(socket.writes[0]);
        EXPECT_EQ(c.expected(serial), socket.writes[0]);
        const S_PENDING_REQUEST* filed = pending.Find(serial);
        ASSERT_NE(nullptr, filed);
        EXPECT_EQ(kReplySubId, filed->msg.nSubId);
        EXPECT_EQ(static_cast<uint32_t>(kBase + c.subId), filed->nValue);
        // All four words are compared, so a word that a request leaves unused must be filed as 0.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.context[static_cast<size_t>(i)], filed->msg.anParam[i]) << "word " << i;
    }
}

TEST_F(DialogRequests, SubIdOutsideTheTableSendsNothing)
{
    // The block does hold a word, so the silence comes from the sub-ids 3 and 50 and not from a
    // missing argument.
    const CRequestBlock block = CRequestBlock().AddWord(4);
    Send(3, &block);
    Send(50, &block);
    EXPECT_TRUE(socket.writes.empty());
    EXPECT_EQ(0u, pending.GetCount());
}

TEST_F(DialogRequests, EntryTextRequestWithoutAReplyRegistersNothing)
{
    const CRequestBlock block = CRequestBlock().AddWords({7, 2}).AddAddress(L"A").AddAddress(L"Pier");
    // The reply sub-id 0 suppresses only the filing. The request still goes out complete, with a
    // serial in its head.
    Send(34, &block, 0);
    ASSERT_EQ(1u, socket.writes.size());
    EXPECT_EQ(tools::WriteBoardEntryTextRequest(SerialOf(socket.writes[0]), 7, 2, "A", "Pier"), socket.writes[0]);
    EXPECT_EQ(0u, pending.GetCount());
}

// The filed request owns its label and name copies; a label whose UTF-8 form is longer than its
// five bytes goes out cut after its last whole character, while the copy keeps two units.
TEST_F(DialogRequests, EntryTextRequestFilesCopiesOfItsTexts)
{
    // The label is six bytes as UTF-8.
    const CRequestBlock block = CRequestBlock().AddWords({7, 2}).AddAddress(L"\x6E2F\x6E2F").AddAddress(L"Pier");
    Send(34, &block);
    ASSERT_EQ(1u, socket.writes.size());
    const uint16_t serial = SerialOf(socket.writes[0]);
    // Each character takes three bytes, so five bytes hold one whole character and the request
    // carries three bytes of label. The filed copy is not bound by that limit and keeps both
    // characters.
    EXPECT_EQ(tools::WriteBoardEntryTextRequest(serial, 7, 2, "\xE6\xB8\xAF", "Pier"), socket.writes[0]);
    const S_PENDING_REQUEST* filed = pending.Find(serial);
    ASSERT_NE(nullptr, filed);
    // Payload words 2 and 3 hold the addresses of the copies, so they must be read before the
    // record is removed below.
    EXPECT_EQ(std::wstring(L"\x6E2F\x6E2F"), reinterpret_cast<const wchar_t*>(filed->msg.anParam[2]));
    EXPECT_EQ(std::wstring(L"Pier"), reinterpret_cast<const wchar_t*>(filed->msg.anParam[3]));
    pending.Remove(serial);   // the copies go with the record
    EXPECT_EQ(0u, pending.GetCount());
}

// More positions than the board holds go out as an empty list instead of past the record.
TEST_F(DialogRequests, PositionCountAboveTheBoardSendsAnEmptyList)
{
    // The arrays really have 65 elements, matching the count passed in, so the empty list results
    // from the count alone. The value 3 after the arrays is still sent.
    static uint8_t ids[65] = {};
    static int16_t xs[65] = {};
    static int16_t ys[65] = {};
    const CRequestBlock block = CRequestBlock().AddWord(65).AddAddress(ids).AddAddress(xs).AddAddress(ys).AddWord(3);
    Send(30, &block);
    ASSERT_EQ(1u, socket.writes.size());
    EXPECT_EQ(tools::WritePositionsRequest(SerialOf(socket.writes[0]), {}, 3), socket.writes[0]);
}

TEST_F(DialogRequests, WithoutAConnectionNothingIsSent)
{
    socket.Pretend(0, 1);
    // Sub-id 8 sends message 12/9 in the case table above while the router is connected; here the
    // same sub-id must write nothing.
    router.connected = false;
    const CRequestBlock block;
    Send(8, &block);
    EXPECT_TRUE(socket.writes.empty());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
