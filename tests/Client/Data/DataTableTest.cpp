/*
 * Checks that a binary table image yields the right rows and typed cells, and that damaged images
 * are refused or read as zero and empty text. A test describes rows in a DataTableSpec, Build
 * turns them into bytes, Relocate accepts or refuses those bytes, and FindRow gives a row
 * reference whose getters read the cells. The image vector has to outlive the table, because the
 * getters read from it. The registry tests pack several such images into one master image and load
 * it into the global g_DataTableRegistry.
 */
#include "Client/Data/Formats/DataTable.h"
#include "Client/Data/DataTableRegistry.h"

#include "tools/DataWriters/Tables/DataTableWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

namespace CALYXO_TEST_FILE {

namespace {

using tools::DataCell;
using tools::DataRow;
using tools::DataTableSpec;

// EXPECT_TRUE reports a failed write but does not stop the test, so the caller still receives the
// bytes and its own ASSERT on Relocate has to end it.
std::vector<uint8_t> Build(const DataTableSpec& spec)
{
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(tools::WriteDataTable(spec, out, error)) << error;
    return out;
}

// Rows keyed by one signed value; cell 0 the key again, cell 1 a text.
DataTableSpec OneKeyTable(std::initializer_list<int32_t> keys)
{
    DataTableSpec spec;
    spec.keyColumns = 1;
    for (int32_t k : keys) {
        DataRow row;
        row.keys = {k};
        // The text ends in the key's last digit, folded into 0 to 9 for negative keys: -7 % 10 is
        // -7, adding 10 gives 3, so the text is "row 3". Key 20 gives "row 0".
        row.cells = {DataCell::MakeInt(k), DataCell::MakeText(u"row " + std::u16string(1, char16_t(u'0' + ((k % 10 + 10) % 10))))};
        spec.rows.push_back(row);
    }
    return spec;
}

// Tables of one to nine rows take the search through odd and even row counts and the single-row
// edge. Keys start at -20 in steps of 10, so key + 5 falls in the gap between two rows or past the
// last one.
TEST(DataTable, FindsEveryRowAndNothingElse)
{
    for (int n = 1; n <= 9; ++n) {
        DataTableSpec spec;
        for (int i = 0; i < n; ++i) {
            DataRow row;
            row.keys = {i * 10 - 20};
            row.cells = {DataCell::MakeInt(i)};
            spec.rows.push_back(row);
        }
        const std::vector<uint8_t> image = Build(spec);
        CDataTable t;
        ASSERT_TRUE(t.Relocate(image.data(), image.size()));
        for (int i = 0; i < n; ++i) {
            const int32_t key = i * 10 - 20;
            const CTableRowRef r = t.FindRow(&key);
            ASSERT_TRUE(r.IsValid()) << n << " " << key;
            EXPECT_EQ(i, r.m_nRow);
            EXPECT_EQ(i, r.GetInt(0));
            const int32_t miss = key + 5;
            EXPECT_FALSE(t.FindRow(&miss).IsValid()) << n << " " << miss;
        }
        // The keys run from -20 to n * 10 - 30, so these two lie below and above every row.
        const int32_t below = -21, above = n * 10;
        EXPECT_TRUE(t.FindRow(&below) == CTableRowRef());
        EXPECT_TRUE(t.FindRow(&above) == CTableRowRef());
    }
}

TEST(DataTable, ComparesKeysSigned)
{
    const std::vector<uint8_t> image = Build(OneKeyTable({static_cast<int32_t>(0x80000000), -1, 0, 1, 0x7FFFFFFF}));
    CDataTable t;
    ASSERT_TRUE(t.Relocate(image.data(), image.size()));
    const int32_t minusOne = -1;
    const CTableRowRef r = t.FindRow(&minusOne);
    ASSERT_TRUE(r.IsValid());
    EXPECT_EQ(1, r.m_nRow);
    // The result is the sign of the searched key against the row: -1 sorts before row 2 and after
    // row 0, which holds the smallest int32_t. An unsigned comparison would see 0xFFFFFFFF and
    // sort it last.
    EXPECT_EQ(-1, t.CompareKey(2, &minusOne)); // row 0 > -1
    EXPECT_EQ(1, t.CompareKey(0, &minusOne));
}

// Each cell holds a * 100 + b * 2, so key (1, 4) must give 104. Key (1, 3) agrees with three rows
// in its first column but falls between (1, 2) and (1, 4), so it must find nothing.
TEST(DataTable, MultiColumnKeysMustMatchInEveryColumn)
{
    DataTableSpec spec;
    spec.keyColumns = 2;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            spec.rows.push_back(DataRow{{a, b * 2}, {DataCell::MakeInt(a * 100 + b * 2)}});
    const std::vector<uint8_t> image = Build(spec);
    CDataTable t;
    ASSERT_TRUE(t.Relocate(image.data(), image.size()));
    const int32_t hit[2] = {1, 4}, miss[2] = {1, 3};
    EXPECT_EQ(104, t.FindRow(hit).GetInt(0));
    EXPECT_FALSE(t.FindRow(miss).IsValid());
}

TEST(DataTable, TypedCellsRoundTrip)
{
    DataTableSpec spec;
    // The byte 200 comes back intact only when read as unsigned; as a signed byte it would be -56.
    spec.rows.push_back(DataRow{{1}, {DataCell::MakeInt(-5), DataCell::MakeByte(200), DataCell::MakeFloat(2.5f),
                                      DataCell::MakeInt(0), DataCell::MakeText(u"Sword \u5263")}});
    const std::vector<uint8_t> image = Build(spec);
    CDataTable t;
    ASSERT_TRUE(t.Relocate(image.data(), image.size()));
    const int32_t key = 1;
    const CTableRowRef r = t.FindRow(&key);
    EXPECT_EQ(-5, r.GetInt(0));
    EXPECT_EQ(200, r.GetByte(1));
    EXPECT_FLOAT_EQ(2.5f, r.GetFloat(2));
    EXPECT_FLOAT_EQ(-5.0f, r.GetIntAsFloat(0));
    EXPECT_FALSE(r.GetFlag(3));
    EXPECT_TRUE(r.GetFlag(0));
    EXPECT_EQ(L"Sword \u5263", r.GetText(4));
    // A reference to no row and a negative column index both read as 0, so a getter can be chained
    // onto a failed FindRow.
    EXPECT_EQ(0, CTableRowRef().GetInt(0));
    EXPECT_EQ(0, r.GetInt(-1));
}

// The codes sit on range edges: 1 and 6 are inside the first range, 0 and 7 just outside, 57 is
// the last in the second and 58 the first past it. Column 3 holds the code, column 5 its lowest
// bit, and columns 6 to 8 distinct bytes, so a getter reading a neighbouring column gives itself
// away.
TEST(DataTable, NamedGettersReadTheirColumns)
{
    DataTableSpec spec;
    for (int32_t code : {0, 1, 6, 7, 51, 57, 58, 101, 105, -1}) {
        spec.rows.push_back(DataRow{{code}, {DataCell::MakeInt(0), DataCell::MakeInt(0), DataCell::MakeInt(0), DataCell::MakeInt(code),
                                             DataCell::MakeInt(0), DataCell::MakeInt(code & 1), DataCell::MakeByte(6),
                                             DataCell::MakeByte(7), DataCell::MakeByte(8)}});
    }
    const std::vector<uint8_t> image = Build(spec);
    CDataTable t;
    ASSERT_TRUE(t.Relocate(image.data(), image.size()));
    const struct {
        int32_t code;
        bool in1To6, in51To57, in101To105;
    } cases[] = {{0, false, false, false},  {1, true, false, false},    {6, true, false, false},
                 {7, false, false, false},  {51, false, true, false},   {57, false, true, false},
                 {58, false, false, false}, {101, false, false, true},  {105, false, false, true},
                 {-1, false, false, false}};
    for (const auto& c : cases) {
        const CTableRowRef r = t.FindRow(&c.code);
        ASSERT_TRUE(r.IsValid()) << c.code;
        EXPECT_EQ(c.in1To6, r.IsCol3In1To6()) << c.code;
        EXPECT_EQ(c.in51To57, r.IsCol3In51To57()) << c.code;
        EXPECT_EQ(c.in101To105, r.IsCol3In101To105()) << c.code;
        EXPECT_EQ(c.code, r.GetIntCol3());
        EXPECT_EQ((c.code & 1) != 0, r.IsFlagCol5());
        EXPECT_EQ(6, r.GetByteCol6());
        EXPECT_EQ(7, r.GetByteCol7());
        EXPECT_EQ(8, r.GetByteCol8());
    }
    EXPECT_FALSE(CTableRowRef().IsFlagCol5());
    EXPECT_FALSE(CTableRowRef().IsCol3In1To6());
}

// The whole text has to match: "NULLS" merely begins with the word and must come back unchanged.
TEST(DataTable, NullTextsInAnyCaseReadAsEmpty)
{
    DataTableSpec spec;
    spec.rows.push_back(DataRow{{1}, {DataCell::MakeText(u"NULL"), DataCell::MakeText(u"null"),
                                      DataCell::MakeText(u"Null"), DataCell::MakeText(u"NULLS"), DataCell::MakeText(u"")}});
    const std::vector<uint8_t> image = Build(spec);
    CDataTable t;
    ASSERT_TRUE(t.Relocate(image.data(), image.size()));
    const CTableRowRef r{&t, 0};
    EXPECT_EQ(L"", r.GetText(0));
    EXPECT_EQ(L"", r.GetText(1));
    EXPECT_EQ(L"", r.GetText(2));
    EXPECT_EQ(L"NULLS", r.GetText(3));
    EXPECT_EQ(L"", r.GetText(4));
}

TEST(DataTable, TextsStayTheCallersOwnAcrossReadsAndThreads)
{
    const std::vector<uint8_t> image = Build(OneKeyTable({0, 1, 2, 3, 4, 5, 6, 7, 8}));
    CDataTable t;
    ASSERT_TRUE(t.Relocate(image.data(), image.size()));
    // Nine texts held at once: none is overwritten by the reads after it.
    std::vector<std::wstring> texts;
    for (int i = 0; i < 9; ++i)
        texts.push_back(CTableRowRef{&t, i}.GetText(1));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(L"row " + std::to_wstring(i), texts[i]);
    // Two threads reading different rows at the same time each get their own row's text.
    std::atomic<int> wrong{0};
    // Both threads may count a mismatch at once, hence the atomic; it is read after join(), when
    // no more can arrive.
    auto reader = [&t, &wrong](int row) {
        const std::wstring expected = L"row " + std::to_wstring(row);
        for (int n = 0; n < 20000; ++n)
            if (CTableRowRef{&t, row}.GetText(1) != expected)
                ++wrong;
    };
    std::thread other(reader, 3);
    reader(5);
    other.join();
    EXPECT_EQ(0, wrong.load());
}

TEST(DataTable, ALongTextIsCutToTheBuffer)
{
    DataTableSpec spec;
    spec.rows.push_back(DataRow{{1}, {DataCell::MakeText(std::u16string(9000, u'x'))}});
    const std::vector<uint8_t> image = Build(spec);
    CDataTable t;
    ASSERT_TRUE(t.Relocate(image.data(), image.size()));
    EXPECT_EQ(8191u, (CTableRowRef{&t, 0}.GetText(0).size()));
}

TEST(DataTable, TheOptionalBlockWordStaysZero)
{
    const std::vector<uint8_t> image = Build(OneKeyTable({1}));
    CDataTable t;
    ASSERT_TRUE(t.Relocate(image.data(), image.size()));
    uint32_t w;
    std::memcpy(&w, image.data() + 0x20, 4);
    EXPECT_EQ(0u, w);
}

// Each case overwrites one 32-bit word of a good image, so the refusal must come from that word.
// Rows are 16 bytes and begin at 0x28, which makes 0x28 + 16 + 12 the cell base of row 1. Some
// values wrap in 32 bits: 0x10000000 rows * 16 bytes and 0x40000000 key columns * 4 bytes both
// come to 0, so a bounds check done in 32-bit arithmetic would let them through.
TEST(DataTable, RefusesHeadersAndRowsOutsideTheImage)
{
    const std::vector<uint8_t> good = Build(OneKeyTable({1, 2, 3}));
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"row count too large", 0x14, 0x10000000},
        {"row count wraps", 0x14, 0xFFFFFFFF},
        {"row array past the end", 0x24, 0xFFFFFFF0},
        {"key columns too many", 0x10, 0x40000000},
        {"key offset past the end", 0x28 + 4, 0xFFFFFFFC},
        {"column offsets past the end", 0x28 + 8, 0x7FFFFFFF},
        {"cell base past the end", 0x28 + 16 + 12, static_cast<uint32_t>(good.size())},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        std::memcpy(bad.data() + c.at, &c.value, 4);
        CDataTable t;
        EXPECT_FALSE(t.Relocate(bad.data(), bad.size())) << c.what;
        const int32_t key = 1;
        EXPECT_FALSE(t.FindRow(&key).IsValid()) << c.what;
    }
    CDataTable t;
    EXPECT_FALSE(t.Relocate(good.data(), 0x27));
}

