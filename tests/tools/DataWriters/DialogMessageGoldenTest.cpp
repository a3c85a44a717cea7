// Golden images of the dialog and marker-board records of categories 12 and 139, written by hand
// field by field, produced byte for byte by the writers (and the request encoder) and read back
// by the program's decoders, with the records' conditional layouts.
#include "GoldenRecords.h"

#include "Client/Net/Messages/Category139.h"
#include "tools/DataWriters/Messages/DialogMessageWriters.h"

#include <memory>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

using golden::DecodedOnHeap;
using golden::Encoded;

namespace {

const Bytes kRequest28 = {
    0x0C, 0x1C,                               // request 12/28
    0x00, 0x05,                               // serial 5
};

const Bytes kRequest36 = {
    0x0C, 0x24,                               // request 12/36
    0x00, 0x06,                               // serial 6
    0x07,                                     // entry id 7
    0x02,                                     // value2 2
    0x03, 0xE6, 0xB8, 0xAF,                   // label: one character, three bytes
    0x00,                                     // name: empty
};

const Bytes kRequest36Empty = {
    0x0C, 0x24, 0x00, 0x06,                   // request 12/36, serial 6
    0x07, 0x02,                               // entry id 7, value2 2
    0x00,                                     // label: empty
    0x02, 'N', 'o',                           // name "No"
};

const Bytes kDetailShort = {
    0x0C, 0x08,                               // reply 12/8
    0x00, 0x09, 0x00, 0x01,                   // serial 9, status 1
    0xC0, 0x01,                               // entry id 0xC001
    0x00, 0x00, 0x00, 0x01,                   // value2 1
    0x00, 0x00, 0x00, 0x02,                   // value3 2: 1 < 2, no pair lists
    0x01, 'a',                                // text1 "a"
    0x00,                                     // text2 empty
    0x01, 'c',                                // text3 "c"
};

// value2 2, value3 2: both lists follow.
const Bytes kDetailEqual = {
    0x0C, 0x08, 0x00, 0x09, 0x00, 0x01,       // reply 12/8, serial 9, status 1
    0xC0, 0x01,                               // entry id
    0x00, 0x00, 0x00, 0x02,                   // value2 2
    0x00, 0x00, 0x00, 0x02,                   // value3 2
    0x00, 0x00, 0x00,                         // three empty texts
    0x00, 0x00, 0x00, 0x01,                   // count A 1
    0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x0B, // pair {10, 11}
    0x00, 0x00, 0x00, 0x00,                   // count B 0
};

// value2 3, value3 2: the lists follow too.
const Bytes kDetailGreater = {
    0x0C, 0x08, 0x00, 0x09, 0x00, 0x01,       // reply 12/8, serial 9, status 1
    0xC0, 0x01,                               // entry id
    0x00, 0x00, 0x00, 0x03,                   // value2 3
    0x00, 0x00, 0x00, 0x02,                   // value3 2
    0x00, 0x00, 0x00,                         // three empty texts
    0x00, 0x00, 0x00, 0x00,                   // count A 0
    0x00, 0x00, 0x00, 0x01,                   // count B 1
    0x00, 0x00, 0x00, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, // pair {3, -1}
};

const Bytes kBoardRefused = {
    0x0C, 0x30,                               // reply 12/48
    0x00, 0x0A,                               // serial 10
    0x00, 0x02,                               // status 2: nothing follows
};

const Bytes kPointShort = {
    0x8B, 0x13,                               // notice 139/19
    0x00, 0x96,                               // value1 150
    0xFF, 0xB5,                               // value2 -75
};

const Bytes kPointFull = {
    0x8B, 0x13,                               // notice 139/19
    0x00, 0x96, 0xFF, 0xB5,                   // value1 150, value2 -75
    0x00, 0x02,                               // value3 2
};

const Bytes kSlotHeader = {
    0x8B, 0x2D,                               // notice 139/45, no fields
};

// A label of six bytes is longer than the field's five: decoding stops there.
const Bytes kOneRowLongLabel = {
    0x8B, 0x24,                               // notice 139/36
    0x04,                                     // entry id 4
    0x01,                                     // value2 1
    0x06, 'a', 'b', 'c', 'd', 'e', 'f',       // label: six bytes
    0x01, 'N',                                // name "N"
};

// The value sheet: eight values, two item pairs and the extra pair.
const Bytes kValueSheet = {
    0x8B, 0x2B,                               // notice 139/43
    0x00, 0x07,                               // value1 7
    0x02, 'V', 's',                           // text "Vs"
    0x08,                                     // eight values
    0x00, 0x00, 0x00, 0x00,                   // value 0: 0
    0x00, 0x00, 0x00, 0x05,                   // value 1: 5
    0x00, 0x00, 0x00, 0x06,                   // value 2: 6
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // values 3..5: 0
    0xFF, 0xFF, 0xFF, 0xFF,                   // value 6: -1
    0x00, 0x00, 0x00, 0x00,                   // value 7: 0
    0x00, 0x00, 0x00, 0x02,                   // two pairs
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, // item 1, count 3
    0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, // item 2, count 1
    0x00, 0x00, 0x00, 0x09,                   // value2 9
    0x00, 0x00, 0x00, 0x04,                   // value3 4
};

} // namespace

