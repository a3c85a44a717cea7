// Golden images of the login, weather, world-time, index-table, inventory-list, chat,
// state-word and scene-event records: written by hand field by field, produced byte for byte by the writers and
// read back by the program's record codec, with the edge cases of their layouts.
#include "GoldenRecords.h"

#include "Client/Net/Messages/Category1.h"
#include "Client/Net/Messages/Category129.h"
#include "Client/Net/Messages/Category130.h"
#include "Client/Net/Messages/Category139.h"
#include "Client/Net/Messages/Category146.h"
#include "Client/Net/Messages/Category2.h"
#include "Client/Net/Messages/Category24.h"
#include "Client/Net/Messages/Category34.h"
#include "tools/DataWriters/Messages/CharacterReplyWriters.h"
#include "tools/DataWriters/Messages/WorldMessageWriters.h"

#include <string>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

using golden::Decoded;

namespace {

TEST(WorldMessageGolden, LoginReplyMatchesTheHandMadeImageAndDecodes)
{
    const Bytes image = {
        0x01, 0x01, 0x00, 0x04, 0x00, 0x01, // reply 1/1, serial 4, status 1
        0x07,                               // account value
    };
    EXPECT_TRUE(SameBytes(image, tools::WriteLoginReply(4, 1, 7)));
    EXPECT_EQ(7, Decoded<S_RES_1_1>(image).accountValue);
    // A refused login is serial and status only.
    const Bytes refused = {0x01, 0x01, 0x00, 0x04, 0xFF, 0xFB};
    EXPECT_TRUE(SameBytes(refused, tools::WriteLoginReply(4, -5, 7)));
    EXPECT_EQ(-5, Decoded<S_RES_1_1>(refused).status);
}

TEST(WorldMessageGolden, WeatherRecordsMatchTheHandMadeImagesAndDecode)
{
    const Bytes reply = {
        0x22, 0x01, 0x00, 0x05, 0x00, 0x01, // reply 34/1, serial 5, status 1
        0x00, 0x00, 0x00, 0x03,             // weather 3
    };
    const Bytes notice = {
        0x97, 0x01,                         // notice 151/1
        0xFF, 0xFF, 0xFF, 0xFE,             // weather -2
    };
    EXPECT_TRUE(SameBytes(reply, tools::WriteWeatherReply(5, 3)));
    EXPECT_TRUE(SameBytes(notice, tools::WriteWeatherNotice(-2)));
    EXPECT_EQ(3, Decoded<S_RES_34_1>(reply).weather);
    EXPECT_EQ(-2, Decoded<S_NTF_151_1>(notice).weather);
}

TEST(WorldMessageGolden, SceneEventNoticesMatchTheHandMadeImagesAndDecode)
{
    const Bytes notice = {
        0x8B, 0x27,                         // notice 139/39
        0x01, 0x00, 0x00, 0x10,             // value1: the actor
        0x00, 0x00, 0x00, 0x02,             // value2
        0x02, 'H', 'i',                     // text, count-prefixed
        0x01,                               // value3: the kind
        0x01,                               // value4: flags
        0x02,                               // two values
        0x00, 0x00, 0x00, 0x65,             // 101
        0xFF, 0xFF, 0xF8, 0x30,             // -2000
    };
    tools::SceneEventNotice n;
    n.actorId = 0x01000010;
    n.secondId = 2;
    n.text = "Hi";
    n.kind = 1;
    n.flags = 1;
    n.values = {101, -2000};
    EXPECT_TRUE(SameBytes(notice, tools::WriteSceneEventNotice(n)));
    const S_NTF_139_39 r = Decoded<S_NTF_139_39>(notice);
    EXPECT_EQ(0x01000010, r.value1);
    EXPECT_EQ(2, r.value2);
    EXPECT_EQ(std::string("Hi"), std::string(r.text.text));
    EXPECT_EQ(1, r.value3);
    EXPECT_EQ(1, r.value4);
    ASSERT_EQ(2, r.values.count);
    EXPECT_EQ(101, r.values.values[0]);
    EXPECT_EQ(-2000, r.values.values[1]);

    // A kind-8 event: no text, the definition and the position in thousandths.
    const Bytes effect = {
        0x8B, 0x27, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00,                               // empty text
        0x08, 0x00,                         // kind 8, flags 0
        0x04,                               // four values
        0x00, 0x00, 0x00, 0x66,             // definition 102
        0x00, 0x00, 0x03, 0xE8,             // x 1000
        0xFF, 0xFF, 0xFC, 0x18,             // y -1000
        0x00, 0x00, 0x0B, 0xB8,             // z 3000
    };
    EXPECT_TRUE(SameBytes(effect, tools::WriteSceneEffectNotice(102, 1000, -1000, 3000)));
    const S_NTF_139_39 e = Decoded<S_NTF_139_39>(effect);
    EXPECT_EQ(8, e.value3);
    ASSERT_EQ(4, e.values.count);
    EXPECT_EQ(3000, e.values.values[3]);

    // Eleven values are more than the record holds: refused by the decoder.
    tools::SceneEventNotice eleven;
    eleven.values.assign(11, 1);
    Decoded<S_NTF_139_39>(tools::WriteSceneEventNotice(eleven), MSG_E_SPACE);
}

TEST(WorldMessageGolden, WorldTimeRecordsMatchTheHandMadeImagesAndDecode)
{
    const Bytes reply = {
        0x18, 0x01, 0x00, 0x06, 0x00, 0x01, // reply 24/1, serial 6, status 1
        0x00, 0x00, 0x00, 0x07,             // value1 7
        0x00, 0x00, 0x00, 0x64,             // day 100
        0x00, 0x1E,                         // minute 30
        0x00, 0x12,                         // hour 18
    };
    const Bytes notice1 = {
        0x92, 0x01,                         // notice 146/1
        0x00, 0x00, 0x00, 0x65,             // day 101
        0x00, 0x0A,                         // minute 10
        0x00, 0x06,                         // hour 6
    };
    const Bytes notice2 = {
        0x92, 0x02,                         // notice 146/2
        0x00, 0x00, 0x00, 0x64,             // day 100
        0x00, 0x00, 0x00, 0x07,             // value1 7
        0x00, 0x1E,                         // minute 30
        0x00, 0x12,                         // hour 18
    };
    EXPECT_TRUE(SameBytes(reply, tools::WriteWorldTimeReply(6, 7, 100, 30, 18)));
    EXPECT_TRUE(SameBytes(notice1, tools::WriteWorldTimeNotice(101, 10, 6)));
    EXPECT_TRUE(SameBytes(notice2, tools::WriteWorldTimeValueNotice(100, 7, 30, 18)));
    const S_RES_24_1 r = Decoded<S_RES_24_1>(reply);
    EXPECT_EQ(7, r.value1);
    EXPECT_EQ(100, r.day);
    EXPECT_EQ(30, r.minute);
    EXPECT_EQ(18, r.hour);
    const S_NTF_146_1 n1 = Decoded<S_NTF_146_1>(notice1);
    EXPECT_EQ(101, n1.day);
    EXPECT_EQ(10, n1.minute);
    EXPECT_EQ(6, n1.hour);
    const S_NTF_146_2 n2 = Decoded<S_NTF_146_2>(notice2);
    EXPECT_EQ(100, n2.day);
    EXPECT_EQ(7, n2.value1);
    EXPECT_EQ(30, n2.minute);
    EXPECT_EQ(18, n2.hour);
    // A reply with a status other than 1 is six bytes; its time fields are not read.
    const Bytes failed = {0x18, 0x01, 0x00, 0x06, 0x00, 0x00};
    EXPECT_EQ(0, Decoded<S_RES_24_1>(failed).day);
}

TEST(WorldMessageGolden, IndexTableMatchesTheHandMadeImageAndDecodes)
{
    const Bytes image = {
        0x02, 0x34, 0x00, 0x08, 0x00, 0x01, // reply 2/52, serial 8, status 1
        0x02,                               // id count 2
        0x01, 0x00, 0x00, 0x01,             // id 0x01000001
        0x01, 0x00, 0x00, 0x10,             // id 0x01000010
        0x02,                               // index count 2
        0x00, 0x01,                         // index 1
        0x00, 0x0A,                         // index 10
    };
    EXPECT_TRUE(SameBytes(image, tools::WriteIndexTableReply(8, {{0x01000001, 1}, {0x01000010, 10}})));
    const S_RES_2_52 r = Decoded<S_RES_2_52>(image);
    ASSERT_EQ(2, r.actorIds.count);
    ASSERT_EQ(2, r.indices.count);
    EXPECT_EQ(0x01000010, r.actorIds.values[1]);
    EXPECT_EQ(10, r.indices.values[1]);
}

TEST(WorldMessageGolden, InventoryListsMatchTheHandMadeImagesAndDecode)
{
    const Bytes list0 = {
        0x02, 0x2B, 0x00, 0x09, 0x00, 0x01, // reply 2/43, serial 9, status 1
        0x00, 0x00, 0x00, 0x0B,             // inventory word 1: 11
        0x00, 0x00, 0x00, 0x0C,             // inventory word 2: 12
        0x00, 0x00, 0x00, 0x01,             // count 1
        0x00, 0x00, 0x00, 0x00,             // value0 high word
        0x00, 0x00, 0x00, 0x05,             // value0 low word
        0x00, 0x02,                         // value1 2
        0x04,                               // slot 4
        0x00, 0x00, 0x01, 0x00,             // item id 256
        0x00, 0x00, 0x00, 0x03,             // value3
        0x00, 0x00, 0x00, 0x04,             // value4
        0x00, 0x00, 0x00, 0x05,             // value5
        0x00, 0x00, 0x00, 0x06,             // value6
        0x07,                               // value7
        0x00, 0x00, 0x00, 0x08,             // value8
        0x00, 0x00, 0x00, 0x09,             // value9
    };
    tools::InventoryEntry e;
    e.value0Low = 5;
    e.value1 = 2;
    e.slot = 4;
    e.itemId = 256;
    e.value3 = 3;
    e.value4 = 4;
    e.value5 = 5;
    e.value6 = 6;
    e.value7 = 7;
    e.value8 = 8;
    e.value9 = 9;
    EXPECT_TRUE(SameBytes(list0, tools::WriteInventoryListReply(43, 9, 11, 12, {e})));
    const S_RES_2_43 r = Decoded<S_RES_2_43>(list0);
    EXPECT_EQ(11, r.inventoryWord1);
    EXPECT_EQ(12, r.inventoryWord2);
    ASSERT_EQ(1, r.count);
    EXPECT_EQ(5u, r.entries[0].value0.low);
    EXPECT_EQ(4, r.entries[0].slot);
    EXPECT_EQ(256, r.entries[0].itemId);
    EXPECT_EQ(7, r.entries[0].value7);
    EXPECT_EQ(9, r.entries[0].value9);

    // List 0 with no entry still carries its two words; a bag page with none is one int32.
    EXPECT_EQ(18u, tools::WriteInventoryListReply(43, 9, 1, 2, {}).size());
    const Bytes page = {0x02, 0x2C, 0x00, 0x09, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
    EXPECT_TRUE(SameBytes(page, tools::WriteInventoryListReply(44, 9, 1, 2, {})));
    EXPECT_EQ(0, Decoded<S_RES_2_44>(page).count);
    // An entry without its last two words reads them as 0.
    e.hasTail = false;
    EXPECT_EQ(0, Decoded<S_RES_2_45>(tools::WriteInventoryListReply(45, 9, 0, 0, {e})).entries[0].value8);
}

// One over-capacity row per group: the decode fails with -2 and the count stays 0.
TEST(WorldMessageGolden, GroupCountsAboveTheirCapacityDoNotDecode)
{
    tools::InventoryEntry e;
    const std::vector<tools::InventoryEntry> slots71(71, e), slots72(72, e), page20(20, e), page21(21, e);
    EXPECT_EQ(71, Decoded<S_RES_2_43>(tools::WriteInventoryListReply(43, 1, 0, 0, slots71)).count);
    EXPECT_EQ(0, Decoded<S_RES_2_43>(tools::WriteInventoryListReply(43, 1, 0, 0, slots72), MSG_E_SPACE).count);
    EXPECT_EQ(20, Decoded<S_RES_2_46>(tools::WriteInventoryListReply(46, 1, 0, 0, page20)).count);
    EXPECT_EQ(0, Decoded<S_RES_2_46>(tools::WriteInventoryListReply(46, 1, 0, 0, page21), MSG_E_SPACE).count);
    tools::OwnPlayerInfo own;
    own.list.assign(21, 1);
    EXPECT_EQ(0, Decoded<S_RES_2_4>(tools::WriteOwnPlayerInfoReply(own), MSG_E_SPACE).listCount);
    tools::SkillSlotsReply slots;
    slots.marks.assign(201, tools::SkillSlotsReply::Mark{1, 0, 0, 1});
    EXPECT_EQ(0, Decoded<S_RES_2_34>(tools::WriteSkillSlotsReply(slots), MSG_E_SPACE).markCount);
}

TEST(WorldMessageGolden, ChatNoticesMatchTheHandMadeImagesAndDecode)
{
    const Bytes fromActor = {
        0x82, 0x03,                         // notice 130/3 (a whisper)
        0x01, 0x00, 0x00, 0x11,             // sender 0x01000011
        0x02, 0x68, 0x69,                   // text "hi"
    };
    const Bytes system = {
        0x82, 0x0B,                         // notice 130/11
        0x02, 0x6F, 0x6B,                   // text "ok"
        0x05,                               // line code 5
    };
    const Bytes named = {
        0x82, 0x0C,                         // notice 130/12
        0x01, 0x41,                         // name "A"
        0x01, 0x62,                         // text "b"
        0x00, 0x00, 0x00, 0x4D,             // sender id 77
    };
    EXPECT_TRUE(SameBytes(fromActor, tools::WriteChatFromActor(3, 0x01000011, "hi")));
    EXPECT_TRUE(SameBytes(system, tools::WriteSystemChat("ok", true, 5)));
    EXPECT_TRUE(SameBytes(named, tools::WriteNamedChatWithId("A", "b", 77)));
    const S_NTF_130_3 w = Decoded<S_NTF_130_3>(fromActor);
    EXPECT_EQ(0x01000011, w.senderId);
    EXPECT_EQ(std::string("hi"), w.text.text);
    EXPECT_EQ(5, Decoded<S_NTF_130_11>(system).lineCode);
    EXPECT_EQ(77, Decoded<S_NTF_130_12>(named).senderId);
    // Notice 130/11 without its last byte has line code 0.
    EXPECT_EQ(0, Decoded<S_NTF_130_11>(tools::WriteSystemChat("ok", false, 5)).lineCode);
    const Bytes byName = {0x82, 0x0D, 0x01, 0x41, 0x00};
    EXPECT_TRUE(SameBytes(byName, tools::WriteChatFromName(13, "A", "")));
    const Bytes world = {0x82, 0x0E, 0x01, 0x77};
    EXPECT_TRUE(SameBytes(world, tools::WriteWorldChat("w")));
}

TEST(WorldMessageGolden, StateWordNoticeMatchesTheHandMadeImageAndDecodes)
{
    const Bytes image = {
        0x81, 0x1D,                         // notice 129/29
        0x01, 0x00, 0x00, 0x12,             // actor 0x01000012
        0x00, 0x00, 0x1A, 0x02,             // state word 0x1A02
    };
    EXPECT_TRUE(SameBytes(image, tools::WriteStateWordNotice(0x01000012, 0x1A02u)));
    const S_NTF_129_29 n = Decoded<S_NTF_129_29>(image);
    EXPECT_EQ(0x01000012, n.actorId);
    EXPECT_EQ(0x1A02u, n.stateWord);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
