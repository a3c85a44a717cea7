#include "tools/DataBuilder/World/SampleField.h"

#include "Client/Data/Formats/TerrainGrid.h"
#include "tools/DataBuilder/Effects/SampleEffectTables.h"
#include "tools/DataBuilder/World/SampleField997.h"
#include "tools/DataBuilder/World/SampleField998.h"
#include "tools/DataBuilder/World/SampleFieldTerrain.h"
#include "tools/DataBuilder/Characters/SampleModels.h"
#include "tools/DataBuilder/World/SampleVillage.h"
#include "tools/DataBuilder/World/SampleVillageModels.h"
#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/World/CollisionMeshWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tools {

namespace {

constexpr std::uint32_t kMot = 0x02010001;
constexpr std::uint32_t kTdf = 0x02020001;
constexpr std::uint32_t kOdf = 0x02040001;
constexpr std::uint32_t kMpf = 0x02050001;
constexpr std::uint32_t kZoneTable = 0x02080001;
constexpr std::uint32_t kOlf = 0x020A0001;
constexpr std::uint32_t kOpf = 0x020C0001;
constexpr std::uint32_t kOgf = 0x020E0001;
constexpr std::uint32_t kTcf = 0x020F0001;
constexpr std::uint32_t kMainCollision = 0x02090001;
constexpr std::uint32_t kSecondCollision = 0x02060001;
constexpr std::uint32_t kFirstObjectId = 0x5001;

// A hole in the grid, far out where nothing is drawn or walked.
constexpr std::uint32_t kHoleRow = 5, kHoleColumn = 5;
// The coarse grid's blocks: 32 x 32 cells.
constexpr std::uint32_t kCoarseSize = 32 * kSampleFieldCell;
// The heights of the octree's boxes (units): below the lake's bed to above the hill's trees.
constexpr float kTreeLow = 1400.0f, kTreeHigh = 2900.0f;

float GroundUnits(float x, float z)
{
    return SampleFieldGroundAt(static_cast<std::int32_t>(x * 1000), static_cast<std::int32_t>(z * 1000)) / 1000.0f;
}

// The object's transform: turned so that the model's +z faces its front, scaled, placed.
std::array<float, 16> Transform(const S_SAMPLE_FIELD_OBJECT& o)
{
    const float s = o.fScale;
    return {{o.fFrontZ * s, 0, -o.fFrontX * s, 0, 0, s, 0, 0, o.fFrontX * s, 0, o.fFrontZ * s, 0, o.fX, o.fY, o.fZ, 1}};
}

// The record's box: the placement's box carried through the transform, its middle and half
// diagonal.
std::array<float, 10> RecordBox(const std::array<float, 3>& lo, const std::array<float, 3>& hi, const std::array<float, 16>& t)
{
    std::array<float, 10> box{{1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f}};
    for (int corner = 0; corner < 8; ++corner) {
        const float p[3] = {(corner & 1) ? hi[0] : lo[0], (corner & 2) ? hi[1] : lo[1], (corner & 4) ? hi[2] : lo[2]};
        for (int c = 0; c < 3; ++c) {
            const float v = p[0] * t[c] + p[1] * t[4 + c] + p[2] * t[8 + c] + t[12 + c];
            box[c] = std::min(box[c], v);
            box[3 + c] = std::max(box[3 + c], v);
        }
    }
    float d2 = 0.0f;
    for (int c = 0; c < 3; ++c) {
        box[6 + c] = (box[c] + box[3 + c]) * 0.5f;
        d2 += (box[3 + c] - box[c]) * (box[3 + c] - box[c]);
    }
    box[9] = std::sqrt(d2) * 0.5f;
    return box;
}

// Two triangles over the quad (corners in order around it) at height y; walls marks the outer
// sides as wall sides.
void AddQuad(S_COLLISION_PIECE_DESC& p, const std::array<std::array<float, 2>, 4>& c, float y, std::uint8_t kind,
             std::uint16_t surface, bool walls)
{
    const std::uint16_t b = static_cast<std::uint16_t>(p.vertices.size());
    for (const auto& corner : c)
        p.vertices.push_back({corner[0], y, corner[1]});
    S_COLLISION_TRIANGLE_DESC t;
    t.nKind = kind;
    t.nSurfaceId = surface;
    t.vertices = {b, static_cast<std::uint16_t>(b + 2), static_cast<std::uint16_t>(b + 1)};
    t.nWalls = walls ? 6 : 0;
    p.triangles.push_back(t);
    t.vertices = {b, static_cast<std::uint16_t>(b + 3), static_cast<std::uint16_t>(b + 2)};
    t.nWalls = walls ? 3 : 0;
    p.triangles.push_back(t);
}

std::array<std::array<float, 2>, 4> Rect(float x0, float z0, float x1, float z1)
{
    return {{{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}}};
}

S_COLLISION_PIECE_DESC FieldPiece(std::int16_t index)
{
    S_COLLISION_PIECE_DESC p;
    p.nIndex = index;
    p.nDepth = 5;
    p.origin = {kSampleFieldMiddleX - kSampleFieldFineHalf, 1400.0f, kSampleFieldMiddleZ - kSampleFieldFineHalf};
    p.extent = {2.0f * kSampleFieldFineHalf, 1600.0f, 2.0f * kSampleFieldFineHalf};
    return p;
}

// The field's main collision: piece 0 a deck (kind 3) 10 units above the ground beside the
// first run's place, off the talkers' paths (the deck is not drawn, so nobody should be seen
// standing on it); piece 8, what those on the terrain meet: the walled footprints of the houses,
// carts and stalls, each at the lowest ground under it.
Bytes SampleMainCollision(const std::vector<S_SAMPLE_FIELD_OBJECT>& objects)
{
    S_COLLISION_PIECE_DESC decks = FieldPiece(0);
    AddQuad(decks, Rect(kSampleDeckX - 200, kSampleDeckZ - 200, kSampleDeckX + 200, kSampleDeckZ + 200),
            GroundUnits(kSampleDeckX, kSampleDeckZ) + 10.0f, 3, 1, false);
    S_COLLISION_PIECE_DESC ground = FieldPiece(8);
    for (const S_SAMPLE_FIELD_OBJECT& o : objects) {
        std::array<std::array<float, 2>, 4> corners;
        if (!SampleFieldFootprint(o, corners))
            continue;
        float low = o.fY;
        for (const auto& c : corners)
            low = std::min(low, GroundUnits(c[0], c[1]));
        AddQuad(ground, corners, low, 0, 2, true);
    }
    return BuildCollisionMesh({decks, ground});
}

// The object block set: the lakeside landing's walled crate stack.
Bytes SampleObjectCollision()
{
    const float x = kSampleThirdRunX + 260.0f, z = kSampleThirdRunZ + 220.0f;
    S_COLLISION_PIECE_DESC landing = FieldPiece(8);
    AddQuad(landing, Rect(x - 60, z - 60, x + 60, z + 60), GroundUnits(x, z), 0, 3, true);
    return BuildCollisionMesh({landing});
}

// The placement octree over the terrain's pieces: a node per square of pieces, split in four
// down to single pieces. Each node lists the pieces it holds (list B) and the objects standing
// on its square (list A, those with field nodes), and its box covers its children's and its
// objects' boxes.
class COctreeBuilder {
public:
    COctreeBuilder(const std::vector<S_SAMPLE_TERRAIN_PIECE>& pieces, const std::vector<std::array<float, 10>>& objectBoxes)
        : m_Pieces(pieces), m_ObjectBoxes(objectBoxes)
    {
    }

