// The start-up backdrop's field (zone 997) as the program reads it, and what viewpoint B sees
// of it: the hillside under the lower part of the view and every placed object in view.
#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/ResourceCache.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/Formats/TerrainGrid.h"
#include "Client/Data/Resources/TypedResources.h"
#include "Client/Data/Formats/ZoneTable.h"
#include "Support/SmallDevice.h"
#include "tools/DataBuilder/SampleData.h"
#include "tools/DataBuilder/World/SampleField997.h"
#include "tools/DataBuilder/World/SampleVillage.h"
#include "tools/DataBuilder/World/SampleVillageModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace CALYXO_TEST_FILE {

namespace {

// Viewpoint B: 40 degrees of vertical view on a 4:3 screen.
qel2::CCamera ViewpointB()
{
    qel2::CCamera camera;
    camera.Setup(S_VECTOR4{22611.0f, 200.0f, 13975.0f, 1.0f}, S_VECTOR4{21363.0f, 800.0f, 11676.0f, 1.0f},
                 S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, 40.0f * 3.14159265f / 180.0f, 10.0f, 40000.0f, 4.0f / 3.0f,
                 1.0f);
    return camera;
}

// Where a point lands on the screen: x and y from -1 to 1 (y up) and its distance ahead.
struct S_ON_SCREEN {
    float x, y, w;
};
S_ON_SCREEN Project(const qel2::CCamera& camera, float x, float y, float z)
{
    const S_MATRIX44& m = camera.mViewProjection;
    const float p[4] = {x, y, z, 1.0f};
    float c[4] = {};
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k)
            c[j] += p[k] * m.m[k][j];
    return {c[0] / c[3], c[1] / c[3], c[3]};
}

class SampleField997Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_Root = std::filesystem::path(temp) / (L"calyxo_field997_" + std::to_wstring(GetCurrentProcessId()));
        std::error_code ec;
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
    testing_support::SmallDevice m_Device{L"backdrop field test"};
    S_RESOURCE_FACTORIES m_Factories;
};

TEST_F(SampleField997Test, TheZoneTableSendsZone997ToItsOwnFieldWhoseResourcesAllLoad)
{
    CResourceRef table;
    g_ResourceManager.Acquire(kResourceTypeRawBytes, kZoneTableFileId, table, 0);
    ASSERT_FALSE(table.IsEmpty());
    auto* raw = table.As<CBufferResource>();
    S_ZONE_RECORD record = {};
    ASSERT_TRUE(FindZoneRecord(raw->GetData(), raw->GetSize(), 997, record));
    EXPECT_EQ(record.nPlacement, tools::kSampleBackdropField);
    EXPECT_EQ(record.nObjectList, tools::kSampleBackdropField);
    EXPECT_EQ(record.nObjectType, tools::kSampleBackdropField);
    EXPECT_EQ(record.nTerrain, tools::kSampleBackdropField);

    const uint32_t n = tools::kSampleBackdropField;
    // Every village model but the water sheet, and a placement for every kind that stands there.
    EXPECT_EQ(GetMpfModelCount(GetMpfResource(n)), static_cast<int32_t>(tools::kVillageWaterSheet - tools::kVillageCottageWalls));
    EXPECT_NE(GetOlfResource(n), nullptr);
    for (const tools::S_ODF_RECORD_DESC& o : tools::SampleField997Objects())
        EXPECT_NE(FindOpfEntry(GetOpfResource(n), o.nPlacementKey), nullptr) << o.nPlacementKey;
    ASSERT_NE(GetTdfResource(n), nullptr);
    const S_TDF_DEVICE_OBJECTS* patch = GetTdfDeviceObjects(n);
    ASSERT_NE(patch, nullptr);
    ASSERT_EQ(patch->meshes.size(), 1u);
    EXPECT_NE(patch->meshes[0].pVerticesA, nullptr);
    ASSERT_EQ(patch->meshes[0].subMeshes.size(), 2u);
    // The path, then the ground it lies on.
    const int32_t rotation[2] = {5, 0}, tiling[2] = {8, 4};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NE(patch->meshes[0].subMeshes[i].pIndices, nullptr) << i;
        EXPECT_EQ(patch->meshes[0].subMeshes[i].nRotationType, rotation[i]) << i;
        EXPECT_EQ(patch->meshes[0].subMeshes[i].nTiling, tiling[i]) << i;
    }
    uint8_t* objects = GetOdfRecordTable(GetOdfResource(n));
    ASSERT_NE(objects, nullptr);
    const size_t count = tools::SampleField997Objects().size();
    EXPECT_NE(GetOdfRecord(objects, static_cast<int32_t>(count) - 1), nullptr);
    EXPECT_EQ(GetOdfRecord(objects, static_cast<int32_t>(count)), nullptr);
}

TEST_F(SampleField997Test, ViewpointBSeesTheHillsideBelowAndEveryObjectStandingOnIt)
{
    const qel2::CCamera camera = ViewpointB();
    // Along the middle of the screen the ground rises into view: it lies below the centre line
    // near the bottom and reaches up towards the middle further away.
    const float ahead[] = {1700.0f, 2500.0f, 4000.0f};
    float last = -2.0f;
    for (float d : ahead) {
        const float x = 22611.0f - 0.47706f * d, z = 13975.0f - 0.87888f * d;
        const S_ON_SCREEN s = Project(camera, x, tools::SampleField997Height(x, z), z);
        EXPECT_GT(s.y, -1.0f) << d;
        EXPECT_LT(s.y, 0.2f) << d;
        EXPECT_GT(s.y, last) << d;
        last = s.y;
    }
    // Every object stands on the ground, on the screen and nearer than the 11000 units at which
    // objects stop being drawn.
    const tools::S_TCF_DESC grid = tools::SampleField997Grid();
    const std::vector<uint8_t> bytes = tools::BuildTcf(grid);
    const CTerrainCellBlock cells = CTerrainGrid(bytes.data()).GetCellBlock();
    for (const tools::S_ODF_RECORD_DESC& o : tools::SampleField997Objects()) {
        SCOPED_TRACE(o.nObjectId);
        const float x = o.transform[12], y = o.transform[13], z = o.transform[14];
        // A house stands at the ground under its front wall, its back sunk into the rising slope;
        // everything else stands at the ground under its place.
        const bool house = o.nPlacementKey == tools::kFieldKeyCottage || o.nPlacementKey == tools::kFieldKeyLongHouse ||
                           o.nPlacementKey == tools::kFieldKeyTallHouse;
        if (house) {
            const float frontX = x + o.transform[8] * 220.0f, frontZ = z + o.transform[10] * 220.0f;
            EXPECT_LE(y, tools::SampleField997Height(x, z));
            EXPECT_GE(y, tools::SampleField997Height(frontX, frontZ) - 1.0f) << "no deeper than the ground before it";
        } else {
            EXPECT_FLOAT_EQ(y, tools::SampleField997Height(x, z));
        }
        int64_t normal[3];
        const int32_t ground = cells.GetHeight(static_cast<int32_t>(x * 1000), static_cast<int32_t>(z * 1000), normal);
        ASSERT_NE(ground, kNoTerrainHeight);
        EXPECT_NEAR(ground / 1000.0f, tools::SampleField997Height(x, z), 45.0f) << "the grid follows the hillside";
        const S_ON_SCREEN s = Project(camera, x, y + 30.0f, z);
        EXPECT_GT(s.w, 0.0f);
        EXPECT_LT(s.w, 11000.0f);
        EXPECT_LT(std::fabs(s.x), 1.0f);
        EXPECT_LT(std::fabs(s.y), 1.0f);
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
