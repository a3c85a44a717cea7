// Golden image of the map-object table: one row written out by hand, produced byte for byte by
// the writer and read by the boards' loader of fixed objects.
#include "GoldenImage.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/UI/Windows/FieldMap/FieldMapBoards.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "tools/DataWriters/Tables/MapBoardTableWriters.h"
#include "Support/QuietBoardHost.h"

#include <string>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

namespace {

// Object 10 on board 1, kind 3, at world (1100, 2050), not skipped, no second name.
const Bytes kMapObjectTable = {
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
    0x0A, 0x00, 0x00, 0x00,       // 0x38 key: object id 10
    0x00, 0x00, 0x04, 0x00,       // 0x3C cells 0 and 1 at base + 0 and + 4
    0x08, 0x00, 0x0C, 0x00,       // 0x40 cells 2 and 3
    0x10, 0x00, 0x14, 0x00,       // 0x44 cells 4 and 5
    0x18, 0x00,                   // 0x48 cell 6
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // 0x4A padding to 16
    0x0A, 0x00, 0x00, 0x00,       // 0x50 cell 0: object id 10
    0x01, 0x00, 0x00, 0x00,       // 0x54 cell 1: board 1
    0x03, 0x00, 0x00, 0x00,       // 0x58 cell 2: kind 3
    0xE0, 0xC8, 0x10, 0x00,       // 0x5C cell 3: world x 1100000 thousandths
    0xD0, 0x47, 0x1F, 0x00,       // 0x60 cell 4: world z 2050000 thousandths
    0x00, 0x00, 0x00, 0x00,       // 0x64 cell 5: not skipped
    0x00, 0x00, 0x00, 0x00,       // 0x68 cell 6: no second name
};


} // namespace

TEST(MapBoardTableGolden, WriterLaysTheObjectRowOutAsTheHandMadeImage)
{
    Bytes built;
    std::string error;
    ASSERT_TRUE(tools::WriteMapObjectTable({{10, 1, 3, 1100000, 2050000, 0, 0}}, built, error)) << error;
    EXPECT_TRUE(SameBytes(kMapObjectTable, built));
}

TEST(MapBoardTableGolden, LoaderPlacesTheHandMadeObjectOnItsBoard)
{
    std::vector<std::pair<uint32_t, Bytes>> tables;
    Bytes t;
    std::string error;
    ASSERT_TRUE(tools::WriteMapInfoTable({{1, 0, 10, 20, 50, 50}}, t, error)) << error;
    tables.emplace_back(kMapInfoTableId, t);
    tables.emplace_back(kMapObjectTableId, kMapObjectTable);
    ASSERT_TRUE(tools::WriteMapObjectNameTable({{10, u"Old Mill"}}, t, error)) << error;
    tables.emplace_back(kMapObjectNameTableId, t);
    ASSERT_TRUE(tools::WriteMapSecondNameTable({}, t, error)) << error;
    tables.emplace_back(kMapSecondNameTableId, t);
    ASSERT_TRUE(tools::WriteMapPriorityTable({{3, 20}}, t, error)) << error;
    tables.emplace_back(kMapObjectPriorityTableId, t);
    Bytes master;
    ASSERT_TRUE(tools::WriteMasterTable(tables, master, error)) << error;
    CDataTableRegistry registry;
    ASSERT_EQ(1, registry.LoadMasterImage(master));

    testing_support::CQuietBoardHost host(testing_support::SquareMap(500.0f, 5000.0f, 1000.0f, 2000.0f));
    CFieldMapBoards boards(host);
    boards.CreateBoards(registry);
    boards.LoadFixedObjects(registry);
    ASSERT_NE(nullptr, boards.FindBoard(1));
    const auto& fixed = boards.FindBoard(1)->GetFixedObjects();
    ASSERT_EQ(1u, fixed.size());
    EXPECT_EQ(MAP_ENTRY_OBJECT, fixed[0]->GetType());
    EXPECT_EQ(3, fixed[0]->GetKind());
    EXPECT_EQ(20, fixed[0]->GetPriority());
    EXPECT_EQ(std::wstring(L"Old Mill"), fixed[0]->GetName());
    EXPECT_FLOAT_EQ(10.0f, fixed[0]->GetX());
    EXPECT_FLOAT_EQ(5.0f, fixed[0]->GetY());
}

}  // namespace CALYXO_TEST_FILE
