// Golden images of the category-143 notices: the stand-alone target, line and text notices and a
// packed run of the combat items, written by hand field by field, produced byte for byte by the
// writers and read back by the program's parsers.
#include "DeliveryCollector.h"
#include "GoldenRecords.h"

#include "Client/Net/Messages/Category143.h"
#include "Client/Net/Messages/Category143Items.h"
#include "tools/DataWriters/Messages/PackedRunWriter.h"
#include "tools/DataWriters/Messages/TargetNoticeWriters.h"

#include <cstring>
#include <memory>
#include <string>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

using golden::DecodedOnHeap;

namespace {

// Checks wire layouts from both sides: the hand-written arrays here are the expected output of the
// writers and also the input of the decoders. A layout change therefore has to be made in an
// array, in the matching writer call and in the field checks together. The stand-alone notices
// open with category and id, while the packed run opens with one marker byte and its items carry
// only their id. WrittenCombat rebuilds kCombat call by call, and the last test dispatches the
// same bytes and looks at the records delivered in that order.
const Bytes kTarget = {
    0x8F, 0x01,                               // notice 143/1
    0x01, 0x00, 0x00, 0x11,                   // actor 0x01000011
    0x00, 0x00, 0x01, 0x90,                   // status value 1: 400
    0x00, 0x00, 0x00, 0x64,                   // status value 3: 100
    0x00, 0x00, 0x01, 0xF4,                   // status value 2: 500
    0x00, 0x00, 0x00, 0xC8,                   // status value 4: 200
    0x00, 0x00, 0x00, 0x06,                   // value6
    0x00, 0x00, 0x00, 0x07,                   // value7
    0xFF, 0xFF, 0xFF, 0xF8,                   // value8: -8
};

// The byte before the text is its length, here 2, and no terminating zero is sent. The actor is a
// two-byte index in this notice, not the four-byte id of kTarget.
const Bytes kLine = {
    0x8F, 0x0E,                               // notice 143/14
    0x00, 0x03,                               // actor index 3
    0x02, 'H', 'i',                           // text "Hi"
};

const Bytes kServerText = {
    0x8F, 0x2D,                               // notice 143/45
    0x04, 'O', 'p', 'e', 'n',                 // text "Open"
};

const Bytes kCall = {
    0x8F, 0x27,                               // notice 143/39
    0x01, 0x00, 0x00, 0x12,                   // actor 0x01000012
    0x00, 0x00, 0x00, 0x05,                   // value2 5
};

// No item carries a length, so a reader knows where the next one starts only from the fields its
// id implies. One wrong width shifts everything behind it: item 51 takes 8 bytes, so 52 must begin
// at offset 9, after the marker. Negative values are two's complement, as in the -5 of item 53.
const Bytes kCombat = {
    0xFD,                                     // packed run
    0x33, 0x00, 0x02, 0x00, 0x03, 0x00, 0x23, 0x01, // 51: a 2, b 3, value 35, kind 1
    0x34, 0x00, 0x02, 0x00, 0x03,             // 52: a 2, b 3
    0x35, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFB, // 53: value1 0, change -5
    0x36, 0x00, 0x04,                         // 54: a 4
    0x37, 0x00, 0x04,                         // 55: a 4
    0x38, 0x00, 0x02, 0x00, 0x03, 0x03, 0xE9, // 56: a 2, b 3, skill 1001,
    0x00, 0x14, 0x01,                         //   value 20, kind 1
    0x39, 0x00, 0x02, 0x00, 0x03, 0x09,       // 57: a 2, b 3, byte 9,
    0x00, 0x00, 0x00, 0x1E, 0x03, 0xE9,       //   value 30, skill 1001
    0x3A, 0x00, 0x02, 0x00, 0x03, 0x03, 0xE9, // 58: a 2, b 3, skill 1001,
    0x00, 0x32, 0x01, 0x02, 0x05,             //   duration 50, level 1, type 2, slot 5
    0x3B, 0x00, 0x02, 0x00, 0x03, 0x03, 0xE9, // 59: a 2, b 3, skill 1001,
    0x01, 0x05,                               //   level 1, slot 5
    0x3C, 0x00, 0x02, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04, // 60: a 2, b 3, value 4
    0x3D, 0x00, 0x04,                         // 61: a 4
    0x3E, 0x00, 0x02, 0x00, 0x03, 0x00, 0x0A, // 62: a 2, b 3, value 10,
    0x00, 0x0B, 0x02,                         //   unread 11, kind 2
    0x3F, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, // 63: values 1, 2, 3,
    0x00, 0x04, 0x05, 0x00, 0x06,             //   4, byte 5, value6 6
};

// Items land in the run in call order, so these calls have to keep the order 51 to 63 of kCombat
// and use the same values.
Bytes WrittenCombat()
{
    tools::CPackedRunWriter w;
    tools::AddStrikeItem(w, 2, 3, 35, 1);
    tools::AddDefeatItem(w, 2, 3);
    tools::AddMoneyItem(w, 0, -5);
    tools::AddSeatedItem(w, 4);
    tools::AddStoodItem(w, 4);
    tools::AddSkillResultItem(w, 2, 3, 1001, 20, 1);
    tools::AddSkillHitItem(w, 2, 3, 9, 30, 1001);
    tools::AddConditionItem(w, 2, 3, 1001, 50, 1, 2, 5);
    tools::AddConditionEndItem(w, 2, 3, 1001, 1, 5);
    tools::AddScenePlayItem(w, 2, 3, 4);
    tools::AddKind3EffectItem(w, 4);
    tools::AddStrikeItem62(w, 2, 3, 10, 11, 2);
    const int16_t values[4] = {1, 2, 3, 4};
    tools::AddCombatSignalItem(w, values, 5, 6);
    // A check that returns on failure cannot stand in a function with a return value, so this one
    // records the failure and the bytes are still handed back for comparison.
    EXPECT_TRUE(w.IsValid());
    return w.Bytes();
}

} // namespace

