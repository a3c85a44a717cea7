// Golden images of the login server's records and the secure server's replies, written by hand
// field by field, produced byte for byte by the writers and read back by the game socket's
// parsers into the application's lists.
#include "GoldenRecords.h"

#include "Client/App/NetworkEventSink.h"
#include "Client/Net/GameClientSocket.h"
#include "tools/DataWriters/Messages/LoginServerWriters.h"

#include <string>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

namespace {

// Checks login server and secure server records in both directions: the writers must reproduce
// these byte images, and the socket's parsers must turn the images into state held by the sink. A
// test attaches the sink with SetEventSink before parsing and reads the results from the sink, not
// from the socket. Server list records go in as count, entry and end, while a request result needs
// its request list and receive buffer set up first. Numbers are big-endian, and texts and byte
// blocks follow a one-byte length.
const Bytes kServerEntry = {
    0x1E,                     // +0 type 30
    0x00, 0x07,               // +1 id 7
    0xFF, 0xFD,               // +3 value2 -3
    0x00, 0x00, 0x00, 0x63,   // +5 value3 99
    0x03, 'O', 'n', 'e',      // +9 name "One"
    0xC8,                     // +13 value4 200
    0x09, '1', '2', '7', '.', '0', '.', '0', '.', '1',   // +14 text2 "127.0.0.1"
    0x1B, 0x58,               // +24 value5 7000
    0x08,                     // +26 value7 8
    0x00, 0x02,               // +27 value8 (order) 2
    0x02, 0xAA, 0xBB,         // +29 value10, two bytes
    0x05,                     // +32 value6 5
    0x00, 0x64,               // +33 value9 100
};

const Bytes kServerCount = {
    0x1F,                     // +0 type 31
    0x00, 0x02,               // +1 count 2
};

const Bytes kListEnd = {0x20};   // type 32, no fields

// The key 1010000 is 0x000F6950. The three variable fields at the end carry 4, 3 and 14 bytes
// after their length bytes, which makes 39 bytes in all, and the offsets of text1 and text2 hold
// just for these lengths.
const Bytes kRequestResult = {
    0x22,                     // +0 type 34
    0x00, 0x0F, 0x69, 0x50,   // +1 key 1010000
    0x00, 0x00, 0x00, 0x05,   // +5 id 5
    0x00, 0x00, 0x00, 0x00,   // +9 status 0
    0x01,                     // +13 total units 1
    0x00,                     // +14 received units 0
    0x04, 'a', '^', 'p', 'b', // +15 data "a^pb"
    0x03, '/', 'q', '?',      // +20 text1 "/q?"
    0x0E, '1', '2', '7', '.', '0', '.', '0', '.', '1', ':', '7', '0', '0', '0',   // +24 text2
};

const Bytes kLoginFlag = {0x26, 0x80};   // type 38, flag 0x80

const Bytes kSecureReply10 = {
    0x0A,                     // +0 type 10
    0x00, 0x00, 0x00, 0x01,   // +1 value1 1
    0x00, 0x00, 0x00, 0x00,   // +5 value2 0
};

const Bytes kSecureReply11 = {
    0x0B,                     // +0 type 11
    0x00, 0x00, 0x00, 0x01,   // +1 value1 1
    0xFF, 0xFF, 0xFF, 0xFE,   // +5 value2 -2
};

// The game socket's parsers with the application's sink behind them.
class CParsingSocket : public CGameClientSocket
{
};

// The application's sink with one handler replaced, so the lists and states the tests read are
// filled by its own code.
class CAppSink : public CNetworkEventSink
{
public:
    std::string secureText;

protected:
    // Keeps the text for comparison and does not call the base handler.
    void OnSecureEndpointText(const std::string& text) override { secureText = text; }
};

// Feeds one whole record, type byte included, to the login parser; the tests take 0 as success.
// Secure replies bypass this helper and go to ParseMode3.
int Parse(CParsingSocket& socket, const Bytes& record)
{
    return socket.ParseLogin(record.data(), static_cast<int>(record.size()));
}

} // namespace