    std::vector<S_MOT_NODE_DESC> Build(const std::vector<std::vector<S_FIELD_EFFECT_DESC>>& pointsPerPiece)
    {
        m_pPoints = &pointsPerPiece;
        m_Placed.assign(m_ObjectBoxes.size(), false);
        m_Nodes.clear();
        Node(kSampleFieldMiddleX - kSampleFieldCoarseHalf, kSampleFieldMiddleZ - kSampleFieldCoarseHalf,
             kSampleFieldMiddleX + kSampleFieldCoarseHalf, kSampleFieldMiddleZ + kSampleFieldCoarseHalf);
        return m_Nodes;
    }

private:
    int Node(float x0, float z0, float x1, float z1)
    {
        const int index = static_cast<int>(m_Nodes.size());
        m_Nodes.emplace_back();
        std::array<float, 6> box = {x0, kTreeLow, z0, x1, kTreeHigh, z1};
        // A piece whose square is this one's ends the split.
        int piece = -1;
        for (std::size_t i = 0; i < m_Pieces.size(); ++i)
            if (std::fabs(m_Pieces[i].x0 - x0) < 1.0f && std::fabs(m_Pieces[i].z0 - z0) < 1.0f &&
                std::fabs(m_Pieces[i].x1 - x1) < 1.0f && std::fabs(m_Pieces[i].z1 - z1) < 1.0f)
                piece = static_cast<int>(i);
        std::vector<std::array<std::int32_t, 2>> listA;
        if (piece >= 0) {
            m_Nodes[index].data[1] = FieldBlockList({{1, piece}});
            if (!(*m_pPoints)[piece].empty())
                m_Nodes[index].data[2] = FieldEffectList((*m_pPoints)[piece]);
            for (std::size_t o = 0; o < m_ObjectBoxes.size(); ++o) {
                const auto& b = m_ObjectBoxes[o];
                if (m_Placed[o] || b[6] < x0 || b[6] >= x1 || b[8] < z0 || b[8] >= z1)
                    continue;
                m_Placed[o] = true;
                listA.push_back({static_cast<std::int32_t>(kFirstObjectId + o), 0});
                for (int c = 0; c < 3; ++c) {
                    box[c] = std::min(box[c], b[c]);
                    box[3 + c] = std::max(box[3 + c], b[3 + c]);
                }
            }
            if (!listA.empty())
                m_Nodes[index].data[0] = FieldBlockList(listA);
        } else {
            // Halves along both axes, on the pieces' lattice.
            const bool tile = x1 - x0 < kSampleCoarsePieceSize + 1.0f && z1 - z0 < kSampleCoarsePieceSize + 1.0f;
            const float xm = Split(x0, x1, tile), zm = Split(z0, z1, tile);
            const float xs[3] = {x0, xm, x1}, zs[3] = {z0, zm, z1};
            int child = 0;
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j) {
                    if (xs[i + 1] - xs[i] < 1.0f || zs[j + 1] - zs[j] < 1.0f || !HasPiece(xs[i], zs[j], xs[i + 1], zs[j + 1]))
                        continue;
                    const int c = Node(xs[i], zs[j], xs[i + 1], zs[j + 1]);
                    m_Nodes[index].children[child++] = c;
                    for (int k = 0; k < 3; ++k) {
                        box[k] = std::min(box[k], m_Nodes[c].box[k]);
                        box[3 + k] = std::max(box[3 + k], m_Nodes[c].box[3 + k]);
                    }
                }
        }
        m_Nodes[index].box = box;
        return index;
    }

