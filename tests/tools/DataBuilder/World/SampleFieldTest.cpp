// Field 1 of the sample data as the program reads it: through the file-data manager, the blob
// caches and the resource manager, with a real device for the terrain patch.
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/Actor/Collision/CollisionManager.h"
#include "Client/Actor/MobileActor/GroundProbe.h"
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
#include "tools/DataBuilder/Effects/SampleEffectTables.h"
#include "tools/DataBuilder/World/SampleField.h"
#include "tools/DataBuilder/World/SampleFieldTerrain.h"
#include "tools/DataBuilder/World/SampleVillage.h"
#include "tools/DataBuilder/World/SampleVillageModels.h"
#include "tools/DataBuilder/Characters/SampleModels.h"
#include "tools/DataBuilder/Runs/SampleReplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace CALYXO_TEST_FILE {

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
    // The sample data is written once for the whole suite: every test only reads it.
    static void SetUpTestSuite()
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        s_Root = std::filesystem::path(temp) / (L"calyxo_field_" + std::to_wstring(GetCurrentProcessId()));
        std::error_code ec;
        std::filesystem::remove_all(s_Root, ec);
        s_bWritten = tools::BuildSampleData(s_Root.string(), s_Error);
    }
    static void TearDownTestSuite()
    {
        std::error_code ec;
        std::filesystem::remove_all(s_Root, ec);
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_bWritten) << s_Error;
        ASSERT_TRUE(m_Files.OpenIndexTables(s_Root.wstring()));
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
    }

    static std::filesystem::path s_Root;
    static bool s_bWritten;
    static std::string s_Error;
    CFileDataManager m_Files;
    testing_support::SmallDevice m_Device{L"field test"};
    qel2::CDX9GraphicsDevice* m_pDevice = nullptr;
    S_RESOURCE_FACTORIES m_Factories;
};

std::filesystem::path SampleFieldTest::s_Root;
bool SampleFieldTest::s_bWritten = false;
std::string SampleFieldTest::s_Error;