TEST(LoginServerGolden, ServerListRecordsMatchTheHandMadeImagesAndFillTheList)
{
    tools::LoginServerEntry e;
    e.id = 7;
    e.value2 = -3;
    e.value3 = 99;
    e.name = "One";
    e.value4 = 200;
    e.text2 = "127.0.0.1";
    e.value5 = 7000;
    e.value7 = 8;
    e.value8 = 2;
    e.value10 = {0xAA, 0xBB};
    // The wire order is not the numeric one: value7, value8 and value10 come before value6 and
    // value9. With both flags set, those two close the record at +32 and +33, for 35 bytes in all.
    e.hasValue6 = true;
    e.value6 = 5;
    e.hasValue9 = true;
    e.value9 = 100;
    EXPECT_TRUE(SameBytes(kServerEntry, tools::WriteLoginServerEntry(e)));
    EXPECT_TRUE(SameBytes(kServerCount, tools::WriteLoginServerCount(2)));
    EXPECT_TRUE(SameBytes(kListEnd, tools::WriteLoginServerListEnd()));

    CParsingSocket socket;
    CAppSink app;
    socket.SetEventSink(&app);
    // The count announces two servers though one entry follows, which gives a list of size 2 whose
    // second place stays unused.
    ASSERT_EQ(Parse(socket, kServerCount), 0);
    ASSERT_EQ(Parse(socket, kServerEntry), 0);
    ASSERT_EQ(Parse(socket, kListEnd), 0);
    const std::vector<S_WORLD_ENTRY>& list = app.GetLoginLists().GetServerList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].inUse, 1);
    EXPECT_EQ(list[0].id, 7u);
    // The name arrives as single bytes and is held as wide text, while text2 stays narrow.
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(list[0].name)), L"One");
    EXPECT_EQ(std::string(static_cast<const char*>(list[0].text2)), "127.0.0.1");
    EXPECT_EQ(list[0].value5, 7000);
    EXPECT_EQ(list[0].value6, 5);
    // The order value is 2, yet the entry stands at index 0, so it does not pick the place in the
    // list here.
    EXPECT_EQ(list[0].value8, 2);
    EXPECT_EQ(list[0].value9, 100);
    EXPECT_EQ(list[1].inUse, 0);
    EXPECT_EQ(app.GetLoginReplyLevel(), 9);
}

TEST(LoginServerGolden, RequestResultMatchesTheHandMadeImageAndFillsTheRequestList)
{
    tools::LoginRequestResult r;
    r.key = 1010000;
    r.id = 5;
    r.status = 0;
    r.total = 1;
    r.received = 0;
    r.data = {'a', '^', 'p', 'b'};
    r.text1 = "/q?";
    r.text2 = "127.0.0.1:7000";
    EXPECT_TRUE(SameBytes(kRequestResult, tools::WriteLoginRequestResult(r)));

    CParsingSocket socket;
    CAppSink app;
    socket.SetEventSink(&app);
    // The pair's 5 and the key 1010000 match the id and key in the image. Request list and receive
    // buffer are made before the parse, because the reply's data is collected in that buffer.
    const S_LOGIN_PAIR pair{5, 0};
    ASSERT_EQ(app.GetLoginLists().BuildRequestList(1010000, &pair, 1), 1);
    ASSERT_EQ(app.GetLoginLists().AllocReceiveBuffer(), 1);
    // With a total of 1, this single record is enough for a reply text to be present, although its
    // received number is 0.
    ASSERT_EQ(Parse(socket, kRequestResult), 0);
    EXPECT_STREQ(app.GetLoginLists().GetReceiveText(), "a^pb");
    EXPECT_EQ(app.GetLoginLists().GetRequestText(), "/q?");
    EXPECT_EQ(app.secureText, "127.0.0.1:7000");
    EXPECT_TRUE(app.HasWebReplyText());
}

TEST(LoginServerGolden, LoginFlagAndSecureRepliesMatchTheHandMadeImages)
{
    EXPECT_TRUE(SameBytes(kLoginFlag, tools::WriteLoginFlag(0x80)));
    EXPECT_TRUE(SameBytes(kSecureReply10, tools::WriteSecureReply(10, 1, 0)));
    EXPECT_TRUE(SameBytes(kSecureReply11, tools::WriteSecureReply(11, 1, -2)));

    CParsingSocket socket;
    CAppSink app;
    socket.SetEventSink(&app);
    ASSERT_EQ(Parse(socket, kLoginFlag), 0);
    // The flag byte is not reported as it came: 0x80 shows up as account state 2.
    EXPECT_EQ(app.GetAccountState(), 2);
    ASSERT_EQ(socket.ParseMode3(kSecureReply10.data(), static_cast<int>(kSecureReply10.size())), 0);
    EXPECT_EQ(app.GetSecureState(), 2);
    EXPECT_EQ(app.GetSecureFlag(), 1);   // value2 0 turns into 1
    // Socket and sink are the same as for the type 10 reply, so the secure state moves on from 2
    // to 4. Here value2 is -2, but the result reads 0.
    ASSERT_EQ(socket.ParseMode3(kSecureReply11.data(), static_cast<int>(kSecureReply11.size())), 0);
    EXPECT_EQ(app.GetSecureState(), 4);
    EXPECT_EQ(app.GetSecureResult(), 0);
}

}  // namespace CALYXO_TEST_FILE
