#include "tools/DataBuilder/World/SampleFieldTerrain.h"

#include "tools/DataBuilder/World/SampleField.h"
#include "tools/DataBuilder/World/SampleMaterials.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace tools {

namespace {

constexpr float kCellUnits = kSampleFieldCell / 1000.0f;
// Grid corners of the fine square's and the coarse square's low edges, and their sizes in cells.
constexpr int kCoarseStep = 4; // cells between the coarse pieces' vertices
const int kFineR0 = static_cast<int>((kSampleFieldMiddleX - kSampleFieldFineHalf) / kCellUnits);
const int kFineC0 = static_cast<int>((kSampleFieldMiddleZ - kSampleFieldFineHalf) / kCellUnits);
const int kFineCells = static_cast<int>(2.0f * kSampleFieldFineHalf / kCellUnits);
const int kCoarseR0 = static_cast<int>((kSampleFieldMiddleX - kSampleFieldCoarseHalf) / kCellUnits);
const int kCoarseC0 = static_cast<int>((kSampleFieldMiddleZ - kSampleFieldCoarseHalf) / kCellUnits);
const int kCoarseCells = static_cast<int>(2.0f * kSampleFieldCoarseHalf / kCellUnits);

float Smooth(float e0, float e1, float v)
{
    const float t = std::clamp((v - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

// Value noise on a lattice of `period` units: a hash of the lattice point, smoothly blended.
float Lattice(int i, int j, std::uint32_t seed)
{
    std::uint32_t h = static_cast<std::uint32_t>(i) * 374761393u + static_cast<std::uint32_t>(j) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFF) / 65535.0f * 2.0f - 1.0f;
}

float ValueNoise(float x, float z, float period, std::uint32_t seed)
{
    const float fx = x / period, fz = z / period;
    const int i = static_cast<int>(std::floor(fx)), j = static_cast<int>(std::floor(fz));
    const float tx = fx - i, tz = fz - j;
    const float sx = tx * tx * (3.0f - 2.0f * tx), sz = tz * tz * (3.0f - 2.0f * tz);
    return Lerp(Lerp(Lattice(i, j, seed), Lattice(i + 1, j, seed), sx),
                Lerp(Lattice(i, j + 1, seed), Lattice(i + 1, j + 1, seed), sx), sz);
}

struct S_POINT2 {
    float x, z;
};

float SegmentDistance(S_POINT2 p, S_POINT2 a, S_POINT2 b)
{
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float t = std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / (dx * dx + dz * dz), 0.0f, 1.0f);
    const float ex = a.x + t * dx - p.x, ez = a.z + t * dz - p.z;
    return std::sqrt(ex * ex + ez * ez);
}

template <std::size_t N>
float LineDistance(S_POINT2 p, const S_POINT2 (&line)[N])
{
    float best = 1e30f;
    for (std::size_t i = 0; i + 1 < N; ++i)
        best = std::min(best, SegmentDistance(p, line[i], line[i + 1]));
    return best;
}

// The roads: from the market's east end through the market and the village square to the forest
// path and on to the west, and a branch from the square down to the lakeside.
const S_POINT2 kMainRoad[] = {{118600.0f, 37100.0f}, {kSampleLastRunX, kSampleLastRunZ}, {kSampleFirstRunX, kSampleFirstRunZ},
                              {112600.0f, 39700.0f}, {110900.0f, 41300.0f}, {kSampleSecondRunX, kSampleSecondRunZ},
                              {107600.0f, 44700.0f}, {104200.0f, 46300.0f}, {102000.0f, 46600.0f}};
const S_POINT2 kLakeRoad[] = {{kSampleFirstRunX, kSampleFirstRunZ}, {113400.0f, 37000.0f}, {112500.0f, 36000.0f},
                              {kSampleThirdRunX, kSampleThirdRunZ}};
// The river: from a spring in the western hills down into the lake.
const S_POINT2 kRiver[] = {{102200.0f, 40600.0f}, {104400.0f, 37600.0f}, {106800.0f, 36200.0f},
                           {108800.0f, 34700.0f}, {kSampleLakeX, kSampleLakeZ}};

// The lake's shape: 0 at its rim, below 0 inside (an ellipse with a wavy shore).
float LakeRim(float x, float z)
{
    const float dx = (x - kSampleLakeX) / kSampleLakeRadiusX, dz = (z - kSampleLakeZ) / kSampleLakeRadiusZ;
    const float a = std::atan2(dz, dx);
    return std::sqrt(dx * dx + dz * dz) - 1.0f - 0.08f * std::sin(3.0f * a) - 0.05f * std::cos(5.0f * a + 1.0f);
}

// Where the layers lie, each 0 to 1.
float RoadWeight(float x, float z)
{
    const float road = 1.0f - Smooth(55.0f, 120.0f, SampleRoadDistance(x, z));
    // The village square and the market are paved with the road's earth.
    const float sx = x - kSampleFirstRunX, sz = z - kSampleFirstRunZ;
    const float mx = x - kSampleLastRunX, mz = z - kSampleLastRunZ;
    const float square = 1.0f - Smooth(kSampleSquareRadius - 80.0f, kSampleSquareRadius + 60.0f, std::sqrt(sx * sx + sz * sz));
    const float market = 1.0f - Smooth(kSampleMarketRadius - 80.0f, kSampleMarketRadius + 60.0f, std::sqrt(mx * mx + mz * mz));
    return std::max(road, std::max(square, market));
}

float SandWeight(float height)
{
    return 1.0f - Smooth(kSampleWaterLevel + 5.0f, kSampleWaterLevel + 22.0f, height);
}

float RockWeight(float slope)
{
    return Smooth(0.32f, 0.6f, slope);
}

// The drawn height in units of a grid corner, without the rounding.
float CornerUnits(int r, int c)
{
    return SampleTerrainCorner(static_cast<std::uint32_t>(std::max(r, 0)), static_cast<std::uint32_t>(std::max(c, 0))) /
           1000.0f;
}

// The slope (rise per unit) at a corner from its neighbours, and the normal.
float CornerSlope(int r, int c, int step, float normal[3])
{
    const float span = 2.0f * step * kCellUnits;
    const float dx = (CornerUnits(r + step, c) - CornerUnits(r - step, c)) / span;
    const float dz = (CornerUnits(r, c + step) - CornerUnits(r, c - step)) / span;
    const float length = std::sqrt(dx * dx + 1.0f + dz * dz);
    normal[0] = -dx / length;
    normal[1] = 1.0f / length;
    normal[2] = -dz / length;
    return std::sqrt(dx * dx + dz * dz);
}

// A soft brightness change over the ground, so that the grass does not repeat flatly.
std::uint32_t Tint(float x, float z, std::uint32_t alpha)
{
    const float t = 0.86f + 0.14f * ValueNoise(x, z, 700.0f, 21) + 0.05f * ValueNoise(x, z, 170.0f, 22);
    const std::uint32_t v = static_cast<std::uint32_t>(std::clamp(t, 0.0f, 1.0f) * 255.0f);
    return (alpha << 24) | (v << 16) | (v << 8) | v;
}

// The quads of a piece whose corners carry a layer, as one strip: each row's runs of marked
// quads in the order TdfGridStrip lays them (far row first), joined by repeated indices.
std::vector<std::uint16_t> MarkedStrip(const std::vector<std::uint8_t>& marked, int quads)
{
    std::vector<std::uint16_t> out;
    const int stride = quads + 1;
    for (int j = 0; j < quads; ++j)
        for (int i = 0; i < quads;) {
            if (!marked[std::size_t(j) * quads + i]) {
                ++i;
                continue;
            }
            int end = i;
            while (end < quads && marked[std::size_t(j) * quads + end])
                ++end;
            const std::vector<std::uint16_t> run = TdfGridStrip(stride, i, end, j, j + 1);
            if (!out.empty()) {
                out.push_back(out.back());
                out.push_back(run.front());
            }
            out.insert(out.end(), run.begin(), run.end());
            i = end;
        }
    return out;
}

// One piece over `quads` x `quads` steps of `step` cells from grid corner (r0, c0).
S_SAMPLE_TERRAIN_PIECE Piece(int r0, int c0, int quads, int step)
{
    S_SAMPLE_TERRAIN_PIECE piece;
    const int stride = quads + 1;
    std::vector<float> weights[3]; // road, rock, sand per vertex
    for (auto& w : weights)
        w.resize(std::size_t(stride) * stride);
    for (int j = 0; j < stride; ++j)
        for (int i = 0; i < stride; ++i) {
            const int r = r0 + i * step, c = c0 + j * step;
            const float x = r * kCellUnits, z = c * kCellUnits, y = CornerUnits(r, c);
            float normal[3];
            const float slope = CornerSlope(r, c, step, normal);
            const std::size_t v = std::size_t(j) * stride + i;
            weights[0][v] = RoadWeight(x, z);
            weights[1][v] = RockWeight(slope);
            weights[2][v] = SandWeight(y);
            float strongest = 0.0f;
            for (const auto& w : weights)
                strongest = std::max(strongest, w[v]);
            // One texture repeat every 100 units, counted from the coarse square's corner.
            const float u = (x - (kSampleFieldMiddleX - kSampleFieldCoarseHalf)) / 100.0f;
            const float t = (z - (kSampleFieldMiddleZ - kSampleFieldCoarseHalf)) / 100.0f;
            piece.mesh.verticesA.push_back(TdfVertex(x, y, z, normal[0], normal[1], normal[2], Tint(x, z, 255), u, t));
            piece.mesh.verticesB.push_back(TdfVertex(x, y, z, normal[0], normal[1], normal[2],
                                                     Tint(x, z, static_cast<std::uint32_t>(strongest * 255.0f)), u, t));
        }
    piece.x0 = r0 * kCellUnits;
    piece.z0 = c0 * kCellUnits;
    piece.x1 = (r0 + quads * step) * kCellUnits;
    piece.z1 = (c0 + quads * step) * kCellUnits;
    // The grass over the whole piece (one repeat per 100 units: tiling 8 keeps the coordinates).
    S_TDF_SUBMESH_DESC grass;
    grass.nTexture = kSampleGrassLayerTexture;
    grass.nTiling = 8;
    grass.indices = TdfGridStrip(stride, 0, quads, 0, quads);
    piece.mesh.subMeshes.push_back(grass);
    // The road, rock and sand layers over the quads where they show, each the texture's own; the
    // blend stream draws them first to last over the base.
    const std::uint16_t textures[3] = {kSampleRoadLayerTexture, kSampleRockLayerTexture, kSampleSandLayerTexture};
    for (int layer = 0; layer < 3; ++layer) {
        std::vector<std::uint8_t> marked(std::size_t(quads) * quads, 0);
        bool any = false;
        for (int j = 0; j < quads; ++j)
            for (int i = 0; i < quads; ++i) {
                const std::size_t v = std::size_t(j) * stride + i;
                const float w = std::max(std::max(weights[layer][v], weights[layer][v + 1]),
                                         std::max(weights[layer][v + stride], weights[layer][v + stride + 1]));
                if (w > 0.04f) {
                    marked[std::size_t(j) * quads + i] = 1;
                    any = true;
                }
            }
        if (!any)
            continue;
        S_TDF_SUBMESH_DESC sub;
        sub.nTexture = textures[layer];
        sub.nTiling = layer == 0 ? 8 : 4;
        sub.nRotationType = layer == 1 ? 1 : 0;
        sub.indices = MarkedStrip(marked, quads);
        piece.mesh.secondList.push_back(sub);
    }
    // Layers of the blend stream are drawn last to first: the sand first, the road over it.
    std::reverse(piece.mesh.secondList.begin(), piece.mesh.secondList.end());
    return piece;
}

} // namespace

float SampleRoadDistance(float x, float z)
{
    return std::min(LineDistance({x, z}, kMainRoad), LineDistance({x, z}, kLakeRoad));
}

float SampleTerrainShape(float x, float z)
{
    // Rolling ground: three octaves of noise around the village's level.
    float h = kSampleGroundLevel + 34.0f * ValueNoise(x, z, 2600.0f, 1) + 12.0f * ValueNoise(x, z, 900.0f, 2) +
              3.0f * ValueNoise(x, z, 260.0f, 3);
    // The village and the market stand on level ground: the noise fades out around them.
    const float vx = x - kSampleVillageX, vz = z - kSampleVillageZ;
    const float village = 1.0f - Smooth(kSampleVillageRadius, kSampleVillageRadius + 900.0f, std::sqrt(vx * vx + vz * vz));
    h = Lerp(h, kSampleGroundLevel + 1.0f * ValueNoise(x, z, 400.0f, 4), village);
    // The hill north-east of the village, steep enough on its flanks for bare rock.
    const float hx = (x - kSampleHillX) / 1500.0f, hz = (z - kSampleHillZ) / 1100.0f;
    h += 380.0f * std::exp(-(hx * hx + hz * hz)) * (1.0f + 0.15f * ValueNoise(x, z, 500.0f, 5));
    // Roads are smoothed into the ground (their height is the rolling ground without detail).
    const float road = 1.0f - Smooth(60.0f, 200.0f, SampleRoadDistance(x, z));
    h = Lerp(h, h - 3.0f * ValueNoise(x, z, 260.0f, 3), road);
    // The valley: the ground falls towards the lake and the river.
    const float rim = LakeRim(x, z);
    const float river = LineDistance({x, z}, kRiver);
    const float valley = std::max(1.0f - Smooth(0.0f, 1.2f, rim), 1.0f - Smooth(80.0f, 900.0f, river));
    h = Lerp(h, std::min(h, kSampleWaterLevel + 14.0f), valley);
    // The lake's bed below the water, its shore shelving down.
    const float lakeBed = kSampleWaterLevel - 34.0f + 10.0f * ValueNoise(x, z, 600.0f, 6);
    h = Lerp(h, lakeBed, 1.0f - Smooth(-0.35f, 0.05f, rim));
    // The river's bed, narrowing to nothing at its spring.
    const S_POINT2 spring = kRiver[0];
    const float fromSpring = std::sqrt((x - spring.x) * (x - spring.x) + (z - spring.z) * (z - spring.z));
    const float width = 45.0f + 35.0f * Smooth(0.0f, 3000.0f, fromSpring);
    h = Lerp(h, kSampleWaterLevel - 18.0f, (1.0f - Smooth(width, width + 70.0f, river)) * Smooth(100.0f, 900.0f, fromSpring));
    // Out towards the horizon the ground rises into hills that meet the far ring.
    const float out = std::max(std::fabs(x - kSampleFieldMiddleX), std::fabs(z - kSampleFieldMiddleZ));
    const float rise = Smooth(9000.0f, kSampleFieldCoarseHalf, out);
    h += rise * (320.0f + 140.0f * ValueNoise(x, z, 3000.0f, 7));
    return h;
}

std::int32_t SampleTerrainCorner(std::uint32_t r, std::uint32_t c)
{
    const int ri = static_cast<int>(r), ci = static_cast<int>(c);
    const auto whole = [](float units) { return static_cast<std::int32_t>(std::lround(units)) * 1000; };
    const auto inside = [](int v, int lo, int cells) { return v >= lo && v <= lo + cells; };
    // Beyond the coarse square, where nothing is drawn or walked, the ground is level at the
    // height of the hills' foot.
    if (!inside(ri, kCoarseR0, kCoarseCells) || !inside(ci, kCoarseC0, kCoarseCells))
        return whole(kSampleGroundLevel + 320.0f);
    const bool fine = inside(ri, kFineR0, kFineCells) && inside(ci, kFineC0, kFineCells);
    const bool edge = fine && (ri == kFineR0 || ri == kFineR0 + kFineCells || ci == kFineC0 || ci == kFineC0 + kFineCells);
    if (fine && !edge)
        return whole(SampleTerrainShape(ri * kCellUnits, ci * kCellUnits));
    // On the fine square's edge and in the coarse ring the ground lies on the coarse pieces'
    // triangles (a vertex every fourth corner, split along the (x0, z0)-(x1, z1) diagonal as the
    // strips draw them), so that no crack opens between fine and coarse pieces.
    const int qr = kCoarseR0 + (ri - kCoarseR0) / kCoarseStep * kCoarseStep;
    const int qc = kCoarseC0 + (ci - kCoarseC0) / kCoarseStep * kCoarseStep;
    const float tx = float(ri - qr) / kCoarseStep, tz = float(ci - qc) / kCoarseStep;
    const auto at = [](int rr, int cc) { return std::lround(SampleTerrainShape(rr * kCellUnits, cc * kCellUnits)); };
    const float h00 = float(at(qr, qc)), h11 = float(at(qr + kCoarseStep, qc + kCoarseStep));
    float h;
    if (tx >= tz) // the triangle (x0, z0), (x1, z0), (x1, z1)
        h = h00 + (float(at(qr + kCoarseStep, qc)) - h00) * (tx - tz) + (h11 - h00) * tz;
    else // (x0, z0), (x0, z1), (x1, z1)
        h = h00 + (float(at(qr, qc + kCoarseStep)) - h00) * (tz - tx) + (h11 - h00) * tx;
    return whole(h);
}

std::vector<S_SAMPLE_TERRAIN_PIECE> SampleTerrainPieces()
{
    std::vector<S_SAMPLE_TERRAIN_PIECE> pieces;
    const int finePieceCells = static_cast<int>(kSampleFinePieceSize / kCellUnits);
    const int coarsePieceCells = static_cast<int>(kSampleCoarsePieceSize / kCellUnits);
    for (int pr = 0; pr < kFineCells / finePieceCells; ++pr)
        for (int pc = 0; pc < kFineCells / finePieceCells; ++pc)
            pieces.push_back(Piece(kFineR0 + pr * finePieceCells, kFineC0 + pc * finePieceCells, finePieceCells, 1));
    const int ring = kCoarseCells / coarsePieceCells;
    for (int pr = 0; pr < ring; ++pr)
        for (int pc = 0; pc < ring; ++pc) {
            const int r0 = kCoarseR0 + pr * coarsePieceCells, c0 = kCoarseC0 + pc * coarsePieceCells;
            const bool inFine = r0 >= kFineR0 && r0 < kFineR0 + kFineCells && c0 >= kFineC0 && c0 < kFineC0 + kFineCells;
            if (!inFine)
                pieces.push_back(Piece(r0, c0, coarsePieceCells / kCoarseStep, kCoarseStep));
        }
    return pieces;
}

bool AddSampleTerrainTextures(CDataFolderWriter& writer)
{
    const struct {
        std::uint16_t number;
        ESampleMaterial material;
    } layers[] = {{kSampleRoadLayerTexture, ESampleMaterial::Dirt},
                  {kSampleRockLayerTexture, ESampleMaterial::Rock},
                  {kSampleSandLayerTexture, ESampleMaterial::Sand}};
    for (const auto& l : layers) {
        std::string error;
        if (!AddSampleMaterialTexture(writer, 0x02030000u + l.number, l.material, 8, error)) {
            std::fprintf(stderr, "cannot add terrain texture %04X: %s\n", l.number, error.c_str());
            return false;
        }
    }
    return true;
}

} // namespace tools
