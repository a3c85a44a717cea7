// Movement records of categories 6 and 133: requests to bytes, replies and notices from bytes.
#include "NetTestSupport.h"

#include "Client/Net/Messages/Category133.h"
#include "Client/Net/Messages/Category6.h"
#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace CALYXO_TEST_FILE {

namespace {

using tools::CProtocolRecordWriter;

// Each test feeds hand-written bytes to a real client socket and checks two ends: requests land in
// socket.writes through the overridden RawSend, and received records pass through the sink's
// dispatch into app.log and app.last.
class MovementRecords : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(socket.Init(), 1);
        socket.SetEventSink(&app);
        socket.Pretend(2, 1);   // login mode writes each record at once
    }
    void TearDown() override { socket.Close(); }

    // The log is cleared first, so app.log[0] and the log size speak of this record alone.
    // app.last is not cleared and keeps the bytes of the last record that reached the handler.
    int Received(const Bytes& data)
    {
        app.log.clear();
        return socket.Dispatch(data.data(), static_cast<int>(data.size()));
    }

    CCapturingClientSocket socket;
    CLoggingApp app;
};

TEST_F(MovementRecords, WalkStepsGoOutOnlyUpToTen)
{
    const uint8_t directions[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const int16_t distances[11] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110};
    // Three steps give two separately counted lists: 3 and the direction bytes, then 3 and the
    // distances as big-endian 16-bit values. Serial 2 is the first one after Init.
    EXPECT_EQ(socket.Request_6_42(3, directions, distances, 7, 0x0102, -1), 2);
    // Eleven steps are one too many: both lists go out with count 0 instead of being cut to ten,
    // yet the request is still written and uses up serial 3.
    EXPECT_EQ(socket.Request_6_42(11, directions, distances, 7, 0x0102, -1), 3);
    ASSERT_EQ(socket.writes.size(), 2u);
    EXPECT_EQ(socket.writes[0], (Bytes{6, 42, 0, 2, 3, 1, 2, 3, 3, 0, 10, 0, 20, 0, 30, 7, 1, 2, 0xFF, 0xFF}));
    EXPECT_EQ(socket.writes[1], (Bytes{6, 42, 0, 3, 0, 0, 7, 1, 2, 0xFF, 0xFF}));
}

TEST_F(MovementRecords, StepFormsCarryTheirOwnFields)
{
    // 300 goes out high byte first as 1, 44, since 1 * 256 + 44 = 300.
    socket.Request_6_18(5, 300, 9, 2);
    socket.Request_6_20(5, 300, 9, 8, 4, 0x0A0B, 2);
    socket.Request_6_45(1, nullptr, nullptr, 9, 2);   // missing lists go out empty
    ASSERT_EQ(socket.writes.size(), 3u);
    EXPECT_EQ(socket.writes[0], (Bytes{6, 18, 0, 2, 5, 1, 44, 9, 0, 2}));
    EXPECT_EQ(socket.writes[1], (Bytes{6, 20, 0, 3, 5, 1, 44, 9, 8, 4, 0x0A, 0x0B, 0, 2}));
    EXPECT_EQ(socket.writes[2], (Bytes{6, 45, 0, 4, 0, 0, 9, 0, 2}));
}

// The ground-snapped position request carries a first field no caller fills: it goes out as 0.
TEST_F(MovementRecords, SnappedPositionFirstFieldGoesOutZero)
{
    socket.Request_6_14(1, 2, 3, 4);
    ASSERT_EQ(socket.writes.size(), 1u);
    EXPECT_EQ(socket.writes[0], (Bytes{6, 14, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 4}));
}

TEST_F(MovementRecords, RepliesDecodeFieldsOnlyWithStatusOne)
{
    // Status 2 makes this a failed reply, logged as event 5 instead of 4. The body carries dx 1
    // and value1 4, so the zeros checked below show that it was never decoded.
    EXPECT_EQ(Received(CProtocolRecordWriter::Reply(6, 26, 9, 2).I16(1).I16(2).I16(3).U8(4).Record()), 0);
    ASSERT_EQ(app.log.size(), 1u);
    EXPECT_EQ(app.log[0], "handle 5 6/26 2 serial 9");
    S_RES_6_26 failed;
    // The sink keeps only 64 bytes of a handled record, so a record type copied out this way must
    // not be larger than that.
    std::memcpy(&failed, app.last.data(), sizeof failed);
    EXPECT_EQ(failed.dx, 0);
    EXPECT_EQ(failed.value1, 0);

    EXPECT_EQ(Received(CProtocolRecordWriter::Reply(6, 48, 10, 1).I32(-1000).I32(2000).I32(3000).U8(7).Record()), 0);
    S_RES_6_48 r48;
    std::memcpy(&r48, app.last.data(), sizeof r48);
    EXPECT_EQ(r48.x, -1000);
    EXPECT_EQ(r48.z, 3000);
    EXPECT_EQ(r48.value1, 7);

    EXPECT_EQ(Received(CProtocolRecordWriter::Reply(6, 1, 11, 1).Record()), 0);
    EXPECT_EQ(app.log[0], "handle 4 6/1 1 serial 11");
}

TEST_F(MovementRecords, AcceptedAndRefusedIds)
{
    struct Case {
        Bytes record;
        int result;
        size_t handled;
    };
    // Result and delivery are checked separately because they can differ: 6/34 and 6/49 are
    // accepted with 0 but never reach the handler, while 6/11 is refused with -1. 133/1 is refused
    // as a record of its own, although 133/129 is delivered that way.
    const Case cases[] = {
        {CProtocolRecordWriter::Reply(6, 34, 1, 1).Record(), 0, 0},
        {CProtocolRecordWriter::Reply(6, 49, 1, 1).Record(), 0, 0},
        {CProtocolRecordWriter::Reply(6, 11, 1, 1).Record(), -1, 0},
        {CProtocolRecordWriter::Reply(6, 41, 1, 1).Record(), 0, 1},
        {CProtocolRecordWriter::Notice(133, 1).I16(5).U8(1).Record(), -1, 0},
        {CProtocolRecordWriter::Notice(133, 129).I16(5).Record(), 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Received(c.record), c.result);
        EXPECT_EQ(app.log.size(), c.handled);
    }
}

// A path reply whose x array holds six points fails to decode: the reply is still delivered, but
// nothing of it is kept past the array.
TEST_F(MovementRecords, PathReplyWithSixPointsFailsItsDecode)
{
    S_RES_6_128 record;
    ConstructRecord(record);
    auto w = CProtocolRecordWriter::Reply(6, 128, 3, 1).Count(6);
    for (int i = 0; i < 6; ++i)
        w.I32(i);
    const Bytes data = w.Record();
    EXPECT_EQ(DecodeRecord(record, data.data(), static_cast<int>(data.size())), MSG_E_SPACE);
    // A count of 0 shows that the list is dropped whole, not shortened to the points that would
    // fit.
    EXPECT_EQ(record.x.count, 0);
}

// Bit 15 of item 9's index field is the fast-rate flag; bits 0 to 14 name the actor.
TEST_F(MovementRecords, RunItemIndexCarriesTheFastBit)
{
    // 253 opens a packed run and 9 is the item code. The index field 0x8005 has bit 15 set and 5
    // in its lower bits, so both accessors must mask the same stored value.
    EXPECT_EQ(Received({253, 9, 0x80, 0x05, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 10}), 0);
    S_NTF_133_9 item;
    std::memcpy(&item, app.last.data(), sizeof item);
    EXPECT_EQ(item.Index(), 5);
    EXPECT_TRUE(item.IsFast());
    EXPECT_EQ(item.z, 3);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
