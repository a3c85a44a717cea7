// Login-mode and mode-3 records: the parsers' events and payloads, the senders' bytes, the login
// request list and the account number's code.
#include "NetTestSupport.h"

#include "Client/Net/IdCode.h"
#include "Client/Net/LoginRecords.h"
#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

namespace {

using tools::CProtocolRecordWriter;

// Keeps a copy of each login-mode and mode-3 payload as the event delivers it.
class CLoginSink : public INetEventSink
{
public:
    int OnNetworkEvent(int type, int category, int, int status, intptr_t payload) override
    {
        // Written as type/category status, so "6/34 -4" is a login record of category 34 with
        // status -4. Tests compare these strings to see which events came and in what order.
        events.push_back(std::to_string(type) + "/" + std::to_string(category) + " " + std::to_string(status));
        // The payload arrives as a bare integer, and type and category alone tell what it points
        // to. A cast under the wrong category would read another object's memory.
        if (type == NET_EVENT_LOGIN_RECORD && (category == 30 || category == 31)) {
            const auto* w = reinterpret_cast<const CWorldNotifyObj*>(payload);
            worldValue = w->value;
            entry = w->entry;
        }
        if (type == NET_EVENT_LOGIN_RECORD && category == 34) {
            const auto* v = reinterpret_cast<const CVersionNotifyObj*>(payload);
            value4 = v->value4;
            dataSize = static_cast<int>(v->data.GetSize());
            text1 = v->text1;
        }
        if (type == NET_EVENT_MODE3_RECORD)
            mode3 = *reinterpret_cast<const int32_t*>(payload);
        return 0;
    }
    std::vector<std::string> events;
    int32_t worldValue = 0;
    S_WORLD_ENTRY entry;
    int32_t value4 = 0;
    int dataSize = 0;
    CStringA text1;
    // A value no test record carries, so -99 after a parse means that no mode-3 event was
    // delivered.
    int32_t mode3 = -99;
};

class LoginRecords : public ::testing::Test
{
protected:
    void SetUp() override
    {
        socket.SetEventSink(&sink);
        socket.Pretend(2, 1);
    }
    int Login(const Bytes& b) { return socket.ParseLogin(b.data(), static_cast<int>(b.size())); }
    int Mode3(const Bytes& b) { return socket.ParseMode3(b.data(), static_cast<int>(b.size())); }

    // Builds a category-30 record up to its last required field. The writer is returned rather
    // than the finished record, so a test can append the optional fields.
    static CProtocolRecordWriter WorldEntry()
    {
        CProtocolRecordWriter w;
        w.U8(30).I16(7).I16(-3).I32(99).Bytes({'N', 'o', 'r', 'd'}).U8(200).Bytes({'h', 'o', 's', 't'});
        w.I16(-5).U8(0xFE).I16(12).Bytes({1, 2, 3});
        return w;
    }

