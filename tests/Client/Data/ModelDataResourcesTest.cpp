// The model data set's raw resources: BODT with its BODF pairs, WAPT, the EIT10001 offset check,
// the set's load order, and the terrain height block's cell kinds.
#include "Client/Data/GameTableSet.h"
#include "Client/Data/ModelDataResources.h"
#include "Client/Data/ResourceCache.h"
#include "Client/Data/Formats/TerrainGrid.h"
#include "tools/DataWriters/Tables/GameTableWriters.h"
#include "tools/DataWriters/Models/ModelDataWriters.h"

#include "ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace CALYXO_TEST_FILE {

namespace {

using restest::Bytes;

// The loaders take the low part of the file id: LoadBodtResource(files, 43) reads 0x01050000 +
// 0x2B, and LoadWaptResource(files, 26) reads 0x01050000 + 0x1A.
constexpr uint32_t kBodt = 0x0105002Bu;
constexpr uint32_t kWapt = 0x0105001Au;

// Counts the streams handed back, so every path can be checked to close what it opened.
class CClosingFiles : public restest::CMemoryFiles {
public:
    CSizedInputStream* Open(std::uint32_t id) override
    {
        CSizedInputStream* stream = CMemoryFiles::Open(id);
        // A failed open hands out no stream to close, so counting it would make opens and closes
        // differ for good.
        if (stream)
            ++opened;
        return stream;
    }
    void Close(CSizedInputStream* stream) override
    {
        ++closes;
        CMemoryFiles::Close(stream);
    }
    int TotalOpens() const { return opened; }
    int opened = 0;
    int closes = 0;
};

tools::BodfRecord Record(uint8_t v)
{
    tools::BodfRecord r{};
    r.fill(v);
    return r;
}

class ModelDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Entry 0 has both pairs (value exactly 0.0); entry 1 only its first (negative value);
        // entry 2 a NaN: first pair only; BODF 7 is missing.
        tools::S_BODT_ENTRY_DESC both{0xAA, 0x00010001u, 2, 1.0f, 3, 4, 0.0f};
        tools::S_BODT_ENTRY_DESC first{0, 5, 7, 0.5f, 0x1234, 0x5678, -1.0f};
        tools::S_BODT_ENTRY_DESC nan{0, 6, 6, 0.0f, 8, 8, std::numeric_limits<float>::quiet_NaN()};
        files.files[kBodt] = tools::BuildBodt({both, first, nan});
        // Files 1 to 6 and 8 hold two records, the first filled with the file's own number, the
        // second with 0xEE. File 8 exists although the NaN entry names it in its second pair, so a
        // null block there comes from the test on the value and not from a missing file.
        for (uint32_t n : {1u, 2u, 3u, 4u, 5u, 6u, 8u})
            files.files[0x01060000u + n] = tools::BuildBodf({Record(static_cast<uint8_t>(n)), Record(0xEE)});
    }
    CClosingFiles files;
};

