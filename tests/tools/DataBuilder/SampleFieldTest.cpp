// Field 1 of the sample data as the program reads it: through the file-data manager, the blob
// caches and the resource manager, with a real device for the terrain patch.
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/Actor/Collision/CollisionManager.h"
#include "Client/Actor/GroundProbe.h"
#include "Client/Actor/Collision/MapCollision.h"
#include "Client/Data/Formats/FieldTree.h"
#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/ResourceCache.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/Formats/TerrainGrid.h"
#include "Client/Data/Resources/CurrentTerrain.h"
#include "Client/Data/Resources/TypedResources.h"
#include "Client/Data/Formats/ZoneTable.h"
#include "Client/Visual/Effects/EffectDataTables.h"
#include "Support/SmallDevice.h"
#include "tools/DataBuilder/SampleData.h"
#include "tools/DataBuilder/SampleEffectTables.h"
#include "tools/DataBuilder/SampleField.h"
#include "tools/DataBuilder/SampleModels.h"
#include "tools/DataBuilder/SampleReplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The own placement of a run's stream: the first record (kind 6) holds x, y, z at 8, 12, 16
// of its 24-byte payload.
bool RunStart(int run, int32_t& x, int32_t& y, int32_t& z)
{
    const std::vector<uint8_t> stream = tools::SampleReplayStream(run);
    for (size_t at = 0; at + 24 <= stream.size(); ++at) {
        // The placement notice (category 129, id 51) as the client holds it decoded.
        if (stream[at] == 129 && stream[at + 1] == 51) {
            std::memcpy(&x, &stream[at + 8], 4);
            std::memcpy(&y, &stream[at + 12], 4);
            std::memcpy(&z, &stream[at + 16], 4);
            return true;
        }
    }
    return false;
}

class SampleFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_Root = std::filesystem::path(temp) / (L"calyxo_field_" + std::to_wstring(GetCurrentProcessId()));
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
        std::string error;
        ASSERT_TRUE(tools::BuildSampleData(m_Root.string(), error)) << error;
        ASSERT_TRUE(m_Files.OpenIndexTables(m_Root.wstring()));
        SetBlobCacheFiles(&m_Files);
        std::string why;
        ASSERT_TRUE(m_Device.Open(100, why)) << why;
        m_pDevice = m_Device.Device();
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
    testing_support::SmallDevice m_Device{L"field test"};
    qel2::CDX9GraphicsDevice* m_pDevice = nullptr;
    S_RESOURCE_FACTORIES m_Factories;
};

