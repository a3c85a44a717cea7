// The character scene's field (zone 998) as the program reads it: its own field's resources, a
// flat terrace under the select scene's points and the objects standing around the row.
#include "Client/Data/FileDataManager.h"
#include "Client/Data/ResourceCache.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/Resources/TypedResources.h"
#include "Client/Data/Formats/ZoneTable.h"
#include "Support/SmallDevice.h"
#include "tools/DataBuilder/SampleData.h"
#include "tools/DataBuilder/World/SampleField998.h"
#include "tools/DataBuilder/World/SampleVillage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

namespace {

// Fixture that builds the whole sample data set on disk, then opens it through the same file
// manager, blob caches and resource manager the program uses. The tests that only need the grid or
// object descriptions in memory are plain TESTs and skip this cost.
class SampleField998Test : public ::testing::Test {
protected:
    // The steps build on each other: the data must be written before its index tables open, and
    // the caches and the resource manager are given the opened files. A failed ASSERT ends SetUp
    // and skips the test body, but TearDown still runs.
    void SetUp() override
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        m_Root = std::filesystem::path(temp) / (L"calyxo_field998_" + std::to_wstring(GetCurrentProcessId()));
        std::error_code ec;
        // Clears what an earlier run under the same process id left behind; the error_code
        // overload reports a missing folder or a failure without throwing.
        std::filesystem::remove_all(m_Root, ec);
        std::string error;
        ASSERT_TRUE(tools::BuildSampleData(m_Root.string(), error)) << error;
        ASSERT_TRUE(m_Files.OpenIndexTables(m_Root.wstring()));
        SetBlobCacheFiles(&m_Files);
        std::string why;
        ASSERT_TRUE(m_Device.Open(100, why)) << why;
        ASSERT_TRUE(g_ResourceManager.Init(&m_Files, kResourceTypeCount));
        m_Factories.RegisterAll(g_ResourceManager);
    }
    // Undoes SetUp on the global state, which would otherwise carry over into the next test:
    // caches are emptied before their file source is taken away, and resources go before the
    // device closes.
    void TearDown() override
    {
        g_CurrentMapNumbers = {};
        ClearBlobCaches();
        SetBlobCacheFiles(nullptr);
        g_ResourceManager.ClearAll();
        g_ResourceManager.Shutdown();
        m_Device.Close();
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
    }

    std::filesystem::path m_Root;
    CFileDataManager m_Files;
    testing_support::SmallDevice m_Device{L"character scene field test"};
    // Being a member, it is destroyed only after TearDown, so the factories outlast the manager
    // they were registered with.
    S_RESOURCE_FACTORIES m_Factories;
};

TEST_F(SampleField998Test, TheZoneTableSendsZone998ToItsOwnFieldWhoseResourcesAllLoad)
{
    CResourceRef table;
    g_ResourceManager.Acquire(kResourceTypeRawBytes, kZoneTableFileId, table, 0);
    ASSERT_FALSE(table.IsEmpty());
    auto* raw = table.As<CBufferResource>();
    S_ZONE_RECORD record = {};
    ASSERT_TRUE(FindZoneRecord(raw->GetData(), raw->GetSize(), 998, record));
    const uint32_t n = tools::kSampleCharacterSceneField;
    EXPECT_EQ(record.nPlacement, n);
    EXPECT_EQ(record.nObjectList, n);
    EXPECT_EQ(record.nObjectType, n);
    EXPECT_EQ(record.nTerrain, n);
    // The other zones keep their fields.
    ASSERT_TRUE(FindZoneRecord(raw->GetData(), raw->GetSize(), 997, record));
    // Guards against a table that sends every zone to this field, which the four checks above
    // would accept.
    EXPECT_NE(record.nTerrain, n);

    EXPECT_NE(GetOlfResource(n), nullptr);
    for (const tools::S_ODF_RECORD_DESC& o : tools::SampleField998Objects())
        EXPECT_NE(FindOpfEntry(GetOpfResource(n), o.nPlacementKey), nullptr) << o.nPlacementKey;
    const S_TDF_DEVICE_OBJECTS* patch = GetTdfDeviceObjects(n);
    ASSERT_NE(patch, nullptr);
    ASSERT_EQ(patch->meshes.size(), 1u);
    uint8_t* objects = GetOdfRecordTable(GetOdfResource(n));
    ASSERT_NE(objects, nullptr);
    const size_t count = tools::SampleField998Objects().size();
    // The last index must be found and the one after it must not, which pins the table to the
    // exact object count: with 3 objects, record 2 exists and record 3 is null.
    EXPECT_NE(GetOdfRecord(objects, static_cast<int32_t>(count) - 1), nullptr);
    EXPECT_EQ(GetOdfRecord(objects, static_cast<int32_t>(count)), nullptr);
}

