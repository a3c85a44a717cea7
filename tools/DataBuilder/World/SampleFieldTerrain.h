#pragma once
// The ground of field 1: a height function shaped by layered noise and a few authored features
// (the village's level ground, a hill, a lake in a valley with a river running out of it, the
// roads), the height grid sampled from it, and the terrain patch drawn on the same corners: fine
// pieces (a vertex on every grid corner) over the middle of the field and coarse ones around them
// out to the hills of the horizon. Each piece is a grass base layer and, in its blend stream,
// the road, rock and sand layers where they lie, faded in by the vertex colour's alpha.
#include "tools/DataWriters/World/FieldDataWriters.h"

#include <cstdint>
#include <vector>

namespace tools {

// The grid: cells of 100 units from the origin, rows along x, columns along z.
constexpr std::uint32_t kSampleFieldCell = 100000;  // thousandths
constexpr std::uint32_t kSampleFieldRows = 1408;     // to x 140800
constexpr std::uint32_t kSampleFieldColumns = 640;   // to z 64000
// The middle of the drawn ground (units), and the half widths of the fine and the coarse square
// of pieces around it.
constexpr float kSampleFieldMiddleX = 114000.0f, kSampleFieldMiddleZ = 38400.0f;
constexpr float kSampleFieldFineHalf = 12800.0f;
constexpr float kSampleFieldCoarseHalf = 19200.0f;
// Piece sizes: 32 x 32 cells of the grid in the fine square, 16 x 16 steps of 400 units in the
// coarse one.
constexpr float kSampleFinePieceSize = 3200.0f;
constexpr float kSampleCoarsePieceSize = 6400.0f;

// The terrain textures of the layers (texture numbers 0x02030000 + n): grass is the world
// texture 0; the road, rock and sand layers have their own.
constexpr std::uint16_t kSampleGrassLayerTexture = 0;
constexpr std::uint16_t kSampleRoadLayerTexture = 0x10;
constexpr std::uint16_t kSampleRockLayerTexture = 0x11;
constexpr std::uint16_t kSampleSandLayerTexture = 0x12;

// The shaped height at (x, z) in units, before it is rounded to the grid's whole units.
float SampleTerrainShape(float x, float z);
// The height of grid corner (r, c) in thousandths (whole units), as the patch draws it.
std::int32_t SampleTerrainCorner(std::uint32_t r, std::uint32_t c);
// Distance (units) from (x, z) to the nearest road's centre line.
float SampleRoadDistance(float x, float z);

// One drawn piece: its mesh and the square it covers (units).
struct S_SAMPLE_TERRAIN_PIECE {
    S_TDF_MESH_DESC mesh;
    float x0 = 0.0f, z0 = 0.0f, x1 = 0.0f, z1 = 0.0f;
};
std::vector<S_SAMPLE_TERRAIN_PIECE> SampleTerrainPieces();

// Adds the terrain layer textures.
bool AddSampleTerrainTextures(class CDataFolderWriter& writer);

} // namespace tools
