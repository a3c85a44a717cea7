// Golden images of the character data replies 2/4, 2/5, 2/7 and 2/34: written by hand field by
// field, produced byte for byte by the writers and read back by the program's record codec.
#include "GoldenRecords.h"

#include "Client/Net/Messages/Category2.h"
#include "tools/DataWriters/Messages/CharacterReplyWriters.h"

#include <string>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

using golden::Decoded;

namespace {

const Bytes kOwnInfo = {
    0x02, 0x04, 0x00, 0x07, 0x00, 0x01, // reply 2/4, serial 7, status 1
    0x00, 0x00, 0x00, 0x11,             // 1 value1 (the detail value)
    0x00, 0x00, 0x00, 0x00,             // 2 value2
    0x00, 0x00, 0x00, 0x28,             // 3 gauge 1: 40
    0x00, 0x00, 0x00, 0x1E,             // 4 gauge 2: 30
    0x00, 0x00, 0x00, 0x64,             // 5 gauge 1 maximum: 100
    0x00, 0x00, 0x00, 0x5A,             // 6 gauge 2 maximum: 90
    0x00, 0x00, 0x00, 0x00,             // 7 clan id
    0x00, 0x10, 0x00, 0x03,             // 8 world stamp (location code)
    0x00, 0x00, 0x03, 0xE8,             // 9 x 1000
    0xFF, 0xFF, 0xF6, 0x3C,             // 10 y -2500
    0x00, 0x00, 0x1B, 0x58,             // 11 z 7000
    0x00, 0x00, 0x13, 0x88,             // 12 money 5000
    0x00, 0x00, 0x01, 0x40,             // 13 move speed 320
    0x00, 0x00, 0x1A, 0x00,             // 14 state word
    0x00, 0x00, 0x00, 0x00,             // 15 value15
    0x00, 0x00, 0x00, 0x00,             // 16 value16
    0x01, 0x00, 0x00, 0x03, 0xE9,       // 17 code values: one, 1001
    0x00,                               // 18 list5: none
    0x00,                               // 19 list4: none
    0x00, 0x32,                         // 20 shape word 50
    0x00, 0x64,                         // 21 body word 100
    0x00, 0x02,                         // 22 title word
    0x00, 0x01, 0x00, 0x02, 0x00, 0x03, // 23-25 level words
    0x01, 0x00, 0x07,                   // 26 condition ids: one, 7
    0x01, 0x00, 0x09,                   // 27 condition values: one, 9
    0x02,                               // 28 sex
    0x00, 0x00,                         // 29, 30 look3, look4
    0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, // 31-37 look bytes
    0x01,                               // 38 body type
    0x05,                               // 39 level byte
    0x01,                               // 40 show flag A
    0x14,                               // 41 direction
    0x01,                               // 42 show flag B
    0x00, 0x00,                         // 43, 44 clan mark and rank
    0x01, 0x03,                         // 45 code bytes: one, 3
    0x01, 0x02,                         // 46 condition bytes: one, 2
    0x00,                               // 47 bytes47: none
    0x00,                               // 48 block25: none
    0x00, 0x00, 0x00, 0x01, 0x00, 0x2A, // 49 list: int32 count 1, value 42
    0x00,                               // 50 value50
    0x03, 'A', 'd', 'a',                // 51 name first part
    0x00,                               // 52 name second part
    0x00, 0x00, 0x00, 0x00,             // 53-56 texts
    0x00, 0x00,                         // 57, 58 clan name, title text
    0x00,                               // 59 bytes59: none
    0x00, 0x0C,                         // 60 own index 12
};

TEST(CharacterReplyGolden, OwnPlayerInfoMatchesTheHandMadeImageAndDecodes)
{
    tools::OwnPlayerInfo r;
    r.serial = 7;
    r.value1 = 0x11;
    r.gauges = {40, 30, 100, 90};
    r.worldStamp = 0x00100003;
    r.x = 1000;
    r.y = -2500;
    r.z = 7000;
    r.money = 5000;
    r.moveSpeed = 320;
    r.stateWord = 0x1A00;
    r.codeValues = {1001};
    r.shapeWord = 50;
    r.bodyWord = 100;
    r.titleWord = 2;
    r.levelWords = {1, 2, 3};
    r.conditionIds = {7};
    r.conditionValues = {9};
    r.sex = 2;
    r.lookBytes = {10, 11, 12, 13, 14, 15, 16};
    r.bodyType = 1;
    r.levelByte = 5;
    r.showFlagA = 1;
    r.direction = 20;
    r.showFlagB = 1;
    r.codeBytes = {3};
    r.conditionBytes = {2};
    r.list = {42};
    r.nameFirst = "Ada";
    r.ownIndex = 12;
    EXPECT_TRUE(SameBytes(kOwnInfo, tools::WriteOwnPlayerInfoReply(r)));

    const S_RES_2_4 d = Decoded<S_RES_2_4>(kOwnInfo);
    EXPECT_EQ(7, d.serial);
    EXPECT_EQ(0x11, d.value1);
    EXPECT_EQ(90, d.gauges[3]);
    EXPECT_EQ(0x00100003, d.worldStamp);
    EXPECT_EQ(-2500, d.y);
    EXPECT_EQ(5000, d.money);
    EXPECT_EQ(320, d.moveSpeed);
    EXPECT_EQ(0x1A00, d.stateWord);
    ASSERT_EQ(1, d.codeValues.count);
    EXPECT_EQ(1001, d.codeValues.values[0]);
    EXPECT_EQ(50, d.shapeWord);
    EXPECT_EQ(100, d.bodyWord);
    EXPECT_EQ(3, d.levelWords[2]);
    EXPECT_EQ(7, d.conditionIds.values[0]);
    EXPECT_EQ(9, d.conditionValues.values[0]);
    EXPECT_EQ(2, d.sex);
    EXPECT_EQ(16, d.lookBytes[6]);
    EXPECT_EQ(5, d.levelByte);
    EXPECT_EQ(20, d.direction);
    EXPECT_EQ(3, d.codeBytes.data[0]);
    EXPECT_EQ(2, d.conditionBytes.data[0]);
    ASSERT_EQ(1, d.listCount);
    EXPECT_EQ(42, d.list[0]);
    EXPECT_EQ(std::string("Ada"), d.nameFirst.text);
    EXPECT_EQ(12, d.ownIndex);

    // Ending right after field 59, the own index is 0.
    const Bytes cut(kOwnInfo.begin(), kOwnInfo.end() - 2);
    r.hasOwnIndex = false;
    EXPECT_TRUE(SameBytes(cut, tools::WriteOwnPlayerInfoReply(r)));
    EXPECT_EQ(0, Decoded<S_RES_2_4>(cut).ownIndex);
    // Every shorter cut fails to decode.
    for (size_t n = 6; n + 2 < kOwnInfo.size(); ++n) {
        S_RES_2_4 rec;
        ConstructRecord(rec);
        EXPECT_LT(DecodeRecord(rec, kOwnInfo.data(), static_cast<int>(n)), 0) << n;
    }
}

TEST(CharacterReplyGolden, OwnStateValueIsEightBytes)
{
    const Bytes image = {0x02, 0x05, 0x00, 0x03, 0x00, 0x01, // reply 2/5, serial 3, status 1
                         0x00, 0x2D};                        // value 45
    EXPECT_TRUE(SameBytes(image, tools::WriteOwnStateValueReply(3, 45)));
    EXPECT_EQ(45, Decoded<S_RES_2_5>(image).value);
}

TEST(CharacterReplyGolden, CharacterListMatchesTheHandMadeImageAndDecodes)
{
    const Bytes image = {
        0x02, 0x07, 0x00, 0x08, 0x00, 0x01, // reply 2/7, serial 8, status 1
        0x00, 0x00, 0x00, 0x01,             // count 1
        0x00, 0x00, 0x03, 0x00,             // character id 0x300
        0x00, 0x00, 0x00, 0x04,             // detail value
        0x00, 0x00, 0x00, 0x09,             // location code
        0x00, 0x00, 0x00, 0x05,             // equipment 1
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // equipment 2-8
        0x00, 0x00, 0x00, 0x46,             // value 70
        0x00, 0x32,                         // shape word 50
        0x00, 0x64,                         // body word 100
        1, 2, 3, 4, 5, 6, 7, 8, 9,          // sex, six look bytes, body type, look byte B
        0x01,                               // slot 1
        0x03, 'H', 'a', 'l',                // name first part
        0x00,                               // name second part
        0x00,                               // text3
    };
    tools::CharacterListEntry e;
    e.characterId = 0x300;
    e.detailValue = 4;
    e.locationCode = 9;
    e.equipment[0] = 5;
    e.value = 70;
    e.shapeWord = 50;
    e.bodyWord = 100;
    e.lookBytes = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    e.slot = 1;
    e.nameFirst = "Hal";
    EXPECT_TRUE(SameBytes(image, tools::WriteCharacterListReply(8, {e})));

    const S_RES_2_7 d = Decoded<S_RES_2_7>(image);
    ASSERT_EQ(1, d.count);
    EXPECT_EQ(0x300, d.entries[0].characterId);
    EXPECT_EQ(9, d.entries[0].locationCode);
    EXPECT_EQ(5, d.entries[0].equipment[0]);
    EXPECT_EQ(70, d.entries[0].value);
    EXPECT_EQ(9, d.entries[0].lookBytes[8]);
    EXPECT_EQ(1, d.entries[0].slot);
    EXPECT_EQ(std::string("Hal"), d.entries[0].nameFirst.text);

    // More entries than the record holds: the first three are kept and the rest read past.
    std::vector<tools::CharacterListEntry> many(S_RES_2_7::kMaxEntries + 1, e);
    many.back().characterId = 0x399;
    const Bytes big = tools::WriteCharacterListReply(8, many);
    S_RES_2_7 rec;
    ConstructRecord(rec);
    EXPECT_EQ(MSG_OK, DecodeRecord(rec, big.data(), static_cast<int>(big.size())));
    EXPECT_EQ(S_RES_2_7::kMaxEntries, rec.count);
    EXPECT_EQ(0x300, rec.entries[S_RES_2_7::kMaxEntries - 1].characterId);
}

TEST(CharacterReplyGolden, SkillSlotsMatchTheHandMadeImageAndDecode)
{
    const Bytes image = {
        0x02, 0x22, 0x00, 0x09, 0x00, 0x01, // reply 2/34, serial 9, status 1
        0x00, 0x00, 0x00, 0x02,             // page 2
        0x01, 0x00, 0x00, 0x01, 0xF4,       // page 0 skills: one, 500
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // pages 1-7: none
        0x01, 0x03,                         // page 0 levels: one, 3
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // pages 1-7: none
        0x01, 0x00, 0x00, 0x00, 0x2D,       // slot values: one, 45
        0x00, 0x00, 0x00, 0x01,             // one mark
        0x00, 0x00, 0x01, 0xF4,             // skill 500
        0x00, 0x00, 0x00, 0x00,             // value2
        0x00, 0x00, 0x00, 0x00,             // value3
        0x02,                               // level 2
        0x01, 0x09,                         // bytes7: one, 9
        0x00,                               // bytes5: none
    };
    tools::SkillSlotsReply r;
    r.serial = 9;
    r.page = 2;
    r.pageSkills[0] = {500};
    r.pageLevels[0] = {3};
    r.slotValues = {45};
    r.marks.push_back({500, 0, 0, 2});
    r.hasTail = true;
    r.bytes7 = {9};
    EXPECT_TRUE(SameBytes(image, tools::WriteSkillSlotsReply(r)));

    const S_RES_2_34 d = Decoded<S_RES_2_34>(image);
    EXPECT_EQ(2, d.page);
    EXPECT_EQ(500, d.pageSkills[0].values[0]);
    EXPECT_EQ(3, d.pageLevels[0].data[0]);
    EXPECT_EQ(45, d.slotValues.values[0]);
    ASSERT_EQ(1, d.markCount);
    EXPECT_EQ(2, d.marks[0].level);
    EXPECT_EQ(9, d.bytes7.data[0]);
    EXPECT_EQ(0, d.bytes5.length);

    // Without the tail the two byte strings stay empty.
    const Bytes noTail(image.begin(), image.end() - 3);
    EXPECT_EQ(0, Decoded<S_RES_2_34>(noTail).bytes7.length);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
