// Target and item offer records: the category-20 requests to bytes, and the category-20 replies
// and offer notices through the socket's dispatch (built with the target message writers).
#include "NetTestSupport.h"

#include "Client/Net/Messages/Category143Offer.h"
#include "Client/Net/Messages/Category20.h"
#include "tools/DataWriters/Messages/TargetMessageWriters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

class TargetRecords : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(socket.Init(), 1);
        socket.SetEventSink(&app);
        socket.Pretend(2, 1);   // login mode writes each record at once
    }
    void TearDown() override { socket.Close(); }

    // Dispatches the bytes; the records delivered, as the logging app names them.
    std::vector<std::string> Delivered(const Bytes& data)
    {
        app.log.clear();
        EXPECT_EQ(socket.Dispatch(data.data(), static_cast<int>(data.size())), 0);
        return app.log;
    }

    CCapturingClientSocket socket;
    CLoggingApp app;
};

TEST_F(TargetRecords, SecondarySelectionOfActor77IsTheIdAndTwelveZeroBytes)
{
    EXPECT_EQ(socket.Request_20_1_Secondary(77), 2);
    ASSERT_EQ(socket.writes.size(), 1u);
    EXPECT_EQ(socket.writes[0], (Bytes{0x14, 0x01, 0x00, 0x02, 0x02, 0x00, 0x00, 0x00, 0x4D, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                       0, 0, 0}));
}

// Every request with fields, as the wire carries it after category, id and serial.
TEST_F(TargetRecords, RequestsEncodeTheirFieldsInOrder)
{
    struct S_CASE
    {
        const char* name;
        int serial;
        Bytes expected;
    };
    const S_CASE cases[] = {
        {"20/2", socket.Request_20_2(0x01020304), {0x14, 0x02, 0x00, 0x02, 0x01, 0x02, 0x03, 0x04}},
        {"20/13", socket.Request_20_13(5, -1), {0x14, 0x0D, 0x00, 0x03, 0, 0, 0, 5, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"20/25", socket.Request_20_25(42, 3), {0x14, 0x19, 0x00, 0x04, 0, 0, 0, 42, 0, 0, 0, 3}},
        {"20/26", socket.Request_20_26(42, 7, 19, 2),
         {0x14, 0x1A, 0x00, 0x05, 0, 0, 0, 42, 0, 0, 0, 7, 0, 0, 0, 19, 0, 2}},
        {"20/27", socket.Request_20_27(42), {0x14, 0x1B, 0x00, 0x06, 0, 0, 0, 42}},
        {"20/28", socket.Request_20_28(42), {0x14, 0x1C, 0x00, 0x07, 0, 0, 0, 42}},
        {"20/39", socket.Request_20_39(9), {0x14, 0x27, 0x00, 0x08, 0, 0, 0, 9}},
        {"20/4", socket.Request_20_4(), {0x14, 0x04, 0x00, 0x09}},
        {"20/38", socket.Request_20_38(9, 2), {0x14, 0x26, 0x00, 0x0A, 0, 0, 0, 9, 0, 2}},
    };
    ASSERT_EQ(socket.writes.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(cases[i].serial, static_cast<int>(i) + 2);
        EXPECT_EQ(socket.writes[i], cases[i].expected);
    }
}

// The text field holds 2049 bytes, yet only a text of at most 1025 bytes is kept.
TEST_F(TargetRecords, TextRequestKeeps1025BytesAndSendsA1026ByteTextEmpty)
{
    const std::string text(1025, 'a');
    EXPECT_EQ(socket.Request_20_14(text.c_str()), 2);
    ASSERT_EQ(socket.writes.size(), 1u);
    const Bytes& w = socket.writes[0];
    ASSERT_EQ(w.size(), 4u + 5u + 1025u);
    EXPECT_EQ(Bytes(w.begin(), w.begin() + 9), (Bytes{0x14, 0x0E, 0x00, 0x02, 0xFD, 0x00, 0x00, 0x04, 0x01}));
    EXPECT_EQ(std::string(w.begin() + 9, w.end()), text);

    const std::string tooLong(1026, 'a');
    EXPECT_EQ(socket.Request_20_14(tooLong.c_str()), 3);
    EXPECT_EQ(socket.Request_20_14(nullptr), 4);
    ASSERT_EQ(socket.writes.size(), 3u);
    EXPECT_EQ(socket.writes[1], (Bytes{0x14, 0x0E, 0x00, 0x03, 0x00}));
    EXPECT_EQ(socket.writes[2], (Bytes{0x14, 0x0E, 0x00, 0x04, 0x00}));
}

TEST_F(TargetRecords, EveryReplyOfTheCategoryIsDelivered)
{
    const int ids[] = {1, 2, 4, 13, 14, 15, 16, 25, 26, 27, 28, 38, 39};
    for (int id : ids) {
        SCOPED_TRACE(id);
        const Bytes failed = tools::WriteTargetAnswerReply(static_cast<uint8_t>(id), 9, 414);
        EXPECT_EQ(Delivered(failed).size(), 1u);
    }
    // Ids the category does not answer with are refused.
    const Bytes unknown = tools::WriteTargetAnswerReply(3, 9, 1);
    EXPECT_EQ(socket.Dispatch(unknown.data(), static_cast<int>(unknown.size())), -1);
}

// An offer list with more than eight values is not delivered, so the held offer stays as it was;
// one with eight is.
TEST_F(TargetRecords, OfferListWithNineValuesIsNotDelivered)
{
    const Bytes nine = tools::WriteOfferListNotice(22, 42, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, {});
    EXPECT_TRUE(Delivered(nine).empty());
    const Bytes eight = tools::WriteOfferListNotice(23, 42, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 1, 1, 1, 1, 1, 1, 1}, {});
    EXPECT_EQ(Delivered(eight).size(), 1u);
    EXPECT_EQ(Delivered(tools::WriteOfferEndNotice(false, 0)).size(), 1u);
    EXPECT_EQ(Delivered(tools::WriteEndMarkNotice(5)).size(), 1u);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
