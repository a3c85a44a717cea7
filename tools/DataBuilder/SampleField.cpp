#include "tools/DataBuilder/SampleField.h"

#include "Client/Data/Formats/TerrainGrid.h"
#include "tools/DataWriters/World/CollisionMeshWriter.h"
#include "tools/DataBuilder/SampleEffectTables.h"
#include "tools/DataBuilder/SampleField997.h"
#include "tools/DataBuilder/SampleModels.h"
#include "tools/DataWriters/DataFolderWriter.h"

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

// 160 x 160 cells of 80 units: the field runs from the origin to x 12800, z 12800, wide enough
// for characters (about 180 units tall) to walk about and for the cameras of the runs, which
// look at them from some 900 units away, to see ground up to the horizon.
constexpr std::uint32_t kCell = 80000;
constexpr std::uint32_t kRows = 160;
constexpr std::uint32_t kColumns = 160;
// A hole, away from the runs and their cameras.
constexpr std::uint32_t kHoleRow = 150, kHoleColumn = 70;

// Corner heights in thousandths: gentle ridges along both axes around 1640 units, 80 and 45
// units high. Both slopes change only every fifth corner, so the terrain patch, which has a
// vertex on every fifth corner, lies exactly on the grid.
std::int32_t CornerHeight(std::uint32_t r, std::uint32_t c)
{
    const std::int32_t along = static_cast<std::int32_t>(r % 40 < 20 ? r % 40 : 40 - r % 40);
    const std::int32_t across = static_cast<std::int32_t>(c % 30 < 15 ? c % 30 : 30 - c % 30);
    return 1640000 + along * 4000 + across * 3000;
}

// The terrain patch: a vertex on every fifth grid corner (400 units) over x and z 400 to 12400.
S_TDF_MESH_DESC TerrainPatch()
{
    constexpr int kCellsPerStep = 5;
    constexpr int kFirstCorner = 5;
    constexpr int kColumnsOfVertices = 31, kRowsOfVertices = 31;
    S_TDF_MESH_DESC mesh;
    for (int j = 0; j < kRowsOfVertices; ++j)
        for (int i = 0; i < kColumnsOfVertices; ++i) {
            const std::uint32_t r = static_cast<std::uint32_t>(kFirstCorner + i * kCellsPerStep);
            const std::uint32_t c = static_cast<std::uint32_t>(kFirstCorner + j * kCellsPerStep);
            const float x = r * (kCell / 1000.0f), z = c * (kCell / 1000.0f);
            const float y = CornerHeight(r, c) / 1000.0f;
            // Position, normal, white, texture coordinates (one repeat per vertex step).
            mesh.verticesA.push_back(TdfVertex(x, y, z, 0.0f, 1.0f, 0.0f, 0xFFFFFFFFu, float(i), float(j)));
        }
    // Two layers: the ground over the whole patch (4 repeats, the opaque ground texture), and a
    // path across its middle rows turned a quarter and mirrored (rotation type 5, 8 repeats, the
    // texture with alpha). Layers are drawn last to first with blending on, so the ground is the
    // last sub-mesh: it covers the patch first and the path blends over it.
    S_TDF_SUBMESH_DESC ground, path;
    ground.nTexture = 0;
    ground.nRotationType = 0;
    ground.nTiling = 4;
    path.nTexture = 1;
    path.nRotationType = 5;
    path.nTiling = 8;
    // Layers are drawn as triangle strips.
    ground.indices = TdfGridStrip(kColumnsOfVertices, 0, kColumnsOfVertices - 1, 0, kRowsOfVertices - 1);
    path.indices = TdfGridStrip(kColumnsOfVertices, 0, kColumnsOfVertices - 1, 9, 11);
    mesh.subMeshes.push_back(path);
    mesh.subMeshes.push_back(ground);
    return mesh;
}

// A transform that places an object at (x, y, z) units.
std::array<float, 16> At(float x, float y, float z)
{
    return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}};
}

} // namespace

