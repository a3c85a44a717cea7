// Golden images of the Data folder's formats: index table, loose-file descriptor, pack file,
// compressed container, text table and text index, data table.
#include "GoldenImage.h"

#include "Client/Data/CompressedContainer.h"
#include "Client/Data/Formats/DataFileFormat.h"
#include "Client/Data/Formats/DataTable.h"
#include "Client/Data/Formats/FileIndexTable.h"
#include "Client/Data/LooseFileMap.h"
#include "Client/Data/PackFile.h"
#include "Client/Data/TextTables.h"
#include "Client/Data/Formats/UITableScrambler.h"
#include "Client/Data/Formats/UITextTable.h"
#include "tools/DataWriters/DataFileWriters.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "tools/DataWriters/Tables/TextTableWriter.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

// ---- Index table: one group naming "a.pak" with one entry, file id 0x01020304 = entry 2.

namespace {

// The table before scrambling; every byte of the file is then XORed with the index keystream.
const Bytes kIndexTablePlain = {
    0x0B,                         // 0  record 1 length 11 (escaped count)
    0xEF, 0x49, 0x1E, 0x7D,       // 1  CRC-32 of the group header body
    0x01,                         // 5  group header: entry count 1
    0x05,                         // 6  pack name length 5
    'a', '.', 'p', 'a', 'k',      // 7  pack name, not terminated
    0x09,                         // 12 record 2 length 9
    0x2B, 0x59, 0x74, 0xC6,       // 13 CRC-32 of the entry body
    0x02, 0x01,                   // 17 id high 0x0102
    0x04, 0x03,                   // 19 id low 0x0304
    0x02,                         // 21 entry number 2 (escaped count)
};

Bytes ScrambledIndexTable()
{
    Bytes bytes = kIndexTablePlain;
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] ^= datafile::IndexKeystreamByte(i);
    return bytes;
}

} // namespace

TEST(IndexTableGolden, WriterLaysOutTheGroupAndEntryRecordsAsTheHandMadeImage)
{
    tools::CIndexTableWriter writer;
    writer.AddGroup(1, "a.pak");
    writer.AddEntry(0x01020304, 2);
    EXPECT_TRUE(SameBytes(kIndexTablePlain, writer.Plain()));
    EXPECT_TRUE(SameBytes(ScrambledIndexTable(), writer.Build()));
}

TEST(IndexTableGolden, ReaderFindsThePackAndEntryOfTheHandMadeImage)
{
    const Bytes bytes = ScrambledIndexTable();
    CFileIndexTable table;
    int error = -1;
    ASSERT_TRUE(table.LoadFromBytes(bytes.data(), bytes.size(), "Data", false, true, &error));
    ASSERT_EQ(table.GetGroups().size(), 1u);
    const S_PACK_GROUP& group = *table.GetGroups()[0];
    EXPECT_EQ(group.path, "Data\\a.pak");
    EXPECT_EQ(group.declaredCount, 1u);
    ASSERT_EQ(group.entries.size(), 1u);
    EXPECT_EQ(group.entries[0].entryNumber, 2u);
    EXPECT_EQ(table.GetIdCount(), 1u);
    const S_PACK_ENTRY_REF* ref = table.Find(0x01020304);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->entryNumber, 2u);
    ASSERT_NE(ref->packPath, nullptr);
    EXPECT_EQ(*ref->packPath, "Data\\a.pak");
}

// ---- Loose-file descriptor: file id 0x06000001 names "Data/x.tex".

namespace {

const Bytes kDescriptor = {
    0x3C, 0x75, 0x1A, 0xCF,                 // 0  CRC-32 of bytes 4..18
    0x00, 0x06,                             // 4  id high 0x0600
    0x01, 0x00,                             // 6  id low 0x0001
    'D', 'a', 't', 'a', 0x00,               // 8  first name and its NUL
    'x', '.', 't', 'e', 'x', 0x00,          // 13 second name; its NUL is the last byte
};

} // namespace

TEST(LooseDescriptorGolden, WriterAndReaderAgreeWithTheHandMadeImage)
{
    EXPECT_TRUE(SameBytes(kDescriptor, tools::BuildLooseDescriptor(0x06000001, "Data", "x.tex")));
    CLooseFileMap map;
    ASSERT_EQ(map.AddDescriptor(kDescriptor.data(), kDescriptor.size(), false), 0);
    const std::string* path = map.Find(0x06000001);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(*path, "Data/x.tex");
}

// ---- Pack file: two entries, "AB" and an empty one.

namespace {

const Bytes kPack = {
    0x02,                         // 0  entry count 2 (escaped count)
    0x0D, 0x00, 0x00, 0x00,       // 1  offset of entry 0: 13
    0x0F, 0x00, 0x00, 0x00,       // 5  offset of entry 1: 15
    0x0F, 0x00, 0x00, 0x00,       // 9  end of entry 1: 15 (entry 1 is empty)
    'A', 'B',                     // 13 entry 0
};

} // namespace