// The column offset is changed after Relocate has accepted the image, so the getter itself has to
// test the bounds. Cell 0 held 1 before, so reading 0 shows that the new offset was seen and
// refused.
TEST(DataTable, CellsOutsideTheImageReadAsZero)
{
    std::vector<uint8_t> image = Build(OneKeyTable({1}));
    CDataTable t;
    ASSERT_TRUE(t.Relocate(image.data(), image.size()));
    // Column 40 of the row reads whatever lies there; a column offset pointing far away is refused.
    uint32_t columns;
    std::memcpy(&columns, image.data() + 0x28 + 8, 4);
    const int16_t farValue = 0x7FFF;
    std::memcpy(image.data() + columns, &farValue, 2);
    const CTableRowRef r{&t, 0};
    EXPECT_EQ(0, r.GetInt(0));
    EXPECT_EQ(L"", r.GetText(0));
    EXPECT_EQ(0, r.GetInt(1000000));
}

TEST(DataTable, RandomlyCorruptedImagesNeverCrash)
{
    const std::vector<uint8_t> good = Build(OneKeyTable({-3, 1, 2, 9, 10}));
    uint32_t seed = 99;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bad = good;
        for (int k = 0; k < 2; ++k) {
            seed = seed * 1103515245u + 12345u;
            // The first 0x80 bytes take in the header and the five row records, which end at 0x28
            // + 5 * 16 = 0x78. The mask is the seed's top byte with bit 0 set, so it is never 0
            // and each XOR changes its byte.
            bad[(seed >> 8) % 0x80] ^= static_cast<uint8_t>(seed >> 24 | 1);
        }
        CDataTable t;
        if (!t.Relocate(bad.data(), bad.size()))
            continue;
        for (int32_t key : {-3, 1, 2, 9, 10, 11}) {
            const CTableRowRef r = t.FindRow(&key);
            if (r.IsValid()) {
                r.GetInt(0);
                EXPECT_LE(r.GetText(1).size(), 8191u);
            }
        }
    }
}

