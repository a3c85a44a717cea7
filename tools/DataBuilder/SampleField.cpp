#include "tools/DataBuilder/SampleField.h"

#include "Client/Data/TerrainGrid.h"
#include "tools/DataBuilder/SampleField997.h"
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

// 160 x 80 cells of 8 units: the field runs from the origin to x 1280, z 640.
constexpr std::uint32_t kCell = 8000;
constexpr std::uint32_t kRows = 160;
constexpr std::uint32_t kColumns = 80;
// A hole, away from the runs and their cameras.
constexpr std::uint32_t kHoleRow = 150, kHoleColumn = 70;

// Corner heights in thousandths: gentle ridges along both axes around 1640 units.
std::int32_t CornerHeight(std::uint32_t r, std::uint32_t c)
{
    const std::int32_t along = static_cast<std::int32_t>(r % 40 < 20 ? r % 40 : 40 - r % 40);
    const std::int32_t across = static_cast<std::int32_t>(c % 30 < 15 ? c % 30 : 30 - c % 30);
    return 1640000 + along * 400 + across * 300;
}

// The terrain patch: a vertex every 40 units over x 60 to 1140 and z 60 to 540.
S_TDF_MESH_DESC TerrainPatch()
{
    constexpr int kColumnsOfVertices = 28, kRowsOfVertices = 13;
    constexpr float kStep = 40.0f, kStart = 60.0f;
    S_TDF_MESH_DESC mesh;
    for (int j = 0; j < kRowsOfVertices; ++j)
        for (int i = 0; i < kColumnsOfVertices; ++i) {
            const float x = kStart + i * kStep, z = kStart + j * kStep;
            const std::uint32_t r = static_cast<std::uint32_t>(x * 1000) / kCell;
            const std::uint32_t c = static_cast<std::uint32_t>(z * 1000) / kCell;
            const float y = CornerHeight(r, c) / 1000.0f;
            // Position, normal, texture coordinates (one repeat per 40 units), a spare 1.
            mesh.verticesA.push_back({x, y, z, 0.0f, 1.0f, 0.0f, float(i), float(j), 1.0f});
        }
    // Two layers: the ground over the whole patch (4 repeats), and a path across its middle
    // rows turned a quarter and mirrored (rotation type 5, 8 repeats).
    S_TDF_SUBMESH_DESC ground, path;
    ground.nTexture = 1;
    ground.nRotationType = 0;
    ground.nTiling = 4;
    path.nTexture = 0;
    path.nRotationType = 5;
    path.nTiling = 8;
    for (int j = 0; j + 1 < kRowsOfVertices; ++j)
        for (int i = 0; i + 1 < kColumnsOfVertices; ++i) {
            const std::uint16_t a = static_cast<std::uint16_t>(j * kColumnsOfVertices + i);
            const std::uint16_t b = static_cast<std::uint16_t>(a + 1);
            const std::uint16_t c = static_cast<std::uint16_t>(a + kColumnsOfVertices);
            const std::uint16_t d = static_cast<std::uint16_t>(c + 1);
            for (std::uint16_t v : {a, c, b, b, c, d}) {
                ground.indices.push_back(v);
                if (j >= 5 && j < 7)
                    path.indices.push_back(v);
            }
        }
    mesh.subMeshes.push_back(ground);
    mesh.subMeshes.push_back(path);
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
    d.nCoarseSizeX = d.nCoarseSizeZ = 64000;
    d.nCoarseRows = kRows * kCell / 64000;
    d.nCoarseColumns = kColumns * kCell / 64000;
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

void AddSampleField(CDataFolderWriter& writer)
{
    writer.AddFile(kTcf, BuildTcf(SampleFieldGrid()));
    writer.AddFile(kTdf, BuildTdf({TerrainPatch()}));

    // The object models of the model set, each with its own texture from 0x02030002 on: tree,
    // rock, wall, a decal and a translucent pane.
    const std::vector<S_MPF_MODEL_DESC> models = {{1, {2}}, {2, {3}}, {3, {4}}, {4, {5}}, {5, {6}}};
    writer.AddFile(kMpf, BuildMpf(models));
    // Placements: a gate (key 1) that becomes its open form (key 4) in state 2, a lamp (key 2),
    // a crate (key 3), a painted mark (key 5) and a glass pane (key 6).
    std::vector<S_OPF_ENTRY_DESC> entries(6);
    const std::uint32_t modelOf[6] = {0, 1, 2, 2, 3, 4};
    for (std::uint32_t i = 0; i < 6; ++i) {
        S_OPF_ENTRY_DESC& e = entries[i];
        e.nKey = i + 1;
        e.boxMin = {-2.0f, 0.0f, -2.0f};
        e.boxMax = {2.0f, 4.0f, 2.0f};
        e.nType = 1;
        e.stateKeys[0] = i + 1;
        e.parts.push_back({MpfModelOffset(models, modelOf[i]), 0});
    }
    entries[0].stateKeys[1] = 4;
    entries[3].stateKeys[1] = 4;
    writer.AddFile(kOpf, BuildOpf(entries));
    // Five objects near the first run's start; the mark stands on the crate's wall.
    std::vector<S_ODF_RECORD_DESC> objects(5);
    const float where[5][3] = {{112, 1648, 100}, {96, 1648, 118}, {120, 1648, 124}, {120, 1648, 124}, {88, 1648, 100}};
    const std::uint32_t keyOf[5] = {1, 2, 3, 5, 6};
    for (std::uint32_t i = 0; i < 5; ++i) {
        objects[i].nObjectId = 0x5001 + i;
        objects[i].nPlacementKey = keyOf[i];
        objects[i].nState = 1;
        objects[i].transform = At(where[i][0], where[i][1], where[i][2]);
    }
    writer.AddFile(kOdf, BuildOdf(objects));

    S_MOT_NODE_DESC root, left, right;
    root.children[0] = 1;
    root.children[1] = 2;
    left.data[0] = {1, 0, 0, 0};
    writer.AddFile(kMot, BuildMot(Bytes(16, 0), {root, left, right}));
    writer.AddFile(kOlf, BuildOlf(Bytes(8, 0)));
    writer.AddFile(kOgf, BuildOgf({{1, Bytes(4, 0)}, {2, Bytes(4, 0)}}));
    // The zone the runs enter (environment 1) on field 1: its placements, object list, object
    // types and terrain grid; and the start-up backdrop's zone 997 on its own field.
    S_ZONE_DESC runs = {kSampleRunZone, 0, 1, 0};
    runs.nPlacement = kMpf & 0xFFFF;
    runs.nObjectList = kOlf & 0xFFFF;
    runs.nObjectType = kOpf & 0xFFFF;
    runs.nTerrain = kTcf & 0xFFFF;
    AddSampleField997(writer);
    writer.AddFile(kZoneTable, BuildZoneTable({runs, SampleField997Zone()}));
}

} // namespace tools