S_TCF_DESC SampleFieldGrid()
{
    S_TCF_DESC d;
    d.nCoarseSizeX = d.nCoarseSizeZ = 640000;
    d.nCoarseRows = kRows * kCell / 640000;
    d.nCoarseColumns = kColumns * kCell / 640000;
    d.nCellSizeX = d.nCellSizeZ = kCell;
    d.nRows = kRows;
    d.nColumns = kColumns;
    for (std::uint32_t r = 0; r <= kRows; ++r)
        for (std::uint32_t c = 0; c <= kColumns; ++c)
            d.heights.push_back(CornerHeight(r, c));
    for (std::uint32_t r = 0; r < kRows; ++r)
        for (std::uint32_t c = 0; c < kColumns; ++c)
            d.flags.push_back(static_cast<std::uint8_t>((r + c) & 1));
    d.flags[std::size_t(kHoleRow) * kColumns + kHoleColumn] = 2;
    return d;
}

std::int32_t SampleFieldGroundAt(std::int32_t x, std::int32_t z)
{
    const Bytes block = BuildTcf(SampleFieldGrid());
    int64_t normal[3];
    return CTerrainGrid(block.data()).GetCellBlock().GetHeight((x / 1000 + 1) * 1000, (z / 1000 + 1) * 1000, normal);
}