TEST(TargetNoticeGolden, WritersMatchTheHandWrittenImages)
{
    // Values 1 and 3 come before 2 and 4, in the arguments as on the wire: 400 and 100, then 500
    // and 200.
    EXPECT_TRUE(SameBytes(kTarget, tools::WriteTargetNoticeWithTail(0x01000011, 400, 100, 500, 200, 6, 7, -8)));
    // The short form is the long one cut after status value 3: 2 bytes of category and id, 4 of
    // actor and two values of 4 make 14.
    EXPECT_TRUE(SameBytes(Bytes(kTarget.begin(), kTarget.begin() + 14), tools::WriteTargetNotice(0x01000011, 400, 100)));
    EXPECT_TRUE(SameBytes(kLine, tools::WriteActorLineNotice(3, "Hi")));
    EXPECT_TRUE(SameBytes(kServerText, tools::WriteServerTextNotice("Open")));
    EXPECT_TRUE(SameBytes(kCall, tools::WriteTargetCallNotice(0x01000012, 5)));
    EXPECT_TRUE(SameBytes(kCombat, WrittenCombat()));
}

TEST(TargetNoticeGolden, NoticesDecodeFieldByField)
{
    const auto target = DecodedOnHeap<S_NTF_143_1>(kTarget);
    EXPECT_EQ(target->actorId, 0x01000011);
    EXPECT_EQ(target->status1, 400);
    EXPECT_EQ(target->status3, 100);
    EXPECT_EQ(target->status2, 500);
    EXPECT_EQ(target->status4, 200);
    EXPECT_EQ(target->value8, -8);
    const auto line = DecodedOnHeap<S_NTF_143_14>(kLine);
    EXPECT_EQ(line->actorIndex, 3);
    EXPECT_EQ(line->text.length, 2);
    // The string comparison needs a terminating zero that the image does not contain, so it also
    // proves that the decoded record ends its text properly.
    EXPECT_STREQ(line->text.text, "Hi");
    const auto text = DecodedOnHeap<S_NTF_143_45>(kServerText);
    EXPECT_STREQ(text->text.text, "Open");
    const auto call = DecodedOnHeap<S_NTF_143_39>(kCall);
    EXPECT_EQ(call->actorId, 0x01000012);
    EXPECT_EQ(call->value2, 5);
}