TEST_F(ModelDataTest, PairsAreResolvedByTheSignOfTheSecondValue)
{
    S_MODEL_DATA_BLOCK* bodt = LoadBodtResource(files, 43);
    ASSERT_NE(nullptr, bodt);
    ASSERT_EQ(3u, GetBodtEntryCount(bodt));
    // The blocks behind the numbers are fetched by this separate call, which answers 1 even though
    // BODF 7 cannot be found.
    EXPECT_EQ(1, ResolveBodtEntries(files, bodt));
    struct Case {
        uint32_t entry;
        int word;
        uint32_t number;
        bool loaded;
    };
    const Case cases[] = {
        {0, 0, 0x00010001u, true}, {0, 1, 2, true}, {0, 2, 3, true}, {0, 3, 4, true},
        {1, 0, 5, true}, {1, 1, 7, false},   // BODF 7 is missing: null, the walk goes on
        {1, 2, 0x1234, false}, {1, 3, 0x5678, false},   // absent pair keeps its numbers
        {2, 0, 6, true}, {2, 2, 8, false},   // NaN: first pair only
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.number, GetBodtNumber(bodt, c.entry, c.word)) << c.entry << "/" << c.word;
        EXPECT_EQ(c.loaded, GetBodtBlock(bodt, c.entry, c.word) != nullptr) << c.entry << "/" << c.word;
    }
    const S_BODF_BLOCK* block = GetBodtBlock(bodt, 0, 0);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(2, block->nCount);
    EXPECT_EQ(1, block->records[0]);
    // A record is 16 bytes, so byte 31 is the last one of the second record, 2 * 16 - 1.
    EXPECT_EQ(0xEE, block->records[31]);
    EXPECT_TRUE(BodtEntryHasSecondPair(bodt, 0));
    EXPECT_FALSE(BodtEntryHasSecondPair(bodt, 1));
    EXPECT_FALSE(BodtEntryHasSecondPair(bodt, 2));
    // The number's low 16 bits name the file.
    EXPECT_EQ(1, files.opens[0x01060001u]);

    // The blocks are reached through the table, so they are freed before its buffer. The table
    // stays readable in between, and its 3 x 4 block pointers must then read as null.
    FreeBodtEntries(bodt);
    for (uint32_t e = 0; e < 3; ++e)
        for (int w = 0; w < 4; ++w)
            EXPECT_EQ(nullptr, GetBodtBlock(bodt, e, w));
    FreeBodtBuffer(bodt);
    EXPECT_EQ(files.TotalOpens(), files.closes);
}

// With no entries the image is just its header; resolving still answers 1, and both free calls
// must cope with nothing to free.
TEST_F(ModelDataTest, ATwelveByteBodtLoadsEmpty)
{
    files.files[kBodt] = tools::BuildBodt({});
    ASSERT_EQ(12u, files.files[kBodt].size());
    S_MODEL_DATA_BLOCK* bodt = LoadBodtResource(files, 43);
    ASSERT_NE(nullptr, bodt);
    EXPECT_EQ(0u, GetBodtEntryCount(bodt));
    EXPECT_EQ(1, ResolveBodtEntries(files, bodt));
    FreeBodtEntries(bodt);
    FreeBodtBuffer(bodt);
}

// Each bad image must give null and exactly one more close, so a refusal at any stage still
// returns the stream. The truncations run from 0 bytes to one less than the full size, which
// covers cuts inside the header too.
TEST_F(ModelDataTest, BadBodtImagesAreRefusedAndClosed)
{
    const tools::S_BODT_ENTRY_DESC entry{};
    const Bytes good = tools::BuildBodt({entry});
    struct Case {
        const char* what;
        Bytes image;
        uint32_t shortBy;
    };
    Bytes wrongMagic = good;
    wrongMagic[3] = 'X';
    std::vector<Case> cases = {
        {"version 257", tools::BuildBodt({entry}, 257), 0},
        {"wrong magic", wrongMagic, 0},
        {"count past the image", tools::BuildBodt({entry}, 256, 2), 0},
        {"huge count", tools::BuildBodt({entry}, 256, 0x02000000u), 0},
        {"short body read", good, 3},
    };
    // Every truncation of a good image is refused.
    for (size_t n = 0; n < good.size(); ++n)
        cases.push_back({"truncated", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)), 0});
    for (const Case& c : cases) {
        files.files[kBodt] = c.image;
        // The setting outlives an iteration. Without this, the truncated images after "short body
        // read" would be refused for a short read as well and prove nothing about their own
        // length.
        files.shortBy.clear();
        if (c.shortBy)
            files.shortBy[kBodt] = c.shortBy;
        const int closesBefore = files.closes;
        EXPECT_EQ(nullptr, LoadBodtResource(files, 43)) << c.what << " " << c.image.size();
        EXPECT_EQ(closesBefore + 1, files.closes) << c.what;
    }
    files.files.erase(kBodt);
    EXPECT_EQ(nullptr, LoadBodtResource(files, 43));
}