TEST(DialogMessageGolden, ValueSheetNoticeCarriesItsEightValuesPairsAndExtraPair)
{
    EXPECT_TRUE(SameBytes(kValueSheet, tools::WriteValueSheetNotice(7, "Vs", {0, 5, 6, 0, 0, 0, -1, 0},
                                                                    {{1, 3}, {2, 1}}, 9, 4)));
    auto notice = DecodedOnHeap<S_NTF_139_43>(kValueSheet);
    EXPECT_EQ(7, notice->value1);
    EXPECT_EQ(2, notice->text.length);
    ASSERT_EQ(8, notice->values.count);
    EXPECT_EQ(5, notice->values.values[1]);
    EXPECT_EQ(-1, notice->values.values[6]);
    ASSERT_EQ(2, notice->count);
    EXPECT_EQ(1, notice->pairs[0].first);
    EXPECT_EQ(3, notice->pairs[0].second);
    EXPECT_EQ(2, notice->pairs[1].first);
    EXPECT_EQ(9, notice->value2);
    EXPECT_EQ(4, notice->value3);
}

TEST(DialogMessageGolden, RequestWithoutFieldsIsItsFourHeaderBytes)
{
    EXPECT_TRUE(SameBytes(kRequest28, tools::WriteDialogRequestHead(28, 5)));
    S_REQ_12_28 record;
    ConstructRecord(record, 5);
    EXPECT_TRUE(SameBytes(kRequest28, Encoded(record)));
}

TEST(DialogMessageGolden, EntryTextRequestWritesItsLabelWithItsByteCount)
{
    EXPECT_TRUE(SameBytes(kRequest36, tools::WriteBoardEntryTextRequest(6, 7, 2, "\xE6\xB8\xAF", "")));
    S_REQ_12_36 record;
    ConstructRecord(record, 6);
    record.entryId = 7;
    record.value2 = 2;
    SetRequestText(record.label, "\xE6\xB8\xAF");
    EXPECT_TRUE(SameBytes(kRequest36, Encoded(record)));

    EXPECT_TRUE(SameBytes(kRequest36Empty, tools::WriteBoardEntryTextRequest(6, 7, 2, "", "No")));
    S_REQ_12_36 empty;
    ConstructRecord(empty, 6);
    empty.entryId = 7;
    empty.value2 = 2;
    SetRequestText(empty.name, "No");
    EXPECT_TRUE(SameBytes(kRequest36Empty, Encoded(empty)));
}

