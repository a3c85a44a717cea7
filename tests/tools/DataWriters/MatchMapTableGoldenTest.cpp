// Golden image of the category-30 map's marker table: one row written out by hand, produced byte
// for byte by the writer and read back through the table registry as the map controller reads it.
#include "GoldenImage.h"

#include "Client/Data/DataTableRegistry.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "tools/DataWriters/Tables/MatchMapTableWriters.h"

#include <string>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

namespace {

// Row 1: icon code 3 for the pair (2, 3), a marker row (flag 0), entry kind 4.
const Bytes kMarkerTable = {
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
    0x50, 0x00, 0x00, 0x00,       // 0x34 row 0: cell base at 0x50
    0x01, 0x00, 0x00, 0x00,       // 0x38 key: row 1
    0x00, 0x00, 0x04, 0x00,       // 0x3C cells 0 and 1 at base + 0 and + 4
    0x08, 0x00, 0x0C, 0x00,       // 0x40 cells 2 and 3
    0x10, 0x00,                   // 0x44 cell 4
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x46 padding to 16
    0x03, 0x00, 0x00, 0x00,       // 0x50 cell 0: icon code 3
    0x02, 0x00, 0x00, 0x00,       // 0x54 cell 1: side A 2
    0x03, 0x00, 0x00, 0x00,       // 0x58 cell 2: side B 3
    0x00, 0x00, 0x00, 0x00,       // 0x5C cell 3: a marker row
    0x04, 0x00, 0x00, 0x00,       // 0x60 cell 4: kind 4
};

} // namespace

TEST(MatchMapTableGolden, WriterLaysTheMarkerRowOutAsTheHandMadeImage)
{
    Bytes built;
    std::string error;
    ASSERT_TRUE(tools::WriteMatchMarkerTable({{1, 3, 2, 3, 0, 4}}, built, error)) << error;
    EXPECT_TRUE(SameBytes(kMarkerTable, built));
}

TEST(MatchMapTableGolden, TheRegistryReadsTheHandMadeMarkerRow)
{
    Bytes master;
    std::string error;
    ASSERT_TRUE(tools::WriteMasterTable({{tools::kMatchMarkerTableId, kMarkerTable}}, master, error)) << error;
    CDataTableRegistry registry;
    ASSERT_EQ(1, registry.LoadMasterImage(master));
    const CDataTable* table = registry.GetTable(tools::kMatchMarkerTableId);
    ASSERT_NE(nullptr, table);
    ASSERT_EQ(1u, table->GetRowCount());
    const CTableRowRef row{table, 0};
    const int32_t expected[] = {3, 2, 3, 0, 4};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(expected[c], row.GetInt(c)) << c;
    registry.Unload();
}

}  // namespace CALYXO_TEST_FILE