namespace {

// Two triangles over x0..x1, z0..z1 at height y; walls marks the outer sides as wall sides.
void AddQuad(S_COLLISION_PIECE_DESC& p, float x0, float z0, float x1, float z1, float y, std::uint8_t kind,
             std::uint16_t surface, bool walls)
{
    const std::uint16_t b = static_cast<std::uint16_t>(p.vertices.size());
    p.vertices.push_back({x0, y, z0});
    p.vertices.push_back({x1, y, z0});
    p.vertices.push_back({x1, y, z1});
    p.vertices.push_back({x0, y, z1});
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

float GroundUnits(float x, float z)
{
    return SampleFieldGroundAt(static_cast<std::int32_t>(x * 1000), static_cast<std::int32_t>(z * 1000)) / 1000.0f;
}

S_COLLISION_PIECE_DESC FieldPiece(std::int16_t index)
{
    S_COLLISION_PIECE_DESC p;
    p.nIndex = index;
    p.nDepth = 4;
    p.origin = {0.0f, 1400.0f, 0.0f};
    p.extent = {12800.0f, 800.0f, 12800.0f};
    return p;
}

// The field's main collision: piece 0 a deck (kind 3) 10 units above the ground beside the
// first run's place, off the talkers' paths (the deck is not drawn, so nobody should be seen
// standing on it); piece 8, what those on the terrain meet: a walled footprint by the camera
// path and the gates 500 and 451 lying on the ground.
Bytes SampleMainCollision()
{
    const float x = kSampleFirstRunX, z = kSampleFirstRunZ;
    S_COLLISION_PIECE_DESC decks = FieldPiece(0);
    AddQuad(decks, kSampleDeckX - 200, kSampleDeckZ - 200, kSampleDeckX + 200, kSampleDeckZ + 200,
            GroundUnits(kSampleDeckX, kSampleDeckZ) + 10.0f, 3, 1, false);
    S_COLLISION_PIECE_DESC ground = FieldPiece(8);
    AddQuad(ground, x - 800, z - 800, x - 700, z - 400, GroundUnits(x - 750, z - 600), 0, 2, true);
    AddQuad(ground, x + 1000, z + 600, x + 1200, z + 800, GroundUnits(x + 1100, z + 700), 2, 500, true);
    AddQuad(ground, x + 1300, z + 600, x + 1600, z + 800, GroundUnits(x + 1450, z + 700), 2, 451, false);
    return BuildCollisionMesh({decks, ground});
}

// The object block set: a small walled building.
Bytes SampleObjectCollision()
{
    const float x = kSampleFirstRunX + 2000, z = kSampleFirstRunZ + 2000;
    S_COLLISION_PIECE_DESC building = FieldPiece(8);
    AddQuad(building, x, z, x + 100, z + 100, GroundUnits(x + 50, z + 50), 0, 3, true);
    return BuildCollisionMesh({building});
}

} // namespace

void AddSampleField(CDataFolderWriter& writer)
{
    writer.AddFile(kTcf, BuildTcf(SampleFieldGrid()));
    writer.AddFile(kTdf, BuildTdf({TerrainPatch()}));

    // The object models of the model set, each with its own texture from 0x02030002 on: tree,
    // rock, wall, a decal, a translucent pane, a water surface and the far ring of hills.
    const std::vector<S_MPF_MODEL_DESC> models = {{1, {2}}, {2, {3}}, {3, {4}}, {4, {5}},
                                                  {5, {6}}, {6, {7}}, {7, {8}}};
    writer.AddFile(kMpf, BuildMpf(models));
    // Placements: a gate (key 1) that becomes its open form (key 4) in state 2 and closes again
    // in state 1, and carries an auxiliary record; a lamp (key 2) of the light group (its
    // variants move up by 18); the far ring of hills (key 3), a painted mark (key 5) and a glass
    // pane (key 6); a hall (key 7), a wall three times its size and too large to fade with
    // distance; and a rock (key 8) that hangs on no field node (type 7); a water surface (key 9);
    // a plain wall (key 10).
    std::vector<S_OPF_ENTRY_DESC> entries(10);
    const std::uint32_t modelOf[10] = {0, 1, 6, 2, 3, 4, 2, 1, 5, 2};
    for (std::uint32_t i = 0; i < 10; ++i) {
        S_OPF_ENTRY_DESC& e = entries[i];
        e.nKey = i + 1;
        e.boxMin = {-100.0f, 0.0f, -100.0f};
        e.boxMax = {100.0f, 220.0f, 100.0f};
        e.nType = 1;
        e.stateKeys[0] = i + 1;
        e.parts.push_back({MpfModelOffset(models, modelOf[i]), 0});
    }
    entries[0].stateKeys[1] = 4;
    entries[0].nAux = 1;
    entries[3].stateKeys[0] = 1;
    entries[3].stateKeys[1] = 4;
    entries[1].nGroup = 1;
    entries[6].boxMin = {-300.0f, 0.0f, -30.0f};
    entries[6].boxMax = {300.0f, 240.0f, 30.0f};
    entries[7].nType = 7;
    entries[8].boxMin = {-kSampleWaterHalfSize, 0.0f, -kSampleWaterHalfSize};
    entries[8].boxMax = {kSampleWaterHalfSize, 1.0f, kSampleWaterHalfSize};
    // The lamp has the extended field node. The ring is scenery (type 5): the map-object
    // creator makes it at field load where its model puts it, and only the far pass draws it,
    // far beyond the view of the world passes. Its box is the modelled ring's.
    entries[1].nType = 2;
    entries[2].nType = 5;
    entries[2].boxMin = {kSampleHillRingCentre - kSampleHillRingOuter, kSampleHillFootHeight,
                         kSampleHillRingCentre - kSampleHillRingOuter};
    entries[2].boxMax = {kSampleHillRingCentre + kSampleHillRingOuter, kSampleHillRidgeHeight + 630.0f,
                         kSampleHillRingCentre + kSampleHillRingOuter};
    writer.AddFile(kOpf, BuildOpf(entries));
    // Seven records around the first run's start, outside the ring the talkers walk (the hill
    // ring's record is only its key: the map-object creator places it by its model); the hall
    // (scaled by three) beyond them. Each stands on the ground under it. Two water surfaces at the zones' water level fill the dips beside the
    // first run's start and the last run's. Two plain walls stand in the first pond, where the
    // first run's camera sees them mirrored in the water.
    std::vector<S_ODF_RECORD_DESC> objects(11);
    const float around[7][2] = {{450, 0}, {-400, 350}, {300, 500}, {300, 500}, {-500, -100}, {2000, 1000}, {400, -450}};
    const std::uint32_t keyOf[11] = {1, 2, 3, 5, 6, 7, 8, 9, 9, 10, 10};
    for (std::uint32_t i = 0; i < 11; ++i) {
        const bool water = i == 7 || i == 8;
        const bool inPond = i >= 9;
        float x = inPond ? kSampleWaterDips[0][0] + kSamplePondWalls[i - 9][0] : kSampleFirstRunX;
        float z = inPond ? kSampleWaterDips[0][1] + kSamplePondWalls[i - 9][1] : kSampleFirstRunZ;
        if (water) {
            x = kSampleWaterDips[i - 7][0];
            z = kSampleWaterDips[i - 7][1];
        } else if (!inPond) {
            x += around[i][0];
            z += around[i][1];
        }
        objects[i].nObjectId = 0x5001 + i;
        objects[i].nPlacementKey = keyOf[i];
        objects[i].nState = 1;
        objects[i].transform = At(x, water ? kSampleWaterLevel : GroundUnits(x, z), z);
    }
    for (int axis = 0; axis < 3; ++axis)
        objects[5].transform[axis * 5] = 3.0f;
    // The water surfaces are spread seven times over the ground: a pond of the dip's size.
    for (std::uint32_t i = 7; i < 9; ++i)
        objects[i].transform[0] = objects[i].transform[10] = 7.0f;
    writer.AddFile(kOdf, BuildOdf(objects));

    // The placement octree: the root over the whole field, its children over the two halves
    // along x; list A names the objects' blocks (not the rock, which has no node, nor the hill
    // ring, which the map-object creator makes and the object map lists: a block entry that does not
    // resolve fails the whole object pass), list B the terrain patch. Sound-and-effect points: by
    // the gate of the first run's start the day's aura, by its lamp the one-shot spark burst,
    // beside the last run's start the night's aura; in the right half the day's aura beside the
    // second and third runs' starts (while those runs' rain lasts it is silent). Id B counts on
    // from 0x6000.
    S_MOT_NODE_DESC root, left, right;
    root.box = {0, 1500, 0, 12800, 2200, 12800};
    left.box = {0, 1500, 0, 6400, 2200, 12800};
    right.box = {6400, 1500, 0, 12800, 2200, 12800};
    root.children[0] = 1;
    root.children[1] = 2;
    left.data[0] = FieldBlockList({{0x5001, 0}, {0x5002, 0}, {0x5004, 0}, {0x5005, 0}, {0x5006, 0},
                                   {0x5008, 0}, {0x5009, 0}, {0x500A, 0}, {0x500B, 0}});
    left.data[1] = FieldBlockList({{1, 0}});
    const float gateX = kSampleFirstRunX + around[0][0], gateZ = kSampleFirstRunZ + around[0][1];
    const float lampX = kSampleFirstRunX + around[1][0], lampZ = kSampleFirstRunZ + around[1][1];
    const auto pointAt = [](std::uint32_t set, float x, float z) {
        return S_FIELD_EFFECT_DESC{set, 1, {x, GroundUnits(x, z) + 2.0f, z}};
    };
    left.data[2] = FieldEffectList({pointAt(kSampleEffectSetDay, gateX, gateZ),
                                    pointAt(kSampleEffectSetSparks, lampX, lampZ),
                                    pointAt(kSampleEffectSetNight, kSampleLastRunX + 350.0f, kSampleLastRunZ + 250.0f)});
    right.data[1] = FieldBlockList({{1, 0}});
    right.data[2] = FieldEffectList({pointAt(kSampleEffectSetDay, kSampleSecondRunX - 300.0f, kSampleSecondRunZ + 300.0f),
                                     pointAt(kSampleEffectSetDay, kSampleThirdRunX + 300.0f, kSampleThirdRunZ - 300.0f)});
    writer.AddFile(kMot, BuildMot(FieldIdCounterBlock(0x6000), {root, left, right}));
    // The object list: the object records' ids keyed to their placements.
    writer.AddFile(kOlf, BuildOlf(OlfObjectTable({{0x5001, 1},
                                                  {0x5002, 2},
                                                  {0x5003, 3},
                                                  {0x5004, 5},
                                                  {0x5005, 6},
                                                  {0x5006, 7},
                                                  {0x5007, 8},
                                                  {0x5008, 9},
                                                  {0x5009, 9},
                                                  {0x500A, 10},
                                                  {0x500B, 10}})));
    writer.AddFile(kMainCollision, SampleMainCollision());
    writer.AddFile(kSecondCollision, SampleObjectCollision());
    writer.AddFile(kOgf, BuildOgf({{1, Bytes(4, 0)}, {2, Bytes(4, 0)}}));
    // The zone the runs enter (environment 1) on field 1: its collision blocks, placements,
    // object list, object types and terrain grid; and the start-up backdrop's zone 997 on its
    // own field.
    S_ZONE_DESC runs = {kSampleRunZone, kMainCollision & 0xFFFF, 1, kSecondCollision & 0xFFFF};
    runs.nPlacement = kMpf & 0xFFFF;
    runs.nObjectList = kOlf & 0xFFFF;
    runs.nObjectType = kOpf & 0xFFFF;
    runs.nTerrain = kTcf & 0xFFFF;
    AddSampleField997(writer);
    writer.AddFile(kZoneTable, BuildZoneTable({runs, SampleField997Zone()}, kSampleWaterLevel));
}

} // namespace tools