class RegistryTest : public ::testing::Test {
protected:
    // The registry is global and outlives each test. TearDown also runs after a failed ASSERT, so
    // no tables leak into the next test.
    void TearDown() override { g_DataTableRegistry.Unload(); }
};

TEST_F(RegistryTest, HandsOutEmbeddedTablesById)
{
    const std::vector<uint8_t> skills = Build(OneKeyTable({10, 20}));
    const std::vector<uint8_t> items = Build(OneKeyTable({-7}));
    std::vector<uint8_t> master;
    std::string error;
    ASSERT_TRUE(tools::WriteMasterTable({{0xFD38E805u, skills}, {0x03433C54u, items}}, master, error)) << error;
    ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
    const CDataTable* s = g_DataTableRegistry.GetTableFD38E805();
    ASSERT_NE(nullptr, s);
    const int32_t key = 20;
    EXPECT_EQ(L"row 0", s->FindRow(&key).GetText(1));
    const CDataTable* it = g_DataTableRegistry.GetItemTable();
    ASSERT_NE(nullptr, it);
    EXPECT_EQ(1u, it->GetRowCount());
    EXPECT_EQ(nullptr, g_DataTableRegistry.GetTableE4C0FFA5());
    g_DataTableRegistry.Unload();
    EXPECT_EQ(nullptr, g_DataTableRegistry.GetTableFD38E805());
}

