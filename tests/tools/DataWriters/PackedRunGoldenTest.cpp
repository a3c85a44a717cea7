// Golden images of the packed run and the movement and actor-list records: written by hand field
// by field, produced byte for byte by the writers and read back by the program's parsers.
#include "DeliveryCollector.h"
#include "GoldenImage.h"

#include "Client/Net/Messages/Category133.h"
#include "Client/Net/Messages/Category143Items.h"
#include "Client/Net/Messages/Category150.h"
#include "Client/Net/Messages/Category153.h"
#include "Client/Net/Messages/Category6.h"
#include "Client/Net/NetEventSink.h"
#include "tools/DataWriters/Messages/PackedRunWriter.h"

#include <cstring>
#include <memory>
#include <string>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

namespace {

// After the leading 0xFD, each item is a one-byte code and its fields, with no length between
// items, so one wrong field width shifts everything after it. Numbers are big-endian, negatives in
// two's complement: 1000 is 0x03, 0xE8 and dy -1 is 0xFF, 0xFF. Each list in the last item has its
// own count byte.
const Bytes kRun = {
    0xFD,                                     // packed run
    0x01, 0x00, 0x05, 0x10,                   // 133/1: index 5, heading 16
    0x0A, 0x00, 0x05, 0x00, 0x01, 0xFF, 0xFF, // 133/10: index 5, dx 1, dy -1,
    0x00, 0x03, 0x20, 0x00, 0x8C,             //   dz 3, heading 32, speed 140
    0x16, 0x00, 0x06, 0x00, 0x00, 0x03, 0xE8, // 133/22: index 6, x 1000,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0xD0, //   y 0, z 2000
    0x2E, 0x00, 0x05, 0x00, 0x06, 0x00, 0x64, // 150/46: caster 5, target 6, skill 100,
    0x03, 0x01,                               //   cast time 3, mode 1
    0x31, 0x00, 0x05, 0x00, 0x06, 0x00, 0x00, // 150/49: source 5, target 6, skill 0,
    0x00, 0x2A, 0x00, 0x00, 0x00, 0x01,       //   value 42, kind 0, value2 1
    0x44, 0x01, 0x00, 0x00, 0x20, 0x00, 0x07, // 153/1: actor 0x01000020, index 7
    0x43, 0x01, 0x00, 0x00, 0x20,             // 153/2: actor 0x01000020
    0x42, 0x00, 0x07, 0x00, 0x01, 0x00, 0x02, // 6/26: serial 7, dx 1, dy 2,
    0x00, 0x03, 0x09,                         //   dz 3, heading 9
    0x46, 0x00, 0x08, 0x00, 0x00, 0x00, 0x0A, // 6/48: serial 8, x 10,
    0x00, 0x00, 0x00, 0x0B, 0x00, 0x00, 0x00, 0x0C, 0x0A, //   y 11, z 12, heading 10
    0x47, 0x00, 0x00, 0x00, 0x01,             // 143/71: value1 1
    0x02, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x0B, //   item ids 10, 11
    0x00,                                     //   no counts
    0x03, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x15, 0x00, 0x00, 0x00, 0x16, //   values 20, 21, 22
};

// Outside a run the message starts with its category and id as two bytes, 0x99 being 153. The
// count byte 2 then announces two four-byte ids, 0x01000010 and 0x01000011.
const Bytes kShown = {
    0x99, 0x03,                               // notice 153/3
    0x02, 0x01, 0x00, 0x00, 0x10, 0x01, 0x00, 0x00, 0x11, // two ids
};

// Unlike the packed 6/48 item (code 0x46) in kRun, this form carries a status byte between the
// serial and x.
const Bytes kServerPosition = {
    0x06, 0x30, 0x00, 0x05, 0x00, 0x01,       // reply 6/48, serial 5, status 1
    0xFF, 0xFF, 0xFC, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0xE8, // x -1000, y 0, z 1000
    0x14,                                     // heading 20
};

// Must add the items in the order and with the values of kRun, since the two are compared byte for
// byte.
Bytes WrittenRun()
{
    const int16_t step[3] = {1, -1, 3};
    tools::CPackedRunWriter w;
    w.Turn(5, 16).Step10(5, step, 32, 140).Chase(6, 1000, 0, 2000).Cast(5, 6, 100, 3, 1).Result(5, 6, 0, 42, 0, 1);
    w.ActorIndexed(0x01000020, 7).ActorRemoved(0x01000020).PositionReply(7, 1, 2, 3, 9);
    // The empty middle list still costs one zero count byte; without it the reader would take the
    // next list's count 3 for this one.
    w.ServerPositionReply(8, 10, 11, 12, 10).ItemList(1, {10, 11}, {}, {20, 21, 22});
    // EXPECT, not ASSERT: a gtest ASSERT returns without a value, which does not compile in a
    // function that returns Bytes.
    EXPECT_TRUE(w.IsValid());
    return w.Bytes();
}

} // namespace

