/*
 * Makes the mutation formats for the field's binary blocks, each a small well-formed seed from the
 * data writers, the byte ranges worth changing and a run callback. For the block kinds made
 * through Field, the callback hands the case's bytes to the program's load callback and, only if
 * that accepts them, a walker follows the offsets and counts through the program's accessors. The
 * walkers read what those accessors return, so that a pointer or count leading out of the block
 * shows as a fault. The placed objects and the zone table have run callbacks of their own, since
 * the first needs two blocks and the second is read without a load step. Two globals are set for
 * the length of a case and put back after it: the current map numbers and the placed objects'
 * resource source.
 */
#include "RobustnessFormats.h"

#include "Client/Data/Formats/OgfEntry.h"
#include "Client/Data/Formats/FieldTree.h"
#include "Client/Data/Formats/TerrainGrid.h"
#include "Client/Data/Resources/TypedResources.h"
#include "Client/Data/Formats/ZoneTable.h"
#include "Client/Visual/Field/MapObjects.h"
#include "Client/Visual/Field/PlacedObjectResources.h"
#include "tools/DataWriters/World/FieldDataWriters.h"
#include "tools/DataWriters/Models/ObjectGeometryWriter.h"

#include <set>
#include <string>

namespace robust {

namespace {

// Reads a byte at p, so that a pointer past the input faults.
volatile uint8_t g_sink;
// The volatile sink keeps the compiler from dropping the reads. Null is skipped, so walkers can
// pass on an accessor's "not found" unchecked, and n = 0 reads nothing.
void Touch(const uint8_t* p, size_t n = 1)
{
    if (p)
        for (size_t i = 0; i < n; ++i)
            g_sink = p[i];
}

// The 4-byte words of a seed worth mutating: every word of its first `words` words.
std::vector<SField> Words(const Bytes& b, size_t words)
{
    std::vector<SField> fields;
    // Fields begin at word 2, so bytes 0 to 7 stay as the writer made them. The second condition
    // keeps a field whole within the seed: in 30 bytes the last one is at offset 24, as 28 to 31
    // would run over the end.
    for (size_t i = 2; i < words && 4 * i + 4 <= b.size(); ++i)
        fields.push_back({static_cast<uint32_t>(4 * i), 4, false});
    return fields;
}

// Runs the load callback on the case's bytes in place, then the walk, then the release.
void RunBlob(uint8_t* p, size_t n, ResourceBlobLoadFn load, ResourceBlobReleaseFn release,
             void (*walk)(uint8_t* block), SCaseResult& result)
{
    S_RESOURCE_BLOB blob = {1, static_cast<uint32_t>(n), p, release, nullptr};
    result.accepted = load(blob);
    // A refused block is neither walked nor released; an accepted one is released only after the
    // walk has finished reading it.
    if (!result.accepted)
        return;
    walk(p);
    if (release)
        release(blob);
}

void WalkMotNode(uint8_t* block, uint8_t* node, int depth)
{
    // A mutated child link can lead back to an ancestor, so the descent stops below depth 100
    // instead of recursing until the stack runs out.
    if (!node || depth > 100)
        return;
    Touch(node, kMotNodeSize);
    for (int i = 0; i < 3; ++i)
        Touch(GetMotNodeData(block, node, i));
    // The field task's reading of the node: box, block lists and effect entries.
    float boxMin[3], boxMax[3];
    GetFieldNodeBox(node, boxMin, boxMax);
    for (uint32_t which : {kFieldNodeListA, kFieldNodeListB}) {
        uint32_t count = 0;
        // The accessor gives the list and its count together, and the whole extent it reports is
        // read, so a count too large for the block shows here.
        const S_FIELD_BLOCK_ENTRY* list = GetFieldNodeList(block, node, which, count);
        Touch(reinterpret_cast<const uint8_t*>(list), count * sizeof(S_FIELD_BLOCK_ENTRY));
    }
    uint32_t effects = 0;
    S_FIELD_EFFECT_ENTRY* entries = GetFieldNodeEffects(block, node, effects);
    Touch(reinterpret_cast<const uint8_t*>(entries), effects * sizeof(S_FIELD_EFFECT_ENTRY));
    for (int i = 0; i < 8; ++i)
        WalkMotNode(block, GetMotChild(block, node, i), depth + 1);
}

// A sub mesh is a 48-byte head followed by 16-bit values, their count in the head at offset 20: a
// count of 3 reads 6 bytes from offset 48.
void WalkTdfSubMesh(uint8_t* subMesh)
{
    if (!subMesh)
        return;
    Touch(subMesh, 48);
    Touch(subMesh + 48, size_t(ReadBlockWord(subMesh + 20)) * 2);
}

// A vertex block is a 12-byte head with the count at offset 8, then 36 bytes a vertex: 3 vertices
// end at byte 120.
void WalkTdfVertices(uint8_t* vertices)
{
    if (!vertices)
        return;
    Touch(vertices, 12);
    Touch(vertices + 12, size_t(ReadBlockWord(vertices + 8)) * 36);
}

void WalkTdf(uint8_t* block)
{
    for (int32_t k = 0; k < GetTdfMeshCount(block); ++k) {
        uint8_t* node = GetTdfMeshNode(block, k);
        if (!node)
            continue;
        // The fixed part of a mesh node is 68 bytes. The words at 44 to 60 lead to other parts of
        // the block, the word at 64 counts the sub mesh words that follow from 68 on.
        Touch(node, 68);
        WalkTdfVertices(BlockWordTarget(block, node + 44));
        // The vertex block at 48 is visited only when the list at 52 resolves. That list has its
        // count at 4 and its sub mesh words from 8.
        if (uint8_t* list = BlockWordTarget(block, node + 52)) {
            WalkTdfVertices(BlockWordTarget(block, node + 48));
            // Read as signed, so a count with the top bit set walks nothing.
            const int32_t count = static_cast<int32_t>(ReadBlockWord(list + 4));
            for (int32_t i = 0; i < count; ++i)
                WalkTdfSubMesh(BlockWordTarget(block, list + 8 + 4 * i));
        }
        Touch(BlockWordTarget(block, node + 56));
        Touch(BlockWordTarget(block, node + 60));
        const uint32_t m = ReadBlockWord(node + 64);
        for (uint32_t i = 0; i < m; ++i)
            WalkTdfSubMesh(BlockWordTarget(block, node + 68 + 4 * i));
    }
}

void WalkOdf(uint8_t* block)
{
    uint8_t* table = GetOdfRecordTable(block);
    // The loop has no count of its own: it ends at the first index for which the accessor returns
    // null.
    for (int32_t i = 0; uint8_t* r = GetOdfRecord(table, i); ++i)
        Touch(r, kOdfRecordSize);
}

void WalkMpf(uint8_t* block)
{
    // A model has its word count at offset 4 and the words from offset 8, so a count of 2 reads
    // bytes 8 to 15.
    for (int32_t i = 0; i < GetMpfModelCount(block); ++i)
        if (uint8_t* model = GetMpfModel(block, i))
            Touch(model + 8, size_t(ReadBlockWord(model + 4)) * 4);
}

void WalkOpf(uint8_t* block)
{
    // The seed holds keys 1 and 2; the others make the lookup search for keys it does not hold.
    for (uint32_t key : {0u, 1u, 2u, 3u, 4u, 0xFFFFFFFFu})
        if (const uint8_t* e = FindOpfEntry(block, key)) {
            for (int s = 0; s <= 8; ++s)
                (void)OpfEntry::GetStateKey(e, s);
            // Asks for one part before the first and one past the last as well. The cap of 64
            // keeps a huge mutated count from stalling the case.
            for (int32_t i = -1; i <= static_cast<int32_t>(OpfEntry::GetPartCount(e) > 64 ? 64 : OpfEntry::GetPartCount(e)); ++i)
                Touch(OpfEntry::GetPart(e, i), kOpfPartSize);
            // The last part is asked for directly, as the capped loop may not reach it: with 100
            // parts the loop stops at index 64 and this reads 99. With no parts the index is -1.
            const int32_t last = static_cast<int32_t>(OpfEntry::GetPartCount(e)) - 1;
            Touch(OpfEntry::GetPart(e, last), kOpfPartSize);
        }
}

void WalkOgf(uint8_t* block)
{
    for (uint16_t id : {0, 1, 2, 7, 0xFFFF})
        Touch(COgfResource::FindEntry(block, id), 6);
}

// The object holders' reads of a geometry entry: shapes, every group's elements and values.
void WalkOgfGeometry(uint8_t* block)
{
    for (uint16_t id : {7, 8}) {
        // The entry is used without a check that it was found, so its accessors also meet a
        // missing id.
        const COgfEntry entry = COgfEntry::Find(block, id);
        int32_t shapes[8];
        (void)entry.GetShapeTable(shapes);
        for (int32_t group = 0; group <= 8; ++group) {
            const int32_t count = entry.GetElementCount(group);
            // Indices run from -1 to the count itself, one beyond each end, with the same cap of
            // 64 against huge counts.
            for (int32_t i = -1; i <= (count > 64 ? 64 : count); ++i) {
                S_OGF_ELEMENT element;
                // The element is a local copy, so a bad offset faults inside CopyElement and not
                // in the Touch.
                if (entry.CopyElement(i, group, &element))
                    Touch(reinterpret_cast<const uint8_t*>(&element), sizeof(element));
                for (int32_t slot = 0; slot <= 8; ++slot)
                    (void)entry.GetElementValue(i, group, slot);
            }
        }
    }
}

void WalkOlf(uint8_t* block)
{
    Touch(GetOlfTable(block));
    const uint32_t count = GetOlfEntryCount(block);
    // The count comes from the block and is not capped here; the id and key are dropped, as only
    // the reads behind them matter.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id, key;
        GetOlfEntry(block, i, id, key);
    }
}

void WalkMot(uint8_t* block)
{
    Touch(GetMotDataBlock(block));
    (void)GetFieldIdCounterB(block);
    WalkMotNode(block, GetMotRoot(block), 0);
}

void WalkTcf(uint8_t* block)
{
    const CTerrainGrid grid(block);
    const CTerrainCellBlock cells = grid.GetCellBlock();
    int64_t normal[3];
    int32_t corners[4];
    // Positions near the origin, far outside the small seed grid, negative, and at the largest
    // int, where cell arithmetic is most likely to overflow.
    for (int32_t x : {0, 999, 4000, 7999, 64000, 2147483647, -1})
        for (int32_t z : {0, 1000, 4000, 9999, 2147483647, -5}) {
            (void)cells.GetHeight(x, z, normal);
            (void)cells.GetCellCorners(x, z, corners);
            Touch(grid.GetCell(x, z));
        }
    // The two segments cross the height range downwards in opposite horizontal directions, so
    // cells are stepped through both ways; the ray is nearly level.
    S_TERRAIN_POINT hit;
    (void)cells.IntersectSegment({1, 50, 1}, {30, -50, 20}, hit);
    (void)cells.IntersectSegment({30, 50, 20}, {1, -50, 1}, hit);
    (void)cells.IntersectRay({{2, 10, 2}, {0.7071f, -0.1f, 0.7f}}, hit);
}

// No model loads: the placed objects read their model records and texture words, then stop.
class CNoPlacedModels : public IPlacedObjectResources {
public:
    bool AcquireModel(uint32_t, CResourceRef&) override { return false; }
    bool AcquireTexture(uint32_t, int, CResourceRef&) override { return false; }
    qel2::CDX9TexContext* CreateTextureSet(uint32_t) override { return nullptr; }
    bool AcquireRenderState(uint32_t, CResourceRef&) override { return false; }
    int GetTextureLevel() const override { return 0; }
};

// What the placed objects read of a model set: each part of a placement names a model record by
// its offset in the set, and the record counts its texture words. One placement per offset: every
// record of the seed, the last words of the block, its end, and far beyond.
SFormat PlacedFormat()
{
    const std::vector<tools::S_MPF_MODEL_DESC> models = {{1, {2, 3}}, {2, {}}, {3, {4}}};
    const Bytes mpf = tools::BuildMpf(models);
    const uint32_t size = static_cast<uint32_t>(mpf.size());
    std::vector<tools::S_OPF_ENTRY_DESC> entries;
    for (uint32_t offset : {tools::MpfModelOffset(models, 0), tools::MpfModelOffset(models, 1),
                            tools::MpfModelOffset(models, 2), size - 8, size - 4, size, 0x7FFFFFF0u}) {
        tools::S_OPF_ENTRY_DESC e;
        // Keys run from 1 without gaps, which lets the run callback visit the placements by
        // counting from 1 to 7.
        e.nKey = static_cast<uint32_t>(entries.size() + 1);
        e.boxMax = {1.0f, 1.0f, 1.0f};
        e.nType = 7;
        e.parts.push_back({offset, 3});
        entries.push_back(e);
    }
    const Bytes opf = tools::BuildOpf(entries);
    SFormat f;
    f.name = "placed";
    f.seeds.push_back({mpf, Words(mpf, size / 4)});
    f.run = [opf, count = entries.size()](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        S_RESOURCE_BLOB blob = {1, static_cast<uint32_t>(n), p, nullptr, nullptr};
        result.accepted = OnLoadMpf(blob);
        if (!result.accepted)
            return;
        // Only the model set is mutated. The placements are copied afresh for each case because
        // the load gets a writable pointer to them.
        Bytes placements = opf;
        S_RESOURCE_BLOB opfBlob = {2, static_cast<uint32_t>(placements.size()), placements.data(), nullptr, nullptr};
        if (!OnLoadOpf(opfBlob))
            return;
        CNoPlacedModels resources;
        // The source installed here is a local object, so the previous one must be put back before
        // this callback returns; no return may be added between the two calls.
        IPlacedObjectResources* previous = SetPlacedObjectResources(&resources);
        for (uint32_t key = 1; key <= count; ++key) {
            const uint8_t* entry = FindOpfEntry(placements.data(), key);
            if (!entry)
                continue;
            S_OBJECT_RECORD record = {};
            record.nObjectId = key;
            // Steps of 5 set elements 0, 5, 10 and 15, the diagonal of a 4 by 4 matrix, which
            // gives an identity transform.
            for (int i = 0; i < 16; i += 5)
                record.afTransform[i] = 1.0f;
            CMapObjects::BuildFromEntry(p, entry, record, true, false);
            CMapObjects::ReleaseObjectRecord(record);
        }
        SetPlacedObjectResources(previous);
    };
    return f;
}

SFormat Field(const char* name, Bytes seed, size_t words, ResourceBlobLoadFn load, ResourceBlobReleaseFn release,
              void (*walk)(uint8_t*))
{
    SFormat f;
    f.name = name;
    f.seeds.push_back({seed, Words(seed, words)});
    f.run = [load, release, walk](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        // Set before the load and zeroed after the walk, so that every case starts from the same
        // map numbers and leaves none behind for other formats.
        g_CurrentMapNumbers = {1, 1, 0, 0, 0};
        RunBlob(p, n, load, release, walk, result);
        g_CurrentMapNumbers = {};
    };
    return f;
}

} // namespace

