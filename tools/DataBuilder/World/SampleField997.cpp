#include "tools/DataBuilder/World/SampleField997.h"

#include "tools/DataBuilder/World/SampleSmallField.h"
#include "tools/DataBuilder/World/SampleVillage.h"
#include "tools/DataBuilder/World/SampleVillageModels.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tools {

namespace {

// Viewpoint B and the horizontal direction it looks in (unit length), with the direction to its
// right.
constexpr float kEyeX = 22611.0f, kEyeZ = 13975.0f;
constexpr float kAheadX = -0.47706f, kAheadZ = -0.87888f;
constexpr float kRightX = 0.87888f, kRightZ = -0.47706f;

// The hillside's patch: a vertex every 100 units over x 19000 to 23000 and z 9000 to 14200.
constexpr int kPatchColumns = 41, kPatchRows = 53;
constexpr float kPatchStep = 100.0f, kPatchX = 19000.0f, kPatchZ = 9000.0f;

// The grid: cells of 256 units from the origin, rows along x (96 rows to x 24576), columns along
// z (64 columns to z 16384).
constexpr std::uint32_t kCell = 256000;
constexpr std::uint32_t kRows = 96;
constexpr std::uint32_t kColumns = 64;

// A point `ahead` units in front of the viewpoint and `right` units to its right.
void InFront(float ahead, float right, float& x, float& z)
{
    x = kEyeX + ahead * kAheadX + right * kRightX;
    z = kEyeZ + ahead * kAheadZ + right * kRightZ;
}

S_TDF_MESH_DESC HillsidePatch()
{
    S_TDF_MESH_DESC mesh;
    for (int j = 0; j < kPatchRows; ++j)
        for (int i = 0; i < kPatchColumns; ++i) {
            const float x = kPatchX + i * kPatchStep, z = kPatchZ + j * kPatchStep;
            const float y = SampleField997Height(x, z);
            // The normal from the slope between the neighbouring points.
            const float dx = SampleField997Height(x + 1.0f, z) - SampleField997Height(x - 1.0f, z);
            const float dz = SampleField997Height(x, z + 1.0f) - SampleField997Height(x, z - 1.0f);
            const float nx = -dx * 0.5f, nz = -dz * 0.5f, length = std::sqrt(nx * nx + 1.0f + nz * nz);
            // Position, normal, white, texture coordinates (one repeat per 40 units).
            mesh.verticesA.push_back(
                TdfVertex(x, y, z, nx / length, 1.0f / length, nz / length, 0xFFFFFFFFu, x / 40.0f, z / 40.0f));
        }
    // The ground over the whole patch (4 repeats, the opaque ground texture), and a path up the
    // slope in the middle columns turned a quarter and mirrored (rotation type 5, 8 repeats, the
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
    ground.indices = TdfGridStrip(kPatchColumns, 0, kPatchColumns - 1, 0, kPatchRows - 1);
    path.indices = TdfGridStrip(kPatchColumns, 19, 21, 0, kPatchRows - 1);
    mesh.subMeshes.push_back(path);
    mesh.subMeshes.push_back(ground);
    return mesh;
}

// The village kinds that stand on the backdrop, under field 1's placement keys.
constexpr std::uint32_t kBackdropKinds[] = {kFieldKeyLamp,       kFieldKeyCottage,   kFieldKeyLongHouse, kFieldKeyTallHouse,
                                            kFieldKeyBroadleaf,  kFieldKeyPine,      kFieldKeyRockLarge};

bool IsHouse(std::uint32_t key)
{
    return key == kFieldKeyCottage || key == kFieldKeyLongHouse || key == kFieldKeyTallHouse;
}

// Half the depth of a house kind (units), where its front wall stands.
float HalfDepth(std::uint32_t key)
{
    if (key == kFieldKeyCottage)
        return kSampleCottageSize.fDepth * 0.5f;
    if (key == kFieldKeyLongHouse)
        return kSampleLongHouseSize.fDepth * 0.5f;
    return kSampleTallHouseSize.fDepth * 0.5f;
}

} // namespace

float SampleField997Height(float x, float z)
{
    // Rising 0.3 units per unit away from the viewpoint, with gentle waves across it.
    const float ahead = (x - kEyeX) * kAheadX + (z - kEyeZ) * kAheadZ;
    return std::clamp(ahead, 0.0f, 4500.0f) * 0.3f + 20.0f * std::sin(x / 300.0f) * std::cos(z / 250.0f);
}