    // The split between a and b: the edge of the pieces' lattice nearest the middle, on whole
    // coarse pieces until the square is a single one, then on fine ones (b: no split).
    static float Split(float a, float b, bool tile)
    {
        const float mid = (a + b) * 0.5f;
        const float step = tile ? kSampleFinePieceSize : kSampleCoarsePieceSize;
        float best = b;
        for (float e = a + step; e < b - 1.0f; e += step)
            if (std::fabs(e - mid) < std::fabs(best - mid))
                best = e;
        return best;
    }

    bool HasPiece(float x0, float z0, float x1, float z1) const
    {
        for (const S_SAMPLE_TERRAIN_PIECE& p : m_Pieces)
            if (p.x0 >= x0 - 1.0f && p.x1 <= x1 + 1.0f && p.z0 >= z0 - 1.0f && p.z1 <= z1 + 1.0f)
                return true;
        return false;
    }

    const std::vector<S_SAMPLE_TERRAIN_PIECE>& m_Pieces;
    const std::vector<std::array<float, 10>>& m_ObjectBoxes;
    const std::vector<std::vector<S_FIELD_EFFECT_DESC>>* m_pPoints = nullptr;
    std::vector<bool> m_Placed;
    std::vector<S_MOT_NODE_DESC> m_Nodes;
};

} // namespace

