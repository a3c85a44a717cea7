// Golden images of the field's typed resources and of the zone table: each written out field
// by field at the offsets of its layout, produced byte for byte by the writer and read back
// through the program's own load callback and accessors.
#include "GoldenImage.h"

#include "Client/Data/Formats/FieldTree.h"
#include "Client/Data/Formats/TerrainGrid.h"
#include "Client/Data/Resources/TypedResources.h"
#include "Client/Data/Formats/ZoneTable.h"
#include "tools/DataWriters/World/FieldDataWriters.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace CALYXO_TEST_FILE {

using golden::Bytes;
using golden::SameBytes;

namespace {

// One field of a hand-made image: its offset and its little-endian bytes.
struct SField {
    size_t offset;
    Bytes bytes;
};
SField U32(size_t at, uint32_t v)
{
    return {at, {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}};
}
SField U16(size_t at, uint16_t v)
{
    return {at, {uint8_t(v), uint8_t(v >> 8)}};
}
SField F32(size_t at, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return U32(at, v);
}
SField Text(size_t at, const char* s)
{
    return {at, Bytes(s, s + std::strlen(s))};
}
// An image of size zero bytes with the fields written in.
Bytes Image(size_t size, std::initializer_list<SField> fields)
{
    Bytes b(size, 0);
    for (const SField& f : fields)
        std::memcpy(b.data() + f.offset, f.bytes.data(), f.bytes.size());
    return b;
}

// The image as the cache would hold it, fixed up by a load callback.
class CLoadedBlob {
public:
    CLoadedBlob(const Bytes& bytes, ResourceBlobLoadFn load, ResourceBlobReleaseFn release = nullptr)
    {
        m_Blob = {1, static_cast<uint32_t>(bytes.size()), static_cast<uint8_t*>(std::malloc(bytes.size())), release,
                  nullptr};
        std::memcpy(m_Blob.pBytes, bytes.data(), bytes.size());
        m_bLoaded = load(m_Blob);
    }
    ~CLoadedBlob()
    {
        if (m_bLoaded && m_Blob.pRelease)
            m_Blob.pRelease(m_Blob);
        std::free(m_Blob.pBytes);
    }
    bool Loaded() const { return m_bLoaded; }
    uint8_t* Data() { return m_Blob.pBytes; }
    S_RESOURCE_BLOB& Blob() { return m_Blob; }

private:
    S_RESOURCE_BLOB m_Blob;
    bool m_bLoaded;
};

uint32_t At(const uint8_t* base, const uint8_t* p)
{
    return static_cast<uint32_t>(p - base);
}

} // namespace

TEST(MotionTreeGolden, WriterAndLoaderAgreeWithTheHandMadeTree)
{
    // A data block, a root whose child slot 2 holds a second node, that node's data word 0.
    const Bytes image = Image(216, {
        Text(0, "MOT10001"),   // tag
        U32(8, 216),           // block size
        U32(16, 24),           // data block, from the block start
        U32(20, 28),           // root node, from the block start
        Text(24, "DATA"),      // data block bytes
        U32(28 + 56, 92),      // root: child 2, from the root
        U32(120 + 80, 92),     // child: data word 0, from the child
        Text(212, "NODE"),     // the child's data
    });
    tools::S_MOT_NODE_DESC root, child;
    root.children[2] = 1;
    child.data[0] = Bytes{'N', 'O', 'D', 'E'};
    EXPECT_TRUE(SameBytes(image, tools::BuildMot(Bytes{'D', 'A', 'T', 'A'}, {root, child})));

    CLoadedBlob blob(image, OnLoadMot);
    ASSERT_TRUE(blob.Loaded());
    uint8_t* b = blob.Data();
    EXPECT_EQ(At(b, GetMotDataBlock(b)), 24u);
    ASSERT_NE(GetMotRoot(b), nullptr);
    EXPECT_EQ(At(b, GetMotRoot(b)), 28u);
    uint8_t* node = GetMotChild(b, GetMotRoot(b), 2);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(At(b, node), 120u);
    EXPECT_EQ(GetMotChild(b, GetMotRoot(b), 0), nullptr);
    EXPECT_EQ(At(b, GetMotNodeData(b, node, 0)), 212u);
    EXPECT_EQ(GetMotNodeData(b, node, 1), nullptr);
}

