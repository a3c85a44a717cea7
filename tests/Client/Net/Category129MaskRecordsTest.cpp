// Category-129 notices whose mask or kind byte selects the fields, and the inspected character's
// equipment group.
#include "Client/Net/Messages/Category129.h"
#include "tools/DataWriters/Messages/ProtocolRecordWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using tools::CProtocolRecordWriter;
using Bytes = std::vector<uint8_t>;

// Builds category-129 records field by field with the protocol record writer, decodes them and
// checks which fields were filled. Every test goes through the template below, which constructs
// the record before decoding, so one variable can serve several decodes, and hands back the
// decoder's result: 0 for success, -2 when bytes run out or a count is out of range. The inspect
// helpers work as a pair: one writes everything up to the entry count, the other appends entries
// behind it.
template <class R>
int Decode(R& rec, const Bytes& data)
{
    ConstructRecord(rec);
    return DecodeRecord(rec, data.data(), static_cast<int>(data.size()));
}

// The count is written as given and is not tied to the entries appended later, so a test can
// announce more than a record may hold.
CProtocolRecordWriter InspectHead(int32_t count)
{
    return CProtocolRecordWriter::Notice(129, 58)
        .I32(5).I32(6).I32(7)
        .U8(1).U8(2).U8(3).U8(4).U8(5)
        .Text("t1").Text("clan").Text("about me")
        .I32(count);
}

// Slot 10 gives item id 9010, and the 26 values equal their own index, so a shifted read shows up.
// Without value30 the entry ends at its name; that suits only the last entry, since any bytes
// behind it would be read as the value.
void AddEquip(CProtocolRecordWriter& w, int32_t slot, bool withValue30)
{
    w.I32(slot).I32(1).I32(9000 + slot);
    for (int i = 0; i < 26; ++i)
        w.I32(i);
    w.Text("Blade");
    if (withValue30)
        w.I32(30);
}

} // namespace

TEST(Category129Masks, StatNoticeWithEmptyMaskIsSixBytes)
{
    S_NTF_129_48 rec;
    const Bytes data{129, 48, 0, 0, 0, 0};
    EXPECT_EQ(Decode(rec, data), 0);
    EXPECT_EQ(GetRecordSize(rec), 6);
}

TEST(Category129Masks, OneBitSelectsAFieldInEachHalfOfTheStatNotice)
{
    S_NTF_129_48 rec;
    // Bit 4 alone brings two integers: 2 id bytes + 4 mask bytes + 4 + 4 = 14.
    const Bytes data = CProtocolRecordWriter::Notice(129, 48).I32(1 << 4).I32(66).I32(-5).Record();
    ASSERT_EQ(data.size(), 14u);
    EXPECT_EQ(Decode(rec, data), 0);
    EXPECT_EQ(rec.value6, 66);
    EXPECT_EQ(rec.bonus0, -5);
    EXPECT_EQ(GetRecordSize(rec), 14);
}

TEST(Category129Masks, StatNoticeTailIsReadOnlyWhenBytesRemain)
{
    const int32_t mask = (1 << 22) | (1 << 7);
    S_NTF_129_48 rec;
    EXPECT_EQ(Decode(rec, CProtocolRecordWriter::Notice(129, 48).I32(mask).I16(3).Record()), 0);
    EXPECT_EQ(rec.stat[3], 3);
    EXPECT_EQ(rec.stat[11], 0);
    EXPECT_EQ(Decode(rec, CProtocolRecordWriter::Notice(129, 48).I32(mask).I16(3).I16(11).I16(9).Record()), 0);
    EXPECT_EQ(rec.stat[11], 11);
    EXPECT_EQ(rec.bonus[9], 9);
    // The tail is all or nothing: once bytes follow the first short, both further shorts are
    // needed.
    EXPECT_EQ(Decode(rec, CProtocolRecordWriter::Notice(129, 48).I32(mask).I16(3).I16(11).Record()), -2);
}

TEST(Category129Masks, ValueNoticeFollowsWireOrderNotBitOrder)
{
    S_NTF_129_47 rec;
    // The integer 8 precedes the mask; the selected values then arrive as value4, value1, value12.
    const Bytes data = CProtocolRecordWriter::Notice(129, 47).I32(8).I32((1 << 0) | (1 << 2) | (1 << 17))
                           .I32(4).I32(1).I32(12).Record();
    EXPECT_EQ(Decode(rec, data), 0);
    EXPECT_EQ(rec.value4, 4);
    EXPECT_EQ(rec.value1, 1);
    EXPECT_EQ(rec.value12, 12);
    EXPECT_EQ(rec.value3, 0);
}

TEST(Category129Masks, CodePairComesWithBitSix)
{
    S_NTF_129_57 rec;
    const Bytes data = CProtocolRecordWriter::Notice(129, 57).I32((1 << 6) | (1 << 3)).I16(24).U8(7).U8(8).Record();
    EXPECT_EQ(Decode(rec, data), 0);
    EXPECT_EQ(rec.value24, 24);
    EXPECT_EQ(rec.code, 7);
    EXPECT_EQ(rec.codeValue, 8);
    EXPECT_EQ(GetRecordSize(rec), static_cast<int>(data.size()));
}