TEST(DialogMessageGolden, DetailReplyCarriesPairListsOnlyWhenValue2IsAtLeastValue3)
{
    EXPECT_TRUE(SameBytes(kDetailShort, tools::WriteEntryDetailReply(9, 1, int16_t(0xC001), 1, 2, "a", "", "c",
                                                                     {{5, 6}}, {{7, 8}})));
    EXPECT_TRUE(SameBytes(kDetailEqual,
                          tools::WriteEntryDetailReply(9, 1, int16_t(0xC001), 2, 2, "", "", "", {{10, 11}}, {})));
    EXPECT_TRUE(SameBytes(kDetailGreater,
                          tools::WriteEntryDetailReply(9, 1, int16_t(0xC001), 3, 2, "", "", "", {}, {{3, -1}})));

    auto shortReply = DecodedOnHeap<S_RES_12_8>(kDetailShort);
    EXPECT_EQ(int16_t(0xC001), shortReply->entryId);
    EXPECT_STREQ("a", shortReply->text1.text);
    EXPECT_STREQ("c", shortReply->text3.text);
    EXPECT_EQ(0, shortReply->countA);
    EXPECT_EQ(0, shortReply->countB);

    auto equal = DecodedOnHeap<S_RES_12_8>(kDetailEqual);
    ASSERT_EQ(1, equal->countA);
    EXPECT_EQ(10, equal->pairsA[0].first);
    EXPECT_EQ(11, equal->pairsA[0].second);
    EXPECT_EQ(0, equal->countB);

    auto greater = DecodedOnHeap<S_RES_12_8>(kDetailGreater);
    EXPECT_EQ(0, greater->countA);
    ASSERT_EQ(1, greater->countB);
    EXPECT_EQ(3, greater->pairsB[0].first);
    EXPECT_EQ(-1, greater->pairsB[0].second);
}

TEST(DialogMessageGolden, RefusedBoardReplyIsSixBytesWithAnEmptyBoard)
{
    EXPECT_TRUE(SameBytes(kBoardRefused, tools::WriteBoardReply(10, 2, 4, 5, {{1, 2, 3, 4, 5, 6, "A", "B"}})));
    auto reply = DecodedOnHeap<S_RES_12_48>(kBoardRefused);
    EXPECT_EQ(2, reply->status);
    EXPECT_EQ(0, reply->count);
    EXPECT_EQ(0, reply->value1);
}

TEST(DialogMessageGolden, PointNoticeReadsItsThirdValueOnlyWhenBytesRemain)
{
    EXPECT_TRUE(SameBytes(kPointShort, tools::WriteShortsNotice(19, {150, -75})));
    EXPECT_TRUE(SameBytes(kPointFull, tools::WriteShortsNotice(19, {150, -75, 2})));
    auto shortPoint = DecodedOnHeap<S_NTF_139_19>(kPointShort);
    EXPECT_EQ(150, shortPoint->value1);
    EXPECT_EQ(-75, shortPoint->value2);
    EXPECT_EQ(0, shortPoint->value3);
    auto full = DecodedOnHeap<S_NTF_139_19>(kPointFull);
    EXPECT_EQ(2, full->value3);
}

TEST(DialogMessageGolden, SlotNoticeOfTwoBytesIsAcceptedWithEveryFieldZero)
{
    EXPECT_TRUE(SameBytes(kSlotHeader, tools::WriteSlotNotice(false, 0, 0, 0, 0)));
    auto notice = DecodedOnHeap<S_NTF_139_45>(kSlotHeader);
    EXPECT_EQ(0, notice->entryId);
    EXPECT_EQ(0, notice->value2);
    EXPECT_EQ(0, notice->value4);
}

TEST(DialogMessageGolden, LabelLongerThanItsFieldStopsTheDecodeAndKeepsWhatCameBefore)
{
    EXPECT_TRUE(SameBytes(kOneRowLongLabel, tools::WriteOneRowNotice(4, 1, "abcdef", "N")));
    auto notice = DecodedOnHeap<S_NTF_139_36>(kOneRowLongLabel, MSG_E_SPACE);
    EXPECT_EQ(4, notice->entryId);
    EXPECT_EQ(1, notice->value2);
    EXPECT_EQ(0, notice->label.length);
    EXPECT_EQ(0, notice->name.length);
}

