// The sound manager's tables: bank records, the indexed bank-set and volume-group tables, and
// the area music table, with the images they must refuse.
#include "Client/Data/Formats/SoundTables.h"
#include "tools/DataWriters/Tables/SoundTableWriters.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

using Bytes = std::vector<uint8_t>;

// Stores v lowest byte first. The index is not checked, so at + 4 must not exceed the size of b.
void PutU32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

TEST(SoundTables, BankSetTableWithNoEntriesLoadsAndFindsNothing)
{
    // A count of zero is a valid image. Looking up id 0 as well shows that no blank entry is
    // matched by accident.
    const Bytes image = tools::BuildBankSetTable({});
    CIndexedTableFile table;
    ASSERT_TRUE(table.ParseZbt(image.data(), image.size()));
    CIndexedTableFile::S_ENTRY e;
    EXPECT_FALSE(table.FindEntry(0, e));
    EXPECT_FALSE(table.FindEntry(101, e));
}

TEST(SoundTables, TheLaterOfTwoEntriesWithOneIdIsFound)
{
    // The two entries with id 4 hold one and two values, so the count check below already tells
    // which of them was returned.
    const Bytes image = tools::BuildVolumeGroupTable({{4, {1}}, {2, {9}}, {4, {7, 8}}});
    CIndexedTableFile table;
    ASSERT_TRUE(table.ParsePcf(image.data(), image.size()));
    CIndexedTableFile::S_ENTRY e;
    ASSERT_TRUE(table.FindEntry(4, e));
    ASSERT_EQ(e.nCount, 2u);
    EXPECT_EQ(e.Value(0), 7u);
    EXPECT_EQ(e.Value(1), 8u);
}

TEST(SoundTables, IndexedTablesRefuseBrokenImagesAndStayEmpty)
{
    // The patches below rely on this layout: the entry count at 8, the entry's id at 12, its value
    // count at 16 and its two values from 20 to the end at 28.
    const Bytes good = tools::BuildBankSetTable({{101, {2, 3}}});
    struct Case {
        const char* what;
        Bytes image;
    };
    std::vector<Case> cases;
    Bytes runsPast = good;
    PutU32(runsPast, 16, 3); // value count past the end
    cases.push_back({"value count past the end", runsPast});
    Bytes hugeCount = good;
    // In 32 bits 0x40000001 x 4 comes out as 4, a size that would seem to fit in this image.
    PutU32(hugeCount, 8, 0x40000001u); // count x 4 would wrap in 32 bits
    cases.push_back({"entry count the image cannot hold", hugeCount});
    Bytes hugeValues = good;
    // 0x40000000 x 4 is exactly 2^32 and wraps to 0, which would look like an entry without value
    // bytes.
    PutU32(hugeValues, 16, 0x40000000u);
    cases.push_back({"value count whose bytes wrap", hugeValues});
    cases.push_back({"short header", Bytes(good.begin(), good.begin() + 11)});
    Bytes wrongVersion = tools::BuildVolumeGroupTable({{1, {0}}});
    wrongVersion[7] = '1';
    cases.push_back({"version 0101", wrongVersion});
    Bytes wrongMagic = good;
    wrongMagic[0] = 'X';
    cases.push_back({"foreign magic", wrongMagic});
    for (const Case& c : cases) {
        CIndexedTableFile table;
        // The volume-group image starts with P and goes to ParsePcf; the others, the one starting
        // with X included, go to ParseZbt.
        const bool pcf = c.image.size() >= 4 && c.image[0] == 'P';
        EXPECT_FALSE(pcf ? table.ParsePcf(c.image.data(), c.image.size()) : table.ParseZbt(c.image.data(), c.image.size()))
            << c.what;
        CIndexedTableFile::S_ENTRY e;
        // 101 is the id in the good image, so an entry kept from a half-finished parse would show
        // up here.
        EXPECT_FALSE(table.FindEntry(101, e)) << c.what;
        EXPECT_EQ(table.GetEntryCount(), 0u) << c.what;
    }
}