TEST(PackGolden, WriterAndReaderAgreeWithTheHandMadeImage)
{
    Bytes built;
    ASSERT_TRUE(tools::BuildPack({Bytes{'A', 'B'}, Bytes{}}, built));
    EXPECT_TRUE(SameBytes(kPack, built));

    const std::filesystem::path path = std::filesystem::temp_directory_path() / "calyxo_golden_pack.pak";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(kPack.data()), std::streamsize(kPack.size()));
    }
    {
        CPackFile pack(0);
        ASSERT_TRUE(pack.Open(path.wstring().c_str()));
        EXPECT_EQ(pack.GetEntryCount(), 2u);
        CPackEntryHandle first;
        ASSERT_TRUE(pack.GetEntry(0, first));
        ASSERT_EQ(first.size, 2u);
        EXPECT_EQ(std::memcmp(first.bytes, "AB", 2), 0);
        first.Release();
        CPackEntryHandle second;
        ASSERT_TRUE(pack.GetEntry(1, second));
        EXPECT_EQ(second.size, 0u);
        second.Release();
        CPackEntryHandle none;
        EXPECT_FALSE(pack.GetEntry(2, none));
    }
    std::filesystem::remove(path);
}

// ---- Compressed container holding "AB".

namespace {

const Bytes kContainer = {
    0x4D, 0x57, 0x43, 0x1A,       // 0  magic
    0x02, 0x00, 0x00, 0x00,       // 4  unpacked size 2
    0x0A, 0x00, 0x00, 0x00,       // 8  packed size 10 (length - 12)
    0x78, 0x9C,                   // 12 zlib header (deflate, default level)
    0x73, 0x74, 0x02, 0x00,       // 14 deflate data of "AB"
    0x00, 0xC6, 0x00, 0x84,       // 18 Adler-32 of "AB", big-endian as zlib stores it
};

} // namespace

TEST(ContainerGolden, WriterAndReaderAgreeWithTheHandMadeImage)
{
    Bytes built;
    ASSERT_TRUE(tools::BuildContainer("AB", 2, built, 6));
    EXPECT_TRUE(SameBytes(kContainer, built));

    void* buffer = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(InflateContainer(kContainer.data(), uint32_t(kContainer.size()), &buffer, &size, 16), 0);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(size, 2u);
    EXPECT_EQ(std::memcmp(buffer, "AB", 2), 0);
    EXPECT_EQ(FreeContainerBuffer(buffer), 0);
}

// ---- Text table (stamped, scrambled) and the text index.

namespace {

// The table with its three arrays still plain; each array is then scrambled as a run of its own.
const Bytes kTextTablePlain = {
    0x00, 0x00, 0x00, 0x00,       // 0  unused
    0x02, 0x00, 0x00, 0x00,       // 4  N = 2 index entries
    0x02, 0x00, 0x00, 0x00,       // 8  M = 2 strings
    0x0C, 0x00, 0x00, 0x00,       // 12 S = 12 bytes of string data
    0x01, 0x00, 0x00, 0x00,       // 16 flags: scrambled
    0x00, 0x00, 0x00, 0x00,       // 20 unused
    0x00, 0x00, 0x01, 0x00,       // 24 version 0x10000: a stamp follows
    0x00, 0x00, 0x00, 0x00,       // 28 unused
    0x34, 0x54, 0x58, 0x54,       // 32 stamp word 0x54585434
    0x2D, 0xF4, 0x51, 0x58,       // 36 stamp word 0x5851F42D
    0x04, 0xCE, 0x11, 0x0A,       // 40 stamp word 0x0A11CE04
    0x04, 0x00, 0x01, 0x00,       // 44 stamp word 0x00010004
    0x01, 0x00, 0x07, 0x00,       // 48 entry 0: string 1, parameter 7
    0x00, 0x00, 0x00, 0x00,       // 52 entry 1: string 0, parameter 0
    0x00, 0x00, 0x00, 0x00,       // 56 string 0 at data offset 0
    0x06, 0x00, 0x00, 0x00,       // 60 string 1 at data offset 6
    'H', 0, 'i', 0, 0, 0,         // 64 string 0 "Hi", UTF-16 with its zero unit
    'o', 0, 'k', 0, 0, 0,         // 70 string 1 "ok"
};

Bytes ScrambledTextTable()
{
    Bytes bytes = kTextTablePlain;
    ScrambleUITable(bytes.data() + 48, 8);  // index entries
    ScrambleUITable(bytes.data() + 56, 8);  // string offsets
    ScrambleUITable(bytes.data() + 64, 12); // string data
    return bytes;
}

tools::TextTableSpec TextTableContent()
{
    tools::TextTableSpec spec = tools::MakeTextTableSpec(4, {});
    spec.strings = {u"Hi", u"ok"};
    spec.entries = {{1, 7}, {0, 0}};
    return spec;
}

const Bytes kTextIndex = {
    0x05, 0x00, 0x00, 0x00,       // 0  message id 5
    0x00, 0x00, 0x00, 0x00,       // 4  text number 0 of table 4
    0x02, 0x00, 0x00, 0x00,       // 8  kind 2
    0xFF, 0xFF, 0xFF, 0xFF,       // 12 message id -1 ends the file
    0x00, 0x00, 0x00, 0x00,       // 16 text number 0
    0x00, 0x00, 0x00, 0x00,       // 20 kind 0
};

} // namespace