TEST_F(SampleFieldTest, EveryResourceLoadsAndTheTerrainPatchGetsItsDeviceObjects)
{
    EXPECT_NE(GetMotRoot(GetMotResource(1)), nullptr);
    EXPECT_NE(GetOlfResource(1), nullptr);
    EXPECT_NE(COgfResource::FindEntry(GetOgfResource(1), 2), nullptr);
    EXPECT_EQ(GetMpfModelCount(GetMpfResource(1)), 7) << "six object models and the hill ring";
    uint8_t* gate = FindOpfEntry(GetOpfResource(1), 1);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(OpfEntry::GetStateKey(gate, 2), 4u) << "the gate has a state-2 form";
    EXPECT_NE(FindOpfEntry(GetOpfResource(1), OpfEntry::GetStateKey(gate, 2)), nullptr);
    uint8_t* objects = GetOdfRecordTable(GetOdfResource(1));
    ASSERT_NE(objects, nullptr);
    EXPECT_NE(GetOdfRecord(objects, 10), nullptr);
    EXPECT_EQ(GetOdfRecord(objects, 11), nullptr);
    // The open gate closes again, the lamp is in the light group and the rock hangs on no node.
    uint8_t* open = FindOpfEntry(GetOpfResource(1), 4);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(OpfEntry::GetStateKey(open, 1), 1u);
    EXPECT_NE(ReadBlockWord(gate + 32), 0u) << "the gate carries an auxiliary record";
    EXPECT_NE(ReadBlockWord(FindOpfEntry(GetOpfResource(1), 2) + 40), 0u);
    EXPECT_EQ(ReadBlockWord(FindOpfEntry(GetOpfResource(1), 8) + 28), 7u);
    // The hill ring is the field's one scenery entry (type 5), which the map-object creator makes
    // at field load and only the far pass draws.
    int scenery = 0;
    for (uint32_t key = 1; key <= 10; ++key)
        scenery += ReadBlockWord(FindOpfEntry(GetOpfResource(1), key) + 28) == 5u;
    EXPECT_EQ(1, scenery);
    EXPECT_EQ(ReadBlockWord(FindOpfEntry(GetOpfResource(1), 3) + 28), 5u);

    ASSERT_NE(GetTdfResource(1), nullptr);
    const S_TDF_DEVICE_OBJECTS* patch = GetTdfDeviceObjects(1);
    ASSERT_NE(patch, nullptr);
    ASSERT_EQ(patch->meshes.size(), 1u);
    EXPECT_NE(patch->meshes[0].pVerticesA, nullptr);
    ASSERT_EQ(patch->meshes[0].subMeshes.size(), 2u);
    // The path layer and the ground layer under it keep their rotation types and tiling counts.
    EXPECT_EQ(patch->meshes[0].subMeshes[0].nRotationType, 5);
    EXPECT_EQ(patch->meshes[0].subMeshes[0].nTiling, 8);
    EXPECT_EQ(patch->meshes[0].subMeshes[1].nRotationType, 0);
    EXPECT_EQ(patch->meshes[0].subMeshes[1].nTiling, 4);
    EXPECT_NE(patch->meshes[0].subMeshes[0].pIndices, nullptr);
    EXPECT_FALSE(patch->meshes[0].subMeshes[0].texture.IsEmpty()) << "texture 0x02030001 through type 0";
    EXPECT_EQ(patch->meshes[0].subMeshes[0].texture.GetId(), 0x02030001u);

    CResourceRef table;
    g_ResourceManager.Acquire(kResourceTypeRawBytes, kZoneTableFileId, table, 0);
    ASSERT_FALSE(table.IsEmpty());
    auto* raw = table.As<CBufferResource>();
    S_ZONE_RECORD record = {};
    EXPECT_TRUE(FindZoneRecord(raw->GetData(), raw->GetSize(), tools::kSampleRunZone, record));
    EXPECT_TRUE(FindZoneRecord(raw->GetData(), raw->GetSize(), 997, record));
    // The zones' water level lies above the dips of the run field around the first run's start.
    const float level = GetZoneWaterLevel(raw->GetData(), raw->GetSize());
    EXPECT_FLOAT_EQ(level, tools::kSampleWaterLevel);
    EXPECT_LT(tools::SampleFieldGroundAt(60000, 60000) / 1000.0f, level);
    EXPECT_NE(FindOpfEntry(GetOpfResource(1), 9), nullptr) << "the water surface's placement";
    // The walls in the first pond stand in the water and rise well above it (the wall is 80 high).
    for (const auto& at : tools::kSamplePondWalls) {
        const float x = tools::kSampleWaterDips[0][0] + at[0], z = tools::kSampleWaterDips[0][1] + at[1];
        const float ground = tools::SampleFieldGroundAt(int32_t(x * 1000), int32_t(z * 1000)) / 1000.0f;
        EXPECT_LT(ground, level);
        EXPECT_GT(ground + 80.0f, level + 30.0f);
    }
}

