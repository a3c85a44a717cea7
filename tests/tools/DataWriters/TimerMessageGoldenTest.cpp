// Golden images of the category-37 timer's records (category 37 and its notices, category 156),
// written by hand field by field, produced byte for byte by the writers and the request encoder
// and read back by the program's decoders, with the notices' optional tails.
#include "GoldenRecords.h"

#include "Client/Net/Messages/Category37.h"
#include "tools/DataWriters/Messages/TimerMessageWriters.h"

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::Decoded;
using golden::Encoded;
using golden::SameBytes;

namespace {

const Bytes kStartRequest = {
    0x25, 0x01,               // request 37/1
    0x00, 0x06,               // serial 6
    0x00, 0x00, 0x00, 0x0B,   // +4 value1 11
    0xFF, 0xFE,               // +8 value2 -2
    0x00, 0x01, 0x00, 0x00,   // +10 value3 65536
};

const Bytes kStartReply = {
    0x25, 0x01,               // reply 37/1
    0x00, 0x06,               // serial 6
    0x00, 0x01,               // status 1
    0x00, 0x00, 0x00, 0x3C,   // +6 duration 60 s
};

const Bytes kSetNotice = {
    0x9C, 0x02,               // notice 156/2
    0x00, 0x00, 0x00, 0x01,   // +2 value1
    0x00, 0x00, 0x00, 0x02,   // +6 value2
    0x03,                     // +10 value3
    0x00, 0x00, 0x00, 0x04,   // +11 value4 (the timer id)
};

TEST(TimerMessageGolden, StartRequestMatchesTheWriterAndTheEncoder)
{
    EXPECT_TRUE(SameBytes(kStartRequest, tools::WriteTimerStartRequest(6, 11, -2, 65536)));
    S_REQ_37_1 r;
    ConstructRecord(r, 6);
    r.value1 = 11;
    r.value2 = -2;
    r.value3 = 65536;
    EXPECT_TRUE(SameBytes(kStartRequest, Encoded(r)));
    S_REQ_37_3 stop;
    ConstructRecord(stop, 7);
    EXPECT_TRUE(SameBytes(tools::WriteTimerStopRequest(7), Encoded(stop)));
}

TEST(TimerMessageGolden, RepliesAndNoticesMatchTheWritersAndReadBack)
{
    EXPECT_TRUE(SameBytes(kStartReply, tools::WriteTimerStartReply(6, 1, 60)));
    EXPECT_EQ(60u, Decoded<S_RES_37_1>(kStartReply).duration);
    EXPECT_TRUE(SameBytes(kSetNotice, tools::WriteTimerSetNotice(1, 2, 3, true, 4)));
    const S_NTF_156_2 n = Decoded<S_NTF_156_2>(kSetNotice);
    EXPECT_EQ(1, n.value1);
    EXPECT_EQ(2, n.value2);
    EXPECT_EQ(3, n.value3);
    EXPECT_EQ(4, n.value4);
    const Bytes clear = {0x9C, 0x03, 0x01, 0x02};
    EXPECT_TRUE(SameBytes(clear, tools::WriteTimerClearNotice(true, 0x102)));
    EXPECT_EQ(0x102, Decoded<S_NTF_156_3>(clear).value);
}

// The short notices: 156/2 of 11 bytes has no timer id, 156/3 of 2 bytes no value.
TEST(TimerMessageGolden, ShortNoticesKeepTheirTailZero)
{
    const Bytes set = tools::WriteTimerSetNotice(1, 2, 3, false, 9);
    ASSERT_EQ(11u, set.size());
    EXPECT_EQ(0, Decoded<S_NTF_156_2>(set).value4);
    const Bytes clear = tools::WriteTimerClearNotice(false, 9);
    ASSERT_EQ(2u, clear.size());
    EXPECT_EQ(0, Decoded<S_NTF_156_3>(clear).value);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