    CCapturingClientSocket socket;
    CLoginSink sink;
};

TEST_F(LoginRecords, WorldEntryTakesItsOptionalFieldsOnlyWhenTheyCome)
{
    CProtocolRecordWriter bare = WorldEntry();
    ASSERT_EQ(0, Login(bare.Record()));
    const S_WORLD_ENTRY& e = sink.entry;
    EXPECT_EQ(1, e.inUse);
    EXPECT_EQ(7u, e.id);
    EXPECT_EQ(-3, e.value2);
    EXPECT_EQ(CStringW(L"Nord"), e.name);
    EXPECT_EQ(CStringA("host"), e.text2);
    EXPECT_EQ(-5, e.value5);
    // The byte 0xFE is read as signed, giving -2 and not 254.
    EXPECT_EQ(-2, e.value7);
    EXPECT_EQ(12, e.value8);
    // Defaults for the two optional fields when the record ends before them: -8 for value6 and
    // 5000 for value9.
    EXPECT_EQ(-8, e.value6);
    EXPECT_EQ(5000, e.value9);

    CProtocolRecordWriter one = WorldEntry();
    // The optional fields are told apart by position only. One extra byte fills value6, and value9
    // keeps its default; value9 can come only after value6.
    one.U8(4);
    ASSERT_EQ(0, Login(one.Record()));
    EXPECT_EQ(4, sink.entry.value6);
    EXPECT_EQ(5000, sink.entry.value9);

    CProtocolRecordWriter both = WorldEntry();
    both.U8(4).I16(300);
    ASSERT_EQ(0, Login(both.Record()));
    EXPECT_EQ(300, sink.entry.value9);
}

// The world count sizes the application's world list: only 0..1024 worlds are taken.
TEST_F(LoginRecords, WorldCountOutsideTheListsSizeIsRefused)
{
    struct Case {
        int16_t count;
        int result;
    };
    // 1024 is the last count taken and 1025 the first refused. The count is a signed 16-bit value,
    // so -1 has to be refused as well.
    const Case cases[] = {{0, 0}, {1024, 0}, {1025, -1}, {-1, -1}, {32767, -1}};
    for (const Case& c : cases) {
        sink.events.clear();
        EXPECT_EQ(c.result, Login(CProtocolRecordWriter().U8(31).I16(c.count).Record())) << c.count;
        EXPECT_EQ(c.result == 0 ? 1u : 0u, sink.events.size()) << c.count;
        // A refused count raises no event, so the sink would still hold the value of an earlier
        // case.
        if (c.result == 0) {
            EXPECT_EQ(c.count, sink.worldValue);
        }
    }
}

TEST_F(LoginRecords, LoginResultKeepsPieceCountsUnsignedAndTextsByLength)
{
    CProtocolRecordWriter w;
    // The byte 0xC8 must come out as 200; read as signed it would be -56, a piece count for which
    // AllocBuffer allocates nothing. The third number, -4, becomes the event's status.
    w.U8(34).I32(1).I32(2).I32(-4).U8(0xC8).U8(3).Bytes({9, 9}).Bytes({'a', 'b'}).Bytes({});
    ASSERT_EQ(0, Login(w.Record()));
    EXPECT_EQ((std::vector<std::string>{"6/34 -4"}), sink.events);
    EXPECT_EQ(200, sink.value4);
    EXPECT_EQ(2, sink.dataSize);
    EXPECT_EQ(CStringA("ab"), sink.text1);
}

TEST_F(LoginRecords, UnknownTypesAndCutRecordsRaiseNothing)
{
    EXPECT_EQ(-1, Login({33, 0}));
    EXPECT_EQ(-1, Login({}));
    // A count cut after its first byte fails, while types 32 and 38 below pass without a full
    // body. The event list at the end shows that only those two raised anything.
    EXPECT_LT(Login({31, 0}), 0);
    EXPECT_EQ(0, Login({32}));
    EXPECT_EQ(0, Login({38, 0x80}));
    EXPECT_EQ((std::vector<std::string>{"6/32 0", "6/38 0"}), sink.events);
}

TEST_F(LoginRecords, ModeThreeRecordsConvertTheirValue)
{
    struct Case {
        Bytes record;
        int result;
        int32_t value;
    };
    // The value is the last four bytes, high byte first. Type 10 converts it: 0 gives 1, 1 gives 0
    // and 5 gives 2. Type 11 passes -1 through unchanged. A record one byte short and the unknown
    // type 12 are refused and leave -99.
    const Case cases[] = {
        {{10, 0, 0, 0, 1, 0, 0, 0, 0}, 0, 1},
        {{10, 0, 0, 0, 1, 0, 0, 0, 1}, 0, 0},
        {{10, 0, 0, 0, 1, 0, 0, 0, 5}, 0, 2},
        {{11, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}, 0, -1},
        {{10, 0, 0, 0, 1, 0, 0, 0}, -1, -99},
        {{12, 0, 0, 0, 1, 0, 0, 0, 0}, -1, -99},
    };
    for (const Case& c : cases) {
        sink.mode3 = -99;
        EXPECT_EQ(c.result, Mode3(c.record));
        EXPECT_EQ(c.value, sink.mode3);
    }
}

TEST_F(LoginRecords, SendersWriteTheirRecords)
{
    // A second value of 0 is left out of the record: 1 + 4 = 5 bytes here, against 1 + 4 + 4 = 9
    // with the 7 below.
    EXPECT_NE(0, socket.SendLoginRecord20(5, 0));
    EXPECT_NE(0, socket.SendLoginRecord20(5, 7));
    const S_LOGIN_PAIR pairs[2] = {{1, 2}, {3, 4}};
    // The 9 is repeated before each pair, so two pairs take 1 + 4 + 2 * 12 = 29 bytes.
    EXPECT_NE(0, socket.SendLoginRecord21(9, pairs, 2));
    EXPECT_EQ(0, socket.SendLoginRecord21(9, pairs, 0));
    // 43 pairs would need 5 + 43 * 12 = 521 bytes and are refused, as is an empty list. Neither
    // writes anything, which is why four writes are expected below.
    std::vector<S_LOGIN_PAIR> many(43, S_LOGIN_PAIR{1, 2});
    EXPECT_EQ(0, socket.SendLoginRecord21(9, many.data(), 43));
    EXPECT_NE(0, socket.SendMode3Record10(6, 8));
    ASSERT_EQ(4u, socket.writes.size());
    EXPECT_EQ(5u, socket.writes[0].size());
    EXPECT_EQ(9u, socket.writes[1].size());
    EXPECT_EQ((Bytes{21, 0, 0, 0, 2, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 9, 0, 0, 0, 3, 0, 0, 0, 4}),
              socket.writes[2]);
    EXPECT_EQ((Bytes{10, 0, 0, 0, 1, 0, 0, 0, 6, 0, 0, 0, 8}), socket.writes[3]);
}

TEST(LoginRequestList, ItemsMatchTheirResultsAndBuffersStayInBounds)
{
    CLoginRequestList list;
    const S_LOGIN_PAIR pairs[2] = {{11, 0}, {12, 0}};
    ASSERT_EQ(1, list.Build(5, pairs, 2));
    // An item is found only by both numbers, the list's 5 and the pair's first value; 12 under 6
    // finds nothing.
    S_LOGIN_REQUEST_ITEM* item = list.Find(5, 12);
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(nullptr, list.Find(6, 12));
    int32_t waiting = 0;
    EXPECT_EQ(0, list.GetWorstState(waiting));
    EXPECT_EQ(1, waiting);
    // A state out of range is ignored and the item keeps 0. The 3 that follows is taken and
    // outranks the other item's 0 as the worst state.
    item->SetState(9);
    EXPECT_EQ(0, item->state);
    item->SetState(3);
    EXPECT_EQ(3, list.GetWorstState(waiting));
    // Piece counts of 0 or less, or above 255, allocate nothing.
    for (int32_t kb : {0, -56, 256})
        EXPECT_EQ(0, item->AllocBuffer(kb)) << kb;
    // One piece is 1024 bytes. After 1000 bytes, 25 more would make 1025 and are refused whole,
    // leaving the fill at 1000, so the next 24 fit exactly.
    ASSERT_EQ(1, item->AllocBuffer(1));
    const std::vector<uint8_t> bytes(1000, 7);
    EXPECT_EQ(1, item->Append(bytes.data(), 1000));
    EXPECT_EQ(0, item->Append(bytes.data(), 25));
    EXPECT_EQ(1, item->Append(bytes.data(), 24));
    EXPECT_EQ(1024, item->fill);
    EXPECT_EQ(0, list.Build(5, pairs, 0));
}

TEST(IdCode, AccountNumbersFormTheirCodes)
{
    struct Case {
        uint32_t id;
        int ok;
        const char* code;
    };
    // The last four characters are decimal digits padded with zeros: 12345 ends in 2345, and 42
    // becomes 0042. With 32 in the top six bits the low 16 bits must fit those four digits, so
    // 10000 is refused.
    const Case cases[] = {
        {67110000u + 1234u, 1, "BBBC1234"},
        {(21u << 26) | 12345u, 1, "JBBC2345"},
        {(32u << 26) | (27u << 16) | 42u, 1, "SABB0042"},
        {(32u << 26) | (27u << 16) | 10000u, 0, ""},
        {31u << 26, 0, ""},
        {5u, 0, ""},
    };
    for (const Case& c : cases) {
        // Eight characters and the closing zero. For a refused number only the return value is
        // checked, not the buffer.
        char out[9] = {'x'};
        EXPECT_EQ(c.ok, IdToCode(c.id, out)) << c.id;
        if (c.ok) {
            EXPECT_STREQ(c.code, out) << c.id;
        }
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