// One bad table must not cost the others: the load still returns 1, id 1 reads as absent and id 2
// stays usable.
TEST_F(RegistryTest, ABrokenEmbeddedTableCountsAsAbsent)
{
    std::vector<uint8_t> broken = Build(OneKeyTable({1}));
    const uint32_t rows = 0x7FFFFFFF;
    std::memcpy(broken.data() + 0x14, &rows, 4);
    std::vector<uint8_t> master;
    std::string error;
    ASSERT_TRUE(tools::WriteMasterTable({{1u, broken}, {2u, Build(OneKeyTable({1}))}}, master, error));
    ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
    EXPECT_EQ(nullptr, g_DataTableRegistry.GetTable(1));
    EXPECT_NE(nullptr, g_DataTableRegistry.GetTable(2));
}

// An ordinary one-key table is the starting point, with the key column count at 0x10 raised from 1
// to 2. The second attempt passes just three bytes. Both loads must return 0.
TEST_F(RegistryTest, RefusesAMalformedMaster)
{
    std::vector<uint8_t> master = Build(OneKeyTable({1}));
    const uint32_t two = 2;
    std::memcpy(master.data() + 0x10, &two, 4);
    EXPECT_EQ(0, g_DataTableRegistry.LoadMasterImage(master));
    EXPECT_FALSE(g_DataTableRegistry.IsLoaded());
    EXPECT_EQ(0, g_DataTableRegistry.LoadMasterImage({1, 2, 3}));
}

