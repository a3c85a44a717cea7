// Chat and world-time records: requests to bytes, notices and replies from bytes (built with the
// shared protocol record writer).
#include "NetTestSupport.h"

#include "Client/Net/Messages/Category130.h"
#include "Client/Net/Messages/Category146.h"
#include "Client/Net/Messages/Category24.h"
#include "Client/Net/Messages/Category3.h"
#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

using tools::CProtocolRecordWriter;

// Runs chat and world-time records through a capturing client socket in both directions. Requests
// are checked as the exact bytes written, starting with category, id and a two-byte serial; that
// serial is also the return value and starts at 2 in each test. Incoming bytes go through the
// dispatch, the sink copies the delivered record into a buffer, and a typed record is rebuilt from
// it. The sink has to know the record's size before the dispatch, because its handler receives
// only a header pointer.
class ChatAndTime : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(socket.Init(), 1);
        socket.SetEventSink(&app);
        socket.Pretend(2, 1);   // login mode writes each record at once
    }
    void TearDown() override { socket.Close(); }

    template <class R>
    R Received(const Bytes& data)
    {
        app.log.clear();
        // Must match the type the dispatch will deliver: the handler copies this many bytes from
        // the record pointer, so too large an R would read past the record.
        app.size = sizeof(R);
        // Sized in advance so that the memcpy below has enough bytes even when nothing was
        // delivered, since the expectations do not return.
        captured.assign(sizeof(R), 0);
        EXPECT_EQ(socket.Dispatch(data.data(), static_cast<int>(data.size())), 0);
        EXPECT_EQ(app.log.size(), 1u);
        R rec;
        std::memcpy(&rec, captured.data(), sizeof rec);
        return rec;
    }

    // Keeps a whole copy of the delivered record (the logging app keeps only its first bytes).
    struct CCopyingApp : CLoggingApp
    {
        Bytes* out = nullptr;
        size_t size = 0;
        int HandleCategory(int type, int category, int id, int status, S_MSG_HEADER* record) override
        {
            CLoggingApp::HandleCategory(type, category, id, status, record);
            out->assign(reinterpret_cast<const uint8_t*>(record), reinterpret_cast<const uint8_t*>(record) + size);
            return 0;
        }
    };

    CCapturingClientSocket socket;
    Bytes captured;
    CCopyingApp app = MakeApp();

private:
    // The pointer refers to the fixture's buffer, not to a member of the returned object, so it
    // stays valid when the sink is copied.
    CCopyingApp MakeApp()
    {
        CCopyingApp a;
        a.out = &captured;
        a.size = 2200;
        return a;
    }
};

} // namespace

TEST_F(ChatAndTime, ChatTextUpToCapacityGoesOutWithLongPrefix)
{
    const std::string text(1025, 't');
    EXPECT_EQ(socket.Request_3_2(text.c_str()), 2);
    ASSERT_EQ(socket.writes.size(), 1u);
    const Bytes& w = socket.writes[0];
    // Four header bytes, the five-byte length form (FD, then 0x00000401 = 1025) and the text.
    ASSERT_EQ(w.size(), 4u + 5u + 1025u);
    EXPECT_EQ(Bytes(w.begin(), w.begin() + 9), (Bytes{3, 2, 0, 2, 0xFD, 0, 0, 0x04, 0x01}));

    const std::string tooLong(1026, 't');
    // One character over the limit: the text goes out empty, and the request still uses up serial
    // 3.
    EXPECT_EQ(socket.Request_3_2(tooLong.c_str()), 3);
    EXPECT_EQ(socket.writes[1], (Bytes{3, 2, 0, 3, 0}));
}

TEST_F(ChatAndTime, WhisperByNameAndByIdEncodeTargetFirst)
{
    EXPECT_EQ(socket.Request_3_4("", "hi"), 2);
    // The id is sent as four bytes, 0x0102 becoming 00 00 01 02, ahead of the text with its length
    // byte.
    EXPECT_EQ(socket.Request_3_3(0x0102, "yo"), 3);
    // A null text is encoded like an empty one, as a single zero length byte.
    EXPECT_EQ(socket.Request_3_12(nullptr), 4);
    ASSERT_EQ(socket.writes.size(), 3u);
    EXPECT_EQ(socket.writes[0], (Bytes{3, 4, 0, 2, 0, 2, 'h', 'i'}));
    EXPECT_EQ(socket.writes[1], (Bytes{3, 3, 0, 3, 0, 0, 1, 2, 2, 'y', 'o'}));
    EXPECT_EQ(socket.writes[2], (Bytes{3, 12, 0, 4, 0}));
}

