// The own-character notices of category 129 against images written by hand from their layouts,
// and through the program's decoder.
#include "GoldenRecords.h"

#include "Client/Net/Messages/Category129.h"
#include "tools/DataWriters/Messages/OwnNoticeWriters.h"

#include <gtest/gtest.h>

namespace {

using golden::Bytes;
using golden::Decoded;
using golden::SameBytes;

TEST(OwnNoticeGolden, ModeNoticeMatchesTheHandMadeImageAndDecodes)
{
    const Bytes image = {
        0x81, 0x23,               // notice 129/35
        0x00, 0x00, 0x01, 0x2C,   // amount 300
        0x01,                     // mode 1
        0x07,                     // value 7
    };
    EXPECT_TRUE(SameBytes(image, tools::WriteOwnModeNotice(300, 1, 7)));
    const S_NTF_129_35 n = Decoded<S_NTF_129_35>(image);
    EXPECT_EQ(300, n.amount);
    EXPECT_EQ(1, n.mode);
    EXPECT_EQ(7, n.value);
}

TEST(OwnNoticeGolden, ValuesNoticeWritesTheSetFieldsInWireOrder)
{
    // Bits 0, 1, 3 and 6: value24 first, then value40, value42, and the code pair last.
    const Bytes image = {
        0x81, 0x39,               // notice 129/57
        0x00, 0x00, 0x00, 0x4B,   // mask 0x4B
        0x00, 0x0C,               // value24 12
        0x05,                     // value40 5
        0x02,                     // value42 2
        0x03, 0x0F,               // code 3, value 15
    };
    tools::OwnValues v;
    v.mask = 0x4B;
    v.value24 = 12;
    v.value40 = 5;
    v.value42 = 2;
    v.code = 3;
    v.codeValue = 15;
    v.value23 = 99;   // bit 2 is clear: not written
    EXPECT_TRUE(SameBytes(image, tools::WriteOwnValuesNotice(v)));
    const S_NTF_129_57 n = Decoded<S_NTF_129_57>(image);
    EXPECT_EQ(0x4Bu, n.mask);
    EXPECT_EQ(12, n.value24);
    EXPECT_EQ(5, n.value40);
    EXPECT_EQ(2, n.value42);
    EXPECT_EQ(3, n.code);
    EXPECT_EQ(15, n.codeValue);
}

TEST(OwnNoticeGolden, SubAreaAndModeEndNoticesMatchTheHandMadeImages)
{
    EXPECT_TRUE(SameBytes(Bytes{0x81, 0x43}, tools::WriteSubAreaNotice()));
    const Bytes modeEnd = {
        0x81, 0x4A,               // notice 129/74
        0x01, 0x00, 0x00, 0x12,   // actor 0x01000012
        0x00,                     // flag 0: no value group
    };
    EXPECT_TRUE(SameBytes(modeEnd, tools::WriteModeEndNotice(0x01000012)));
    const S_NTF_129_74 n = Decoded<S_NTF_129_74>(modeEnd);
    EXPECT_EQ(0x01000012, n.actorId);
    EXPECT_EQ(0, n.flag);
}

} // namespace
