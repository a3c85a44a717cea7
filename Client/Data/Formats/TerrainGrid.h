#pragma once
// The field's ground: a TCF10001 block holding a coarse grid of further blocks and a height
// grid of whole cells, each split into two triangles along one diagonal or marked as a hole.
// Coordinates inside the grid are integer thousandths of a unit from the origin (x = 0, z = 0),
// y is up. The height query answers in thousandths; the segment and ray tests walk the cells
// along the line in world units and keep their walk state per query.
#include <cstdint>

constexpr std::uint32_t kTcfHeaderSize = 36;       // coarse block offsets follow
constexpr std::uint32_t kTerrainGridHeaderSize = 20;
constexpr std::uint32_t kTerrainMinCellSize = 1000;
constexpr std::int32_t kNoTerrainHeight = -50000000; // thousandths
constexpr float kNoTerrainHeightUnits = -50000.0f;
constexpr int kTerrainWalkMaxSteps = 1000;
constexpr float kTerrainRayLength = 100000.0f;
constexpr std::uint8_t kTerrainHole = 2;

// Checks a TCF10001 block of size bytes (after its tag): the coarse grid and the height grid
// lie inside it, and the cells are at least 1000 thousandths along both axes.
bool ValidateTcfBlock(const std::uint8_t* block, std::uint32_t size);

struct S_TERRAIN_POINT {
    float x, y, z;
};
struct S_TERRAIN_RAY {
    S_TERRAIN_POINT origin;
    S_TERRAIN_POINT direction;
};

// origin + distance x direction.
void PointOnRay(const S_TERRAIN_RAY& ray, float distance, S_TERRAIN_POINT& out);
// 1 when the ray meets the triangle (a, b, c) at a distance t >= 0 along its direction.
int IntersectRayTriangle(const S_TERRAIN_RAY& ray, const S_TERRAIN_POINT& a, const S_TERRAIN_POINT& b,
                         const S_TERRAIN_POINT& c, float& distance);

// The kind byte of the cell under (x, z) (thousandths, taken unsigned) in a height block of size
// bytes: false, with kind unchanged, outside the grid or when the block is too short for the
// heights and kinds its counts claim (checked before any cell is read).
bool GetTerrainCellKind(const std::uint8_t* heightBlock, std::uint32_t size, std::uint32_t x, std::uint32_t z,
                        std::int32_t& kind);

// A view of the height grid of a checked block.
class CTerrainCellBlock {
public:
    // Null block: an empty grid (every query answers as outside).
    explicit CTerrainCellBlock(const std::uint8_t* grid);

    bool IsValid() const { return m_pGrid != nullptr; }
    std::uint32_t GetRows() const { return m_nRows; }
    std::uint32_t GetColumns() const { return m_nColumns; }
    std::uint32_t GetCellSizeX() const { return m_nCellX; }
    std::uint32_t GetCellSizeZ() const { return m_nCellZ; }

    // 1 with the cell's split byte when (x / cell size x, z / cell size z) is a cell.
    int GetSplitFlag(std::int32_t x, std::int32_t z, std::uint8_t& flag) const;
    // The four corner heights of the cell under (x, z): h(r, c), h(r + 1, c), h(r + 1, c + 1),
    // h(r, c + 1); 0 outside the grid.
    int GetCellCorners(std::int32_t x, std::int32_t z, std::int32_t out[4]) const;
    // The ground height at (x, z) in thousandths, or -50000000; normal gets the plane normal.
    std::int32_t GetHeight(std::int32_t x, std::int32_t z, std::int64_t normal[3]) const;
    // The ray against the two triangles of cell (r, c): 0 for a hole, a cell outside the grid
    // or no hit; else 1 with the distance and the hit triangle's normal.
    int IntersectCell(std::int64_t r, std::int64_t c, const S_TERRAIN_RAY& ray, float& distance,
                      S_TERRAIN_POINT& normal) const;
    // 1 when the segment (world units) hits the ground before p1, with the hit point.
    int IntersectSegment(const S_TERRAIN_POINT& p0, const S_TERRAIN_POINT& p1, S_TERRAIN_POINT& out) const;
    // 1 when the ray (origin, unit direction, world units) hits the ground within 100000 units.
    int IntersectRay(const S_TERRAIN_RAY& ray, S_TERRAIN_POINT& out) const;

    std::uint8_t GetFlag(std::uint32_t r, std::uint32_t c) const;
    std::int32_t GetCorner(std::uint32_t r, std::uint32_t c) const;

private:
    // The walk over the cells along the ray inside the region [x0, x1] x [z0, z1].
    int Walk(const S_TERRAIN_RAY& ray, double x0, double x1, double z0, double z1, float& distance) const;

    const std::uint8_t* m_pGrid = nullptr;
    std::uint32_t m_nCellX = 0;
    std::uint32_t m_nCellZ = 0;
    std::uint32_t m_nRows = 0;
    std::uint32_t m_nColumns = 0;
    const std::uint8_t* m_pHeights = nullptr;
    const std::uint8_t* m_pFlags = nullptr;
};

// The TCF10001 block as a whole: the coarse grid and the height grid.
class CTerrainGrid {
public:
    explicit CTerrainGrid(const std::uint8_t* block) : m_pBlock(block) {}
    // The coarse block under (x, z) (thousandths), or null.
    const std::uint8_t* GetCell(std::int32_t x, std::int32_t z) const;
    // The four area bytes that open the coarse block under (x, z); false without a block or
    // when the block has no room for them.
    bool GetCellAreaBytes(std::int32_t x, std::int32_t z, std::uint8_t out[4]) const;
    CTerrainCellBlock GetCellBlock() const;
    // The cell kind lookup of a height block (GetTerrainCellKind).
    static bool GetCellKind(const std::uint8_t* heightBlock, std::uint32_t size, std::uint32_t x, std::uint32_t z,
                            std::int32_t& kind)
    {
        return GetTerrainCellKind(heightBlock, size, x, z, kind);
    }
    int IntersectSegment(const S_TERRAIN_POINT& p0, const S_TERRAIN_POINT& p1, S_TERRAIN_POINT& out) const
    {
        return GetCellBlock().IntersectSegment(p0, p1, out);
    }

private:
    const std::uint8_t* m_pBlock;
};
