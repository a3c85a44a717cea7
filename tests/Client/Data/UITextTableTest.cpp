/*
 * Text table and index images are built in memory by the writer tools, read back through the
 * client's table code, and compared text by text, parameter by parameter and stamp by stamp. The
 * first tests give each CUITextTable its own image, sound, cut short or corrupted. The
 * TextTablesTest fixture instead loads tables and an index into state shared by the whole process,
 * so it fills that state before a test and unloads it afterwards. Indexed lookups there go from an
 * id to its index record and from the record to a text of table 4.
 */
#include "Client/Data/TextTables.h"
#include "Client/Data/Formats/UITextTable.h"

#include "tools/DataWriters/Tables/TextTableWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

using tools::MakeTextTableSpec;
using tools::TextTableSpec;
using tools::WriteTextTable;

TextTableSpec ThreeTexts(int table = 1)
{
    // The third text is outside ASCII, so a reader that kept only the low byte of each unit would
    // fail on it.
    return MakeTextTableSpec(table, {u"zero", u"one", u"\u3042\u3044"});
}

TEST(UITextTable, ScrambledStampedTableRoundTrips)
{
    CUITextTable t;
    ASSERT_TRUE(t.Attach(WriteTextTable(ThreeTexts())));
    EXPECT_STREQ(L"zero", t.GetText(0));
    EXPECT_STREQ(L"one", t.GetText(1));
    EXPECT_STREQ(L"\u3042\u3044", t.GetText(2));
    const uint32_t* s = texttable::kStamps[0];
    EXPECT_TRUE(t.CheckStamp(s[0], s[1], s[2], s[3]));
    // One flipped bit in the last stamp word must be enough for a refusal.
    EXPECT_FALSE(t.CheckStamp(s[0], s[1], s[2], s[3] ^ 1));
}

TEST(UITextTable, UnscrambledUnstampedTableIsUsedAsStoredAndPassesAnyStamp)
{
    TextTableSpec spec = ThreeTexts();
    spec.scrambled = false;
    spec.stamped = false;
    const std::vector<uint8_t> image = WriteTextTable(spec);
    uint32_t version;
    // The version sits at byte 24 of the header. An unstamped image stores 0xFFFF there, and such
    // a table accepts any four stamp words.
    std::memcpy(&version, image.data() + 24, 4);
    EXPECT_EQ(0xFFFFu, version);
    CUITextTable t;
    ASSERT_TRUE(t.Attach(image));
    EXPECT_STREQ(L"one", t.GetText(1));
    EXPECT_TRUE(t.CheckStamp(1, 2, 3, 4));
}

TEST(UITextTable, MissingIndicesGiveTheFallback)
{
    CUITextTable t;
    // A table that has no image yet must already answer with the fallback.
    EXPECT_STREQ(L"?", t.GetText(0));
    ASSERT_TRUE(t.Attach(WriteTextTable(ThreeTexts())));
    EXPECT_STREQ(L"?", t.GetText(3));
    EXPECT_STREQ(L"?", t.GetText(-1));
    // The slot is compared as well as the text: a missing entry leads to the one shared fallback
    // slot, not to a copy of it.
    EXPECT_EQ(GetFallbackTextSlot(), t.GetTextSlot(3));
    EXPECT_EQ(0, t.GetParam(3));
}

TEST(UITextTable, EntriesShareStringsAndCarryParameters)
{
    TextTableSpec spec = ThreeTexts();
    // Each pair is a string number and a parameter. Entries 0 and 2 both name string 2, so they
    // must yield the same slot while their parameters, 7 and 1, stay separate.
    spec.entries = {{2, 7}, {0, 0xFFFF}, {2, 1}};
    CUITextTable t;
    ASSERT_TRUE(t.Attach(WriteTextTable(spec)));
    EXPECT_STREQ(L"\u3042\u3044", t.GetText(0));
    EXPECT_EQ(t.GetTextSlot(0), t.GetTextSlot(2));
    EXPECT_EQ(7, t.GetParam(0));
    // 0xFFFF has to come back as 65535; a sign-extended 16-bit read would give -1.
    EXPECT_EQ(0xFFFF, t.GetParam(1));
}

