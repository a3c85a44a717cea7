// Golden images of the skill use and slot set records (category 29): written by hand field by
// field, produced byte for byte by the writers, encoded the same way by the program's codec
// (requests) and read back by it (replies), with the edge cases of their layouts.
#include "GoldenRecords.h"

#include "Client/Net/Messages/Category29.h"
#include "tools/DataWriters/Messages/SkillActionWriters.h"

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

using golden::Decoded;
using golden::Encoded;

namespace {

TEST(SkillActionGolden, SlotAssignPutsSkillIdSlotAndLevelInThatOrder)
{
    const Bytes image = {
        0x1D, 0x05,             // request 29/5
        0x00, 0x07,             // serial 7
        0x00, 0x00, 0x01, 0x02, // skill id 258
        0x00, 0x0E,             // slot 14
        0x03,                   // level 3
    };
    EXPECT_TRUE(SameBytes(image, tools::WriteSkillSlotAssignRequest(7, 258, 14, 3)));
    S_REQ_29_5 record;
    ConstructRecord(record, 7);
    record.skillId = 258;
    record.slot = 14;
    record.level = 3;
    EXPECT_TRUE(SameBytes(image, Encoded(record)));
    EXPECT_EQ(11u, image.size());
    EXPECT_EQ(11, GetRecordSize(record));
}

TEST(SkillActionGolden, SkillByIdOnAnActorPutsTheTargetFirst)
{
    const Bytes image = {
        0x1D, 0x1E,             // request 29/30
        0x00, 0x09,             // serial 9
        0x00, 0x00, 0x00, 0x09, // target 9
        0x00, 0x00, 0x00, 0x07, // skill id 7
    };
    EXPECT_TRUE(SameBytes(image, tools::WriteSkillTwoWordRequest(30, 9, 9, 7)));
    S_REQ_29_30 record;
    ConstructRecord(record, 9);
    record.first = 9;
    record.second = 7;
    EXPECT_TRUE(SameBytes(image, Encoded(record)));
}

TEST(SkillActionGolden, IndexedSkillOnAnActorPutsTheTargetBeforeTheIndex)
{
    const Bytes image = {
        0x1D, 0x18,             // request 29/24
        0x01, 0x02,             // serial 0x102
        0x00, 0x00, 0x00, 0x09, // target 9
        0x00, 0x02,             // index 2
    };
    EXPECT_TRUE(SameBytes(image, tools::WriteSkillIndexTargetRequest(0x102, 9, 2)));
    S_REQ_29_24 record;
    ConstructRecord(record, 0x102);
    record.target = 9;
    record.index = 2;
    EXPECT_TRUE(SameBytes(image, Encoded(record)));
}

TEST(SkillActionGolden, PointRequestsCarryThousandthsAfterTheSlotOrBeforeTheIndex)
{
    const Bytes slotPoint = {
        0x1D, 0x03, 0x00, 0x02, // request 29/3, serial 2
        0xFF, 0xFF,             // slot -1 (the low 16 bits as given)
        0x00, 0x00, 0x03, 0xE8, // x 1000
        0xFF, 0xFF, 0xFC, 0x18, // y -1000
        0x00, 0x01, 0x86, 0xA0, // z 100000
    };
    const Bytes indexPoint = {
        0x1D, 0x19, 0x00, 0x03, // request 29/25, serial 3
        0x00, 0x00, 0x03, 0xE8, // x 1000
        0xFF, 0xFF, 0xFC, 0x18, // y -1000
        0x00, 0x01, 0x86, 0xA0, // z 100000
        0x00, 0x01,             // index 1
    };
    EXPECT_TRUE(SameBytes(slotPoint, tools::WriteSkillSlotPointRequest(2, -1, 1000, -1000, 100000)));
    EXPECT_TRUE(SameBytes(indexPoint, tools::WriteSkillIndexPointRequest(3, 1000, -1000, 100000, 1)));
    S_REQ_29_3 a;
    ConstructRecord(a, 2);
    a.slot = -1;
    a.x = 1000;
    a.y = -1000;
    a.z = 100000;
    EXPECT_TRUE(SameBytes(slotPoint, Encoded(a)));
    S_REQ_29_25 b;
    ConstructRecord(b, 3);
    b.x = 1000;
    b.y = -1000;
    b.z = 100000;
    b.index = 1;
    EXPECT_TRUE(SameBytes(indexPoint, Encoded(b)));
}

TEST(SkillActionGolden, SkillUseReplyCarriesItsTwoValuesOnlyWithStatusOne)
{
    const Bytes taken = {
        0x1D, 0x01, 0x00, 0x04, // reply 29/1, serial 4
        0x00, 0x01,             // status 1
        0x00, 0x00, 0x00, 0x0F, // value1: action time 15 tenths
        0x00, 0x00, 0x00, 0x1E, // value2: wait 30
    };
    const Bytes outOfRange = {
        0x1D, 0x01, 0x00, 0x04, // reply 29/1, serial 4
        0x0A, 0xFD,             // status 2813
    };
    EXPECT_TRUE(SameBytes(taken, tools::WriteSkillUseReply(1, 4, 1, 15, 30)));
    EXPECT_TRUE(SameBytes(outOfRange, tools::WriteSkillUseReply(1, 4, 2813, 15, 30)));
    const S_RES_29_1 a = Decoded<S_RES_29_1>(taken, MSG_OK);
    EXPECT_EQ(4, a.serial);
    EXPECT_EQ(15, a.value1);
    EXPECT_EQ(30, a.value2);
    const S_RES_29_1 b = Decoded<S_RES_29_1>(outOfRange, MSG_OK);
    EXPECT_EQ(2813, b.status);
    EXPECT_EQ(0, b.value1);
    EXPECT_EQ(0, b.value2);
}

TEST(SkillActionGolden, ValueReplyWithoutItsValueFailsAndKeepsTheValue)
{
    const Bytes full = {
        0x1D, 0x13, 0x00, 0x05, // reply 29/19, serial 5
        0x00, 0x01,             // status 1
        0x00, 0x00, 0x00, 0x2A, // value1 42
    };
    const Bytes shortReply = {
        0x1D, 0x13, 0x00, 0x05, // reply 29/19, serial 5
        0x00, 0x01,             // status 1, and nothing after it
    };
    EXPECT_TRUE(SameBytes(full, tools::WriteSkillValueReply(5, 1, 42)));
    EXPECT_TRUE(SameBytes(shortReply, tools::WriteSkillStatusReply(19, 5, 1)));
    EXPECT_EQ(42, Decoded<S_RES_29_19>(full, MSG_OK).value1);
    const S_RES_29_19 cut = Decoded<S_RES_29_19>(shortReply, MSG_E_SPACE);
    EXPECT_EQ(0, cut.value1);
}

TEST(SkillActionGolden, StatusOnlyRepliesEndAfterTheStatus)
{
    const Bytes image = {
        0x1D, 0x23, 0x00, 0x06, // reply 29/35, serial 6
        0x00, 0x01,             // status 1
    };
    EXPECT_TRUE(SameBytes(image, tools::WriteSkillStatusReply(35, 6, 1)));
    const S_RES_29_35 r = Decoded<S_RES_29_35>(image, MSG_OK);
    EXPECT_EQ(6, r.serial);
    EXPECT_EQ(1, r.status);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
