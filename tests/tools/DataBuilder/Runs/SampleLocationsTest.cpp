// The sample map table and the first run's location codes: the field's own map keeps its
// ordinary kind and names its map-info row, and the codes the run lists come out ordered by
// their map's class, the one on an unknown map dropped.
#include "tools/DataBuilder/Runs/SampleLocations.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/GameState/Category31State.h"
#include "Client/GameState/FeatureStates.h"
#include "Client/Visual/Field/FieldTask.h"
#include "tools/DataBuilder/World/SampleField.h"
#include "tools/DataBuilder/UI/SampleMapTables.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// The fixture builds the sample map tables in memory, packs them into one master image and loads
// it into the global table registry, which is unloaded again after each test. One test follows the
// field's row in the location table to its row in a second table. The other hands the run's codes
// to the category state and compares the order it produces.
class SampleLocations : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables;
        std::string error;
        ASSERT_TRUE(tools::AddSampleMapTables(tables, error)) << error;
        std::vector<uint8_t> master;
        ASSERT_TRUE(tools::WriteMasterTable(tables, master, error)) << error;
        ASSERT_EQ(1, g_DataTableRegistry.LoadMasterImage(master));
    }
    void TearDown() override { g_DataTableRegistry.Unload(); }
};

// The map sits from bit 20 up and the place below it, so map 2 and place 12 give 0x20000C. A place
// must stay under 1,048,576 or it would change the map.
uint32_t Code(int32_t map, uint32_t place) { return (static_cast<uint32_t>(map) << 20) | place; }

} // namespace

TEST_F(SampleLocations, TheFieldsMapKeepsItsKindAndNamesItsInfoRow)
{
    const int32_t field = static_cast<int32_t>(tools::kSampleRunZone);
    EXPECT_EQ(1, CFieldTask::LookUpMapKind(static_cast<uint16_t>(field))) << "not the special kind 3";
    const CDataTable* maps = g_DataTableRegistry.GetTable(CCategory31State::kLocationTable);
    ASSERT_NE(nullptr, maps);
    const CTableRowRef row = maps->FindRow(&field);
    ASSERT_TRUE(row.IsValid());
    const CDataTable* info = g_DataTableRegistry.GetTable(0x6B059D58u);
    ASSERT_NE(nullptr, info);
    const int32_t infoKey = row.GetInt(6);
    EXPECT_TRUE(info->FindRow(&infoKey).IsValid()) << "column 6 names the field's map-info row";
}

TEST_F(SampleLocations, TheRunsCodesAreOrderedHarbourFirst)
{
    CFeatureStates states;
    CCategory31State& list = states.m_Category31;
    const std::vector<int32_t> codes = tools::SampleLocationCodes();
    list.SetCodes(codes.data(), static_cast<int32_t>(codes.size()));
    // The plain count still includes the code that the ordered list leaves out, hence six here and
    // five below.
    EXPECT_EQ(6, list.m_nCodeCount);
    const int32_t valley = static_cast<int32_t>(tools::kSampleRunZone);
    const std::vector<uint32_t> expected = {Code(tools::kSampleHarbourMap, 12), Code(tools::kSampleHarbourMap, 291),
                                            Code(valley, 1), Code(valley, 40), Code(tools::kSampleMarshMap, 3)};
    // Must stop the test on failure, since the next line reads five entries from the array.
    ASSERT_EQ(5, list.m_nOrderedCount);
    EXPECT_EQ(expected, std::vector<uint32_t>(list.m_anOrderedCodes, list.m_anOrderedCodes + 5));
}

}  // namespace CALYXO_TEST_FILE
