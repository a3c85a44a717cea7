// The scene-play lookup: the registry hands out the table under its id, a value's row gives its
// event and effect kind, and anything else (no table, no row, a table of another key shape)
// gives none.
#include "Client/Data/ScenePlayTable.h"

#include "Client/Data/DataTableRegistry.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "tools/DataWriters/Tables/ScenePlayTableWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

class ScenePlayTableTest : public ::testing::Test {
protected:
    void TearDown() override { g_DataTableRegistry.Unload(); }

    void Register(const std::vector<uint8_t>& table)
    {
        std::vector<uint8_t> master;
        std::string error;
        ASSERT_TRUE(tools::WriteMasterTable({{kScenePlayTableId, table}}, master, error)) << error;
        ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
    }
};

TEST_F(ScenePlayTableTest, RegisteredRowsGiveTheirEventAndKind)
{
    std::vector<uint8_t> table;
    std::string error;
    ASSERT_TRUE(tools::WriteScenePlayTable({{4, 2, 0}, {-3, 100, 27}, {0x7FFFFFFF, 0, 5}}, table, error)) << error;
    Register(table);
    const CDataTable* registered = g_DataTableRegistry.GetTableCE383613();
    ASSERT_NE(nullptr, registered);
    const struct {
        int32_t value, event, kind;
    } cases[] = {{4, 2, 0}, {-3, 100, 27}, {0x7FFFFFFF, 0, 5}, {5, 0, 0}, {0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const S_SCENE_PLAY play = FindScenePlay(registered, c.value);
        EXPECT_EQ(c.event, play.nEvent);
        EXPECT_EQ(c.kind, play.nKind);
    }
}

TEST_F(ScenePlayTableTest, WithoutTheTableEveryValuePlaysNothing)
{
    EXPECT_EQ(nullptr, g_DataTableRegistry.GetTableCE383613());
    const S_SCENE_PLAY play = FindScenePlay(g_DataTableRegistry.GetTableCE383613(), 4);
    EXPECT_EQ(0, play.nEvent);
    EXPECT_EQ(0, play.nKind);
}

// A table keyed by two columns would be searched with a key the lookup does not have.
TEST_F(ScenePlayTableTest, ATableOfTwoKeyColumnsIsNotSearched)
{
    tools::DataTableSpec spec;
    spec.keyColumns = 2;
    spec.rows.push_back({{4, 0}, {tools::DataCell::MakeInt(2), tools::DataCell::MakeInt(9)}});
    std::vector<uint8_t> table;
    std::string error;
    ASSERT_TRUE(tools::WriteDataTable(spec, table, error)) << error;
    Register(table);
    const S_SCENE_PLAY play = FindScenePlay(g_DataTableRegistry.GetTableCE383613(), 4);
    EXPECT_EQ(0, play.nEvent);
    EXPECT_EQ(0, play.nKind);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