TEST(UITextTable, AttachingTheSameImageAgainDoesNotUnscrambleTwice)
{
    CUITextTable t;
    ASSERT_TRUE(t.Attach(WriteTextTable(ThreeTexts())));
    // Reset hands the image back and leaves the table empty. The image is returned in its resolved
    // state, not as it was first written.
    std::vector<uint8_t> image = t.Reset();
    EXPECT_STREQ(L"?", t.GetText(0));
    uint32_t flags;
    std::memcpy(&flags, image.data() + 16, 4);
    // The flags equal kFlagResolved alone, which tells the second Attach to take the texts as they
    // are. Unscrambling them again would garble them.
    EXPECT_EQ(texttable::kFlagResolved, flags);
    ASSERT_TRUE(t.Attach(image));
    EXPECT_STREQ(L"zero", t.GetText(0));
}

// Header fields and offsets that do not fit the image: each refused without a crash.
TEST(UITextTable, RefusesMalformedImages)
{
    TextTableSpec spec = ThreeTexts();
    // Without scrambling, the fields patched below are read exactly as they are written here.
    spec.scrambled = false;
    const std::vector<uint8_t> good = WriteTextTable(spec);
    // The 48-byte header is followed by three entries of 4 bytes, so the string offsets start at
    // 48 + 12 = 60.
    const size_t offsetsAt = 48 + 3 * 4;
    // Each case overwrites one field of a good image. An entry count of 0x40000000 is chosen
    // because 4 bytes per entry makes 2^32, which is 0 in 32-bit arithmetic, so a check on the
    // bare product would let it pass.
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"entry count too large", 4, 0x40000000},
        {"entry count wraps", 4, 0xFFFFFFFF},
        {"string count too large", 8, 1000},
        {"data size too large", 12, 0x7FFFFFFF},
        {"string offset past the data", offsetsAt, 10000},
        {"odd string offset", offsetsAt + 4, 3},
        {"string number past the strings", 48, 3},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        // The string number fills only the first two bytes of an entry; writing four would also
        // change the parameter behind it.
        if (c.at == 48) {
            const uint16_t v = static_cast<uint16_t>(c.value);
            std::memcpy(bad.data() + c.at, &v, 2);
        } else {
            std::memcpy(bad.data() + c.at, &c.value, 4);
        }
        CUITextTable t;
        EXPECT_FALSE(t.Attach(bad)) << c.what;
        EXPECT_FALSE(t.IsAttached());
        EXPECT_STREQ(L"?", t.GetText(0)) << c.what;
    }
    // The last string loses its terminator when the data is cut by two bytes.
    std::vector<uint8_t> cut = good;
    // The data size at byte 12 is lowered by the same two bytes, so the sizes still agree and only
    // the missing terminator is left as a reason to refuse.
    cut.resize(cut.size() - 2);
    uint32_t s;
    std::memcpy(&s, cut.data() + 12, 4);
    s -= 2;
    std::memcpy(cut.data() + 12, &s, 4);
    CUITextTable t;
    EXPECT_FALSE(t.Attach(cut));
    // Every proper prefix is tried, from the empty image to one byte short.
    for (size_t len = 0; len < good.size(); ++len) {
        std::vector<uint8_t> shorter(good.begin(), good.begin() + static_cast<long>(len));
        CUITextTable u;
        EXPECT_FALSE(u.Attach(shorter)) << len;
    }
}

TEST(UITextTable, RandomlyCorruptedImagesNeverCrash)
{
    const std::vector<uint8_t> good = WriteTextTable(ThreeTexts());
    // The fixed seed repeats the same 2000 images in each run, so a failure can be reproduced.
    uint32_t seed = 12345;
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> bad = good;
        for (int k = 0; k < 3; ++k) {
            seed = seed * 1103515245u + 12345u;
            // The position and the mask come from the higher bits, as the low bits of this kind of
            // generator repeat quickly. A mask can be 0, so a round may change fewer than three
            // bytes.
            bad[(seed >> 8) % bad.size()] ^= static_cast<uint8_t>(seed >> 24);
        }
        CUITextTable t;
        // Either answer is accepted, but an accepted image must then give a text for indices on
        // both sides of its three original entries.
        if (t.Attach(bad)) {
            for (int i = -1; i < 5; ++i)
                EXPECT_NE(nullptr, t.GetText(i));
        }
    }
}

class TextTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadTextTableImage(1, WriteTextTable(ThreeTexts(1))));
        ASSERT_TRUE(LoadTextTableImage(4, WriteTextTable(MakeTextTableSpec(4, {u"four-0", u"four-1"}))));
        // A record holds an id, an entry of table 4 and a kind. The ids are out of order on
        // purpose: lookups must not depend on their order in the file.
        LoadTextIndexImage(tools::WriteTextIndex({{5, 1, 2}, {19999, 0, 3}, {7, 0, 1}}));
        // The mismatch flag outlives a test, and one test below sets it, so each test starts by
        // clearing it.
        ClearTextDataMismatch();
    }
    void TearDown() override
    {
        UnloadTextTable1();
        UnloadTextTable4();
        UnloadTextIndex();
    }
};

TEST_F(TextTablesTest, GettersReadTheLoadedTables)
{
    EXPECT_STREQ(L"one", GetText1(1));
    EXPECT_STREQ(L"?", GetText1(3));
    // The fixture never loads table 2, so its getter gives the fallback.
    EXPECT_STREQ(L"?", GetText2(0));
    EXPECT_STREQ(L"four-1", GetText4(1));
}

TEST_F(TextTablesTest, IndexedTextsFollowTheIndexRecords)
{
    EXPECT_STREQ(L"four-1", GetIndexedText(5));
    EXPECT_EQ(2, GetIndexedKind(5));
    EXPECT_STREQ(L"four-0", GetIndexedText(7));
    EXPECT_EQ(1, GetIndexedKind(7));
    EXPECT_STREQ(L"", GetIndexedText(19999)); // kind 3: ignored record
    EXPECT_STREQ(L"", GetIndexedText(6));     // no record
    // Ids from 0 to 19999 are in range and give an empty text when they have no usable record; ids
    // outside give the fallback.
    EXPECT_STREQ(L"?", GetIndexedText(20000));
    EXPECT_STREQ(L"?", GetIndexedText(-1));
    EXPECT_EQ(1, GetIndexedKind(6));
}

TEST_F(TextTablesTest, ANegativeIdEndsTheIndexFile)
{
    // The writer closes each index with a negative id. The appended second index therefore lies
    // behind the first end mark, and its record for id 2 is not read.
    std::vector<uint8_t> image = tools::WriteTextIndex({{1, 0, 1}});
    const std::vector<uint8_t> tail = tools::WriteTextIndex({{2, 1, 1}});
    image.insert(image.end(), tail.begin(), tail.end());
    LoadTextIndexImage(image);
    EXPECT_STREQ(L"four-0", GetIndexedText(1));
    EXPECT_STREQ(L"", GetIndexedText(2));
}

TEST_F(TextTablesTest, UnloadingTableFourMakesIndexedTextsFallBack)
{
    UnloadTextTable4();
    // The record for id 5 is still there, but without table 4 the text falls back and the kind
    // returns to 1 instead of the recorded 2.
    EXPECT_STREQ(L"?", GetIndexedText(5));
    EXPECT_EQ(1, GetIndexedKind(5));
}

TEST_F(TextTablesTest, AForeignStampSetsTheMismatchFlagButLoads)
{
    // The image carries the stamp of table 3 but is loaded as table 2. The load still succeeds and
    // the texts are readable; only the flag reports the difference.
    EXPECT_TRUE(LoadTextTableImage(2, WriteTextTable(ThreeTexts(3))));
    EXPECT_TRUE(GetTextDataMismatch());
    EXPECT_STREQ(L"zero", GetText2(0));
    // TearDown unloads tables 1 and 4 only, so a test that loads another one must unload it
    // itself.
    UnloadTextTable2();
}

TEST_F(TextTablesTest, AMalformedTableCountsAsNotLoaded)
{
    std::vector<uint8_t> bad = WriteTextTable(ThreeTexts(3));
    // 40 bytes end inside the 48-byte header.
    bad.resize(40);
    EXPECT_FALSE(LoadTextTableImage(3, bad));
    EXPECT_FALSE(IsTextTableLoaded(3));
    EXPECT_STREQ(L"?", GetText3(0));
    EXPECT_EQ(0, GetTextParam3(0));
}

} // namespace

}  // namespace CALYXO_TEST_FILE