TEST(Category129Masks, InspectWithEmptyListAndNothingAfterHasSexZero)
{
    S_NTF_129_58 rec;
    EXPECT_EQ(Decode(rec, InspectHead(0).Record()), 0);
    EXPECT_EQ(rec.equipCount, 0);
    EXPECT_EQ(rec.sex, 0);
    EXPECT_STREQ(rec.text3.text, "about me");
}

TEST(Category129Masks, InspectEntriesReadOptionalTailWhileBytesRemain)
{
    CProtocolRecordWriter w = InspectHead(2);
    AddEquip(w, 3, true);
    AddEquip(w, 10, true);
    w.U8(1);
    S_NTF_129_58 rec;
    ASSERT_EQ(Decode(rec, w.Record()), 0);
    EXPECT_EQ(rec.equip[1].itemId, 9010);
    EXPECT_EQ(rec.equip[1].itemValues[25], 25);
    EXPECT_STREQ(rec.equip[1].name.text, "Blade");
    EXPECT_EQ(rec.equip[0].value30, 30);
    EXPECT_EQ(rec.sex, 1);
    EXPECT_EQ(GetRecordSize(rec), static_cast<int>(w.Record().size()));

    CProtocolRecordWriter last = InspectHead(1);
    // Both the entry's last value and the sex byte are absent here. The same entry held 30 after
    // the first decode, so the 0 also shows that nothing carries over in a reused record.
    AddEquip(last, 4, false);
    ASSERT_EQ(Decode(rec, last.Record()), 0);
    EXPECT_EQ(rec.equip[0].value30, 0);
    EXPECT_EQ(rec.sex, 0);
}

// The group decoder's count row: above 11 entries or below 0 the decode stops with -2 before any
// entry is written and the count stays 0 (the dispatch then drops the notice).
TEST(Category129Masks, InspectCountOutsideElevenFails)
{
    const int32_t counts[] = {12, -1, 1000000};
    for (int32_t count : counts) {
        CProtocolRecordWriter w = InspectHead(count);
        // Twelve complete entries are supplied, so for count 12 the bytes suffice and -2 comes
        // from the count itself. A stored first entry would show item id 9000.
        for (int i = 0; i < 12; ++i)
            AddEquip(w, i % 11, true);
        S_NTF_129_58 rec;
        EXPECT_EQ(Decode(rec, w.Record()), -2) << count;
        EXPECT_EQ(rec.equip[0].itemId, 0) << count;
        EXPECT_EQ(rec.equipCount, 0);
    }
}

TEST(Category129Masks, AppearanceKindSelectsItsBlock)
{
    S_NTF_129_76 rec;
    CProtocolRecordWriter k3 = CProtocolRecordWriter::Notice(129, 76);
    // Bit 0 brings three shorts and the kind byte; kind 3 is followed by ten bytes and a counted
    // array of shorts. Bits 5, 7 and 9 then add 55, 77 and 99, the first two landing at index bit
    // - 4.
    k3.I32(1 | (1 << 5) | (1 << 7) | (1 << 9)).I16(1).I16(2).I16(3).U8(3);
    for (int i = 0; i < 10; ++i)
        k3.U8(static_cast<uint8_t>(i + 1));
    k3.Count(2).I16(-1).I16(2).I32(55).I32(77).I32(99);
    ASSERT_EQ(Decode(rec, k3.Record()), 0);
    EXPECT_EQ(rec.lookBytes[9], 10);
    EXPECT_EQ(rec.lookArray.count, 2);
    EXPECT_EQ(rec.lookArray.values[0], -1);
    EXPECT_EQ(rec.bitValues[1], 55);
    EXPECT_EQ(rec.bitValues[3], 77);
    EXPECT_EQ(rec.value9, 99);
    EXPECT_EQ(GetRecordSize(rec), static_cast<int>(k3.Record().size()));

    CProtocolRecordWriter k2 = CProtocolRecordWriter::Notice(129, 76);
    // Kind 2 has a short, nine bytes and two more shorts; bit 2 adds two names after that block.
    k2.I32(1 | (1 << 2)).I16(1).I16(2).I16(3).U8(2).I16(40);
    for (int i = 0; i < 9; ++i)
        k2.U8(static_cast<uint8_t>(i));
    k2.I16(41).I16(42).Text("First").Text("Second");
    ASSERT_EQ(Decode(rec, k2.Record()), 0);
    EXPECT_EQ(rec.lookA, 40);
    EXPECT_EQ(rec.lookBytes[8], 8);
    EXPECT_EQ(rec.lookD, 42);
    EXPECT_STREQ(rec.nameSecond.text, "Second");

    CProtocolRecordWriter k1 = CProtocolRecordWriter::Notice(129, 76);
    // Kind 4 carries a single look byte between its shorts, and bit 3 adds value8 at the end.
    k1.I32(1 | (1 << 3)).I16(1).I16(2).I16(3).U8(4).I16(40).U8(5).I16(41).I16(42).U8(8);
    ASSERT_EQ(Decode(rec, k1.Record()), 0);
    EXPECT_EQ(rec.lookBytes[0], 5);
    EXPECT_EQ(rec.value8, 8);
}

}  // namespace CALYXO_TEST_FILE