TEST(TextTableGolden, WriterLaysOutHeaderStampAndArraysAsTheHandMadeImage)
{
    EXPECT_TRUE(SameBytes(ScrambledTextTable(), tools::WriteTextTable(TextTableContent())));
    tools::TextTableSpec plain = TextTableContent();
    plain.scrambled = false;
    Bytes expected = kTextTablePlain;
    expected[16] = 0; // flags: not scrambled
    EXPECT_TRUE(SameBytes(expected, tools::WriteTextTable(plain)));
    EXPECT_TRUE(SameBytes(kTextIndex, tools::WriteTextIndex({{5, 0, 2}})));
}

TEST(TextTableGolden, ReaderReadsEveryFieldOfTheHandMadeImages)
{
    CUITextTable table;
    ASSERT_TRUE(table.Attach(ScrambledTextTable()));
    EXPECT_EQ(table.GetEntryCount(), 2u);
    EXPECT_EQ(std::wstring(table.GetText(0)), L"ok");
    EXPECT_EQ(table.GetParam(0), 7);
    EXPECT_EQ(std::wstring(table.GetText(1)), L"Hi");
    EXPECT_EQ(table.GetParam(1), 0);
    EXPECT_EQ(std::wstring(table.GetText(2)), L"?");
    EXPECT_TRUE(table.CheckStamp(0x54585434u, 0x5851F42Du, 0x0A11CE04u, 0x00010004u));
    EXPECT_FALSE(table.CheckStamp(0x54585434u, 0x5851F42Du, 0x0A11CE04u, 0x00010005u));

    ClearTextDataMismatch();
    ASSERT_TRUE(LoadTextTableImage(4, ScrambledTextTable()));
    EXPECT_FALSE(GetTextDataMismatch());
    LoadTextIndexImage(kTextIndex);
    EXPECT_EQ(std::wstring(GetIndexedText(5)), L"ok"); // entry 0 names string 1
    EXPECT_EQ(GetIndexedKind(5), 2);
    EXPECT_EQ(std::wstring(GetIndexedText(6)), L"");
    UnloadTextIndex();
    UnloadTextTable4();
}

// ---- Data table: one key column, one row (key 7) with an int, a float, a byte and a text.

namespace {

const Bytes kDataTable = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x00 four unused words
    0x01, 0x00, 0x00, 0x00,       // 0x10 key columns K = 1
    0x01, 0x00, 0x00, 0x00,       // 0x14 rows N = 1
    0x00, 0x00, 0x00, 0x00,       // 0x18 unused
    0x28, 0x00, 0x00, 0x00,       // 0x1C further block: the row array's offset
    0x00, 0x00, 0x00, 0x00,       // 0x20 no second block
    0x28, 0x00, 0x00, 0x00,       // 0x24 row array at 0x28
    0x00, 0x00, 0x00, 0x00,       // 0x28 row 0: unused word
    0x38, 0x00, 0x00, 0x00,       // 0x2C row 0: key values at 0x38
    0x3C, 0x00, 0x00, 0x00,       // 0x30 row 0: column offsets at 0x3C
    0x50, 0x00, 0x00, 0x00,       // 0x34 row 0: cell base at 0x50
    0x07, 0x00, 0x00, 0x00,       // 0x38 key 7
    0x00, 0x00,                   // 0x3C cell 0 at base + 0
    0x04, 0x00,                   // 0x3E cell 1 at base + 4
    0x08, 0x00,                   // 0x40 cell 2 at base + 8
    0x0C, 0x00,                   // 0x42 cell 3 at base + 12
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x44 padding (written 0) to the 16-aligned cell base
    0xFE, 0xFF, 0xFF, 0xFF,       // 0x50 cell 0: int -2
    0x00, 0x00, 0xC0, 0x3F,       // 0x54 cell 1: float 1.5
    0xAB, 0x00, 0x00, 0x00,       // 0x58 cell 2: byte 0xAB, padding 0
    0xD9, 0xBB,                   // 0x5C cell 3: 'H' ^ key unit 0xBB91
    0x8D, 0x87,                   // 0x5E 'i' ^ key unit 0x87E4
    0x00, 0x00,                   // 0x60 terminating zero unit
    0x00, 0x00,                   // 0x62 padding (written 0) to 4 bytes
};

} // namespace