TEST_F(SampleFieldTest, EveryRunStartsOnTheGroundOfTheGrid)
{
    g_CurrentMapNumbers.nTcfNumber = 1;
    const std::vector<uint8_t> bytes = tools::BuildTcf(tools::SampleFieldGrid());
    const CTerrainCellBlock grid = CTerrainGrid(bytes.data()).GetCellBlock();
    for (int run = 0; run < 4; ++run) {
        int32_t x, y, z;
        ASSERT_TRUE(RunStart(run, x, y, z)) << "run " << run;
        int64_t normal[3];
        const int32_t expected = grid.GetHeight((x / 1000 + 1) * 1000, (z / 1000 + 1) * 1000, normal);
        ASSERT_NE(expected, kNoTerrainHeight) << "run " << run << " starts over ground";
        EXPECT_EQ(GetTerrainHeight(x / 1000.0f, z / 1000.0f, nullptr), expected / 1000.0f) << "run " << run;
        EXPECT_EQ(y, expected) << "run " << run << " stands on it";
    }
    // The grid holds slopes, both diagonals and a hole.
    const tools::S_TCF_DESC d = tools::SampleFieldGrid();
    EXPECT_NE(std::count(d.flags.begin(), d.flags.end(), 0), 0);
    EXPECT_NE(std::count(d.flags.begin(), d.flags.end(), 1), 0);
    EXPECT_EQ(std::count(d.flags.begin(), d.flags.end(), 2), 1);
    EXPECT_NE(*std::min_element(d.heights.begin(), d.heights.end()), *std::max_element(d.heights.begin(), d.heights.end()));
}

TEST_F(SampleFieldTest, TheFieldsCollisionLoadsAndItsDeckIsTheGroundOnIt)
{
    g_CurrentMapNumbers.nTcfNumber = 1;
    ASSERT_EQ(1, g_MapCollisionManager.LoadMainCollision(1));
    EXPECT_EQ(1, g_MapCollisionManager.LoadSecondCollision(1));
    const float deckX = tools::kSampleDeckX, deckZ = tools::kSampleDeckZ;
    const float ground = tools::SampleFieldGroundAt(int32_t(deckX * 1000), int32_t(deckZ * 1000)) / 1000.0f;
    S_COLLISION_HIT hit;
    const S_VECTOR4 onDeck = {deckX, ground + kGroundProbeRise, deckZ, 1};
    EXPECT_NEAR(ground + 10.5f, GetGroundHeight(onDeck, 0, 1, hit, nullptr), 1e-3f) << "within 49.5 of the terrain";
    EXPECT_EQ(0, hit.nPiece);
    // 300 units beside the deck, the terrain.
    const float besideX = deckX - 300.0f;
    const S_VECTOR4 beside = {besideX, tools::SampleFieldGroundAt(int32_t(besideX * 1000), int32_t(deckZ * 1000)) / 1000.0f + kGroundProbeRise, deckZ, 1};
    GetGroundHeight(beside, 0, 1, hit, nullptr);
    EXPECT_EQ(kTerrainPiece, hit.nPiece);
    g_MapCollisionManager.Clear();

    // The octree's left half, where the first and last runs start, lists the five objects with
    // nodes (the hill ring is the map-object creator's), both water surfaces, the two walls in the first pond and three sound-and-effect
    // points; the right half lists no objects and the points of the second and third runs. The
    // object list keys all eleven.
    uint8_t* tree = GetMotResource(1);
    const uint8_t* left = GetMotChild(tree, GetMotRoot(tree), 0);
    uint32_t count = 0;
    EXPECT_NE(GetFieldNodeList(tree, left, kFieldNodeListA, count), nullptr);
    EXPECT_EQ(9u, count);
    const uint8_t* right = GetMotChild(tree, GetMotRoot(tree), 1);
    EXPECT_EQ(GetFieldNodeList(tree, right, kFieldNodeListA, count), nullptr);
    EXPECT_NE(GetFieldNodeEffects(tree, left, count), nullptr);
    EXPECT_EQ(3u, count);
    EXPECT_NE(GetFieldNodeEffects(tree, right, count), nullptr);
    EXPECT_EQ(2u, count);
    EXPECT_EQ(0x6000, GetFieldIdCounterB(tree));
    EXPECT_EQ(11u, GetOlfEntryCount(GetOlfResource(1)));
}