// The four corner heights (units) of the grid cell that holds the point.
std::vector<float> CellCorners(const tools::S_TCF_DESC& grid, float x, float z)
{
    // Heights are stored row by row along x, with nColumns + 1 corners in each row. For example,
    // with cells of 500000 by 500000 and 100 columns, the point (30445, 20112) gives r = 60 and c
    // = 40, so corners 6100, 6101, 6201 and 6202. The point must lie inside the grid, as no index
    // is checked.
    const uint32_t r = static_cast<uint32_t>(x * 1000.0f) / grid.nCellSizeX;
    const uint32_t c = static_cast<uint32_t>(z * 1000.0f) / grid.nCellSizeZ;
    std::vector<float> out;
    for (uint32_t dr : {0u, 1u})
        for (uint32_t dc : {0u, 1u})
            out.push_back(grid.heights[(r + dr) * (grid.nColumns + 1) + c + dc] / 1000.0f);
    return out;
}

TEST(SampleField998, TheTerraceIsFlatUnderBothPointsAndTheObjectsStandAroundTheRow)
{
    const tools::S_TCF_DESC grid = tools::SampleField998Grid();
    // A grid has one more corner than cells each way, so 2 x 3 cells need 12 heights; CellCorners
    // relies on this layout.
    ASSERT_EQ(static_cast<size_t>(grid.nRows + 1) * (grid.nColumns + 1), grid.heights.size());
    // Points A and B lie inside the grid, on cells whose corners are at the terrace height.
    const float points[2][2] = {{30445.0f, 20112.0f}, {30029.0f, 19895.0f}};
    for (const auto& point : points) {
        // Strictly less, so the cell's far corners still belong to the grid.
        EXPECT_LT(point[0], grid.nRows * (grid.nCellSizeX / 1000.0f));
        EXPECT_LT(point[1], grid.nColumns * (grid.nCellSizeZ / 1000.0f));
        for (float h : CellCorners(grid, point[0], point[1]))
            EXPECT_FLOAT_EQ(tools::kSampleTerraceHeight, h);
    }
    // The characters stand 750 units behind B; every object is within 1000 units of that row.
    const float rowX = 30029.0f - 750.0f * 0.88662f, rowZ = 19895.0f - 750.0f * 0.46249f;
    // The direction has length 1, so 750 is a true ground distance and the row's middle comes to
    // about (29364, 19548).
    for (const tools::S_ODF_RECORD_DESC& o : tools::SampleField998Objects()) {
        const float x = o.transform[12], z = o.transform[14];
        // Distance is measured on the ground plane only; the height, transform[13], is checked
        // separately.
        EXPECT_LT(std::hypot(x - rowX, z - rowZ), 1000.0f) << o.nObjectId;
        EXPECT_FLOAT_EQ(tools::kSampleTerraceHeight, o.transform[13]);
    }
}

TEST(SampleField998, TheMakeScenesMeadowLiesUnderThePresetRowAndTheMakePoint)
{
    const tools::S_TCF_DESC grid = tools::SampleField998Grid();
    // The preset row's points A and B and the make point, within 20 units of the meadow's height.
    const float points[3][3] = {{25702.0f, 231.0f, 20061.0f}, {24726.0f, 220.0f, 20404.0f}, {25344.0f, 215.0f, 20187.0f}};
    for (const auto& point : points) {
        for (float h : CellCorners(grid, point[0], point[2])) {
            EXPECT_FLOAT_EQ(tools::kSampleMeadowHeight, h);
            // With point heights of 231, 220 and 215, all three hold only for a meadow between 211
            // and 235.
            EXPECT_NEAR(point[1], h, 20.0f);
        }
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