TEST_F(ChatAndTime, WorldTimeRequestIsFourBytes)
{
    EXPECT_EQ(socket.Request_24_1(), 2);
    ASSERT_EQ(socket.writes.size(), 1u);
    EXPECT_EQ(socket.writes[0], (Bytes{24, 1, 0, 2}));
}

TEST_F(ChatAndTime, ChatNoticesDecodeSenderAndText)
{
    const auto n1 = Received<S_NTF_130_1>(CProtocolRecordWriter::Notice(130, 1).I32(0x81000010).Text("Line 1").Record());
    EXPECT_EQ(static_cast<uint32_t>(n1.senderId), 0x81000010u);
    EXPECT_STREQ(n1.text.text, "Line 1");
    EXPECT_EQ(n1.text.length, 6);

    // The sender id comes last here, after both texts; in 130/1 it comes first.
    const auto n12 = Received<S_NTF_130_12>(CProtocolRecordWriter::Notice(130, 12).Text("Dizi").Text("hey").I32(9).Record());
    EXPECT_STREQ(n12.senderName.text, "Dizi");
    EXPECT_STREQ(n12.text.text, "hey");
    EXPECT_EQ(n12.senderId, 9);

    const auto n13 = Received<S_NTF_130_13>(CProtocolRecordWriter::Notice(130, 13).Text("Sorv").Text("x").Record());
    EXPECT_STREQ(n13.senderName.text, "Sorv");
}

TEST_F(ChatAndTime, SystemLineCodeIsZeroWhenRecordEndsAfterText)
{
    const auto with = Received<S_NTF_130_11>(CProtocolRecordWriter::Notice(130, 11).Text("See you.").U8(4).Record());
    EXPECT_EQ(with.lineCode, 4);
    const auto without = Received<S_NTF_130_11>(CProtocolRecordWriter::Notice(130, 11).Text("See you.").Record());
    EXPECT_EQ(without.lineCode, 0);
    EXPECT_STREQ(without.text.text, "See you.");
}

TEST_F(ChatAndTime, WorldTimeNoticesKeepTheirFieldOrders)
{
    const auto n1 = Received<S_NTF_146_1>(CProtocolRecordWriter::Notice(146, 1).I32(120).I16(30).I16(18).Record());
    EXPECT_EQ(n1.day, 120);
    EXPECT_EQ(n1.minute, 30);
    EXPECT_EQ(n1.hour, 18);
    const auto n2 =
        Received<S_NTF_146_2>(CProtocolRecordWriter::Notice(146, 2).I32(100).I32(7).I16(30).I16(18).Record());
    EXPECT_EQ(n2.day, 100);
    EXPECT_EQ(n2.value1, 7);
    EXPECT_EQ(n2.minute, 30);
    EXPECT_EQ(n2.hour, 18);
    // The reply has value1 before day, the reverse of 146/2; the distinct values 7 and 100 would
    // reveal a swap.
    const auto r = Received<S_RES_24_1>(CProtocolRecordWriter::Reply(24, 1, 5, 1).I32(7).I32(100).I16(30).I16(18).Record());
    EXPECT_EQ(r.value1, 7);
    EXPECT_EQ(r.day, 100);
    EXPECT_EQ(r.hour, 18);
}

TEST_F(ChatAndTime, RepliesWithOtherStatusSkipTheirFields)
{
    // With status 2 no fields follow the header; the record is still delivered, as type 5, and day
    // reads 0.
    const auto r = Received<S_RES_24_1>(CProtocolRecordWriter::Reply(24, 1, 5, 2).Record());
    EXPECT_EQ(app.log[0], "handle 5 24/1 2 serial 5");
    EXPECT_EQ(r.day, 0);
    const auto chat = Received<S_RES_3_10>(CProtocolRecordWriter::Reply(3, 10, 6, 1).Record());
    EXPECT_EQ(chat.serial, 6);
    // The categories 3 and 130 are known, so the -1 in both cases comes from the id.
    const uint8_t unknown[] = {3, 11, 0, 1, 0, 1};
    EXPECT_EQ(socket.Dispatch(unknown, 6), -1);
    const uint8_t unknownNotice[] = {130, 10, 0};
    EXPECT_EQ(socket.Dispatch(unknownNotice, 3), -1);
}

}  // namespace CALYXO_TEST_FILE