S_TCF_DESC SampleField997Grid()
{
    S_TCF_DESC d;
    d.nCoarseSizeX = d.nCoarseSizeZ = 1024000;
    d.nCoarseRows = kRows * kCell / d.nCoarseSizeX;
    d.nCoarseColumns = kColumns * kCell / d.nCoarseSizeZ;
    d.nCellSizeX = d.nCellSizeZ = kCell;
    d.nRows = kRows;
    d.nColumns = kColumns;
    for (std::uint32_t r = 0; r <= kRows; ++r)
        for (std::uint32_t c = 0; c <= kColumns; ++c)
            d.heights.push_back(static_cast<std::int32_t>(
                std::lround(SampleField997Height(r * (kCell / 1000.0f), c * (kCell / 1000.0f)) * 1000.0f)));
    for (std::uint32_t r = 0; r < kRows; ++r)
        for (std::uint32_t c = 0; c < kColumns; ++c)
            d.flags.push_back(static_cast<std::uint8_t>((r + c) & 1));
    return d;
}

std::vector<S_ODF_RECORD_DESC> SampleField997Objects()
{
    // {units ahead, units to the right, placement key, turn from facing the viewpoint (radians)}.
    const struct {
        float ahead, right;
        std::uint32_t key;
        float turn;
    } placed[] = {
        {1200, -330, kFieldKeyCottage, 0.25f},   {1750, 520, kFieldKeyLongHouse, -0.2f},
        {2500, -420, kFieldKeyTallHouse, 0.1f},  {2900, 750, kFieldKeyCottage, -0.35f},
        {950, 130, kFieldKeyLamp, 0.0f},         {1000, 420, kFieldKeyBroadleaf, 0.0f},
        {2050, -50, kFieldKeyBroadleaf, 1.3f},   {2200, -850, kFieldKeyPine, 0.0f},
        {3300, 150, kFieldKeyPine, 0.7f},        {1150, 280, kFieldKeyRockLarge, 0.9f},
        {1500, -120, kFieldKeyRockLarge, 2.5f},
    };
    std::vector<S_ODF_RECORD_DESC> objects;
    for (const auto& p : placed) {
        float x, z;
        InFront(p.ahead, p.right, x, z);
        // The model's +z faces back towards the viewpoint, turned about the vertical.
        const float c = std::cos(p.turn), s = std::sin(p.turn);
        const float fx = -kAheadX * c + kRightX * s, fz = -kAheadZ * c + kRightZ * s;
        // A house stands at the ground under its front wall and its back is sunk into the slope,
        // so that no gap shows under its footing on the rising ground.
        float y = SampleField997Height(x, z);
        if (IsHouse(p.key))
            y = SampleField997Height(x + fx * HalfDepth(p.key), z + fz * HalfDepth(p.key));
        S_ODF_RECORD_DESC o;
        o.nObjectId = 0x6001 + static_cast<std::uint32_t>(objects.size());
        o.nPlacementKey = p.key;
        o.nState = 1;
        o.transform = {{fz, 0, -fx, 0, 0, 1, 0, 0, fx, 0, fz, 0, x, y, z, 1}};
        objects.push_back(o);
    }
    return objects;
}

S_ZONE_DESC SampleField997Zone()
{
    return SmallFieldZone(kSampleBackdropZone, kSampleBackdropField);
}

void AddSampleField997(CDataFolderWriter& writer)
{
    S_SMALL_FIELD_DESC field;
    field.nField = kSampleBackdropField;
    field.grid = SampleField997Grid();
    field.patch = HillsidePatch();
    field.kinds.assign(std::begin(kBackdropKinds), std::end(kBackdropKinds));
    field.objects = SampleField997Objects();
    field.box = {kPatchX, -2000, kPatchZ, kPatchX + (kPatchColumns - 1) * kPatchStep, 4000,
                 kPatchZ + (kPatchRows - 1) * kPatchStep};
    field.nIdCounter = 0x7000;
    if (!AddSmallField(writer, field))
        std::fprintf(stderr, "cannot add the backdrop field's files\n");
}

} // namespace tools