// The writers are held to the hand-written bytes, and the tests below parse those same bytes, so a
// mistake shared by writer and parser cannot cancel out.
TEST(PackedRunGolden, WriterMatchesTheHandWrittenRun)
{
    EXPECT_TRUE(SameBytes(kRun, WrittenRun()));
    EXPECT_TRUE(SameBytes(kShown, tools::WriteActorListNotice(3, {0x01000010, 0x01000011})));
    EXPECT_TRUE(SameBytes(kServerPosition, tools::WriteServerPositionReply(5, 1, -1000, 0, 1000, 20)));
}

TEST(PackedRunGolden, ParserReadsEveryItemBack)
{
    golden::CDeliveryCollector socket(160);
    ASSERT_EQ(socket.Dispatch(kRun.data(), static_cast<int>(kRun.size())), 0);
    // Has to stop the test on a mismatch, because the checks below index entries 0 to 9 directly.
    ASSERT_EQ(socket.m_Delivered.size(), 10u);
    // Category and id pairs in run order, so row i belongs to delivery i. Deliveries 0 and 6 are
    // checked by this pair alone; the others also have fields compared below.
    const int expected[10][2] = {{133, 1}, {133, 10}, {133, 22}, {150, 46}, {150, 49},
                                 {153, 1}, {153, 2},  {6, 26},   {6, 48},   {143, 71}};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(socket.m_Delivered[i].category, expected[i][0]) << i;
        EXPECT_EQ(socket.m_Delivered[i].id, expected[i][1]) << i;
    }
    const auto step = golden::As<S_NTF_133_10>(socket.m_Delivered[1].record);
    EXPECT_EQ(step.actorIndex, 5);
    EXPECT_EQ(step.dy, -1);
    EXPECT_EQ(step.dz, 3);
    EXPECT_EQ(step.heading, 32);
    EXPECT_EQ(step.speed, 140);
    const auto chase = golden::As<S_NTF_133_22>(socket.m_Delivered[2].record);
    EXPECT_EQ(chase.x, 1000);
    EXPECT_EQ(chase.z, 2000);
    const auto cast = golden::As<S_NTF_150_46>(socket.m_Delivered[3].record);
    EXPECT_EQ(cast.skillId, 100);
    EXPECT_EQ(cast.castTime, 3);
    EXPECT_EQ(cast.mode, 1);
    const auto result = golden::As<S_NTF_150_49>(socket.m_Delivered[4].record);
    EXPECT_EQ(result.value, 42);
    EXPECT_EQ(result.value2, 1);
    const auto indexed = golden::As<S_NTF_153_1>(socket.m_Delivered[5].record);
    EXPECT_EQ(indexed.actorId, 0x01000020);
    EXPECT_EQ(indexed.index, 7);
    const auto relative = golden::As<S_RES_6_26>(socket.m_Delivered[7].record);
    EXPECT_EQ(relative.serial, 7);
    // The 0x42 item holds only serial, three steps and heading, so this 1 does not come from the
    // run's bytes but is filled in on the way to the record.
    EXPECT_EQ(relative.status, 1);
    EXPECT_EQ(relative.dz, 3);
    // The item's last byte, the heading, arrives in value1; the same holds for both 6/48 forms.
    EXPECT_EQ(relative.value1, 9);
    const auto absolute = golden::As<S_RES_6_48>(socket.m_Delivered[8].record);
    EXPECT_EQ(absolute.serial, 8);
    EXPECT_EQ(absolute.y, 11);
    EXPECT_EQ(absolute.value1, 10);
    const auto list = golden::As<S_NTF_143_71>(socket.m_Delivered[9].record);
    EXPECT_EQ(list.value1, 1);
    EXPECT_EQ(list.itemIds.count, 2);
    // An empty list must not disturb its neighbour: the count is 0 here, yet the three values
    // after it still read back, the last being 22.
    EXPECT_EQ(list.counts.count, 0);
    EXPECT_EQ(list.values.count, 3);
    EXPECT_EQ(list.values.values[2], 22);
}

TEST(PackedRunGolden, ListAndReplyRecordsDecode)
{
    auto shown = std::make_unique<S_NTF_153_3>();
    // Both records are constructed before they are decoded; keep that order when adding a case.
    ConstructRecord(*shown);
    EXPECT_EQ(DecodeRecord(*shown, kShown.data(), static_cast<int>(kShown.size())), MSG_OK);
    EXPECT_EQ(shown->actorIds.count, 2);
    EXPECT_EQ(shown->actorIds.values[1], 0x01000011);
    S_RES_6_48 reply;
    ConstructRecord(reply);
    EXPECT_EQ(DecodeRecord(reply, kServerPosition.data(), static_cast<int>(kServerPosition.size())), MSG_OK);
    // 0xFFFFFC18 must come back sign-extended as -1000, not as a large positive number.
    EXPECT_EQ(reply.x, -1000);
    EXPECT_EQ(reply.z, 1000);
    EXPECT_EQ(reply.value1, 20);
}

}  // namespace CALYXO_TEST_FILE
