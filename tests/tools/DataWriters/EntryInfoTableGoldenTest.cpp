// Golden image of the entry table: one row written out by hand (its two texts scrambled with the
// table-text key), produced byte for byte by the writer and shown by the entry panel's lookup.
#include "GoldenImage.h"

#include "Client/Data/Formats/DataTable.h"
#include "tools/DataWriters/Tables/EntryInfoTableWriter.h"

#include <string>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

namespace {

// Entry 3: name "A", description "B". Each text unit is XORed with key unit 0xBB91 (key text
// bytes 0x3B, 0x91, with 0x8080 set); the terminator stays 0.
const Bytes kEntryInfoTable = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x00 four unused words
    0x01, 0x00, 0x00, 0x00,       // 0x10 key columns K = 1
    0x01, 0x00, 0x00, 0x00,       // 0x14 rows N = 1
    0x00, 0x00, 0x00, 0x00,       // 0x18 unused
    0x28, 0x00, 0x00, 0x00,       // 0x1C further block: the row array's offset
    0x00, 0x00, 0x00, 0x00,       // 0x20 no second block
    0x28, 0x00, 0x00, 0x00,       // 0x24 row array at 0x28
    0x00, 0x00, 0x00, 0x00,       // 0x28 row 0: unused word
    0x38, 0x00, 0x00, 0x00,       // 0x2C row 0: key value at 0x38
    0x3C, 0x00, 0x00, 0x00,       // 0x30 row 0: column offsets at 0x3C
    0x40, 0x00, 0x00, 0x00,       // 0x34 row 0: cell base at 0x40
    0x03, 0x00, 0x00, 0x00,       // 0x38 key: entry 3
    0x00, 0x00, 0x04, 0x00,       // 0x3C cell 0 at base + 0, cell 1 at base + 4
    0xD0, 0xBB, 0x00, 0x00,       // 0x40 cell 0: "A" (0x0041 ^ 0xBB91), terminator
    0xD3, 0xBB, 0x00, 0x00,       // 0x44 cell 1: "B" (0x0042 ^ 0xBB91), terminator
};

} // namespace

TEST(EntryInfoTableGolden, WriterLaysTheRowOutAsTheHandMadeImage)
{
    Bytes built;
    std::string error;
    ASSERT_TRUE(tools::WriteEntryInfoTable({{3, u"A", u"B"}}, built, error)) << error;
    EXPECT_TRUE(SameBytes(kEntryInfoTable, built));
}

TEST(EntryInfoTableGolden, TheHandMadeRowReadsBackAsNameAndDescription)
{
    CDataTable table;
    ASSERT_TRUE(table.Relocate(kEntryInfoTable.data(), kEntryInfoTable.size()));
    const int32_t key = 3;
    const CTableRowRef row = table.FindRow(&key);
    ASSERT_TRUE(row.IsValid());
    EXPECT_EQ(std::wstring(L"A"), row.GetText(0));
    EXPECT_EQ(std::wstring(L"B"), row.GetText(1));
}

}  // namespace CALYXO_TEST_FILE
