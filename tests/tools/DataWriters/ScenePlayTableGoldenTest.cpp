// Golden image of the scene-play table: two rows written out by hand, produced byte for byte by
// the writer (which sorts the rows by value) and read back by the program's lookup.
#include "GoldenImage.h"

#include "Client/Data/Formats/DataTable.h"
#include "Client/Data/ScenePlayTable.h"
#include "tools/DataWriters/Tables/ScenePlayTableWriter.h"

#include <string>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

namespace {

// Value 4 plays event 100 with effect kind 7; value 9 plays no event with kind 27.
const Bytes kScenePlayTable = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x00 four unused words
    0x01, 0x00, 0x00, 0x00,       // 0x10 key columns K = 1
    0x02, 0x00, 0x00, 0x00,       // 0x14 rows N = 2
    0x00, 0x00, 0x00, 0x00,       // 0x18 unused
    0x28, 0x00, 0x00, 0x00,       // 0x1C further block: the row array's offset
    0x00, 0x00, 0x00, 0x00,       // 0x20 no second block
    0x28, 0x00, 0x00, 0x00,       // 0x24 row array at 0x28
    0x00, 0x00, 0x00, 0x00,       // 0x28 row 0: unused word
    0x48, 0x00, 0x00, 0x00,       // 0x2C row 0: key value at 0x48
    0x4C, 0x00, 0x00, 0x00,       // 0x30 row 0: column offsets at 0x4C
    0x50, 0x00, 0x00, 0x00,       // 0x34 row 0: cell base at 0x50
    0x00, 0x00, 0x00, 0x00,       // 0x38 row 1: unused word
    0x58, 0x00, 0x00, 0x00,       // 0x3C row 1: key value at 0x58
    0x5C, 0x00, 0x00, 0x00,       // 0x40 row 1: column offsets at 0x5C
    0x60, 0x00, 0x00, 0x00,       // 0x44 row 1: cell base at 0x60
    0x04, 0x00, 0x00, 0x00,       // 0x48 row 0 key: value 4
    0x00, 0x00,                   // 0x4C cell 0 at base + 0
    0x04, 0x00,                   // 0x4E cell 1 at base + 4
    0x64, 0x00, 0x00, 0x00,       // 0x50 cell 0: event 100
    0x07, 0x00, 0x00, 0x00,       // 0x54 cell 1: effect kind 7
    0x09, 0x00, 0x00, 0x00,       // 0x58 row 1 key: value 9
    0x00, 0x00,                   // 0x5C cell 0 at base + 0
    0x04, 0x00,                   // 0x5E cell 1 at base + 4
    0x00, 0x00, 0x00, 0x00,       // 0x60 cell 0: no event
    0x1B, 0x00, 0x00, 0x00,       // 0x64 cell 1: effect kind 27
};

} // namespace

TEST(ScenePlayTableGolden, WriterSortsTheRowsAndLaysThemOutAsTheHandMadeImage)
{
    Bytes built;
    std::string error;
    ASSERT_TRUE(tools::WriteScenePlayTable({{9, 0, 27}, {4, 100, 7}}, built, error)) << error;
    EXPECT_TRUE(SameBytes(kScenePlayTable, built));
}

TEST(ScenePlayTableGolden, LookupReadsBothRowsOfTheHandMadeImage)
{
    CDataTable table;
    ASSERT_TRUE(table.Relocate(kScenePlayTable.data(), kScenePlayTable.size()));
    const struct {
        int32_t value, event, kind;
    } cases[] = {{4, 100, 7}, {9, 0, 27}, {5, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const S_SCENE_PLAY play = FindScenePlay(&table, c.value);
        EXPECT_EQ(c.event, play.nEvent);
        EXPECT_EQ(c.kind, play.nKind);
    }
}

TEST(ScenePlayTableGolden, WriterRefusesTwoRowsForOneValue)
{
    Bytes built;
    std::string error;
    EXPECT_FALSE(tools::WriteScenePlayTable({{4, 1, 0}, {4, 2, 0}}, built, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace CALYXO_TEST_FILE
