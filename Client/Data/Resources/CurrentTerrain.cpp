/*
 * Answers ground queries for the current map by wrapping its terrain block in a CTerrainGrid. Each
 * call fetches the block anew by the current map number, so a map change takes effect at the next
 * query. Heights are asked for in thousandths and returned in world units.
 */
#include "Client/Data/Resources/CurrentTerrain.h"

#include "Client/Data/Resources/TypedResources.h"

#include <cmath>
#include <limits>

bool GetCurrentTerrainAreaBytes(std::int32_t x, std::int32_t z, std::uint8_t out[4])
{
    const std::uint8_t* block = GetTcfResource(g_CurrentMapNumbers.nTcfNumber);
    return block != nullptr && CTerrainGrid(block).GetCellAreaBytes(x, z, out);
}

float GetTerrainHeight(float x, float z, S_TERRAIN_POINT* normal)
{
    // Set first, so that every early return leaves an upright normal.
    if (normal)
        *normal = {0.0f, 1.0f, 0.0f};
    const std::uint8_t* block = GetTcfResource(g_CurrentMapNumbers.nTcfNumber);
    // Written as negations so that NaN is refused along with negative values.
    if (!block || !(x >= 0.0f) || !(z >= 0.0f))
        return kNoTerrainHeightUnits;
    // The grid is asked one unit beyond the point, truncated to whole units.
    const double xs = std::trunc(double(x) + 1.0) * 1000.0, zs = std::trunc(double(z) + 1.0) * 1000.0;
    // For example, x = 12.7 gives 13 and then 13000; the check keeps the casts below within 32
    // bits.
    if (xs > std::numeric_limits<std::int32_t>::max() || zs > std::numeric_limits<std::int32_t>::max())
        return kNoTerrainHeightUnits;
    std::int64_t n[3] = {0, 1000, 0};
    const std::int32_t height =
        CTerrainGrid(block).GetCellBlock().GetHeight(static_cast<std::int32_t>(xs), static_cast<std::int32_t>(zs), n);
    if (height == kNoTerrainHeight)
        return kNoTerrainHeightUnits;
    if (normal) {
        S_TERRAIN_POINT v = {n[0] / 1000.0f, n[1] / 1000.0f, n[2] / 1000.0f};
        constexpr float kTiny = 0.0011920929f;
        // A vector this close to zero is passed on as it is, since its length could be zero as a
        // divisor.
        if (std::fabs(v.x) >= kTiny || std::fabs(v.y) >= kTiny || std::fabs(v.z) >= kTiny) {
            const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            v = {v.x / length, v.y / length, v.z / length};
        }
        *normal = v;
    }
    return height / 1000.0f;
}

bool IntersectCurrentTerrain(const S_TERRAIN_POINT& p0, const S_TERRAIN_POINT& p1, S_TERRAIN_POINT& out)
{
    const std::uint8_t* block = GetTcfResource(g_CurrentMapNumbers.nTcfNumber);
    return block && CTerrainGrid(block).IntersectSegment(p0, p1, out) == 1;
}

bool IsCurrentTerrainLoaded()
{
    return GetTcfResource(g_CurrentMapNumbers.nTcfNumber) != nullptr;
}