S_TCF_DESC SampleFieldGrid()
{
    S_TCF_DESC d;
    d.nCoarseSizeX = d.nCoarseSizeZ = kCoarseSize;
    d.nCoarseRows = kSampleFieldRows * kSampleFieldCell / kCoarseSize;
    d.nCoarseColumns = kSampleFieldColumns * kSampleFieldCell / kCoarseSize;
    d.nCellSizeX = d.nCellSizeZ = kSampleFieldCell;
    d.nRows = kSampleFieldRows;
    d.nColumns = kSampleFieldColumns;
    d.heights.reserve(std::size_t(kSampleFieldRows + 1) * (kSampleFieldColumns + 1));
    for (std::uint32_t r = 0; r <= kSampleFieldRows; ++r)
        for (std::uint32_t c = 0; c <= kSampleFieldColumns; ++c)
            d.heights.push_back(SampleTerrainCorner(r, c));
    // The drawn ground is split along the (x0, z0)-(x1, z1) diagonal as the strips draw it; out
    // where the ground is level, the cells alternate.
    const float cell = kSampleFieldCell / 1000.0f;
    for (std::uint32_t r = 0; r < kSampleFieldRows; ++r)
        for (std::uint32_t c = 0; c < kSampleFieldColumns; ++c) {
            const float x = r * cell, z = c * cell;
            const bool drawn = std::fabs(x + cell * 0.5f - kSampleFieldMiddleX) < kSampleFieldCoarseHalf + cell &&
                               std::fabs(z + cell * 0.5f - kSampleFieldMiddleZ) < kSampleFieldCoarseHalf + cell;
            d.flags.push_back(drawn ? 0 : static_cast<std::uint8_t>((r + c) & 1));
        }
    d.flags[std::size_t(kHoleRow) * kSampleFieldColumns + kHoleColumn] = 2;
    return d;
}

std::int32_t SampleFieldGroundAt(std::int32_t x, std::int32_t z)
{
    // The grid is built once: the runs and the layout ask for the ground many times.
    static const Bytes s_Block = BuildTcf(SampleFieldGrid());
    int64_t normal[3];
    return CTerrainGrid(s_Block.data()).GetCellBlock().GetHeight((x / 1000 + 1) * 1000, (z / 1000 + 1) * 1000, normal);
}