std::vector<SFormat> FieldFormats()
{
    tools::S_MOT_NODE_DESC root, a, b;
    // Child slots 0 and 5 name nodes 1 and 2 of the list given to BuildMot, a and b. Between them
    // these fill all three data slots that WalkMotNode reads.
    root.children[0] = 1;
    root.children[5] = 2;
    root.box = {0, 0, 0, 10, 10, 10};
    a.data[0] = tools::FieldBlockList({{1, 2}, {3, 4}});
    a.data[1] = tools::FieldBlockList({{5, 6}});
    b.data[2] = tools::FieldEffectList({{1, 1, {1, 2, 3}}});
    tools::S_TDF_MESH_DESC mesh;
    mesh.verticesA.assign(3, {});
    mesh.verticesB.assign(2, {});
    mesh.subMeshes.push_back({1, {0, 1, 2}});
    mesh.secondList.push_back({2, {2, 1, 0}});
    tools::S_OPF_ENTRY_DESC entry;
    entry.nKey = 1;
    entry.stateKeys[1] = 2;
    entry.parts.push_back({28, 0});
    tools::S_OPF_ENTRY_DESC second = entry;
    second.nKey = 2;
    tools::S_TCF_DESC grid;
    grid.nCoarseRows = grid.nCoarseColumns = 1;
    grid.coarseBlocks = {Bytes(4, 1)};
    grid.nRows = 3;
    grid.nColumns = 2;
    // Three rows by two columns of cells take 4 x 3 = 12 corner heights, but one flag for each
    // cell, so 6.
    grid.heights = {0, 1000, 2000, 0, -1000, 500, 4000, 0, 0, 300, 300, 300};
    grid.flags = {0, 1, 2, 1, 0, 1};

    tools::ObjectGeometryEntry geometry;
    geometry.id = 7;
    geometry.shapes[1] = 3;
    geometry.groups[0].resize(2);
    geometry.groups[3].resize(1);
    geometry.groups[5].resize(1);

    // The number after each seed is the word limit for Words: 90 allows fields from byte 8 up to
    // byte 356, as far as the seed reaches. In the first ogf seed, id 0x10007 has the same low 16
    // bits as id 7, which WalkOgf looks up.
    std::vector<SFormat> formats = {
        Field("mot", tools::BuildMot(tools::FieldIdCounterBlock(9), {root, a, b}), 90, OnLoadMot, nullptr, WalkMot),
        Field("tdf", tools::BuildTdf({mesh, mesh}), 80, OnLoadTdf, OnReleaseTdf, WalkTdf),
        Field("odf", tools::BuildOdf({{}, {}}), 10, OnLoadOdf, OnReleaseOdf, WalkOdf),
        Field("mpf", tools::BuildMpf({{1, {2, 3}}, {2, {}}}), 20, OnLoadMpf, nullptr, WalkMpf),
        Field("olf", tools::BuildOlf(tools::OlfObjectTable({{1, 2}, {3, 4}})), 9, OnLoadOlf, nullptr, WalkOlf),
        Field("opf", tools::BuildOpf({entry, second}), 60, OnLoadOpf, nullptr, WalkOpf),
        Field("ogf", tools::BuildOgf({{7, Bytes(4, 0)}, {0x10007, {}}}), 16, OnLoadOgf, nullptr, WalkOgf),
        Field("ogf geometry", tools::BuildOgf({{7, tools::ObjectGeometryEntryTail(geometry)}, {8, {}}}), 200, OnLoadOgf,
              nullptr, WalkOgfGeometry),
        Field("tcf", tools::BuildTcf(grid), 16, OnLoadTcf, nullptr, WalkTcf),
    };
    SFormat zones;
    zones.name = "zonetable";
    const Bytes table = tools::BuildZoneTable({{1, 2, 3, 4}, {997, 0, 0, 0}});
    zones.seeds.push_back({table, {{16, 4, false}}});
    zones.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        S_ZONE_RECORD record = {};
        result.accepted = GetZoneRecordCount(p, static_cast<uint32_t>(n)) != 0;
        // The lookups run even when the count is 0, so a refused table is searched too. Zones 1
        // and 997 begin the seed's two rows, 0 and 0xFFFF do not.
        for (uint16_t zone : {0, 1, 997, 0xFFFF})
            (void)FindZoneRecord(p, static_cast<uint32_t>(n), zone, record);
    };
    formats.push_back(zones);
    formats.push_back(PlacedFormat());
    return formats;
}

} // namespace robust