TEST_F(ModelDataTest, BadBodfFilesAnswerNull)
{
    const Bytes good = tools::BuildBodf({Record(1), Record(2)});
    struct Case {
        const char* what;
        Bytes image;
        uint32_t shortBy;
    };
    // The records take 16 times the count in bytes. For 0x10000001 that is 0x100000010, whose low
    // 32 bits are 16, exactly the size of the one record present, so a 32-bit product would accept
    // the file. In the last case the stream claims 16 bytes it does not have, so a count of two
    // fits the claimed size and the read itself has to fail.
    std::vector<Case> cases = {
        {"version 255", tools::BuildBodf({Record(1)}, 255), 0},
        {"negative count", tools::BuildBodf({Record(1)}, 256, -1), 0},
        {"count past the file", tools::BuildBodf({Record(1)}, 256, 2), 0},
        {"count overflowing 16 m", tools::BuildBodf({Record(1)}, 256, 0x10000001), 0},
        {"short read", tools::BuildBodf({Record(1)}, 256, 2), 16},   // claims room for two, holds one
    };
    for (size_t n = 0; n < good.size(); ++n)
        cases.push_back({"truncated", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)), 0});
    for (const Case& c : cases) {
        files.files[0x01060009u] = c.image;
        files.shortBy.clear();
        if (c.shortBy)
            files.shortBy[0x01060009u] = c.shortBy;
        const int closesBefore = files.closes;
        // The high half of the number is ignored: 0xABCD0009 leads to file 0x01060009, as the
        // plain 9 further down does.
        EXPECT_EQ(nullptr, LoadBodfResource(files, 0xABCD0009u)) << c.what << " " << c.image.size();
        EXPECT_EQ(closesBefore + 1, files.closes) << c.what;
    }
    files.shortBy.clear();
    files.files[0x01060009u] = good;
    S_BODF_BLOCK* block = LoadBodfResource(files, 0xABCD0009u);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(32u, block->records.size());
    // The caller owns a block loaded this way and deletes it, unlike the blocks of a resolved
    // BODT, which FreeBodtEntries lets go.
    delete block;
    // An empty record list loads.
    files.files[0x01060009u] = tools::BuildBodf({});
    block = LoadBodfResource(files, 9);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0, block->nCount);
    delete block;
}

// Records are 84 bytes each after a leading 4-byte word, so two need 4 + 2 * 84 = 172 bytes and
// index 2 is refused. With the last byte of a single record cut off, 83 / 84 gives a count of 0,
// yet the load succeeds; a wrong version or a short read makes the load itself fail.
TEST_F(ModelDataTest, WaptRecordsAreReadByIndexWithinTheImage)
{
    tools::S_WAPT_RECORD_DESC a;
    a.position = 0.25f;
    a.a = {1, 2, 3, 4, 5};
    a.d = {6, 7, 8, 9, 10};
    tools::S_WAPT_RECORD_DESC b;
    b.position = 0.75f;
    files.files[kWapt] = tools::BuildWapt(0x11223344u, {a, b});
    S_MODEL_DATA_BLOCK* wapt = LoadWaptResource(files, 26);
    ASSERT_NE(nullptr, wapt);
    EXPECT_EQ(2u, GetWaptRecordCount(wapt));
    S_WAPT_RECORD r{};
    ASSERT_TRUE(GetWaptRecord(wapt, 0, r));
    EXPECT_FLOAT_EQ(0.25f, r.fPosition);
    EXPECT_FLOAT_EQ(5.0f, r.afA[4]);
    EXPECT_FLOAT_EQ(10.0f, r.afD[4]);
    ASSERT_TRUE(GetWaptRecord(wapt, 1, r));
    EXPECT_FLOAT_EQ(0.75f, r.fPosition);
    EXPECT_FALSE(GetWaptRecord(wapt, 2, r)) << "indexes stop at (size - 4) / 84";
    FreeBodtBuffer(wapt);

    // A partial record at the end is not a record.
    Bytes partial = tools::BuildWapt(0, {a});
    partial.resize(partial.size() - 1);
    files.files[kWapt] = partial;
    wapt = LoadWaptResource(files, 26);
    ASSERT_NE(nullptr, wapt);
    EXPECT_EQ(0u, GetWaptRecordCount(wapt));
    EXPECT_FALSE(GetWaptRecord(wapt, 0, r));
    FreeBodtBuffer(wapt);

    files.files[kWapt] = tools::BuildWapt(0, {a}, 257);
    EXPECT_EQ(nullptr, LoadWaptResource(files, 26));
    files.files[kWapt] = tools::BuildWapt(0, {a});
    files.shortBy[kWapt] = 1;
    EXPECT_EQ(nullptr, LoadWaptResource(files, 26));
}