TEST(TargetNoticeGolden, OverlongTextsFailTheDecode)
{
    // 257 bytes into the 256-byte server text, 1026 into the 1025-byte line.
    const Bytes longText = tools::WriteServerTextNotice(std::string(257, 'a'));
    S_NTF_143_45 text;
    // The record has to be constructed before it is decoded into. DecodeRecord is called directly
    // here, so that its return code can be compared with -2.
    ConstructRecord(text);
    EXPECT_EQ(DecodeRecord(text, longText.data(), static_cast<int>(longText.size())), -2);
    const Bytes longLine = tools::WriteActorLineNotice(3, std::string(1026, 'a'));
    auto line = std::make_unique<S_NTF_143_14>();
    ConstructRecord(*line);
    EXPECT_EQ(DecodeRecord(*line, longLine.data(), static_cast<int>(longLine.size())), -2);
}

TEST(TargetNoticeGolden, ParserReadsEveryCombatItemBack)
{
    golden::CDeliveryCollector socket(64);
    ASSERT_EQ(socket.Dispatch(kCombat.data(), static_cast<int>(kCombat.size())), 0);
    // The checks below index up to 12, so a wrong number of deliveries must stop the test here.
    ASSERT_EQ(socket.m_Delivered.size(), 13u);
    // Delivery follows the order in the run, which puts the record with id n at index n - 51: 53
    // is at 2 and 63 at 12.
    const int ids[13] = {51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(socket.m_Delivered[i].category, 143) << i;
        EXPECT_EQ(socket.m_Delivered[i].id, ids[i]) << i;
    }
    const auto strike = golden::As<S_NTF_143_51>(socket.m_Delivered[0].record);
    EXPECT_EQ(strike.b, 3);
    EXPECT_EQ(strike.value, 35);
    EXPECT_EQ(strike.value2, 1);
    EXPECT_EQ(golden::As<S_NTF_143_53>(socket.m_Delivered[2].record).value2, -5);
    // The numbered value fields follow the wire order of their own item, so the skill moves about:
    // item 56 sends it right after a and b and it lands in value, item 57 sends it last and it
    // lands in value3.
    const auto result = golden::As<S_NTF_143_56>(socket.m_Delivered[5].record);
    EXPECT_EQ(result.value, 1001);
    EXPECT_EQ(result.value2, 20);
    EXPECT_EQ(result.value3, 1);
    const auto hit = golden::As<S_NTF_143_57>(socket.m_Delivered[6].record);
    EXPECT_EQ(hit.value, 9);
    EXPECT_EQ(hit.value2, 30);
    EXPECT_EQ(hit.value3, 1001);
    const auto condition = golden::As<S_NTF_143_58>(socket.m_Delivered[7].record);
    EXPECT_EQ(condition.value2, 50);
    EXPECT_EQ(condition.value4, 2);
    EXPECT_EQ(condition.value5, 5);
    // Item 59 has a named field for the skill, so value holds the slot 5 here and not the skill as
    // in 56.
    const auto ended = golden::As<S_NTF_143_59>(socket.m_Delivered[8].record);
    EXPECT_EQ(ended.skillId, 1001);
    EXPECT_EQ(ended.value, 5);
    EXPECT_EQ(golden::As<S_NTF_143_60>(socket.m_Delivered[9].record).value, 4);
    const auto signal = golden::As<S_NTF_143_63>(socket.m_Delivered[12].record);
    EXPECT_EQ(signal.value5, 5);
    EXPECT_EQ(signal.value6, 6);
}

}  // namespace CALYXO_TEST_FILE