TEST_F(SampleFieldTest, EveryResourceLoadsAndTheTerrainPatchGetsItsDeviceObjects)
{
    EXPECT_NE(GetMotRoot(GetMotResource(1)), nullptr);
    EXPECT_NE(GetOlfResource(1), nullptr);
    EXPECT_NE(COgfResource::FindEntry(GetOgfResource(1), 2), nullptr);
    EXPECT_EQ(GetMpfModelCount(GetMpfResource(1)), 1u + (tools::kVillageModelEnd - tools::kVillageCottageWalls))
        << "the hill ring and every village model";
    // The door swings open in state 2 and closes again in state 1, and carries an auxiliary
    // record; the lamp post is in the light group with the extended node.
    uint8_t* door = FindOpfEntry(GetOpfResource(1), tools::kFieldKeyDoor);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(OpfEntry::GetStateKey(door, 2), uint32_t(tools::kFieldKeyDoorOpen));
    uint8_t* open = FindOpfEntry(GetOpfResource(1), OpfEntry::GetStateKey(door, 2));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(OpfEntry::GetStateKey(open, 1), uint32_t(tools::kFieldKeyDoor));
    EXPECT_NE(ReadBlockWord(door + 32), 0u) << "the door carries an auxiliary record";
    uint8_t* lamp = FindOpfEntry(GetOpfResource(1), tools::kFieldKeyLamp);
    ASSERT_NE(lamp, nullptr);
    EXPECT_NE(ReadBlockWord(lamp + 40), 0u);
    EXPECT_EQ(ReadBlockWord(lamp + 28), 2u);
    // The hill ring is the field's one scenery entry (type 5), which the map-object creator makes
    // at field load and only the far pass draws.
    int scenery = 0;
    for (uint32_t key = 1; key < tools::kFieldKeyEnd; ++key) {
        uint8_t* entry = FindOpfEntry(GetOpfResource(1), key);
        ASSERT_NE(entry, nullptr) << "key " << key;
        scenery += ReadBlockWord(entry + 28) == 5u;
    }
    EXPECT_EQ(1, scenery);
    EXPECT_EQ(ReadBlockWord(FindOpfEntry(GetOpfResource(1), tools::kFieldKeyHillRing) + 28), 5u);

    const std::vector<tools::S_SAMPLE_FIELD_OBJECT> placed = tools::SampleFieldObjects();
    uint8_t* objects = GetOdfRecordTable(GetOdfResource(1));
    ASSERT_NE(objects, nullptr);
    EXPECT_NE(GetOdfRecord(objects, static_cast<uint32_t>(placed.size() - 1)), nullptr);
    EXPECT_EQ(GetOdfRecord(objects, static_cast<uint32_t>(placed.size())), nullptr);
    EXPECT_EQ(placed.size(), GetOlfEntryCount(GetOlfResource(1)));

    const std::vector<tools::S_SAMPLE_TERRAIN_PIECE> pieces = tools::SampleTerrainPieces();
    ASSERT_NE(GetTdfResource(1), nullptr);
    const S_TDF_DEVICE_OBJECTS* patch = GetTdfDeviceObjects(1);
    ASSERT_NE(patch, nullptr);
    ASSERT_EQ(patch->meshes.size(), pieces.size());
    size_t blended = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_NE(patch->meshes[i].pVerticesA, nullptr) << "piece " << i;
        // The grass base, then the blend stream's road, rock and sand layers, each textured.
        ASSERT_EQ(patch->meshes[i].subMeshes.size(), 1u + pieces[i].mesh.secondList.size()) << "piece " << i;
        EXPECT_EQ(patch->meshes[i].subMeshes[0].texture.GetId(), 0x02030000u);
        for (size_t k = 0; k < pieces[i].mesh.secondList.size(); ++k)
            EXPECT_EQ(patch->meshes[i].subMeshes[1 + k].texture.GetId(), 0x02030000u + pieces[i].mesh.secondList[k].nTexture);
        if (!pieces[i].mesh.secondList.empty()) {
            EXPECT_NE(patch->meshes[i].pVerticesB, nullptr) << "piece " << i;
            ++blended;
        }
    }
    EXPECT_GT(blended, 0u) << "road, rock or sand layers somewhere";

    CResourceRef table;
    g_ResourceManager.Acquire(kResourceTypeRawBytes, kZoneTableFileId, table, 0);
    ASSERT_FALSE(table.IsEmpty());
    auto* raw = table.As<CBufferResource>();
    S_ZONE_RECORD record = {};
    EXPECT_TRUE(FindZoneRecord(raw->GetData(), raw->GetSize(), tools::kSampleRunZone, record));
    EXPECT_TRUE(FindZoneRecord(raw->GetData(), raw->GetSize(), 997, record));
    // The zones' water level lies above the lake's bed, and the water sheet's placement exists.
    const float level = GetZoneWaterLevel(raw->GetData(), raw->GetSize());
    EXPECT_FLOAT_EQ(level, tools::kSampleWaterLevel);
    EXPECT_LT(tools::SampleFieldGroundAt(int32_t(tools::kSampleLakeX * 1000), int32_t(tools::kSampleLakeZ * 1000)) / 1000.0f,
              level - 10.0f);
    EXPECT_NE(FindOpfEntry(GetOpfResource(1), tools::kFieldKeyWater), nullptr) << "the water sheet's placement";
}