TEST(EitImageTest, OffsetsAreUsableOnlyInsideTheImage)
{
    // Offsets 0, 16 and the image size: only 16 gives an entry.
    Bytes image = tools::BuildEitImage({{}, {}, {}});
    image.resize(image.size() + 12, 0);
    const uint32_t full = static_cast<uint32_t>(image.size());
    const uint32_t offsets[3] = {0, 16, full};
    // The header takes 16 bytes: the tag in 0 to 7, the size at 8, the offset count at 12. The
    // table follows, so offset 16 points at the table's own start and still counts as inside the
    // image.
    std::memcpy(image.data() + 16, offsets, 12);
    std::memcpy(image.data() + 8, &full, 4);
    ASSERT_TRUE(HasEitTag(image.data(), full));
    ASSERT_TRUE(RelocateOffsets(image.data(), full));
    S_RESOURCE_BLOB blob = {kEitFileId, full, image.data(), nullptr, nullptr};
    EXPECT_EQ(nullptr, GetEitEntry(&blob, 0));
    EXPECT_EQ(image.data() + 16, GetEitEntry(&blob, 1));
    EXPECT_EQ(nullptr, GetEitEntry(&blob, 2));
    S_RESOURCE_BLOB loaded = blob;
    EXPECT_TRUE(OnTable01050016Loaded(loaded));

    // A one-byte change of the tag anywhere refuses the image.
    for (size_t i = 0; i < 8; ++i) {
        Bytes bad = image;
        // Flipping the lowest bit alters the eight tag bytes in turn, 'E' (0x45) into 'D' (0x44)
        // for example, so the comparison cannot skip one.
        bad[i] ^= 0x01;
        EXPECT_FALSE(HasEitTag(bad.data(), full)) << i;
        S_RESOURCE_BLOB b = {kEitFileId, full, bad.data(), nullptr, nullptr};
        EXPECT_FALSE(OnTable01050016Loaded(b)) << i;
    }
    // The offset count must be 0 or more and its table must fit.
    const struct {
        // The table needs 4 bytes per offset after the 16-byte header, so (full - 16) / 4 is the
        // largest count that fits. For 0x40000000 the table would take 2^32 bytes, which wraps to
        // 0 in 32 bits and would seem to fit.
        int32_t count;
        bool ok;
    } counts[] = {{0, true}, {3, true}, {-1, false}, {static_cast<int32_t>((full - 16) / 4), true},
                  {static_cast<int32_t>((full - 16) / 4) + 1, false}, {0x40000000, false}};
    for (const auto& c : counts) {
        Bytes b = image;
        std::memcpy(b.data() + 12, &c.count, 4);
        EXPECT_EQ(c.ok, RelocateOffsets(b.data(), full)) << c.count;
    }
    EXPECT_FALSE(RelocateOffsets(image.data(), 15));
}

// The order shows in what a failed load leaves behind: BODT comes first, then the tables, then
// WAPT. Each set lives in its own scope, so it is gone before the files change for the next round.
TEST_F(ModelDataTest, TheSetLoadsInItsOrderAndFailsAtTheFirstMissingPart)
{
    // The eight tables, each a minimal table with one key column.
    const struct {
        const char* tag;
        uint32_t file;
    } tables[] = {{"SKT10001", 0x01050019}, {"CMT10001", 0x01050012}, {"MTRT0001", 0x0105001B},
                  {"PCP10001", 0x01050017}, {"PCT10001", 0x01050018}, {"MST10001", 0x01050014},
                  {"NPC20001", 0x01050015}, {"NPCT0001", 0x01050011}};
    for (const auto& t : tables)
        files.files[t.file] = tools::BuildTaggedTable({t.tag, 0, {1}, {}});
    files.files[kWapt] = tools::BuildWapt(0, {tools::S_WAPT_RECORD_DESC{}});
    {
        CGameTableSet set;
        EXPECT_EQ(1, set.Load(files));
        EXPECT_NE(nullptr, set.GetBodt());
        EXPECT_NE(nullptr, set.GetWapt());
        EXPECT_TRUE(set.m_Npct.IsLoaded());
        set.Unload();
        EXPECT_EQ(nullptr, set.GetBodt());
        EXPECT_FALSE(set.m_Skt.IsLoaded());
    }
    // Without WAPT the tables stay loaded but the set fails.
    files.files.erase(kWapt);
    {
        CGameTableSet set;
        EXPECT_EQ(0, set.Load(files));
        EXPECT_TRUE(set.m_Npct.IsLoaded());
    }
    // Without BODT no table is read.
    files.files.erase(kBodt);
    // The two loads above have already opened this table, so the count is compared with its
    // present value rather than with zero.
    const int tableOpens = files.opens[0x01050019u];
    {
        CGameTableSet set;
        EXPECT_EQ(0, set.Load(files));
        EXPECT_FALSE(set.m_Skt.IsLoaded());
        EXPECT_EQ(tableOpens, files.opens[0x01050019u]);
    }
    EXPECT_EQ(files.TotalOpens(), files.closes);
}

