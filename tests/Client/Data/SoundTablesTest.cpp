// The sound manager's tables: bank records, the indexed bank-set and volume-group tables, and
// the area music table, with the images they must refuse.
#include "Client/Data/Formats/SoundTables.h"
#include "tools/DataWriters/Tables/SoundTableWriters.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void PutU32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

TEST(SoundTables, BankSetTableWithNoEntriesLoadsAndFindsNothing)
{
    const Bytes image = tools::BuildBankSetTable({});
    CIndexedTableFile table;
    ASSERT_TRUE(table.ParseZbt(image.data(), image.size()));
    CIndexedTableFile::S_ENTRY e;
    EXPECT_FALSE(table.FindEntry(0, e));
    EXPECT_FALSE(table.FindEntry(101, e));
}

TEST(SoundTables, TheLaterOfTwoEntriesWithOneIdIsFound)
{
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
    PutU32(hugeCount, 8, 0x40000001u); // count x 4 would wrap in 32 bits
    cases.push_back({"entry count the image cannot hold", hugeCount});
    Bytes hugeValues = good;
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
        const bool pcf = c.image.size() >= 4 && c.image[0] == 'P';
        EXPECT_FALSE(pcf ? table.ParsePcf(c.image.data(), c.image.size()) : table.ParseZbt(c.image.data(), c.image.size()))
            << c.what;
        CIndexedTableFile::S_ENTRY e;
        EXPECT_FALSE(table.FindEntry(101, e)) << c.what;
        EXPECT_EQ(table.GetEntryCount(), 0u) << c.what;
    }
}

TEST(SoundTables, BankRecordsOfAShortImageStayZeroAndHugeCountsAreCapped)
{
    Bytes shortImage = tools::BuildBankRecordTable({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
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
    PutU32(huge, 4, 0x0FFFFFFFu);
    EXPECT_FALSE(table.Parse(huge.data(), huge.size()));
    EXPECT_EQ(table.GetCount(), 0u);
    PutU32(huge, 4, kSbrtMaxRecords);
    EXPECT_TRUE(table.Parse(huge.data(), huge.size()));
    EXPECT_EQ(table.GetCount(), kSbrtMaxRecords);
    EXPECT_FALSE(table.Parse(huge.data(), 7));
}

TEST(SoundTables, AreaMusicCountsAreBoundedByTheImage)
{
    const Bytes image = tools::BuildAreaMusicTable({{101, 1, 1, 2, 2, 0, 0}, {7, 3, 0, 0, 0, 4, 9}});
    std::map<uint32_t, S_AREA_MUSIC> map;
    ASSERT_TRUE(ParseAreaMusicTable(image.data(), image.size(), map));
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map[7].nKind, 4u);
    EXPECT_EQ(map[7].nEntryValue, 9u);

    Bytes tooMany = image;
    PutU32(tooMany, 8, 3);
    EXPECT_FALSE(ParseAreaMusicTable(tooMany.data(), tooMany.size(), map));
    EXPECT_TRUE(map.empty());
    PutU32(tooMany, 8, 0x0924924Au); // x 28 wraps to a small number in 32 bits
    EXPECT_FALSE(ParseAreaMusicTable(tooMany.data(), tooMany.size(), map));
    EXPECT_FALSE(ParseAreaMusicTable(image.data(), 11, map));
}