// The fixed seed replays the same damage on each run, and here it can hit any byte of the master,
// embedded tables included. Nothing is unloaded between rounds, so a load also has to cope with
// what an earlier round left behind.
TEST_F(RegistryTest, RandomlyCorruptedMastersNeverCrash)
{
    std::vector<uint8_t> master;
    std::string error;
    ASSERT_TRUE(tools::WriteMasterTable({{1u, Build(OneKeyTable({1, 2}))}, {7u, Build(OneKeyTable({5}))}}, master, error));
    uint32_t seed = 7;
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> bad = master;
        for (int k = 0; k < 3; ++k) {
            seed = seed * 1103515245u + 12345u;
            bad[(seed >> 8) % bad.size()] ^= static_cast<uint8_t>(seed >> 24 | 1);
        }
        if (!g_DataTableRegistry.LoadMasterImage(bad))
            continue;
        for (uint32_t id : {1u, 7u, 9u}) {
            const CDataTable* t = g_DataTableRegistry.GetTable(id);
            if (!t)
                continue;
            for (int32_t key : {1, 2, 5}) {
                const CTableRowRef r = t->FindRow(&key);
                if (r.IsValid()) {
                    EXPECT_LE(r.GetText(1).size(), 8191u);
                }
            }
        }
    }
}

// The lookup function takes no table, so the rows have to be loaded into the global registry under
// 0xE4C0FFA5 first. They differ only in the third key, 1 and 2; asking for 0 or 3 there must find
// nothing although the other three keys agree.
TEST_F(RegistryTest, ActorClassRowsAreFoundByTheirFourKeys)
{
    DataTableSpec spec;
    spec.keyColumns = 4;
    spec.rows.push_back(DataRow{{3, 12, 1, 0}, {DataCell::MakeInt(31)}});
    spec.rows.push_back(DataRow{{3, 12, 2, 0}, {DataCell::MakeInt(32)}});
    std::vector<uint8_t> master;
    std::string error;
    ASSERT_TRUE(tools::WriteMasterTable({{0xE4C0FFA5u, Build(spec)}}, master, error));
    ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
    EXPECT_EQ(32, FindActorClassRowByKey(3, 12, 2, 0).GetInt(0));
    EXPECT_FALSE(FindActorClassRowByKey(3, 12, 0, 0).IsValid());
    EXPECT_FALSE(FindActorClassRowByKey(3, 12, 3, 0).IsValid());
}

} // namespace

}  // namespace CALYXO_TEST_FILE
