#include "Client/Data/Formats/TerrainGrid.h"
#include "Client/Data/Resources/CurrentTerrain.h"

#include "Client/Data/Resources/TypedResources.h"
#include "ResourceTestSupport.h"
#include "tools/DataWriters/World/FieldDataWriters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace CALYXO_TEST_FILE {

namespace {

using tools::Bytes;

// A grid of rows x columns cells of `cell` thousandths, all corners at `height` thousandths.
tools::S_TCF_DESC FlatGrid(uint32_t rows, uint32_t columns, uint32_t cell, int32_t height, uint8_t flag)
{
    tools::S_TCF_DESC d;
    d.nRows = rows;
    d.nColumns = columns;
    d.nCellSizeX = d.nCellSizeZ = cell;
    d.heights.assign(size_t(rows + 1) * (columns + 1), height);
    d.flags.assign(size_t(rows) * columns, flag);
    return d;
}

// A loaded block kept for one test.
class CGrid {
public:
    explicit CGrid(const tools::S_TCF_DESC& desc) : m_Bytes(tools::BuildTcf(desc)) {}
    CTerrainCellBlock Cells() const { return CTerrainGrid(m_Bytes.data()).GetCellBlock(); }
    bool Valid() const { return ValidateTcfBlock(m_Bytes.data(), static_cast<uint32_t>(m_Bytes.size())); }

private:
    Bytes m_Bytes;
};

S_TERRAIN_RAY Ray(float ox, float oy, float oz, float dx, float dy, float dz)
{
    const float l = std::sqrt(dx * dx + dy * dy + dz * dz);
    return {{ox, oy, oz}, {dx / l, dy / l, dz / l}};
}

TEST(TerrainGrid, HeightsFollowTheCellsDiagonal)
{
    // One 4-unit cell whose corner (1, 1) stands 4 units high; the other corners are at 0.
    struct SCase {
        uint8_t flag;
        int32_t x, z;        // thousandths
        int32_t height;      // thousandths
    };
    const SCase cases[] = {
        {0, 3000, 1000, 1000}, {0, 3000, 3000, 3000}, {0, 1000, 3000, 1000},   // y = z beside (1, 0), y = x beside (0, 1)
        {1, 3000, 1000, 0},    {1, 3000, 3000, 2000}, {1, 1000, 3000, 0},      // flat toward (0, 0), y = x + z - 4 beyond
    };
    for (const SCase& c : cases) {
        tools::S_TCF_DESC d = FlatGrid(1, 1, 4000, 0, c.flag);
        d.heights[3] = 4000;
        CGrid grid(d);
        ASSERT_TRUE(grid.Valid());
        int64_t normal[3] = {};
        EXPECT_EQ(grid.Cells().GetHeight(c.x, c.z, normal), c.height)
            << "flag " << int(c.flag) << " at " << c.x << ", " << c.z;
        EXPECT_GT(normal[1], 0) << "the normal points up";
    }
}

TEST(TerrainGrid, HoleAndOutsideGiveNoGroundAndNoHit)
{
    tools::S_TCF_DESC d = FlatGrid(2, 1, 4000, 0, 0);
    d.flags[1] = kTerrainHole;   // cell (1, 0)
    CGrid grid(d);
    int64_t normal[3];
    EXPECT_EQ(grid.Cells().GetHeight(1000, 1000, normal), 0);
    EXPECT_EQ(grid.Cells().GetHeight(5000, 1000, normal), kNoTerrainHeight);
    EXPECT_EQ(grid.Cells().GetHeight(9000, 1000, normal), kNoTerrainHeight) << "beyond the rows";
    EXPECT_EQ(grid.Cells().GetHeight(-1, 1000, normal), kNoTerrainHeight);
    S_TERRAIN_POINT hit;
    EXPECT_EQ(grid.Cells().IntersectSegment({5, 3, 2}, {6, -3, 2}, hit), 0) << "the ray falls through the hole";
    EXPECT_EQ(grid.Cells().IntersectSegment({1, 3, 2}, {2, -3, 2}, hit), 1);
    EXPECT_NEAR(hit.y, 0.0f, 1e-4f);
    EXPECT_NEAR(hit.x, 1.5f, 1e-4f);
}

TEST(TerrainGrid, BorderPointsBelongToTheUpperCellInWalksAndTheQuotientCellInHeights)
{
    // Cell 0 is flat ground, cell 1 a hole; the border between them is x = 4 units.
    tools::S_TCF_DESC d = FlatGrid(2, 1, 4000, 0, 0);
    d.flags[1] = kTerrainHole;
    CGrid grid(d);
    int64_t normal[3];
    EXPECT_EQ(grid.Cells().GetHeight(3999, 1000, normal), 0) << "x / cell size: still cell 0";
    EXPECT_EQ(grid.Cells().GetHeight(4000, 1000, normal), kNoTerrainHeight) << "x / cell size: cell 1";
    // Straight down, a segment is tested against its start cell only: on the border it starts
    // in the hole, although the ground's edge lies under it. Anywhere before the border it
    // starts in the cell it stands over and finds that ground: a start cell taken from the
    // point rounded up to a whole unit (or to a thousandth) would be the hole for every point
    // of the last unit (or thousandth) before the border, and the probe would fall through
    // solid ground.
    const struct {
        float x;
        int hit;
    } cases[] = {{3.0f, 1}, {3.25f, 1}, {3.5f, 1}, {3.9995f, 1}, {4.0f, 0}, {4.5f, 0}, {0.0f, 1}, {0.5f, 1}};
    for (const auto& c : cases) {
        S_TERRAIN_POINT hit = {};
        EXPECT_EQ(grid.Cells().IntersectSegment({c.x, 5, 2}, {c.x, -5, 2}, hit), c.hit) << c.x;
        if (c.hit) {
            EXPECT_NEAR(hit.y, 0.0f, 1e-4f) << c.x;
        }
    }
}

// Walking toward lower indices, the walk steps into the cell beyond each border it reaches. A
// point on a lower border counts to the cell above it, so taking the next cell from that point
// would give the cell just left, and a walk that stopped there ("next cell equals the current
// one") would never see ground beyond its first border in that direction.
TEST(TerrainGrid, WalksTowardLowerIndicesCrossBorders)
{
    // 6 x 6 cells of 4 units: holes everywhere but the cell (1, 1), flat at height 0.
    tools::S_TCF_DESC d = FlatGrid(6, 6, 4000, 0, kTerrainHole);
    d.flags[1 * 6 + 1] = 0;
    CGrid grid(d);
    const struct {
        const char* what;
        S_TERRAIN_POINT p0, p1;
        int hit;
        float x, z;
    } cases[] = {
        {"down along x", {21, 4, 6}, {1, -1, 6}, 1, 5.0f, 6.0f},
        {"down along z", {6, 4, 21}, {6, -1, 1}, 1, 6.0f, 5.0f},
        {"down along both, through the corners", {21, 4, 21}, {1, -1, 1}, 1, 5.0f, 5.0f},
        {"down along x from a border", {20, 3.5f, 6}, {0, -1.5f, 6}, 1, 6.0f, 6.0f},
        {"up along x", {0.5f, 1, 6}, {20.5f, -4, 6}, 1, 4.5f, 6.0f},
        {"down along x, beside the ground", {23, 4, 14}, {1, -1, 14}, 0, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        S_TERRAIN_POINT hit = {};
        EXPECT_EQ(grid.Cells().IntersectSegment(c.p0, c.p1, hit), c.hit) << c.what;
        if (c.hit) {
            EXPECT_NEAR(hit.x, c.x, 1e-3f) << c.what;
            EXPECT_NEAR(hit.y, 0.0f, 1e-3f) << c.what;
            EXPECT_NEAR(hit.z, c.z, 1e-3f) << c.what;
        }
    }
    // A ray from above the far corner of the grid down toward the ground cell.
    S_TERRAIN_POINT hit = {};
    ASSERT_EQ(grid.Cells().IntersectRay(Ray(22.0f, 8.0f, 22.0f, -16.0f, -8.0f, -16.0f), hit), 1);
    EXPECT_NEAR(hit.x, 6.0f, 1e-3f);
    EXPECT_NEAR(hit.z, 6.0f, 1e-3f);
}

TEST(TerrainGrid, SegmentsCountOnlyHitsBeforeTheirEnd)
{
    CGrid grid(FlatGrid(4, 4, 4000, 2000, 0));
    S_TERRAIN_POINT hit;
    EXPECT_EQ(grid.Cells().IntersectSegment({1, 6, 1}, {13, -6, 13}, hit), 1);
    EXPECT_NEAR(hit.y, 2.0f, 1e-3f);
    EXPECT_NEAR(hit.x, 5.0f, 1e-3f);
    EXPECT_NEAR(hit.z, 5.0f, 1e-3f);
    EXPECT_EQ(grid.Cells().IntersectSegment({1, 6, 1}, {4, 3, 4}, hit), 0) << "ends above the ground";
    EXPECT_EQ(grid.Cells().IntersectSegment({13, 6, 13}, {1, -6, 1}, hit), 1) << "walking toward the origin";
    EXPECT_NEAR(hit.x, 9.0f, 1e-3f);
    EXPECT_EQ(grid.Cells().IntersectSegment({1, 6, 1}, {17, -6, 1}, hit), 0) << "an end outside the grid";
}

TEST(TerrainGrid, RaysWalkAtMostAThousandCells)
{
    // A strip of 1100 one-unit cells, all holes but one; the ray starts in cell 0 and comes
    // down inside the one cell with ground.
    for (uint32_t ground : {999u, 1000u}) {
        tools::S_TCF_DESC d = FlatGrid(1100, 2, 1000, 0, kTerrainHole);
        d.flags[size_t(ground) * 2] = 0;
        CGrid grid(d);
        S_TERRAIN_POINT hit;
        const float reach = ground + 0.5f;
        const int found = grid.Cells().IntersectRay(Ray(0.0f, 1.0f, 0.5f, reach, -1.0f, 0.0f), hit);
        if (ground == 999) {
            ASSERT_EQ(found, 1) << "the thousandth step";
            EXPECT_NEAR(hit.x, reach, 1e-2f);
        } else {
            EXPECT_EQ(found, 0) << "the 1001st step gives no hit";
        }
    }
}

TEST(TerrainGrid, CellsBelowOneUnitAreRefused)
{
    CGrid small(FlatGrid(4, 4, 999, 0, 0));
    EXPECT_FALSE(small.Valid());
    S_TERRAIN_POINT hit;
    EXPECT_EQ(small.Cells().IntersectSegment({1, 1, 1}, {1, -1, 1}, hit), 0);
    EXPECT_EQ(small.Cells().IntersectRay(Ray(1, 1, 1, 0, -1, 0), hit), 0);
    EXPECT_TRUE(CGrid(FlatGrid(4, 4, 1000, 0, 0)).Valid());
}

TEST(TerrainGrid, CurrentFieldHeightComesFromTheMapsTerrainNumber)
{
    restest::CMemoryFiles files;
    tools::S_TCF_DESC d = FlatGrid(4, 4, 4000, 0, 0);
    d.heights[6] = 8000;   // corner (1, 1) at 8 units
    files.files[kTcfGroup + 3] = tools::BuildTcf(d);
    SetBlobCacheFiles(&files);
    S_TERRAIN_POINT normal;
    g_CurrentMapNumbers = {};
    EXPECT_EQ(GetTerrainHeight(2, 2, &normal), kNoTerrainHeightUnits) << "no terrain number";
    g_CurrentMapNumbers.nTcfNumber = 3;
    EXPECT_EQ(GetTerrainHeight(-1, 2, &normal), kNoTerrainHeightUnits);
    EXPECT_EQ(GetTerrainHeight(2, 2, &normal), 6.0f) << "asked at (3, 3): y = 2 z on the diagonal's (1, 0) side";
    EXPECT_NEAR(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z, 1.0f, 1e-5f);
    EXPECT_EQ(GetTerrainHeight(100, 2, &normal), kNoTerrainHeightUnits);
    EXPECT_EQ(normal.y, 1.0f);
    S_TERRAIN_POINT hit;
    EXPECT_TRUE(IntersectCurrentTerrain({9, 5, 9}, {9, -5, 9}, hit));
    g_CurrentMapNumbers = {};
    ClearBlobCaches();
    SetBlobCacheFiles(nullptr);
}

} // namespace

}  // namespace CALYXO_TEST_FILE