TEST(FieldMeshGolden, WriterAndLoaderAgreeWithTheHandMadeMesh)
{
    // One mesh node with one vertex and one sub-mesh of three indices on texture 1, its layer
    // turned by rotation type 5 and repeated 4 times.
    const Bytes image = Image(224, {
        Text(0, "TDF10001"), U32(8, 224),
        U32(28, 32),           // mesh table
        U32(36, 1),            // table +4: entry count
        U32(44, 16),           // entry 0, second word: node, from the table
        U32(48 + 44, 72),      // node +44: vertex block A, from the node
        U32(48 + 64, 1),       // node +64: sub-mesh count
        U32(48 + 68, 120),     // node +68: sub-mesh 0, from the node
        U32(120 + 8, 1),       // vertex block +8: count
        F32(132, 1), F32(136, 2), F32(140, 3), F32(144, 4), F32(148, 5), F32(152, 6), F32(156, 7), F32(160, 8),
        F32(164, 9),           // vertex block +12: the vertex (36 bytes)
        U16(168 + 8, 1),       // sub-mesh +8: texture number
        U32(168 + 12, 5),      // sub-mesh +12: rotation type of its terrain layer
        U32(168 + 16, 4),      // sub-mesh +16: tiling count of its terrain layer
        U32(168 + 20, 3),      // sub-mesh +20: index count
        U16(216, 0), U16(218, 1), U16(220, 2),   // sub-mesh +48: indices
    });
    tools::S_TDF_MESH_DESC mesh;
    mesh.verticesA.push_back({1, 2, 3, 4, 5, 6, 7, 8, 9});
    mesh.subMeshes.push_back({1, {0, 1, 2}, 5, 4});
    EXPECT_TRUE(SameBytes(image, tools::BuildTdf({mesh})));

    CLoadedBlob blob(image, OnLoadTdf, OnReleaseTdf);
    ASSERT_TRUE(blob.Loaded());
    uint8_t* b = blob.Data();
    EXPECT_EQ(GetTdfMeshCount(b), 1);
    uint8_t* node = GetTdfMeshNode(b, 0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(At(b, node), 48u);
    EXPECT_EQ(At(b, BlockWordTarget(b, node + 44)), 120u);
    EXPECT_EQ(At(b, BlockWordTarget(b, node + 68)), 168u);
    EXPECT_EQ(BlockWordTarget(b, node + 52), nullptr);
    const auto* objects = static_cast<const S_TDF_DEVICE_OBJECTS*>(blob.Blob().pAttached);
    ASSERT_NE(objects, nullptr);
    ASSERT_EQ(objects->meshes.size(), 1u);
    EXPECT_EQ(objects->meshes[0].nNode, 48u);
    ASSERT_EQ(objects->meshes[0].subMeshes.size(), 1u);
    EXPECT_EQ(objects->meshes[0].subMeshes[0].nSubMesh, 168u);
    EXPECT_EQ(objects->meshes[0].subMeshes[0].nIndexCount, 3u);
    EXPECT_EQ(objects->meshes[0].subMeshes[0].nRotationType, 5);
    EXPECT_EQ(objects->meshes[0].subMeshes[0].nTiling, 4);
}

TEST(FieldMeshGolden, GridStripTakesTheFarRowFirstAndJoinsRowsWithTwoRepeats)
{
    // A 3 x 3 grid of vertices (x along a row, z from row to row): the far row leads each pair,
    // and the second row starts after the last index and its own first index repeated.
    const std::vector<std::uint16_t> strip = tools::TdfGridStrip(3, 0, 2, 0, 2);
    const std::vector<std::uint16_t> expected = {3, 0, 4, 1, 5, 2, 2, 6, 6, 3, 7, 4, 8, 5};
    EXPECT_EQ(strip, expected);
    // Every triangle that has an area turns the same way seen from above (x right, z up): the
    // way the terrain draw keeps, which the strip alternates for odd triangles.
    for (size_t k = 0; k + 2 < strip.size(); ++k) {
        std::uint16_t a = strip[k], b = strip[k + 1], c = strip[k + 2];
        if (a == b || b == c || a == c)
            continue;
        if (k & 1)
            std::swap(a, b);
        const int ax = a % 3, az = a / 3, bx = b % 3, bz = b / 3, cx = c % 3, cz = c / 3;
        const int turn = (bx - ax) * (cz - az) - (bz - az) * (cx - ax);
        EXPECT_GT(turn, 0) << "triangle " << k;
    }
    // A strip over columns 1 to 2 of rows 1 to 2 only.
    EXPECT_EQ(tools::TdfGridStrip(3, 1, 2, 1, 2), (std::vector<std::uint16_t>{7, 4, 8, 5}));
}

TEST(FieldOctreeGolden, WriterAndFieldReaderAgreeWithTheHandMadeOctreeAndObjectTable)
{
    // One node: its box, list A with one pair, list B empty (none), one effect entry; the data
    // block holds the id-B counter.
    const Bytes image = Image(156, {
        Text(0, "MOT10001"), U32(8, 156),
        U32(16, 24),           // data block
        U32(20, 28),           // root node
        U32(24, 41),           // data block +0: id-B counter
        F32(28, -10), F32(32, 0), F32(36, -20),   // node +0: box min x, y, z
        F32(40, 10), F32(44, 5), F32(48, 20),     // node +12: box max x, y, z
        U32(28 + 80, 92),      // node +80: list A, from the node
        U32(28 + 88, 104),     // node +88: effect entries, from the node
        U32(120, 1),           // list A: count
        U32(124, 7), U32(128, 0x30),   // list A: block id, offset
        U32(132, 1),           // effects: count
        U32(136, 21),          // effect +0: effect set
        U32(140, 1),           // effect +4: active
        F32(144, 1), F32(148, 2), F32(152, 3),    // effect +8: position
    });
    tools::S_MOT_NODE_DESC root;
    root.box = {-10, 0, -20, 10, 5, 20};
    root.data[0] = tools::FieldBlockList({{7, 0x30}});
    root.data[2] = tools::FieldEffectList({{21, 1, {1, 2, 3}}});
    EXPECT_TRUE(SameBytes(image, tools::BuildMot(tools::FieldIdCounterBlock(41), {root})));

    CLoadedBlob blob(image, OnLoadMot);
    ASSERT_TRUE(blob.Loaded());
    uint8_t* b = blob.Data();
    const uint8_t* node = GetMotRoot(b);
    float boxMin[3], boxMax[3];
    ASSERT_TRUE(GetFieldNodeBox(node, boxMin, boxMax));
    EXPECT_EQ(boxMin[2], -20.0f);
    EXPECT_EQ(boxMax[1], 5.0f);
    uint32_t count = 0;
    const S_FIELD_BLOCK_ENTRY* a = GetFieldNodeList(b, node, kFieldNodeListA, count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(a[0].nBlockId, 7);
    EXPECT_EQ(a[0].nOffset, 0x30);
    EXPECT_EQ(GetFieldNodeList(b, node, kFieldNodeListB, count), nullptr);
    S_FIELD_EFFECT_ENTRY* e = GetFieldNodeEffects(b, node, count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(e[0].nEffectSet, 21u);
    EXPECT_EQ(e[0].afPosition[2], 3.0f);
    EXPECT_EQ(GetFieldIdCounterB(b), 41);

    // The object table: a count of 2 and two (id, key) pairs.
    const Bytes list = Image(36, {
        Text(0, "OLF10001"), U32(8, 36),
        U32(12, 16),           // table
        U32(16, 2),            // count
        U32(20, 100), U32(24, 0x11),   // object 0: id, key
        U32(28, 101), U32(32, 0x12),   // object 1: id, key
    });
    EXPECT_TRUE(SameBytes(list, tools::BuildOlf(tools::OlfObjectTable({{100, 0x11}, {101, 0x12}}))));
    CLoadedBlob olf(list, OnLoadOlf);
    ASSERT_TRUE(olf.Loaded());
    ASSERT_EQ(GetOlfEntryCount(olf.Data()), 2u);
    uint32_t id = 0, key = 0;
    GetOlfEntry(olf.Data(), 1, id, key);
    EXPECT_EQ(id, 101u);
    EXPECT_EQ(key, 0x12u);
    // A count beyond the table is cut to the pairs the block holds.
    Bytes longCount = list;
    longCount[16] = 200;
    CLoadedBlob cut(longCount, OnLoadOlf);
    ASSERT_TRUE(cut.Loaded());
    EXPECT_EQ(GetOlfEntryCount(cut.Data()), 2u);
}

TEST(ObjectListGolden, WriterAndLoaderAgreeWithTheHandMadeList)
{
    const Bytes image = Image(148, {
        Text(0, "ODF20001"), U32(8, 148),
        U32(12, 20),           // record table
        U32(24, 1),            // table +4: record count
        U32(28, 7),            // record +0: object id
        U32(32, 0x11),         // record +4: placement key
        U32(36, 3),            // record +8: state
        F32(80, 1), F32(100, 1), F32(120, 1), F32(128, 10), F32(136, 20), F32(140, 1),   // +52: transform
    });
    tools::S_ODF_RECORD_DESC record;
    record.nObjectId = 7;
    record.nPlacementKey = 0x11;
    record.nState = 3;
    record.transform[12] = 10;
    record.transform[14] = 20;
    EXPECT_TRUE(SameBytes(image, tools::BuildOdf({record})));

    g_CurrentMapNumbers = {};
    CLoadedBlob blob(image, OnLoadOdf, OnReleaseOdf);
    ASSERT_TRUE(blob.Loaded());
    uint8_t* b = blob.Data();
    uint8_t* table = GetOdfRecordTable(b);
    ASSERT_NE(table, nullptr);
    uint8_t* r = GetOdfRecord(table, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(At(b, r), 28u);
    EXPECT_EQ(ReadBlockWord(r), 7u);
    EXPECT_EQ(ReadBlockWord(r + 4), 0x11u);
    EXPECT_EQ(ReadBlockWord(r + 8), 1u) << "every record starts in state 1";
    float transform[16];
    std::memcpy(transform, r + 52, sizeof(transform));
    EXPECT_EQ(transform[12], 10.0f);
    EXPECT_EQ(transform[14], 20.0f);
    EXPECT_EQ(GetOdfRecord(table, 1), nullptr);
    EXPECT_EQ(GetOdfRecord(table, -1), nullptr);
}

TEST(ModelSetGolden, WriterAndLoaderAgreeWithTheHandMadeSet)
{
    const Bytes image = Image(56, {
        Text(0, "MPF20001"), U32(8, 56),
        U32(16, 20),           // model table
        U32(24, 2),            // table +4: count
        U32(28, 16), U32(32, 28),   // model records, from the table
        U16(36, 1), U32(40, 1), U32(44, 2),   // record 0: model 1, one texture: 2
        U16(48, 3), U32(52, 0),                // record 1: model 3, no texture
    });
    const std::vector<tools::S_MPF_MODEL_DESC> models = {{1, {2}}, {3, {}}};
    EXPECT_TRUE(SameBytes(image, tools::BuildMpf(models)));
    EXPECT_EQ(tools::MpfModelOffset(models, 1), 48u);

    CLoadedBlob blob(image, OnLoadMpf);
    ASSERT_TRUE(blob.Loaded());
    uint8_t* b = blob.Data();
    EXPECT_EQ(GetMpfModelCount(b), 2);
    EXPECT_EQ(At(b, GetMpfModel(b, 0)), 36u);
    EXPECT_EQ(At(b, GetMpfModel(b, 1)), 48u);
    EXPECT_EQ(GetMpfModel(b, 2), nullptr);
}

TEST(ObjectLinkGolden, WriterAndLoaderAgreeWithTheHandMadeBlock)
{
    const Bytes image = Image(20, {Text(0, "OLF10001"), U32(8, 20), U32(12, 16), U32(16, 0x04030201)});
    EXPECT_TRUE(SameBytes(image, tools::BuildOlf(Bytes{1, 2, 3, 4})));
    CLoadedBlob blob(image, OnLoadOlf);
    ASSERT_TRUE(blob.Loaded());
    EXPECT_EQ(At(blob.Data(), GetOlfTable(blob.Data())), 16u);
}

TEST(PlacementGolden, WriterAndLoaderAgreeWithTheHandMadeEntries)
{
    // Two entries under key 5; the first has a box, state keys and one part.
    const Bytes image = Image(224, {
        Text(0, "OPF10001"), U32(8, 224),
        U32(12, 16),           // entry table
        U32(20, 2),            // table +4: count
        U32(24, 5), U32(28, 24),    // pair 0: key, entry from the table
        U32(32, 5), U32(36, 120),   // pair 1
        F32(44, 1), F32(48, 2), F32(52, 3),   // entry 0 +4: first vector
        F32(56, 4), F32(60, 5), F32(64, 6),   // +16: second vector
        U32(68, 1),            // +28: type
        U32(96, 5), U32(100, 6),   // +56: keys of states 1 and 2
        U32(124, 1),           // +84: part count
        U32(128, 36), U32(132, 2),   // +88: part 0
        U32(136 + 28, 2),      // entry 1 +28: type
    });
    tools::S_OPF_ENTRY_DESC first, second;
    first.nKey = 5;
    first.boxMin = {1, 2, 3};
    first.boxMax = {4, 5, 6};
    first.stateKeys[0] = 5;
    first.stateKeys[1] = 6;
    first.parts.push_back({36, 2});
    second.nKey = 5;
    second.nType = 2;
    EXPECT_TRUE(SameBytes(image, tools::BuildOpf({first, second})));

    CLoadedBlob blob(image, OnLoadOpf);
    ASSERT_TRUE(blob.Loaded());
    uint8_t* b = blob.Data();
    EXPECT_EQ(At(b, FindOpfEntry(b, 5)), 136u) << "the later pair of a key wins";
    EXPECT_EQ(FindOpfEntry(b, 9), nullptr);
    const uint8_t* entry = b + 40;
    EXPECT_EQ(OpfEntry::GetStateKey(entry, 1), 5u);
    EXPECT_EQ(OpfEntry::GetStateKey(entry, 2), 6u);
    EXPECT_EQ(OpfEntry::GetStateKey(entry, 0), 0u);
    EXPECT_EQ(OpfEntry::GetStateKey(entry, 8), 0u);
    EXPECT_EQ(OpfEntry::GetPartCount(entry), 1u);
    ASSERT_NE(OpfEntry::GetPart(entry, 0), nullptr);
    EXPECT_EQ(ReadBlockWord(OpfEntry::GetPart(entry, 0)), 36u);
    EXPECT_EQ(OpfEntry::GetPart(entry, 1), nullptr);
    float lo[3], hi[3];
    OpfEntry::GetVectors(entry, lo, hi);
    EXPECT_EQ(lo[2], 3.0f);
    EXPECT_EQ(hi[0], 4.0f);
}

TEST(ObjectGroupGolden, WriterAndLoaderAgreeWithTheHandMadeGroups)
{
    const Bytes image = Image(48, {
        Text(0, "OGF10001"), U32(8, 48),
        U32(12, 16),           // entry list
        U32(20, 2),            // list +4: count
        U32(24, 16), U32(28, 24),   // entries, from the list
        U32(36, 0x00010007),   // entry 0 +4: id word
        U32(44, 0x00020008),   // entry 1 +4: id word
    });
    EXPECT_TRUE(SameBytes(image, tools::BuildOgf({{0x00010007, {}}, {0x00020008, {}}})));
    CLoadedBlob blob(image, OnLoadOgf);
    ASSERT_TRUE(blob.Loaded());
    uint8_t* b = blob.Data();
    EXPECT_EQ(At(b, COgfResource::FindEntry(b, 7)), 32u) << "only the low 16 bits of the id word count";
    EXPECT_EQ(At(b, COgfResource::FindEntry(b, 8)), 40u);
    EXPECT_EQ(COgfResource::FindEntry(b, 9), nullptr);
}

TEST(TerrainGridGolden, WriterAndReaderAgreeWithTheHandMadeGrid)
{
    // One coarse block, one cell of 4 units with corners 0, 1, 2, 3 units high.
    const Bytes image = Image(84, {
        Text(0, "TCF10001"), U32(8, 84),
        U32(16, 64000), U32(20, 64000),   // coarse cell sizes
        U32(24, 1), U32(28, 1),           // coarse rows, columns
        U32(32, 40),                      // height grid
        U32(36, 80),                      // coarse block (0, 0)
        U32(44, 4000), U32(48, 4000),     // grid +4, +8: cell sizes
        U32(52, 1), U32(56, 1),           // grid +12, +16: rows, columns
        U32(60, 0), U32(64, 1000), U32(68, 2000), U32(72, 3000),   // heights h(0,0) h(0,1) h(1,0) h(1,1)
        U32(76, 0),                       // split flag of cell (0, 0), padding
        Text(80, "BLK1"),
    });
    tools::S_TCF_DESC desc;
    desc.nCoarseRows = desc.nCoarseColumns = 1;
    desc.coarseBlocks = {Bytes{'B', 'L', 'K', '1'}};
    desc.nRows = desc.nColumns = 1;
    desc.heights = {0, 1000, 2000, 3000};
    desc.flags = {0};
    EXPECT_TRUE(SameBytes(image, tools::BuildTcf(desc)));

    CLoadedBlob blob(image, OnLoadTcf);
    ASSERT_TRUE(blob.Loaded());
    const CTerrainGrid grid(blob.Data());
    EXPECT_EQ(At(blob.Data(), grid.GetCell(0, 0)), 80u);
    EXPECT_EQ(grid.GetCell(64000, 0), nullptr);
    const CTerrainCellBlock cells = grid.GetCellBlock();
    int32_t corners[4];
    ASSERT_EQ(cells.GetCellCorners(1000, 1000, corners), 1);
    EXPECT_EQ(corners[0], 0);      // h(r, c)
    EXPECT_EQ(corners[1], 2000);   // h(r + 1, c)
    EXPECT_EQ(corners[2], 3000);   // h(r + 1, c + 1)
    EXPECT_EQ(corners[3], 1000);   // h(r, c + 1)
    int64_t normal[3];
    EXPECT_EQ(cells.GetHeight(2000, 2000, normal), 1000) << "y = x / 2 + z / 4 = 1.5, whole units";
}

TEST(ZoneTableGolden, WriterAndReaderAgreeWithTheHandMadeTable)
{
    const Bytes image = Image(100, {
        U32(16, 2),                                           // record count
        U32(20, 997), U32(28, 0), U32(44, 6), U32(56, 0),     // zone 997: environment 6
        U32(60, 1), U32(68, 1), U32(84, 2), U32(96, 3),       // zone 1: blocks 1, environment 2, objects 3
        U32(64, 7), U32(72, 9), U32(76, 11), U32(80, 12),     // its map: placement, object list, creation, type
        U32(88, 13), U32(92, 14),                             // terrain, further value
    });
    tools::S_ZONE_DESC one = {1, 1, 2, 3};
    one.nPlacement = 7;
    one.nObjectList = 9;
    one.nCreationValue = 11;
    one.nObjectType = 12;
    one.nTerrain = 13;
    one.nFurther = 14;
    EXPECT_TRUE(SameBytes(image, tools::BuildZoneTable({{997, 0, 6, 0}, one})));
    S_ZONE_RECORD record = {};
    ASSERT_TRUE(FindZoneRecord(image.data(), static_cast<uint32_t>(image.size()), 1, record));
    EXPECT_EQ(record.nTerrainBlockSet, 1u);
    EXPECT_EQ(record.nEnvironment, 2u);
    EXPECT_EQ(record.nObjectBlockSet, 3u);
    EXPECT_EQ(record.nPlacement, 7u);
    EXPECT_EQ(record.nObjectList, 9u);
    EXPECT_EQ(record.nCreationValue, 11u);
    EXPECT_EQ(record.nObjectType, 12u);
    EXPECT_EQ(record.nTerrain, 13u);
    EXPECT_EQ(record.nFurther, 14u);
    ASSERT_TRUE(FindZoneRecord(image.data(), static_cast<uint32_t>(image.size()), 997, record));
    EXPECT_EQ(record.nEnvironment, 6u);
    EXPECT_FALSE(FindZoneRecord(image.data(), static_cast<uint32_t>(image.size()), 2, record));
    EXPECT_EQ(GetZoneRecordCount(image.data(), 99), 1u) << "a count past the end is cut to what fits";
}

TEST(ZoneTableGolden, TheHeaderWordAtTwelveCarriesTheZonesWaterLevel)
{
    const Bytes image = Image(60, {
        F32(12, 1648.5f), // water level
        U32(16, 1),       // record count
        U32(20, 1),       // zone 1
    });
    EXPECT_TRUE(SameBytes(image, tools::BuildZoneTable({{1, 0, 0, 0}}, 1648.5f)));
    EXPECT_FLOAT_EQ(GetZoneWaterLevel(image.data(), static_cast<uint32_t>(image.size())), 1648.5f);
    // Without the word: no water.
    EXPECT_EQ(GetZoneWaterLevel(image.data(), 15), 0.0f);
    EXPECT_EQ(GetZoneWaterLevel(nullptr, 60), 0.0f);
    EXPECT_EQ(GetZoneWaterLevel(tools::BuildZoneTable({{1, 0, 0, 0}}).data(), 60), 0.0f);
}

// A table that holds something else in the word (not a number, a huge value, integer bits) must
// not switch water on at a garbage height: only a finite height within the world's range counts.
TEST(ZoneTableGolden, AWaterWordOutsideTheWorldsHeightsGivesNoWater)
{
    const struct {
        uint32_t bits;
        float level;
        const char* what;
    } cases[] = {
        {0x44CE1000u, 1648.5f, "a height"},
        {0xC9F42400u, -2000000.0f, "deep, within the range"},
        {0x7FC00000u, 0.0f, "not a number"},
        {0xFFC00001u, 0.0f, "a negative NaN"},
        {0x7F800000u, 0.0f, "infinity"},
        {0xFF800000u, 0.0f, "minus infinity"},
        {0x7F7FFFFFu, 0.0f, "the largest float"},
        {0x4B000000u, 0.0f, "8388608 units, beyond the thousandths"},
        {0xCB000000u, 0.0f, "-8388608 units"},
    };
    for (const auto& c : cases) {
        Bytes image = tools::BuildZoneTable({{1, 0, 0, 0}});
        std::memcpy(image.data() + 12, &c.bits, 4);
        EXPECT_EQ(GetZoneWaterLevel(image.data(), static_cast<uint32_t>(image.size())), c.level) << c.what;
    }
}

}  // namespace CALYXO_TEST_FILE
