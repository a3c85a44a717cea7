// Golden images of the path reply, the path's go-ahead and the object state notice: written by
// hand field by field, produced byte for byte by the writers and read back by the program's
// decoders.
#include "GoldenImage.h"

#include "Client/Net/Messages/Category133.h"
#include "Client/Net/Messages/Category153.h"
#include "Client/Net/Messages/Category6.h"
#include "tools/DataWriters/Messages/ActorPathWriters.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

namespace {

// Checks three message layouts from both sides: the writers must produce the hand-written bytes
// exactly, and DecodeRecord must turn the same bytes back into the expected fields. SamplePath
// supplies the writers' input for the path reply, so its numbers and those in kPathStart have to
// change together. Multi-byte numbers are stored high byte first. A reply carries a serial and a
// status after its category and id, while the two notices go straight on to their fields.
const Bytes kPathStart = {
    0x06, 0x80, 0x00, 0x09, 0x00, 0x01,       // reply 6/128, serial 9, status 1
    0x05,                                     // five x values
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04,
    0xFF, 0xFF, 0xFF, 0xFB,                   //   1, 2, 3, 4, -5
    0x05,                                     // five y values
    0x00, 0x00, 0x00, 0x0B, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x0D, 0x00, 0x00, 0x00, 0x0E,
    0x00, 0x00, 0x00, 0x0F,                   //   11 to 15
    0x05,                                     // five z values
    0x00, 0x00, 0x03, 0xE8, 0x00, 0x00, 0x07, 0xD0, 0x00, 0x00, 0x0B, 0xB8, 0x00, 0x00, 0x0F, 0xA0,
    0x00, 0x01, 0x86, 0xA0,                   //   1000, 2000, 3000, 4000, 100000
    0x0A,                                     // curve flags: bits 1 and 3
    0x00, 0x64,                               // start speed 100
    0x00, 0x32,                               // corner speed 50
    0x00, 0x14,                               // curvature limit 20
    0x00, 0x01,                               // curvature weight 1
    0x00, 0x07,                               // 0.7 s already walked
};

// The image ends right after the status, so a refused reply is six bytes long, against eighty for
// the full path above.
const Bytes kPathRefused = {
    0x06, 0x80, 0x00, 0x0A, 0x00, 0x02,       // reply 6/128, serial 10, status 2: no fields
};

const Bytes kPathGo = {
    0x85, 0x81,                               // notice 133/129
    0x00, 0x68,                               // actor index 104
};

const Bytes kObjectState = {
    0x99, 0x06,                               // notice 153/6
    0xA2, 0x00, 0x00, 0x31,                   // actor 0xA2000031
    0x03,                                     // state 3
    0x01,                                     // variant 1
};

// Builds the path that kPathStart spells out. The points are held one by one here, but the record
// stores all x values, then all y, then all z, so each axis gets its own number range and a
// swapped axis or order shows up in the bytes.
tools::PathStart SamplePath()
{
    tools::PathStart p;
    const int32_t x[5] = {1, 2, 3, 4, -5};
    for (int i = 0; i < 5; ++i) {
        p.points[i][0] = x[i];
        p.points[i][1] = 11 + i;
        // The first four give 1000 to 4000; the last, 100000 (0x000186A0), needs more than 16
        // bits, so a shortened coordinate would be noticed.
        p.points[i][2] = i < 4 ? 1000 * (i + 1) : 100000;
    }
    p.curveFlags = 0x0A;
    p.parameters[0] = 100;
    p.parameters[1] = 50;
    p.parameters[2] = 20;
    p.parameters[3] = 1;
    p.timeTenths = 7;
    return p;
}

} // namespace

TEST(ActorPathGolden, WritersMatchTheHandWrittenRecords)
{
    EXPECT_TRUE(SameBytes(kPathStart, tools::WritePathStartReply(9, 1, SamplePath())));
    // A full path is passed in on purpose: with status 2 the writer must leave all of it out.
    EXPECT_TRUE(SameBytes(kPathRefused, tools::WritePathStartReply(10, 2, SamplePath())));
    EXPECT_TRUE(SameBytes(kPathGo, tools::WritePathGoNotice(104)));
    // 0xA2000031 is above the largest int32_t, so the cast passes it as a negative number with the
    // same 32 bits.
    EXPECT_TRUE(SameBytes(kObjectState, tools::WriteObjectStateNotice(static_cast<int32_t>(0xA2000031u), 3, 1)));
}

TEST(ActorPathGolden, DecodersReadEveryFieldBack)
{
    S_RES_6_128 path;
    ConstructRecord(path);
    ASSERT_EQ(MSG_OK, DecodeRecord(path, kPathStart.data(), static_cast<int>(kPathStart.size())));
    EXPECT_EQ(9, path.serial);
    EXPECT_EQ(1, path.status);
    // The counts are asserted before any element is read, because the checks below index up to
    // values[4].
    ASSERT_EQ(5, path.x.count);
    ASSERT_EQ(5, path.y.count);
    ASSERT_EQ(5, path.z.count);
    // Stored as FF FF FF FB, which reads back as -5 only if the sign is kept.
    EXPECT_EQ(-5, path.x.values[4]);
    EXPECT_EQ(13, path.y.values[2]);
    EXPECT_EQ(100000, path.z.values[4]);
    EXPECT_EQ(0x0A, path.curveFlags);
    EXPECT_EQ(100, path.value1);
    EXPECT_EQ(50, path.value2);
    EXPECT_EQ(20, path.value3);
    EXPECT_EQ(1, path.value4);
    // This is the 7 that SamplePath sets as timeTenths; the record names the same field
    // differently.
    EXPECT_EQ(7, path.speedTenths);

    S_RES_6_128 refused;
    ConstructRecord(refused);
    // Decoding must succeed although the data stops at the status.
    ASSERT_EQ(MSG_OK, DecodeRecord(refused, kPathRefused.data(), static_cast<int>(kPathRefused.size())));
    EXPECT_EQ(2, refused.status);

    S_NTF_133_129 go;
    ConstructRecord(go);
    ASSERT_EQ(MSG_OK, DecodeRecord(go, kPathGo.data(), static_cast<int>(kPathGo.size())));
    EXPECT_EQ(104, go.actorIndex);

    S_NTF_153_6 state;
    ConstructRecord(state);
    ASSERT_EQ(MSG_OK, DecodeRecord(state, kObjectState.data(), static_cast<int>(kObjectState.size())));
    EXPECT_EQ(static_cast<int32_t>(0xA2000031u), state.actorId);
    EXPECT_EQ(3, state.state);
    EXPECT_EQ(1, state.variant);
}

}  // namespace CALYXO_TEST_FILE