void AddSampleField(CDataFolderWriter& writer)
{
    bool ok = writer.AddFile(kTcf, BuildTcf(SampleFieldGrid()));
    const std::vector<S_SAMPLE_TERRAIN_PIECE> pieces = SampleTerrainPieces();
    std::vector<S_TDF_MESH_DESC> meshes;
    for (const S_SAMPLE_TERRAIN_PIECE& p : pieces)
        meshes.push_back(p.mesh);
    ok = writer.AddFile(kTdf, BuildTdf(meshes)) && ok;
    ok = AddSampleTerrainTextures(writer) && ok;
    const std::vector<std::array<float, 4>> water = SampleWaterSquares();
    ok = AddSampleVillageModels(writer, water) && ok;

    // The model set: the far ring of hills, then every village model, each with its texture.
    std::vector<S_MPF_MODEL_DESC> models = {{static_cast<std::uint16_t>(kSampleHillRingModelId & 0xFFFF), {8}}};
    for (std::uint32_t id = kVillageCottageWalls; id < kVillageModelEnd; ++id)
        models.push_back({static_cast<std::uint16_t>(id & 0xFFFF), {SampleVillageTextureOf(id) & 0xFFFF}});
    ok = writer.AddFile(kMpf, BuildMpf(models)) && ok;
    const auto modelOffset = [&](std::uint32_t id) {
        return MpfModelOffset(models, id == kSampleHillRingModelId ? 0 : 1 + (id - kVillageCottageWalls));
    };

    // Placements: the village's kinds, the water sheet over its squares, and the ring of hills as
    // scenery (type 5): the map-object creator makes it at field load where its model puts it,
    // and only the far pass draws it, far beyond the view of the world passes. Its box is the
    // modelled ring's.
    std::vector<S_SAMPLE_FIELD_KIND> kinds = SampleFieldKinds();
    S_SAMPLE_FIELD_KIND sheet;
    sheet.nKey = kFieldKeyWater;
    sheet.models = {kVillageWaterSheet};
    sheet.boxMin = {1e30f, 0.0f, 1e30f};
    sheet.boxMax = {-1e30f, 1.0f, -1e30f};
    for (const auto& s : water) {
        sheet.boxMin = {std::min(sheet.boxMin[0], s[0]), 0.0f, std::min(sheet.boxMin[2], s[1])};
        sheet.boxMax = {std::max(sheet.boxMax[0], s[2]), 1.0f, std::max(sheet.boxMax[2], s[3])};
    }
    sheet.stateKeys[0] = kFieldKeyWater;
    kinds.push_back(sheet);
    std::vector<S_OPF_ENTRY_DESC> entries;
    S_OPF_ENTRY_DESC ring;
    ring.nKey = kFieldKeyHillRing;
    ring.nType = 5;
    ring.stateKeys[0] = kFieldKeyHillRing;
    ring.boxMin = {kSampleHillRingCentreX - kSampleHillRingOuter, kSampleHillFootHeight, kSampleHillRingCentreZ - kSampleHillRingOuter};
    ring.boxMax = {kSampleHillRingCentreX + kSampleHillRingOuter, kSampleHillRidgeHeight + 630.0f,
                   kSampleHillRingCentreZ + kSampleHillRingOuter};
    ring.parts.push_back({modelOffset(kSampleHillRingModelId), 0});
    entries.push_back(ring);
    for (const S_SAMPLE_FIELD_KIND& k : kinds) {
        S_OPF_ENTRY_DESC e;
        e.nKey = k.nKey;
        e.boxMin = k.boxMin;
        e.boxMax = k.boxMax;
        e.nType = k.nType;
        e.nAux = k.nAux;
        e.nGroup = k.nGroup;
        e.stateKeys = k.stateKeys;
        for (std::uint32_t model : k.models)
            e.parts.push_back({modelOffset(model), 0});
        entries.push_back(e);
    }
    std::sort(entries.begin(), entries.end(), [](const S_OPF_ENTRY_DESC& a, const S_OPF_ENTRY_DESC& b) { return a.nKey < b.nKey; });
    ok = writer.AddFile(kOpf, BuildOpf(entries)) && ok;

    // The objects, each standing on the ground under it with its record's box.
    const std::vector<S_SAMPLE_FIELD_OBJECT> placed = SampleFieldObjects();
    std::vector<S_ODF_RECORD_DESC> objects;
    std::vector<std::array<float, 10>> boxes;
    std::vector<std::array<std::uint32_t, 2>> listed;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const S_SAMPLE_FIELD_OBJECT& o = placed[i];
        const auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const S_SAMPLE_FIELD_KIND& k) { return k.nKey == o.nKey; });
        S_ODF_RECORD_DESC r;
        r.nObjectId = kFirstObjectId + static_cast<std::uint32_t>(i);
        r.nPlacementKey = o.nKey;
        r.nState = 1;
        r.transform = Transform(o);
        r.box = RecordBox(kind->boxMin, kind->boxMax, r.transform);
        objects.push_back(r);
        boxes.push_back(r.box);
        listed.push_back({r.nObjectId, r.nPlacementKey});
    }
    ok = writer.AddFile(kOdf, BuildOdf(objects)) && ok;
    // The object list keys every object to its placement, so the field task gives each a node.
    ok = writer.AddFile(kOlf, BuildOlf(OlfObjectTable(listed))) && ok;

    // Sound-and-effect points: by each run's place the day's aura and the night's (each plays
    // in its own hours), by the lamps of the square, the market and the lakeside the one-shot
    // spark burst.
    std::vector<std::vector<S_FIELD_EFFECT_DESC>> points(pieces.size());
    const auto pointAt = [&](std::uint32_t set, float x, float z) {
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (x >= pieces[i].x0 && x < pieces[i].x1 && z >= pieces[i].z0 && z < pieces[i].z1) {
                points[i].push_back(S_FIELD_EFFECT_DESC{set, 1, {x, GroundUnits(x, z) + 2.0f, z}});
                return;
            }
    };
    const float places[4][2] = {{kSampleFirstRunX, kSampleFirstRunZ},
                                {kSampleSecondRunX, kSampleSecondRunZ},
                                {kSampleThirdRunX, kSampleThirdRunZ},
                                {kSampleLastRunX, kSampleLastRunZ}};
    for (const auto& p : places) {
        pointAt(kSampleEffectSetDay, p[0] + 300.0f, p[1] - 300.0f);
        pointAt(kSampleEffectSetNight, p[0] - 350.0f, p[1] + 250.0f);
    }
    int lamps = 0;
    for (const S_SAMPLE_FIELD_OBJECT& o : placed)
        if (o.nKey == kFieldKeyLamp && lamps++ % 3 == 0)
            pointAt(kSampleEffectSetSparks, o.fX + o.fFrontZ * kVillageLanternX, o.fZ - o.fFrontX * kVillageLanternX);
    COctreeBuilder octree(pieces, boxes);
    const std::vector<S_MOT_NODE_DESC> nodes = octree.Build(points);
    ok = writer.AddFile(kMot, BuildMot(FieldIdCounterBlock(0x6000), nodes)) && ok;

    ok = writer.AddFile(kMainCollision, SampleMainCollision(placed)) && ok;
    ok = writer.AddFile(kSecondCollision, SampleObjectCollision()) && ok;
    ok = writer.AddFile(kOgf, BuildOgf({{1, Bytes(4, 0)}, {2, Bytes(4, 0)}})) && ok;
    // The zone the runs enter (environment 1) on field 1: its collision blocks, placements,
    // object list, object types and terrain grid; and the start-up backdrop's zone 997 on its
    // own field.
    S_ZONE_DESC runs = {kSampleRunZone, kMainCollision & 0xFFFF, 1, kSecondCollision & 0xFFFF};
    runs.nPlacement = kMpf & 0xFFFF;
    runs.nObjectList = kOlf & 0xFFFF;
    runs.nObjectType = kOpf & 0xFFFF;
    runs.nTerrain = kTcf & 0xFFFF;
    AddSampleField997(writer);
    // The character scene's zone 998 on a field of its own.
    AddSampleField998(writer);
    ok = writer.AddFile(kZoneTable, BuildZoneTable({runs, SampleField997Zone(), SampleField998Zone()}, kSampleWaterLevel)) &&
         ok;
    if (!ok)
        std::fprintf(stderr, "cannot add the run field's files\n");
}

} // namespace tools