// A height block: header, (columns + 1) x (rows + 1) corner heights, columns x rows kinds.
Bytes HeightBlock(uint32_t cellX, uint32_t cellZ, uint32_t columns, uint32_t rows)
{
    // For 3 columns and 2 rows the header words take 20 bytes, the 4 x 3 corner heights 48 and the
    // kinds 6, which makes 74.
    Bytes b;
    for (uint32_t w : {0u, cellX, cellZ, columns, rows})
        tools::AppendU32(b, w);
    b.resize(b.size() + 4 * (columns + 1) * (rows + 1), 0);
    // Kinds are stored column by column, so cell (i, j) sits at i * rows + j. The value spells out
    // the cell: 11 is column 1, row 1.
    for (uint32_t i = 0; i < columns; ++i)
        for (uint32_t j = 0; j < rows; ++j)
            b.push_back(static_cast<uint8_t>(10 * i + j));
    return b;
}

TEST(TerrainCellKindTest, CellsAreFoundByColumnAndRowWithinTheBlock)
{
    const Bytes block = HeightBlock(2000, 1000, 3, 2);
    const uint32_t size = static_cast<uint32_t>(block.size());
    // The column is x / 2000 and the row z / 1000: 5999 falls in column 2 and gives 20, while 6000
    // would be column 3 and is refused. As an unsigned value -1000 is 4294966296, far beyond the
    // last column. A refused lookup leaves the output alone, hence the -7 in those rows.
    const struct {
        uint32_t x, z;
        bool found;
        int32_t kind;
    } cases[] = {
        {0, 0, true, 0},
        {2000, 1000, true, 11},
        {3 * 2000 - 1, 0, true, 20},           // the last column
        {3 * 2000, 0, false, -7},              // one past it
        {0, 2 * 1000 - 1, true, 1},
        {0, 2 * 1000, false, -7},
        {static_cast<uint32_t>(-1000), 0, false, -7},   // a negative coordinate
    };
    for (const auto& c : cases) {
        int32_t kind = -7;
        EXPECT_EQ(c.found, GetTerrainCellKind(block.data(), size, c.x, c.z, kind)) << c.x << "," << c.z;
        EXPECT_EQ(c.kind, kind) << c.x << "," << c.z;
    }
    // Counts that claim more than the block holds are refused before any cell is read.
    int32_t kind = -7;
    // The lengths tried run from 73 down to 21 bytes, so the header is complete each time. Cell
    // (0, 0) is refused even when just the last byte is missing.
    for (uint32_t cut = 1; cut < size - 20; ++cut)
        EXPECT_FALSE(GetTerrainCellKind(block.data(), size - cut, 0, 0, kind)) << cut;
    Bytes huge = block;
    // Counts this large push the corner and cell products past 32 bits, where a narrow
    // multiplication would give far too small a size.
    const uint32_t big = 0xFFFFFFF0u;
    std::memcpy(huge.data() + 12, &big, 4);
    std::memcpy(huge.data() + 16, &big, 4);
    EXPECT_FALSE(GetTerrainCellKind(huge.data(), size, 0, 0, kind));
    EXPECT_EQ(-7, kind);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