// Every part of every placement names a model record of the model set whose model and texture
// files the Data folder holds: a missing one would leave a placed object undrawn.
TEST_F(SampleFieldTest, EveryPlacedObjectsModelsAndTexturesExist)
{
    const std::vector<tools::S_SAMPLE_FIELD_KIND> kinds = tools::SampleFieldKinds();
    std::set<uint32_t> keys;
    for (const tools::S_SAMPLE_FIELD_KIND& k : kinds) {
        keys.insert(k.nKey);
        for (uint32_t model : k.models) {
            CSizedInputStream* file = m_Files.Open(model);
            EXPECT_NE(file, nullptr) << std::hex << model;
            if (file)
                m_Files.Close(file);
            CSizedInputStream* texture = m_Files.Open(tools::SampleVillageTextureOf(model));
            EXPECT_NE(texture, nullptr) << std::hex << model;
            if (texture)
                m_Files.Close(texture);
        }
    }
    for (const tools::S_SAMPLE_FIELD_OBJECT& o : tools::SampleFieldObjects())
        EXPECT_TRUE(keys.count(o.nKey) || o.nKey == tools::kFieldKeyWater) << "key " << o.nKey;
    // The placement file's parts point at model records of the model set whose model and
    // texture files exist.
    uint8_t* types = GetOpfResource(1);
    uint8_t* set = GetMpfResource(1);
    ASSERT_NE(types, nullptr);
    ASSERT_NE(set, nullptr);
    for (uint32_t key = 1; key < tools::kFieldKeyEnd; ++key) {
        const uint8_t* entry = FindOpfEntry(types, key);
        ASSERT_NE(entry, nullptr) << "key " << key;
        ASSERT_GT(OpfEntry::GetPartCount(entry), 0u) << "key " << key;
        for (uint32_t i = 0; i < OpfEntry::GetPartCount(entry); ++i) {
            const uint32_t offset = ReadBlockWord(OpfEntry::GetPart(entry, int32_t(i)));
            ASSERT_GT(offset, 0u);
            ASSERT_LE(offset + 12u, GetBlockSize(set));
            uint16_t number = 0;
            std::memcpy(&number, set + offset, 2);
            const uint32_t texture = ReadBlockWord(set + offset + 8);
            for (uint32_t id : {0x02070000u | number, 0x02030000u | texture}) {
                CSizedInputStream* file = m_Files.Open(id);
                EXPECT_NE(file, nullptr) << "key " << key << ": " << std::hex << id;
                if (file)
                    m_Files.Close(file);
            }
        }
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
}

// The placement octree lists every object of the object list once (list A) and every terrain
// piece once (list B), each in a node whose box holds the object's box or the piece's square: a
// node box short of what it lists would cull it while it is in view.
TEST_F(SampleFieldTest, TheOctreeListsEveryObjectAndPieceOnceInsideItsNodesBox)
{
    uint8_t* tree = GetMotResource(1);
    ASSERT_NE(tree, nullptr);
    const std::vector<tools::S_SAMPLE_FIELD_OBJECT> placed = tools::SampleFieldObjects();
    const std::vector<tools::S_SAMPLE_TERRAIN_PIECE> pieces = tools::SampleTerrainPieces();
    std::map<int32_t, int> objects, meshes;
    std::vector<const uint8_t*> open = {GetMotRoot(tree)};
    while (!open.empty()) {
        const uint8_t* node = open.back();
        open.pop_back();
        float lo[3], hi[3];
        ASSERT_TRUE(GetFieldNodeBox(node, lo, hi));
        uint32_t count = 0;
        const S_FIELD_BLOCK_ENTRY* a = GetFieldNodeList(tree, node, kFieldNodeListA, count);
        for (uint32_t i = 0; a && i < count; ++i) {
            ++objects[a[i].nBlockId];
            const size_t index = size_t(a[i].nBlockId - 0x5001);
            ASSERT_LT(index, placed.size());
            const tools::S_SAMPLE_FIELD_OBJECT& o = placed[index];
            EXPECT_TRUE(o.fX >= lo[0] && o.fX <= hi[0] && o.fZ >= lo[2] && o.fZ <= hi[2] && o.fY >= lo[1] && o.fY <= hi[1])
                << "object " << index;
        }
        const S_FIELD_BLOCK_ENTRY* b = GetFieldNodeList(tree, node, kFieldNodeListB, count);
        for (uint32_t i = 0; b && i < count; ++i) {
            EXPECT_EQ(1, b[i].nBlockId);
            ++meshes[b[i].nOffset];
            ASSERT_LT(size_t(b[i].nOffset), pieces.size());
            const tools::S_SAMPLE_TERRAIN_PIECE& p = pieces[size_t(b[i].nOffset)];
            EXPECT_TRUE(p.x0 >= lo[0] && p.x1 <= hi[0] && p.z0 >= lo[2] && p.z1 <= hi[2]) << "piece " << b[i].nOffset;
        }
        for (int c = 0; c < 8; ++c)
            if (const uint8_t* child = GetMotChild(tree, node, c))
                open.push_back(child);
    }
    EXPECT_EQ(placed.size(), objects.size());
    for (const auto& o : objects)
        EXPECT_EQ(1, o.second) << std::hex << o.first;
    EXPECT_EQ(pieces.size(), meshes.size());
    for (const auto& m : meshes)
        EXPECT_EQ(1, m.second) << "piece " << m.first;
    EXPECT_EQ(0x6000, GetFieldIdCounterB(tree));
}

// Every vertex of the drawn ground lies on a corner of the height grid the game walks on, so that
// nobody sinks into or floats above what is drawn.
TEST_F(SampleFieldTest, TheDrawnGroundLiesOnTheGrid)
{
    const std::vector<uint8_t> bytes = tools::BuildTcf(tools::SampleFieldGrid());
    const CTerrainCellBlock grid = CTerrainGrid(bytes.data()).GetCellBlock();
    const float cell = grid.GetCellSizeX() / 1000.0f;
    size_t checked = 0;
    for (const tools::S_SAMPLE_TERRAIN_PIECE& p : tools::SampleTerrainPieces())
        for (const std::vector<std::array<float, 9>>* list : {&p.mesh.verticesA, &p.mesh.verticesB})
            for (const std::array<float, 9>& v : *list) {
                const uint32_t r = uint32_t(std::lround(v[0] / cell)), c = uint32_t(std::lround(v[2] / cell));
                ASSERT_LE(r, grid.GetRows());
                ASSERT_LE(c, grid.GetColumns());
                ASSERT_EQ(grid.GetCorner(r, c) / 1000.0f, v[1]) << "corner " << r << ", " << c;
                ++checked;
            }
    EXPECT_GT(checked, 100000u);
}

// The last run's scripted people walk to x 116746, z 37142 and 37442 and on a hundred units in x:
// the market there is level grid ground near 1650, not a building's footprint.
TEST_F(SampleFieldTest, TheMarketWhereTheLastRunsPeopleWalkIsLevelGround)
{
    g_CurrentMapNumbers.nTcfNumber = 1;
    ASSERT_EQ(1, g_MapCollisionManager.LoadMainCollision(1));
    const float points[][2] = {{116746.0f, 37142.0f}, {116746.0f, 37442.0f}, {116846.0f, 37142.0f}, {116846.0f, 37442.0f}};
    for (const auto& p : points) {
        const float ground = GetTerrainHeight(p[0], p[1], nullptr);
        EXPECT_NEAR(1650.0f, ground, 3.0f) << p[0] << ", " << p[1];
        S_COLLISION_HIT hit;
        const S_VECTOR4 above = {p[0], ground + kGroundProbeRise, p[1], 1};
        EXPECT_NEAR(ground, GetGroundHeight(above, 0, 1, hit, nullptr), 1.0f);
        EXPECT_EQ(kTerrainPiece, hit.nPiece) << p[0] << ", " << p[1];
    }
    g_MapCollisionManager.Clear();
}

// Where each run starts the ground is the grid's, dry, and clear of footprints.
TEST_F(SampleFieldTest, EveryRunStartsOnDryOpenGround)
{
    g_CurrentMapNumbers.nTcfNumber = 1;
    ASSERT_EQ(1, g_MapCollisionManager.LoadMainCollision(1));
    for (int run = 0; run < 4; ++run) {
        int32_t x = 0, y = 0, z = 0;
        ASSERT_TRUE(RunStart(run, x, y, z));
        EXPECT_GT(y / 1000.0f, tools::kSampleWaterLevel + 5.0f) << "run " << run;
        S_COLLISION_HIT hit;
        const S_VECTOR4 above = {x / 1000.0f, y / 1000.0f + kGroundProbeRise, z / 1000.0f, 1};
        EXPECT_NEAR(y / 1000.0f, GetGroundHeight(above, 0, 1, hit, nullptr), 1.0f) << "run " << run;
        EXPECT_EQ(kTerrainPiece, hit.nPiece) << "run " << run;
    }
    g_MapCollisionManager.Clear();
}

TEST_F(SampleFieldTest, EachRunsPlaceHasASoundAndEffectPointWhoseSetPlaysASampleEffect)
{
    CEffectDataTables tables;
    ASSERT_EQ(1, tables.LoadEffectSets(m_Files));
    ASSERT_EQ(1, tables.LoadDefinitions(m_Files));
    uint8_t* tree = GetMotResource(1);
    ASSERT_NE(tree, nullptr);
    bool nearRun[4] = {};
    size_t total = 0;
    std::vector<const uint8_t*> open = {GetMotRoot(tree)};
    while (!open.empty()) {
        const uint8_t* node = open.back();
        open.pop_back();
        for (int c = 0; c < 8; ++c)
            if (const uint8_t* child = GetMotChild(tree, node, c))
                open.push_back(child);
        uint32_t count = 0;
        const S_FIELD_EFFECT_ENTRY* points = GetFieldNodeEffects(tree, node, count);
        for (uint32_t i = 0; points && i < count; ++i) {
            ++total;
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
    EXPECT_GE(total, 8u) << "a day's and a night's point by every run";
    for (int run = 0; run < 4; ++run)
        EXPECT_TRUE(nearRun[run]) << "run " << run;
    // The night's window runs over midnight.
    const S_EFFECT_SET_ENTRY* night = tables.FindEffectSet(tools::kSampleEffectSetNight);
    ASSERT_NE(night, nullptr);
    EXPECT_TRUE(IsEffectSetTimeActive(*night, 2330));
    EXPECT_TRUE(IsEffectSetTimeActive(*night, 300));
    EXPECT_FALSE(IsEffectSetTimeActive(*night, 1200));
}

// Drawn by the far pass, the hill ring stands around the drawn ground's middle, its inner foot farther
// from every run's start than the 11000 units within which the world passes draw map objects.
TEST_F(SampleFieldTest, TheHillRingStandsBeyondTheWorldPassesViewOfEveryRun)
{
    const float middleX = tools::kSampleHillRingCentreX * tools::kSampleSceneryScale;
    const float middleZ = tools::kSampleHillRingCentreZ * tools::kSampleSceneryScale;
    const float foot = tools::kSampleHillRingInner * tools::kSampleSceneryScale;
    EXPECT_FLOAT_EQ(tools::kSampleFieldMiddleX, middleX) << "the middle of the drawn ground";
    EXPECT_FLOAT_EQ(tools::kSampleFieldMiddleZ, middleZ);
    EXPECT_GT(foot, tools::kSampleFieldCoarseHalf) << "beyond the drawn ground's edge";
    for (int run = 0; run < 4; ++run) {
        int32_t x = 0, y = 0, z = 0;
        ASSERT_TRUE(RunStart(run, x, y, z));
        const float dx = x / 1000.0f - middleX, dz = z / 1000.0f - middleZ;
        EXPECT_GT(foot - std::sqrt(dx * dx + dz * dz), 11000.0f) << "run " << run;
    }
}

} // namespace

}  // namespace CALYXO_TEST_FILE
