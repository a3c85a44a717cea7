#include "Client/Data/Formats/TerrainGrid.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

std::uint32_t Word(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

bool Fits(std::uint64_t at, std::uint64_t length, std::uint32_t size)
{
    return at <= size && length <= size - at;
}

S_TERRAIN_POINT Sub(const S_TERRAIN_POINT& a, const S_TERRAIN_POINT& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

S_TERRAIN_POINT Cross(const S_TERRAIN_POINT& a, const S_TERRAIN_POINT& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const S_TERRAIN_POINT& a, const S_TERRAIN_POINT& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

struct S_INT_POINT {
    std::int64_t x, y, z;
};

constexpr double kInfinity = std::numeric_limits<double>::infinity();

} // namespace

bool ValidateTcfBlock(const std::uint8_t* block, std::uint32_t size)
{
    if (!block || size < kTcfHeaderSize)
        return false;
    const std::uint32_t coarseX = Word(block + 16);
    const std::uint32_t coarseZ = Word(block + 20);
    const std::uint64_t coarseCount = std::uint64_t(Word(block + 24)) * Word(block + 28);
    if (!Fits(kTcfHeaderSize, coarseCount * 4, size))
        return false;
    if (coarseCount != 0 && (coarseX == 0 || coarseZ == 0))
        return false;
    for (std::uint64_t i = 0; i < coarseCount; ++i)
        if (Word(block + kTcfHeaderSize + 4 * i) >= size)
            return false;
    const std::uint32_t grid = Word(block + 32);
    if (grid == 0 || !Fits(grid, kTerrainGridHeaderSize, size))
        return false;
    const std::uint8_t* g = block + grid;
    if (Word(g + 4) < kTerrainMinCellSize || Word(g + 8) < kTerrainMinCellSize)
        return false;
    const std::uint64_t rows = Word(g + 12);
    const std::uint64_t columns = Word(g + 16);
    const std::uint64_t room = size - (std::uint64_t(grid) + kTerrainGridHeaderSize);
    // Both factors are checked against the room before they are multiplied.
    if (rows + 1 > room || columns + 1 > room || (rows + 1) > room / 4 / (columns + 1))
        return false;
    const std::uint64_t heights = (rows + 1) * (columns + 1) * 4;
    return Fits(std::uint64_t(grid) + kTerrainGridHeaderSize, heights + rows * columns, size);
}

void PointOnRay(const S_TERRAIN_RAY& ray, float distance, S_TERRAIN_POINT& out)
{
    out.x = ray.origin.x + distance * ray.direction.x;
    out.y = ray.origin.y + distance * ray.direction.y;
    out.z = ray.origin.z + distance * ray.direction.z;
}

int IntersectRayTriangle(const S_TERRAIN_RAY& ray, const S_TERRAIN_POINT& a, const S_TERRAIN_POINT& b,
                         const S_TERRAIN_POINT& c, float& distance)
{
    const S_TERRAIN_POINT e1 = Sub(b, a);
    const S_TERRAIN_POINT e2 = Sub(c, a);
    const S_TERRAIN_POINT p = Cross(ray.direction, e2);
    const float det = Dot(e1, p);
    if (std::fabs(det) < 1e-12f)
        return 0;
    const float inv = 1.0f / det;
    const S_TERRAIN_POINT s = Sub(ray.origin, a);
    const float u = Dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f)
        return 0;
    const S_TERRAIN_POINT q = Cross(s, e1);
    const float v = Dot(ray.direction, q) * inv;
    if (v < 0.0f || u + v > 1.0f)
        return 0;
    const float t = Dot(e2, q) * inv;
    if (t < 0.0f)
        return 0;
    distance = t;
    return 1;
}

// ---- height grid

bool GetTerrainCellKind(const std::uint8_t* heightBlock, std::uint32_t size, std::uint32_t x, std::uint32_t z,
                        std::int32_t& kind)
{
    if (!heightBlock || size < kTerrainGridHeaderSize)
        return false;
    const std::uint32_t cellX = Word(heightBlock + 4);
    const std::uint32_t cellZ = Word(heightBlock + 8);
    const std::uint64_t columns = Word(heightBlock + 12);   // cells along x
    const std::uint64_t rows = Word(heightBlock + 16);      // cells along z
    if (cellX == 0 || cellZ == 0)
        return false;
    // 20 + 4 (columns + 1) (rows + 1) + columns x rows must lie in the block; the counts are
    // bounded by the size first so that the products cannot wrap.
    if (columns >= size || rows >= size || (columns + 1) * (rows + 1) > size)
        return false;
    const std::uint64_t need = kTerrainGridHeaderSize + 4 * (columns + 1) * (rows + 1) + columns * rows;
    if (need > size)
        return false;
    const std::uint64_t column = x / cellX;
    const std::uint64_t row = z / cellZ;
    if (column >= columns || row >= rows)
        return false;
    const std::uint8_t* kinds = heightBlock + kTerrainGridHeaderSize + 4 * (columns + 1) * (rows + 1);
    kind = kinds[column * rows + row];
    return true;
}

CTerrainCellBlock::CTerrainCellBlock(const std::uint8_t* grid)
{
    if (!grid)
        return;
    m_pGrid = grid;
    m_nCellX = Word(grid + 4);
    m_nCellZ = Word(grid + 8);
    m_nRows = Word(grid + 12);
    m_nColumns = Word(grid + 16);
    m_pHeights = grid + kTerrainGridHeaderSize;
    m_pFlags = m_pHeights + (std::uint64_t(m_nRows) + 1) * (std::uint64_t(m_nColumns) + 1) * 4;
    if (m_nCellX == 0 || m_nCellZ == 0)
        m_pGrid = nullptr;   // never walked or divided by: the load refuses such grids
}

std::uint8_t CTerrainCellBlock::GetFlag(std::uint32_t r, std::uint32_t c) const
{
    return m_pFlags[std::uint64_t(r) * m_nColumns + c];
}

std::int32_t CTerrainCellBlock::GetCorner(std::uint32_t r, std::uint32_t c) const
{
    std::int32_t h;
    std::memcpy(&h, m_pHeights + (std::uint64_t(r) * (std::uint64_t(m_nColumns) + 1) + c) * 4, 4);
    return h;
}

int CTerrainCellBlock::GetSplitFlag(std::int32_t x, std::int32_t z, std::uint8_t& flag) const
{
    if (!m_pGrid)
        return 0;
    // The load checked the grid against its block, so the grid's own extent is its size here;
    // a negative coordinate, taken unsigned, lies past the last cell.
    const std::uint64_t size = kTerrainGridHeaderSize + 4 * (std::uint64_t(m_nRows) + 1) * (std::uint64_t(m_nColumns) + 1) +
                               std::uint64_t(m_nRows) * m_nColumns;
    std::int32_t kind = 0;
    if (size > 0xFFFFFFFFu ||
        !GetTerrainCellKind(m_pGrid, static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(x),
                            static_cast<std::uint32_t>(z), kind))
        return 0;
    flag = static_cast<std::uint8_t>(kind);
    return 1;
}

int CTerrainCellBlock::GetCellCorners(std::int32_t x, std::int32_t z, std::int32_t out[4]) const
{
    std::uint8_t flag;
    if (!GetSplitFlag(x, z, flag))
        return 0;
    const std::uint32_t r = static_cast<std::uint32_t>(x) / m_nCellX;
    const std::uint32_t c = static_cast<std::uint32_t>(z) / m_nCellZ;
    out[0] = GetCorner(r, c);
    out[1] = GetCorner(r + 1, c);
    out[2] = GetCorner(r + 1, c + 1);
    out[3] = GetCorner(r, c + 1);
    return 1;
}

std::int32_t CTerrainCellBlock::GetHeight(std::int32_t x, std::int32_t z, std::int64_t normal[3]) const
{
    std::uint8_t flag;
    std::int32_t h[4];
    if (!GetSplitFlag(x, z, flag) || flag >= kTerrainHole || !GetCellCorners(x, z, h))
        return kNoTerrainHeight;
    // Whole units: the cell's corners and the point, heights divided down (integer division).
    const std::int64_t sx = m_nCellX / 1000;
    const std::int64_t sz = m_nCellZ / 1000;
    const std::int64_t xu = x / 1000;
    const std::int64_t zu = z / 1000;
    const std::int64_t x0 = xu - xu % sx;
    const std::int64_t z0 = zu - zu % sz;
    const S_INT_POINT p00 = {x0, h[0] / 1000, z0};
    const S_INT_POINT p10 = {x0 + sx, h[1] / 1000, z0};
    const S_INT_POINT p11 = {x0 + sx, h[2] / 1000, z0 + sz};
    const S_INT_POINT p01 = {x0, h[3] / 1000, z0 + sz};
    // Diagonal 0 runs from (x0, z0) to (x1, z1), diagonal 1 from (x1, z0) to (x0, z1); the
    // sign of the cross product's y picks the triangle on the point's side.
    const S_INT_POINT& d0 = flag == 0 ? p00 : p10;
    const S_INT_POINT& d1 = flag == 0 ? p11 : p01;
    const std::int64_t side = (d1.z - d0.z) * (xu - d0.x) - (d1.x - d0.x) * (zu - d0.z);
    S_INT_POINT a, b, c;
    if (flag == 0) {
        a = p00;
        b = side < 0 ? p01 : p11;
        c = side < 0 ? p11 : p10;
    } else {
        a = p10;
        b = side < 0 ? p00 : p01;
        c = side < 0 ? p01 : p11;
    }
    const S_INT_POINT ab = {b.x - a.x, b.y - a.y, b.z - a.z};
    const S_INT_POINT ac = {c.x - a.x, c.y - a.y, c.z - a.z};
    const std::int64_t nx = ab.y * ac.z - ab.z * ac.y;
    const std::int64_t ny = ab.z * ac.x - ab.x * ac.z;
    const std::int64_t nz = ab.x * ac.y - ab.y * ac.x;
    if (ny == 0)
        return kNoTerrainHeight;
    const std::int64_t height = a.y - ((xu - a.x) * nx + (zu - a.z) * nz) / ny;
    if (normal) {
        normal[0] = nx;
        normal[1] = ny;
        normal[2] = nz;
    }
    const std::int64_t thousandths = height * 1000;
    if (thousandths > std::numeric_limits<std::int32_t>::max() || thousandths < std::numeric_limits<std::int32_t>::min())
        return kNoTerrainHeight;
    return static_cast<std::int32_t>(thousandths);
}

int CTerrainCellBlock::IntersectCell(std::int64_t r, std::int64_t c, const S_TERRAIN_RAY& ray, float& distance,
                                     S_TERRAIN_POINT& normal) const
{
    if (!m_pGrid || r < 0 || c < 0 || r >= m_nRows || c >= m_nColumns)
        return 0;
    const std::uint32_t ur = static_cast<std::uint32_t>(r);
    const std::uint32_t uc = static_cast<std::uint32_t>(c);
    const std::uint8_t flag = GetFlag(ur, uc);
    if (flag >= kTerrainHole)
        return 0;
    const float sx = m_nCellX / 1000.0f;
    const float sz = m_nCellZ / 1000.0f;
    const float x0 = ur * sx, x1 = (ur + 1) * sx;
    const float z0 = uc * sz, z1 = (uc + 1) * sz;
    const S_TERRAIN_POINT p00 = {x0, GetCorner(ur, uc) / 1000.0f, z0};
    const S_TERRAIN_POINT p10 = {x1, GetCorner(ur + 1, uc) / 1000.0f, z0};
    const S_TERRAIN_POINT p11 = {x1, GetCorner(ur + 1, uc + 1) / 1000.0f, z1};
    const S_TERRAIN_POINT p01 = {x0, GetCorner(ur, uc + 1) / 1000.0f, z1};
    const S_TERRAIN_POINT tris[2][3] = {
        {flag == 0 ? p00 : p10, flag == 0 ? p01 : p00, flag == 0 ? p11 : p01},
        {flag == 0 ? p00 : p10, flag == 0 ? p11 : p01, flag == 0 ? p10 : p11},
    };
    for (const auto& t : tris) {
        float d;
        if (IntersectRayTriangle(ray, t[0], t[1], t[2], d)) {
            distance = d;
            normal = Cross(Sub(t[1], t[0]), Sub(t[2], t[0]));
            return 1;
        }
    }
    return 0;
}

int CTerrainCellBlock::Walk(const S_TERRAIN_RAY& ray, double rx0, double rx1, double rz0, double rz1,
                            float& distance) const
{
    const double sx = m_nCellX / 1000.0;
    const double sz = m_nCellZ / 1000.0;
    const double ox = ray.origin.x, oz = ray.origin.z;
    const double dx = ray.direction.x, dz = ray.direction.z;
    constexpr double kSlack = 1e-4;
    double t = 0.0;
    // A start outside the region has nothing to walk (and this keeps the cell index in range).
    if (!(ox >= rx0 - kSlack && ox <= rx1 + kSlack && oz >= rz0 - kSlack && oz <= rz1 + kSlack))
        return 0;
    // The start cell is the one the point lies in; a point on a cell border belongs to the cell
    // with the larger index. (Rounding the point up to a whole unit first would hand a point in
    // the last unit before a border to the next cell, whose triangles do not lie under it.)
    std::int64_t ci = static_cast<std::int64_t>(std::floor(ox / sx));
    std::int64_t cj = static_cast<std::int64_t>(std::floor(oz / sz));
    S_TERRAIN_POINT normal;
    for (int step = 1;; ++step) {
        if (step > kTerrainWalkMaxSteps)
            return 0;
        const double px = ox + t * dx, pz = oz + t * dz;
        if (px < rx0 - kSlack || px > rx1 + kSlack || pz < rz0 - kSlack || pz > rz1 + kSlack)
            return 0;
        float d;
        if (IntersectCell(ci, cj, ray, d, normal) && d > 0.0f) {
            distance = d;
            return 1;
        }
        // The next border along each axis; moving down, the lower border of this cell (none at
        // index 0).
        double tx = kInfinity, tz = kInfinity;
        if (dx > 0.0)
            tx = (double(ci + 1) * sx - ox) / dx;
        else if (dx < 0.0 && ci > 0)
            tx = (double(ci) * sx - ox) / dx;
        if (dz > 0.0)
            tz = (double(cj + 1) * sz - oz) / dz;
        else if (dz < 0.0 && cj > 0)
            tz = (double(cj) * sz - oz) / dz;
        // No border ahead: the next cell would be this one, and the walk ends. The cell indices
        // are stepped across each border rather than taken again from the point on it, since a
        // point on a lower border counts to the cell above it: walking down, that is the cell
        // just left, and the walk would end at the first border.
        if (tx == kInfinity && tz == kInfinity)
            return 0;
        double next = tx < tz ? tx : tz;
        const bool crossX = tx <= next + 1e-12;
        const bool crossZ = tz <= next + 1e-12;
        if (next < t)
            next = t;   // rounding put the border a hair behind the point already reached
        const std::int64_t ni = crossX ? ci + (dx > 0.0 ? 1 : -1) : ci;
        const std::int64_t nj = crossZ ? cj + (dz > 0.0 ? 1 : -1) : cj;
        if (crossX && crossZ) {
            // Through a corner: the two cells beside it first.
            if ((IntersectCell(ci, nj, ray, d, normal) && d > 0.0f) || (IntersectCell(ni, cj, ray, d, normal) && d > 0.0f)) {
                distance = d;
                return 1;
            }
        }
        ci = ni;
        cj = nj;
        t = next;
    }
}

int CTerrainCellBlock::IntersectSegment(const S_TERRAIN_POINT& p0, const S_TERRAIN_POINT& p1, S_TERRAIN_POINT& out) const
{
    if (!m_pGrid || m_nCellX < kTerrainMinCellSize || m_nCellZ < kTerrainMinCellSize)
        return 0;
    const S_TERRAIN_POINT d = Sub(p1, p0);
    const float length = std::sqrt(Dot(d, d));
    if (!(length > 0.0f))
        return 0;
    const double extentX = double(m_nRows) * (m_nCellX / 1000);
    const double extentZ = double(m_nColumns) * (m_nCellZ / 1000);
    auto inside = [&](const S_TERRAIN_POINT& p) { return p.x >= 0 && p.x < extentX && p.z >= 0 && p.z < extentZ; };
    if (!inside(p0) || !inside(p1))
        return 0;
    const S_TERRAIN_RAY ray = {p0, {d.x / length, d.y / length, d.z / length}};
    float distance;
    if (!Walk(ray, std::fmin(p0.x, p1.x), std::fmax(p0.x, p1.x), std::fmin(p0.z, p1.z), std::fmax(p0.z, p1.z),
              distance))
        return 0;
    if (!(distance < length))
        return 0;
    PointOnRay(ray, distance, out);
    return 1;
}

int CTerrainCellBlock::IntersectRay(const S_TERRAIN_RAY& ray, S_TERRAIN_POINT& out) const
{
    if (!m_pGrid || m_nCellX < kTerrainMinCellSize || m_nCellZ < kTerrainMinCellSize)
        return 0;
    S_TERRAIN_POINT end;
    PointOnRay(ray, kTerrainRayLength, end);
    const double extentX = double(m_nRows) * (m_nCellX / 1000);
    const double extentZ = double(m_nColumns) * (m_nCellZ / 1000);
    auto clamp = [](double v, double hi) { return v < 0.0 ? 0.0 : (v > hi ? hi : v); };
    const double x0 = clamp(std::fmin(ray.origin.x, end.x), extentX - 1), x1 = clamp(std::fmax(ray.origin.x, end.x), extentX - 1);
    const double z0 = clamp(std::fmin(ray.origin.z, end.z), extentZ - 1), z1 = clamp(std::fmax(ray.origin.z, end.z), extentZ - 1);
    float distance;
    if (!Walk(ray, x0, x1, z0, z1, distance) || distance > kTerrainRayLength)
        return 0;
    PointOnRay(ray, distance, out);
    return 1;
}

// ---- the block as a whole

const std::uint8_t* CTerrainGrid::GetCell(std::int32_t x, std::int32_t z) const
{
    if (!m_pBlock || x < 0 || z < 0)
        return nullptr;
    const std::uint32_t sizeX = Word(m_pBlock + 16), sizeZ = Word(m_pBlock + 20);
    const std::uint32_t rows = Word(m_pBlock + 24), columns = Word(m_pBlock + 28);
    if (sizeX == 0 || sizeZ == 0)
        return nullptr;
    const std::uint32_t r = static_cast<std::uint32_t>(x) / sizeX;
    const std::uint32_t c = static_cast<std::uint32_t>(z) / sizeZ;
    if (r >= rows || c >= columns)
        return nullptr;
    const std::uint32_t offset = Word(m_pBlock + kTcfHeaderSize + 4 * (std::uint64_t(r) * columns + c));
    return (offset != 0 && offset < Word(m_pBlock + 8)) ? m_pBlock + offset : nullptr;
}

bool CTerrainGrid::GetCellAreaBytes(std::int32_t x, std::int32_t z, std::uint8_t out[4]) const
{
    const std::uint8_t* cell = GetCell(x, z);
    if (!cell || static_cast<std::uint64_t>(cell - m_pBlock) + 4 > Word(m_pBlock + 8))
        return false;
    std::memcpy(out, cell, 4);
    return true;
}

CTerrainCellBlock CTerrainGrid::GetCellBlock() const
{
    return CTerrainCellBlock(m_pBlock ? m_pBlock + Word(m_pBlock + 32) : nullptr);
}