TEST(DataTableGolden, WriterLaysOutHeaderRowAndCellsAsTheHandMadeImage)
{
    tools::DataTableSpec spec;
    spec.keyColumns = 1;
    spec.rows.push_back({{7},
                         {tools::DataCell::MakeInt(-2), tools::DataCell::MakeFloat(1.5f), tools::DataCell::MakeByte(0xAB),
                          tools::DataCell::MakeText(u"Hi")}});
    Bytes built;
    std::string error;
    ASSERT_TRUE(tools::WriteDataTable(spec, built, error)) << error;
    EXPECT_TRUE(SameBytes(kDataTable, built));
}

TEST(DataTableGolden, ReaderReadsEveryCellOfTheHandMadeImage)
{
    CDataTable table;
    ASSERT_TRUE(table.Relocate(kDataTable.data(), kDataTable.size()));
    EXPECT_EQ(table.GetKeyColumnCount(), 1u);
    EXPECT_EQ(table.GetRowCount(), 1u);
    const int32_t key = 7;
    const CTableRowRef row = table.FindRow(&key);
    ASSERT_TRUE(row.IsValid());
    EXPECT_EQ(row.m_nRow, 0);
    EXPECT_EQ(row.GetInt(0), -2);
    EXPECT_EQ(row.GetFloat(1), 1.5f);
    EXPECT_EQ(row.GetByte(2), 0xAB);
    EXPECT_EQ(std::wstring(row.GetText(3)), L"Hi");
    const int32_t other = 8;
    EXPECT_FALSE(table.FindRow(&other).IsValid());
}

// ---- Text table with a list: entry 0 starts a run of two strings, entry 1 names the third.

namespace {

const Bytes kTextListTable = {
    0x00, 0x00, 0x00, 0x00,       // 0  unused
    0x02, 0x00, 0x00, 0x00,       // 4  N = 2 index entries
    0x03, 0x00, 0x00, 0x00,       // 8  M = 3 strings
    0x0C, 0x00, 0x00, 0x00,       // 12 S = 12 bytes of string data
    0x00, 0x00, 0x00, 0x00,       // 16 flags: not scrambled
    0x00, 0x00, 0x00, 0x00,       // 20 unused
    0xFF, 0xFF, 0x00, 0x00,       // 24 version 0xFFFF: no stamp
    0x00, 0x00, 0x00, 0x00,       // 28 unused
    0x00, 0x00, 0x02, 0x00,       // 32 entry 0: string 0, parameter 2 (a list of two)
    0x02, 0x00, 0x00, 0x00,       // 36 entry 1: string 2, parameter 0
    0x00, 0x00, 0x00, 0x00,       // 40 string 0 at data offset 0
    0x04, 0x00, 0x00, 0x00,       // 44 string 1 at data offset 4
    0x08, 0x00, 0x00, 0x00,       // 48 string 2 at data offset 8
    'A', 0, 0, 0,                 // 52 string 0 "A"
    'B', 0, 0, 0,                 // 56 string 1 "B"
    'C', 0, 0, 0,                 // 60 string 2 "C"
};

tools::TextTableSpec TextListContent()
{
    tools::TextTableSpec spec;
    spec.scrambled = false;
    spec.stamped = false;
    spec.strings = {u"A", u"B", u"C"};
    spec.entries = {{0, 2}, {2, 0}};
    return spec;
}

} // namespace

TEST(TextListGolden, WriterLaysOutAListAsTheHandMadeImage)
{
    EXPECT_TRUE(SameBytes(kTextListTable, tools::WriteTextTable(TextListContent())));
}

TEST(TextListGolden, ListStringsEndAtTheListsCountNotAtTheNextText)
{
    CUITextTable table;
    ASSERT_TRUE(table.Attach(kTextListTable));
    EXPECT_EQ(std::wstring(table.GetListText(0, 0)), L"A");
    EXPECT_EQ(std::wstring(table.GetListText(0, 1)), L"B");
    EXPECT_EQ(std::wstring(table.GetListText(0, 2)), L""); // the next entry's text is not part of it
    EXPECT_EQ(std::wstring(table.GetListText(0, -1)), L"");
    EXPECT_EQ(std::wstring(table.GetText(1)), L"C");
    EXPECT_EQ(std::wstring(table.GetListText(1, 0)), L""); // a single text is a list of none
    EXPECT_EQ(std::wstring(table.GetListText(9, 0)), L"");
}

}  // namespace CALYXO_TEST_FILE