TEST(DialogMessageGolden, DetailNoticeCarriesPairListsOnlyWhenValue2EqualsValue3)
{
    const Bytes unequal = tools::WriteEntryDetailNotice(int16_t(0xC001), 1, 2, "", "", "", {{1, 2}}, {});
    const Bytes equal = tools::WriteEntryDetailNotice(int16_t(0xC001), 2, 2, "", "", "", {{1, 2}}, {});
    EXPECT_EQ(unequal.size() + 8 + 8, equal.size());
    auto a = DecodedOnHeap<S_NTF_139_1>(unequal);
    EXPECT_EQ(0, a->countA);
    auto b = DecodedOnHeap<S_NTF_139_1>(equal);
    ASSERT_EQ(1, b->countA);
    EXPECT_EQ(2, b->pairsA[0].second);
}

// The board notice's group refuses a count outside 0..capacity with -2 and leaves the count 0.
TEST(DialogMessageGolden, GroupCountsOutsideTheirCapacityAreRefused)
{
    const Bytes board = tools::WriteBoardNotice(1, 2, {});
    for (int32_t count : {-1, 65}) {
        Bytes bad = board;
        bad[8] = static_cast<uint8_t>(uint32_t(count) >> 24);
        bad[9] = static_cast<uint8_t>(uint32_t(count) >> 16);
        bad[10] = static_cast<uint8_t>(uint32_t(count) >> 8);
        bad[11] = static_cast<uint8_t>(uint32_t(count));
        auto notice = DecodedOnHeap<S_NTF_139_30>(bad, MSG_E_SPACE);
        EXPECT_EQ(0, notice->count) << count;
    }
}

// A conditions notice of nine rows decodes whole and holds its first eight; a negative count is
// refused.
TEST(DialogMessageGolden, ConditionsNoticeKeepsItsFirstEightRows)
{
    std::vector<tools::S_CONDITION_DESC> rows;
    for (int i = 0; i < 9; ++i)
        rows.push_back({std::string(1, char('a' + i)), uint8_t(10 + i), 100 + i, 1});
    auto notice = DecodedOnHeap<S_NTF_139_46>(tools::WriteConditionsNotice(3, rows));
    EXPECT_EQ(3, notice->entryId);
    ASSERT_EQ(8, notice->count);
    EXPECT_EQ(17, notice->rows[7].value1);
    EXPECT_EQ(107, notice->rows[7].value2);
    Bytes negative = tools::WriteEntryNotice(46, 3);
    for (uint8_t b : {0xFF, 0xFF, 0xFF, 0xFF})
        negative.push_back(b);
    auto refused = DecodedOnHeap<S_NTF_139_46>(negative, MSG_E_SPACE);
    EXPECT_EQ(0, refused->count);
}

namespace {

const Bytes kConditions = {
    0x8B, 0x2E,                               // notice 139/46
    0xC0, 0x02,                               // entry id 0xC002
    0x00, 0x00, 0x00, 0x02,                   // count 2
    0x01, 'a',                                // row 0: text "a"
    0x14,                                     //   code 20
    0x00, 0x00, 0x00, 0x65,                   //   value 101
    0x03,                                     //   target 3
    0x00,                                     // row 1: empty text
    0x1E,                                     //   code 30
    0x00, 0x00, 0x00, 0x00,                   //   value 0
    0x01,                                     //   target 1
};

} // namespace

TEST(DialogMessageGolden, ConditionsNoticeListsItsRowsAfterAnIntegerCount)
{
    EXPECT_TRUE(SameBytes(kConditions, tools::WriteConditionsNotice(int16_t(0xC002), {{"a", 20, 101, 3}, {"", 30, 0, 1}})));
    auto notice = DecodedOnHeap<S_NTF_139_46>(kConditions);
    EXPECT_EQ(int16_t(0xC002), notice->entryId);
    ASSERT_EQ(2, notice->count);
    EXPECT_STREQ("a", notice->rows[0].text.text);
    EXPECT_EQ(20, notice->rows[0].value1);
    EXPECT_EQ(101, notice->rows[0].value2);
    EXPECT_EQ(3, notice->rows[0].value3);
    EXPECT_EQ(30, notice->rows[1].value1);
    EXPECT_EQ(1, notice->rows[1].value3);
}

}  // namespace CALYXO_TEST_FILE