TEST(SoundTables, BankRecordsOfAShortImageStayZeroAndHugeCountsAreCapped)
{
    Bytes shortImage = tools::BuildBankRecordTable({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
    // After the 8-byte header 40 bytes still hold two of the three 16-byte records, yet all three
    // must read as zero: a short image keeps its count but gives none of its data.
    shortImage.resize(40);
    CSbrtTable table;
    ASSERT_TRUE(table.Parse(shortImage.data(), shortImage.size()));
    ASSERT_EQ(table.GetCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        const S_SBRT_RECORD* r = table.GetRecord(i);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->nHeaderIndex | r->nDataIndex | r->nRow | r->nColumn, 0u);
    }

    // A count below 2^28 but far above what any bank table needs is refused in an 8-byte file.
    Bytes huge = tools::BuildBankRecordTable({});
    // 0x0FFFFFFF x 16 is 0xFFFFFFF0 and does not wrap, so only a cap on the count can refuse it.
    // The refusal also drops the three records of the earlier parse.
    PutU32(huge, 4, 0x0FFFFFFFu);
    EXPECT_FALSE(table.Parse(huge.data(), huge.size()));
    EXPECT_EQ(table.GetCount(), 0u);
    PutU32(huge, 4, kSbrtMaxRecords);
    EXPECT_TRUE(table.Parse(huge.data(), huge.size()));
    EXPECT_EQ(table.GetCount(), kSbrtMaxRecords);
    EXPECT_FALSE(table.Parse(huge.data(), 7));
}

// The area music table is read record by record: what was read before a record that does not
// fit stays, a later record of an id replaces the earlier one, and bytes past the count are left.
TEST(SoundTables, AreaMusicRecordsReadBeforeAFailureStay)
{
    // A record is seven 32-bit words, 28 bytes, with the id first and the kind and entry value
    // last. After the 12-byte header the three records end at byte 96.
    const Bytes three = tools::BuildAreaMusicTable({{101, 1, 1, 2, 2, 0, 0}, {7, 3, 0, 0, 0, 4, 9}, {55, 6, 0, 0, 0, 0, 1}});
    const Bytes header = tools::BuildAreaMusicTable({});
    const auto withCount = [](Bytes b, uint32_t count) {
        PutU32(b, 8, count);
        return b;
    };
    const auto cut = [](Bytes b, size_t size) {
        b.resize(size);
        return b;
    };
    const auto withTail = [](Bytes b) {
        b.insert(b.end(), {1, 2, 3, 4, 5});
        return b;
    };
    Bytes foreign = three;
    foreign[0] = 'X';
    Bytes version = three;
    version[7] = '2';
    const Bytes twice = tools::BuildAreaMusicTable({{7, 3, 0, 0, 0, 4, 9}, {7, 8, 8, 8, 8, 5, 2}});
    // Each case gives the expected result and the number of records left in the map. 0x0924924A x
    // 28 is 2^32 + 24, so a wrapped size of 24 would seem to fit in the 56 bytes present; the two
    // whole records are still kept. The negative count is refused before any record is read.
    const struct {
        const char* what;
        Bytes image;
        bool parsed;
        size_t records;
    } cases[] = {
        {"12 bytes with count 0", header, true, 0},
        {"three records", three, true, 3},
        {"two and a half records", cut(three, 12 + 28 * 2 + 14), false, 2},
        {"three promised, two held", cut(three, 12 + 28 * 2), false, 2},
        {"a count whose x 28 wraps in 32 bits", withCount(cut(three, 12 + 28 * 2), 0x0924924Au), false, 2},
        {"a negative count", withCount(three, 0x80000000u), false, 0},
        {"bytes past the last record", withTail(three), true, 3},
        {"one id twice", twice, true, 1},
        {"a short header", cut(three, 11), false, 0},
        {"a foreign magic", foreign, false, 0},
        {"another version", version, false, 0},
    };
    for (const auto& c : cases) {
        // The entry 999 stands for older content. It must vanish even when the header is refused,
        // so the map is emptied before the image is judged.
        std::map<uint32_t, S_AREA_MUSIC> map = {{999, {}}};
        EXPECT_EQ(c.parsed, ParseAreaMusicTable(c.image.data(), c.image.size(), map)) << c.what;
        EXPECT_EQ(c.records, map.size()) << c.what;
        EXPECT_EQ(0u, map.count(999)) << c.what << ": what the map held before is gone";
    }
    std::map<uint32_t, S_AREA_MUSIC> map;
    // The 82 bytes end halfway through the record for 55, so 7 is the last id read. The temporary
    // from cut lives until the call returns, which keeps its data pointer valid.
    ParseAreaMusicTable(cut(three, 12 + 28 * 2 + 14).data(), 12 + 28 * 2 + 14, map);
    ASSERT_EQ(1u, map.count(7));
    EXPECT_EQ(4u, map[7].nKind);
    EXPECT_EQ(9u, map[7].nEntryValue);
    ParseAreaMusicTable(twice.data(), twice.size(), map);
    ASSERT_EQ(1u, map.count(7));
    EXPECT_EQ(8u, map[7].nMusic) << "the second record of the id";
    EXPECT_EQ(5u, map[7].nKind);
    EXPECT_EQ(2u, map[7].nEntryValue);
}

}  // namespace CALYXO_TEST_FILE
