#include "tools/DataBuilder/World/SampleField998.h"

#include "tools/DataBuilder/World/SampleSmallField.h"
#include "tools/DataBuilder/World/SampleVillage.h"
#include "tools/DataBuilder/World/SampleVillageModels.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <cmath>
#include <cstdio>

namespace tools {

namespace {

// The terrace's patch: a vertex every 100 units over x 28800 to 31600 and z 18800 to 21200.
constexpr int kPatchColumns = 29, kPatchRows = 25;
constexpr float kPatchStep = 100.0f, kPatchX = 28800.0f, kPatchZ = 18800.0f;

// The grid: cells of 256 units from the origin, rows along x (128 rows to x 32768), columns along
// z (96 columns to z 24576).
constexpr std::uint32_t kCell = 256000;
constexpr std::uint32_t kRows = 128;
constexpr std::uint32_t kColumns = 96;

// Point B and the direction from B to A on the ground (unit length), with its right.
constexpr float kBX = 30029.0f, kBZ = 19895.0f;
constexpr float kAheadX = 0.88661f, kAheadZ = 0.46250f;
constexpr float kRightX = 0.46250f, kRightZ = -0.88661f;

// The make scene's meadow (variant 1) around the preset row (A (25702, 231, 20061) to
// B (24726, 220, 20404)) and the make point (25344, 215, 20187): a vertex every 100 units over
// x 24000 to 26400 and z 19400 to 21000, at the meadow's height.
constexpr int kMeadowColumns = 25, kMeadowRows = 17;
constexpr float kMeadowX = 24000.0f, kMeadowZ = 19400.0f;
// The grid rises from the meadow to the terrace between these two x values.
constexpr float kSlopeStartX = 26624.0f, kSlopeEndX = 28672.0f;

float GroundHeight(float x)
{
    if (x <= kSlopeStartX)
        return kSampleMeadowHeight;
    if (x >= kSlopeEndX)
        return kSampleTerraceHeight;
    return kSampleMeadowHeight + (kSampleTerraceHeight - kSampleMeadowHeight) * (x - kSlopeStartX) / (kSlopeEndX - kSlopeStartX);
}

S_TDF_MESH_DESC TerracePatch()
{
    S_TDF_MESH_DESC mesh;
    for (int j = 0; j < kPatchRows; ++j)
        for (int i = 0; i < kPatchColumns; ++i) {
            const float x = kPatchX + i * kPatchStep, z = kPatchZ + j * kPatchStep;
            // Position, straight-up normal, white, texture coordinates (one repeat per 40 units).
            mesh.verticesA.push_back(
                TdfVertex(x, kSampleTerraceHeight, z, 0.0f, 1.0f, 0.0f, 0xFFFFFFFFu, x / 40.0f, z / 40.0f));
        }
    S_TDF_SUBMESH_DESC ground;
    ground.nTexture = 0;
    ground.nRotationType = 0;
    ground.nTiling = 4;
    ground.indices = TdfGridStrip(kPatchColumns, 0, kPatchColumns - 1, 0, kPatchRows - 1);
    mesh.subMeshes.push_back(ground);

    const std::uint16_t first = static_cast<std::uint16_t>(mesh.verticesA.size());
    for (int j = 0; j < kMeadowRows; ++j)
        for (int i = 0; i < kMeadowColumns; ++i) {
            const float x = kMeadowX + i * kPatchStep, z = kMeadowZ + j * kPatchStep;
            mesh.verticesA.push_back(TdfVertex(x, kSampleMeadowHeight, z, 0.0f, 1.0f, 0.0f, 0xFFFFFFFFu, x / 40.0f, z / 40.0f));
        }
    S_TDF_SUBMESH_DESC meadow = ground;
    meadow.indices = TdfGridStrip(kMeadowColumns, 0, kMeadowColumns - 1, 0, kMeadowRows - 1);
    for (std::uint16_t& index : meadow.indices)
        index = static_cast<std::uint16_t>(index + first);
    mesh.subMeshes.push_back(meadow);
    return mesh;
}

constexpr std::uint32_t kTerraceKinds[] = {kFieldKeyLamp, kFieldKeyBroadleaf, kFieldKeyPine, kFieldKeyRockLarge};

} // namespace

S_TCF_DESC SampleField998Grid()
{
    S_TCF_DESC d;
    d.nCoarseSizeX = d.nCoarseSizeZ = 1024000;
    d.nCoarseRows = kRows * kCell / d.nCoarseSizeX;
    d.nCoarseColumns = kColumns * kCell / d.nCoarseSizeZ;
    d.nCellSizeX = d.nCellSizeZ = kCell;
    d.nRows = kRows;
    d.nColumns = kColumns;
    // Row r lies at x = r x 256: the meadow's height, the slope, then the terrace's.
    for (std::uint32_t r = 0; r <= kRows; ++r) {
        const float height = GroundHeight(static_cast<float>(r) * static_cast<float>(kCell) / 1000.0f);
        d.heights.insert(d.heights.end(), kColumns + 1, static_cast<std::int32_t>(height * 1000.0f));
    }
    for (std::uint32_t r = 0; r < kRows; ++r)
        for (std::uint32_t c = 0; c < kColumns; ++c)
            d.flags.push_back(static_cast<std::uint8_t>((r + c) & 1));
    return d;
}

std::vector<S_ODF_RECORD_DESC> SampleField998Objects()
{
    // {units along B to A, units to the right of that line, placement key, turn (radians)}: the
    // characters stand 750 units behind B, 140 to 340 units to the right; the objects frame them.
    const struct {
        float ahead, right;
        std::uint32_t key;
        float turn;
    } placed[] = {
        {-1250, 60, kFieldKeyBroadleaf, 0.0f}, {-1150, 560, kFieldKeyPine, 0.4f},
        {-950, -160, kFieldKeyRockLarge, 1.1f}, {-700, 480, kFieldKeyLamp, 0.0f},
        {-1500, 300, kFieldKeyPine, 1.7f},     {-600, -320, kFieldKeyBroadleaf, 2.2f},
    };
    std::vector<S_ODF_RECORD_DESC> objects;
    for (const auto& p : placed) {
        const float x = kBX + p.ahead * kAheadX + p.right * kRightX;
        const float z = kBZ + p.ahead * kAheadZ + p.right * kRightZ;
        const float fx = std::sin(p.turn), fz = std::cos(p.turn);
        S_ODF_RECORD_DESC o;
        o.nObjectId = 0x6801 + static_cast<std::uint32_t>(objects.size());
        o.nPlacementKey = p.key;
        o.nState = 1;
        o.transform = {{fz, 0, -fx, 0, 0, 1, 0, 0, fx, 0, fz, 0, x, kSampleTerraceHeight, z, 1}};
        objects.push_back(o);
    }
    return objects;
}

S_ZONE_DESC SampleField998Zone()
{
    return SmallFieldZone(kSampleCharacterSceneZone, kSampleCharacterSceneField);
}

void AddSampleField998(CDataFolderWriter& writer)
{
    S_SMALL_FIELD_DESC field;
    field.nField = kSampleCharacterSceneField;
    field.grid = SampleField998Grid();
    field.patch = TerracePatch();
    field.kinds.assign(std::begin(kTerraceKinds), std::end(kTerraceKinds));
    field.objects = SampleField998Objects();
    field.box = {kMeadowX, -2000, kMeadowZ, kPatchX + (kPatchColumns - 1) * kPatchStep, 4000,
                 kPatchZ + (kPatchRows - 1) * kPatchStep};
    field.nIdCounter = 0x7800;
    if (!AddSmallField(writer, field))
        std::fprintf(stderr, "cannot add the character scene field's files\n");
}

} // namespace tools
