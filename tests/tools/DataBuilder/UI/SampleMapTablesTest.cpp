// The sample master table's field-map and entry rows, read by the boards' loader and the entry
// panel: field 1's board holds the village square's label and the lake ferry, not the skipped
// hill, the entry table answers both of its keys, the map table names the far party member's
// maps, and the field map and the sample mission find their pictures, titles and codes.
#include "tools/DataBuilder/Runs/SampleClanRelation.h"
#include "tools/DataBuilder/World/SampleField.h"
#include "tools/DataBuilder/Runs/SampleLocations.h"
#include "tools/DataBuilder/UI/SampleMapTables.h"
#include "tools/DataBuilder/Runs/SampleMatch.h"
#include "tools/DataBuilder/Runs/SampleMatchMap.h"
#include "tools/DataBuilder/Runs/SampleParty.h"

#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/Formats/DataTable.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Windows/FieldMap/FieldMapBoards.h"
#include "Client/UI/Windows/Search/EntryInfoPanel.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"
#include "Support/QuietBoardHost.h"

#include <gtest/gtest.h>

#include <string>

namespace CALYXO_TEST_FILE {

TEST(SampleMapTables, FieldOneBoardHoldsTheVillageSquareAndTheFerry)
{
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables;
    std::string error;
    ASSERT_TRUE(tools::AddSampleMapTables(tables, error)) << error;
    std::vector<uint8_t> master;
    ASSERT_TRUE(tools::WriteMasterTable(tables, master, error)) << error;
    CDataTableRegistry registry;
    ASSERT_EQ(1, registry.LoadMasterImage(master));
    const CDataTable* info = registry.GetTable(kMapInfoTableId);
    ASSERT_NE(nullptr, info);
    const int32_t key = 1;
    EXPECT_EQ(1040, info->FindRow(&key).GetInt(1));  // origin x in hundreds

    // Field 1's map: 500 pixels over the 24000 units of its map-info row.
    testing_support::CQuietBoardHost host(testing_support::SquareMap(500.0f, 24000.0f, 104000.0f, 26000.0f), 1);
    CFieldMapBoards boards(host);
    boards.CreateBoards(registry);
    boards.LoadFixedObjects(registry);
    ASSERT_NE(nullptr, boards.FindBoard(1));
    const auto& fixed = boards.FindBoard(1)->GetFixedObjects();
    ASSERT_EQ(2u, fixed.size());
    EXPECT_EQ(std::wstring(L"Lake ferry"), fixed[0]->GetName());
    EXPECT_EQ(MAP_ENTRY_NAMED_OBJECT, fixed[0]->GetType());
    EXPECT_EQ(std::wstring(L"Village square"), fixed[1]->GetName());
    EXPECT_EQ(MAP_ENTRY_OBJECT, fixed[1]->GetType());
    EXPECT_EQ(10, fixed[1]->GetPriority());
    // The village middle (115600, 38000) is (11600, 12000) from the origin.
    EXPECT_NEAR(500.0f * 11600.0f / 24000.0f, fixed[1]->GetX(), 0.01f);

    CEntryInfoPanel panel;
    for (int32_t entry : {1, 2}) {
        panel.ShowEntry(registry, entry);
        EXPECT_EQ(entry, panel.GetShownKey());
    }
}

// The second run's far party member names its place from the map table on both of its maps.
TEST(SampleMapTables, TheFarPartyMembersMapsHaveNames)
{
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables;
    std::string error;
    ASSERT_TRUE(tools::AddSampleMapTables(tables, error)) << error;
    std::vector<uint8_t> master;
    ASSERT_TRUE(tools::WriteMasterTable(tables, master, error)) << error;
    CDataTableRegistry registry;
    ASSERT_EQ(1, registry.LoadMasterImage(master));
    const CDataTable* names = registry.GetTable53F040C7();
    ASSERT_NE(nullptr, names);
    const struct {
        uint32_t location;
        const wchar_t* name;
    } cases[] = {{tools::kSampleFarMemberLocation, L"Eastern marsh"}, {tools::kSampleFarMemberMovedLocation, L"Pine ridge"}};
    for (const auto& c : cases) {
        const int32_t map = static_cast<int32_t>(c.location >> 20);
        const CTableRowRef row = names->FindRow(&map);
        ASSERT_TRUE(row.IsValid()) << map;
        EXPECT_EQ(std::wstring(c.name), row.GetText(0));
    }
}

// The field map's picture and title, and the sample mission's name, key, short code and map
// picture, each found where the map and category-30 map controllers look for them.
TEST(SampleMapTables, TheFieldMapAndTheSampleMissionFindTheirPictureTitleAndCode)
{
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables;
    std::string error;
    ASSERT_TRUE(tools::AddSampleMapTables(tables, error)) << error;
    ASSERT_TRUE(tools::AddSampleMatchTables(tables, error)) << error;
    ASSERT_TRUE(tools::AddSampleClanRelationTables(tables, error)) << error;
    std::vector<uint8_t> master;
    ASSERT_TRUE(tools::WriteMasterTable(tables, master, error)) << error;
    CDataTableRegistry registry;
    ASSERT_EQ(1, registry.LoadMasterImage(master));
    auto row = [&](uint32_t table, int32_t key) {
        const CDataTable* t = registry.GetTable(table);
        return t != nullptr ? t->FindRow(&key) : CTableRowRef();
    };
    // The field's map (map 1, info key 1) shows the map picture and is titled by its name.
    EXPECT_EQ(tools::kSampleFieldMapImage, row(kMapInfoTableId, 1).GetInt(0));
    EXPECT_EQ(std::wstring(L"Valley"), row(0xCDA78613u, static_cast<int32_t>(tools::kSampleRunZone)).GetText(0));
    // The mission: its name, its key, the short code and map row of that key.
    EXPECT_EQ(std::wstring(L"Ridge"), row(0x3099A864u, tools::kSampleMissionId).GetText(0));
    const int32_t key = row(0x5A1D3C79u, tools::kSampleMissionId).GetInt(1);
    EXPECT_EQ(tools::kSampleMissionKey, key);
    EXPECT_EQ(std::wstring(L"RIDGE-40"), row(0xCDA78613u, key).GetText(0));
    EXPECT_EQ(tools::kSampleFieldMapImage, GetIconImageB(row(kMapInfoTableId, key).GetInt(0)));
    // The map names stay apart from the mission's code: the marsh (map 2) has no title row.
    EXPECT_FALSE(row(0xCDA78613u, tools::kSampleMarshMap).IsValid());
    // The relation states keep their names beside the mission's.
    EXPECT_EQ(std::wstring(L"Allied"), row(0x3099A864u, 1).GetText(0));
}

}  // namespace CALYXO_TEST_FILE
