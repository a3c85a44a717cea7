// Golden image of the map table (0x6B09FF94): one row written out by hand, produced byte for byte
// by the writer and read by the location list's class lookup.
#include "GoldenImage.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/GameState/Category31State.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "tools/DataWriters/Tables/MapTableWriter.h"

#include <string>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

namespace {

// Map 5: class 2, map-info key 3.
const Bytes kMapTable = {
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
    0x05, 0x00, 0x00, 0x00,       // 0x38 key: map 5
    0x00, 0x00, 0x04, 0x00,       // 0x3C cells 0 and 1 at base + 0 and + 4
    0x08, 0x00, 0x0C, 0x00,       // 0x40 cells 2 and 3
    0x10, 0x00, 0x14, 0x00,       // 0x44 cells 4 and 5
    0x18, 0x00,                   // 0x48 cell 6
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // 0x4A padding to 16
    0x02, 0x00, 0x00, 0x00,       // 0x50 cell 0: class 2
    0x00, 0x00, 0x00, 0x00,       // 0x54 cell 1
    0x00, 0x00, 0x00, 0x00,       // 0x58 cell 2
    0x00, 0x00, 0x00, 0x00,       // 0x5C cell 3
    0x00, 0x00, 0x00, 0x00,       // 0x60 cell 4
    0x00, 0x00, 0x00, 0x00,       // 0x64 cell 5
    0x03, 0x00, 0x00, 0x00,       // 0x68 cell 6: map-info key 3
};

} // namespace

TEST(MapTableGolden, WriterLaysTheMapRowOutAsTheHandMadeImage)
{
    Bytes built;
    std::string error;
    ASSERT_TRUE(tools::WriteMapTable({{5, 2, 3}}, built, error)) << error;
    EXPECT_TRUE(SameBytes(kMapTable, built));
}

TEST(MapTableGolden, LocationClassComesFromTheHandMadeRow)
{
    Bytes master;
    std::string error;
    ASSERT_TRUE(tools::WriteMasterTable({{CCategory31State::kLocationTable, kMapTable}}, master, error)) << error;
    ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
    EXPECT_EQ(2, CCategory31State::ClassOfCode((5u << 20) | 77u));
    EXPECT_EQ(0, CCategory31State::ClassOfCode((6u << 20) | 77u)) << "a map without a row has no class";
    g_DataTableRegistry.Unload();
}

}  // namespace CALYXO_TEST_FILE
