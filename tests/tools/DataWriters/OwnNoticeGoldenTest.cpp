// The own-character notices of category 129 against images written by hand from their layouts,
// and through the program's decoder.
#include "GoldenRecords.h"

#include "Client/Net/Messages/Category129.h"
#include "tools/DataWriters/Messages/OwnNoticeWriters.h"

#include <gtest/gtest.h>

namespace CALYXO_TEST_FILE {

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

// The stat notice's edge images: an empty mask is the header and the mask only; bit 4 alone puts
// value6 first and bonus0 last; bits 9 and 22 give stat1 and bonus2 in their two halves and the
// optional pair at the end.
TEST(OwnNoticeGolden, StatNoticeImagesFollowTheWireOrder)
{
    struct Case {
        const char* name;
        uint32_t mask;
        bool withTail;
        Bytes image;
    };
    const Case cases[] = {
        {"empty mask", 0, true, {0x81, 0x30, 0x00, 0x00, 0x00, 0x00}},
        {"bit 4", 1u << 4, true,
         {0x81, 0x30, 0x00, 0x00, 0x00, 0x10,   // mask 0x10
          0x00, 0x00, 0x00, 0x42,               // value6 66
          0xFF, 0xFF, 0xFF, 0xFB}},             // bonus0 -5
        {"bits 9 and 22", (1u << 9) | (1u << 22), true,
         {0x81, 0x30, 0x00, 0x40, 0x02, 0x00,   // mask 0x400200
          0x00, 0x15,                           // stat1 21
          0x00, 0x03,                           // bonus2 3
          0x00, 0x0B,                           // stat11 11
          0xFF, 0xFE}},                         // bonus9 -2
        {"bit 22 without its pair", 1u << 22, false, {0x81, 0x30, 0x00, 0x40, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        tools::OwnStats s;
        s.mask = c.mask;
        s.withTail = c.withTail;
        s.value6 = 66;
        s.bonus0 = -5;
        s.stat[1] = 21;
        s.bonus[2] = 3;
        s.stat[11] = 11;
        s.bonus[9] = -2;
        s.value1 = 99;   // bit 0 is clear in every case: never written
        EXPECT_TRUE(SameBytes(c.image, tools::WriteOwnStatsNotice(s))) << c.name;
        const S_NTF_129_48 n = Decoded<S_NTF_129_48>(c.image);
        EXPECT_EQ(c.mask, n.mask) << c.name;
        EXPECT_EQ(c.mask & (1u << 4) ? 66 : 0, n.value6) << c.name;
        EXPECT_EQ(c.mask & (1u << 4) ? -5 : 0, n.bonus0) << c.name;
        EXPECT_EQ(c.mask & (1u << 9) ? 21 : 0, n.stat[1]) << c.name;
        EXPECT_EQ(c.mask & (1u << 9) ? 3 : 0, n.bonus[2]) << c.name;
        EXPECT_EQ(c.withTail && (c.mask & (1u << 22)) ? 1 : 0, n.tailRead) << c.name;
        EXPECT_EQ(n.tailRead ? -2 : 0, n.bonus[9]) << c.name;
    }
}

TEST(OwnNoticeGolden, InspectNoticeWithOneEntryMatchesTheHandMadeImage)
{
    Bytes image = {
        0x81, 0x3A,               // notice 129/58
        0x01, 0x00, 0x00, 0x20,   // actor 0x01000020
        0x00, 0x00, 0x00, 0x02,   // value2 2
        0x00, 0x00, 0x00, 0x03,   // value3 3
        0x04, 0x05, 0x06, 0x07, 0x08,   // look3, look4, value42, value-b, value-c
        0x01, 'a',                // text1 "a"
        0x02, 'b', 'c',           // text2 "bc"
        0x00,                     // text3 empty
        0x00, 0x00, 0x00, 0x01,   // one entry
        0x00, 0x00, 0x00, 0x0A,   // slot 10
        0x00, 0x00, 0x00, 0x01,   // count 1
        0x00, 0x00, 0x04, 0xD2,   // item 1234
    };
    for (int i = 0; i < 26; ++i) {   // item values 0..25
        const Bytes value = {0x00, 0x00, 0x00, static_cast<uint8_t>(i)};
        image.insert(image.end(), value.begin(), value.end());
    }
    const Bytes tail = {
        0x01, 'N',                // name "N"
        0x00, 0x00, 0x00, 0x1E,   // value30 30
        0x02,                     // sex 2
    };
    image.insert(image.end(), tail.begin(), tail.end());
    tools::InspectNotice n;
    n.actorId = 0x01000020;
    n.value2 = 2;
    n.value3 = 3;
    n.look3 = 4;
    n.look4 = 5;
    n.value42 = 6;
    n.valueB = 7;
    n.valueC = 8;
    n.text1 = "a";
    n.text2 = "bc";
    tools::InspectEntry e;
    e.slot = 10;
    e.count = 1;
    e.itemId = 1234;
    for (int i = 0; i < 26; ++i)
        e.values[i] = i;
    e.name = "N";
    e.value30 = 30;
    n.entries.push_back(e);
    n.sex = 2;
    EXPECT_TRUE(SameBytes(image, tools::WriteInspectNotice(n)));
    const S_NTF_129_58 d = Decoded<S_NTF_129_58>(image);
    EXPECT_EQ(0x01000020, d.actorId);
    EXPECT_EQ(5, d.look4);
    EXPECT_EQ(8, d.valueC);
    EXPECT_STREQ("bc", d.text2.text);
    ASSERT_EQ(1, d.equipCount);
    EXPECT_EQ(10, d.equip[0].slot);
    EXPECT_EQ(25, d.equip[0].itemValues[25]);
    EXPECT_EQ(30, d.equip[0].value30);
    EXPECT_EQ(2, d.sex);
}

// With no entries and nothing after the count the sex byte is absent and reads 0.
TEST(OwnNoticeGolden, InspectNoticeWithoutEntriesEndsAfterTheCount)
{
    const Bytes image = {
        0x81, 0x3A, 0x00, 0x00, 0x00, 0x00,   // notice 129/58, actor 0
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,   // value2, value3
        0x00, 0x00, 0x00, 0x00, 0x00,         // five bytes
        0x00, 0x00, 0x00,                     // three empty texts
        0x00, 0x00, 0x00, 0x00,               // count 0
    };
    tools::InspectNotice n;
    n.withSex = false;
    EXPECT_TRUE(SameBytes(image, tools::WriteInspectNotice(n)));
    const S_NTF_129_58 d = Decoded<S_NTF_129_58>(image);
    EXPECT_EQ(0, d.equipCount);
    EXPECT_EQ(0, d.sex);
}

TEST(OwnNoticeGolden, PointMarkerAndSessionCodeNoticesMatchTheHandMadeImages)
{
    const Bytes marker = {
        0x81, 0x3B,               // notice 129/59
        0x00, 0x00, 0x00, 0x07,   // marker value 7
        0x00, 0x01, 0xE2, 0x40,   // x 123456
        0x00, 0x00, 0x00, 0x09,   // value3 9
        0xFF, 0xFF, 0xFC, 0x18,   // z -1000
    };
    EXPECT_TRUE(SameBytes(marker, tools::WritePointMarkerNotice(7, 123456, 9, -1000)));
    const S_NTF_129_59 m = Decoded<S_NTF_129_59>(marker);
    EXPECT_EQ(7, m.markerValue);
    EXPECT_EQ(123456, m.x);
    EXPECT_EQ(-1000, m.z);
    const Bytes code = {0x81, 0x01, 0x00, 0x00, 0x02, 0x80};   // notice 129/1, code 640
    EXPECT_TRUE(SameBytes(code, tools::WriteSessionCodeNotice(640)));
    EXPECT_EQ(640, Decoded<S_NTF_129_1>(code).code);
}

// Kind 3 carries ten bytes and the counted equipment ids; bit 3's byte and bit 5's word follow.
TEST(OwnNoticeGolden, AppearanceNoticeOfKindThreeMatchesTheHandMadeImage)
{
    const Bytes image = {
        0x81, 0x4C,               // notice 129/76
        0x00, 0x00, 0x00, 0x29,   // mask: bits 0, 3 and 5
        0x00, 0x64, 0x00, 0x32, 0x00, 0x05,   // value1 100, value2 50, value3 5
        0x03,                     // kind 3
        0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,   // ten bytes
        0x02, 0x01, 0x2C, 0x00, 0x07,         // two equipment ids: 300, 7
        0x04,                     // value8 4
        0x00, 0x00, 0x00, 0x0B,   // bit 5's word 11
    };
    tools::OwnAppearance a;
    a.mask = 0x29;
    a.value1 = 100;
    a.value2 = 50;
    a.value3 = 5;
    a.kind = 3;
    a.bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    a.equipment = {300, 7};
    a.value8 = 4;
    a.bitValues = {99, 11, 99, 99};   // only bit 5's is written
    EXPECT_TRUE(SameBytes(image, tools::WriteOwnAppearanceNotice(a)));
    const S_NTF_129_76 n = Decoded<S_NTF_129_76>(image);
    EXPECT_EQ(3, n.kind);
    EXPECT_EQ(10, n.lookBytes[9]);
    ASSERT_EQ(2, n.lookArray.count);
    EXPECT_EQ(300, n.lookArray.values[0]);
    EXPECT_EQ(4, n.value8);
    EXPECT_EQ(11, n.bitValues[1]);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