TEST_F(SampleFieldTest, EachRunsPlaceHasASoundAndEffectPointWhoseSetPlaysASampleEffect)
{
    CEffectDataTables tables;
    ASSERT_EQ(1, tables.LoadEffectSets(m_Files));
    ASSERT_EQ(1, tables.LoadDefinitions(m_Files));
    uint8_t* tree = GetMotResource(1);
    ASSERT_NE(tree, nullptr);
    bool nearRun[4] = {};
    for (int half = 0; half < 2; ++half) {
        uint32_t count = 0;
        const S_FIELD_EFFECT_ENTRY* points = GetFieldNodeEffects(tree, GetMotChild(tree, GetMotRoot(tree), half), count);
        ASSERT_NE(points, nullptr) << half;
        for (uint32_t i = 0; i < count; ++i) {
            const S_FIELD_EFFECT_ENTRY& p = points[i];
            const S_EFFECT_SET_ENTRY* set = tables.FindEffectSet(p.nEffectSet);
            ASSERT_NE(set, nullptr) << p.nEffectSet;
            const S_EFFECT_DEFINITION* definition = tables.FindDefinition(set->nDefinition);
            ASSERT_NE(definition, nullptr) << p.nEffectSet;
            // The spark burst or the looping aura, whose effect data the Data folder holds, and
            // the world bank's thump or ambience.
            EXPECT_TRUE(definition->nFileIndex == 1 || definition->nFileIndex == 4) << p.nEffectSet;
            CSizedInputStream* effect = m_Files.Open(0x05000000u | definition->nFileIndex);
            EXPECT_NE(effect, nullptr) << p.nEffectSet;
            if (effect)
                m_Files.Close(effect);
            EXPECT_TRUE(set->nSound == tools::kSampleAmbienceSound || set->nSound == tools::kSampleThumpSound);
            EXPECT_NE(0, set->nWeatherMask) << p.nEffectSet;
            for (int run = 0; run < 4; ++run) {
                int32_t x = 0, y = 0, z = 0;
                ASSERT_TRUE(RunStart(run, x, y, z));
                const float dx = p.afPosition[0] - x / 1000.0f, dz = p.afPosition[2] - z / 1000.0f;
                nearRun[run] = nearRun[run] || dx * dx + dz * dz < 1000.0f * 1000.0f;
            }
        }
    }
    for (int run = 0; run < 4; ++run)
        EXPECT_TRUE(nearRun[run]) << "run " << run;
    // The night's window runs over midnight.
    const S_EFFECT_SET_ENTRY* night = tables.FindEffectSet(tools::kSampleEffectSetNight);
    ASSERT_NE(night, nullptr);
    EXPECT_TRUE(IsEffectSetTimeActive(*night, 2330));
    EXPECT_TRUE(IsEffectSetTimeActive(*night, 300));
    EXPECT_FALSE(IsEffectSetTimeActive(*night, 1200));
}

// Drawn by the far pass, the hill ring stands around the field's middle, its inner foot farther
// from every run's start than the 11000 units within which the world passes draw map objects.
TEST_F(SampleFieldTest, TheHillRingStandsBeyondTheWorldPassesViewOfEveryRun)
{
    const float middle = tools::kSampleHillRingCentre * tools::kSampleSceneryScale;
    const float foot = tools::kSampleHillRingInner * tools::kSampleSceneryScale;
    EXPECT_FLOAT_EQ(6400.0f, middle) << "the middle of the 12800-unit field";
    for (int run = 0; run < 4; ++run) {
        int32_t x = 0, y = 0, z = 0;
        ASSERT_TRUE(RunStart(run, x, y, z));
        const float dx = x / 1000.0f - middle, dz = z / 1000.0f - middle;
        EXPECT_GT(foot - std::sqrt(dx * dx + dz * dz), 11000.0f) << "run " << run;
    }
}

} // namespace
