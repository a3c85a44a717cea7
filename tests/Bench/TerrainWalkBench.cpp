// Rays against a 512 x 512 terrain grid, two ways in the same run: through the cell walk, and
// by testing every cell of the same region (the rectangle the walk is bounded by) and keeping
// the nearest hit. Prints rays per second for both, their ratio, and how many hits agree.
// Usage: bench_TerrainWalkBench [walk rays] [region rays]
#include "Client/Data/Formats/TerrainGrid.h"
#include "tools/DataWriters/World/FieldDataWriters.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t kCells = 512;
constexpr uint32_t kCell = 2000;   // 2 units

tools::S_TCF_DESC Hills()
{
    tools::S_TCF_DESC d;
    d.nRows = d.nColumns = kCells;
    d.nCellSizeX = d.nCellSizeZ = kCell;
    for (uint32_t r = 0; r <= kCells; ++r)
        for (uint32_t c = 0; c <= kCells; ++c)
            d.heights.push_back(static_cast<int32_t>(20000.0 * std::sin(r * 0.05) * std::cos(c * 0.07) + 5000.0 * std::sin(c * 0.3)));
    for (uint32_t r = 0; r < kCells; ++r)
        for (uint32_t c = 0; c < kCells; ++c)
            d.flags.push_back(static_cast<uint8_t>((r * 7 + c * 3) % 11 == 0 ? 2 : (r + c) & 1));
    return d;
}

// Rays from 40 units up, looking down at 10 to 30 degrees in any direction.
std::vector<S_TERRAIN_RAY> MakeRays(size_t n)
{
    std::vector<S_TERRAIN_RAY> rays(n);
    uint32_t seed = 1234567;
    auto next = [&]() {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / 16777216.0f;
    };
    const float extent = kCells * (kCell / 1000.0f);
    for (S_TERRAIN_RAY& ray : rays) {
        const float heading = next() * 6.2831853f, pitch = 0.17f + next() * 0.35f;
        ray.origin = {10 + next() * (extent - 20), 40.0f, 10 + next() * (extent - 20)};
        ray.direction = {std::cos(pitch) * std::cos(heading), -std::sin(pitch), std::cos(pitch) * std::sin(heading)};
    }
    return rays;
}

// Every cell of the rectangle between the ray's origin and its far end (clamped to the grid),
// nearest hit kept.
int RegionHit(const CTerrainCellBlock& grid, const S_TERRAIN_RAY& ray, float& best)
{
    S_TERRAIN_POINT end;
    PointOnRay(ray, kTerrainRayLength, end);
    const double extent = kCells * (kCell / 1000.0);
    auto cell = [&](double v) {
        const double c = std::floor((v < 0 ? 0 : (v > extent - 1 ? extent - 1 : v)) / (kCell / 1000.0));
        return static_cast<int64_t>(c);
    };
    const int64_t r0 = cell(std::fmin(ray.origin.x, end.x)), r1 = cell(std::fmax(ray.origin.x, end.x));
    const int64_t c0 = cell(std::fmin(ray.origin.z, end.z)), c1 = cell(std::fmax(ray.origin.z, end.z));
    int found = 0;
    for (int64_t r = r0; r <= r1; ++r)
        for (int64_t c = c0; c <= c1; ++c) {
            float d;
            S_TERRAIN_POINT n;
            if (grid.IntersectCell(r, c, ray, d, n) && d > 0.0f && (!found || d < best)) {
                best = d;
                found = 1;
            }
        }
    return found;
}

double Seconds(const LARGE_INTEGER& a, const LARGE_INTEGER& b, const LARGE_INTEGER& f)
{
    return double(b.QuadPart - a.QuadPart) / double(f.QuadPart);
}

} // namespace

int main(int argc, char** argv)
{
    const size_t walkRays = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20000;
    const size_t regionRays = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 100;
    const tools::Bytes block = tools::BuildTcf(Hills());
    if (!ValidateTcfBlock(block.data(), static_cast<uint32_t>(block.size()))) {
        std::printf("grid refused\n");
        return 1;
    }
    const CTerrainCellBlock grid = CTerrainGrid(block.data()).GetCellBlock();
    const std::vector<S_TERRAIN_RAY> rays = MakeRays(walkRays);

    LARGE_INTEGER f, t0, t1, t2;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    size_t walkHits = 0;
    std::vector<S_TERRAIN_POINT> hits(rays.size());
    std::vector<int> hit(rays.size());
    for (size_t i = 0; i < rays.size(); ++i) {
        hit[i] = grid.IntersectRay(rays[i], hits[i]);
        walkHits += hit[i];
    }
    QueryPerformanceCounter(&t1);
    size_t regionHits = 0, agree = 0;
    const size_t n = regionRays < rays.size() ? regionRays : rays.size();
    for (size_t i = 0; i < n; ++i) {
        float d = 0;
        const int found = RegionHit(grid, rays[i], d);
        regionHits += found;
        S_TERRAIN_POINT p;
        PointOnRay(rays[i], d, p);
        if (found == hit[i] && (!found || std::fabs(p.x - hits[i].x) + std::fabs(p.z - hits[i].z) < 0.01f))
            ++agree;
    }
    QueryPerformanceCounter(&t2);
    const double walkRate = rays.size() / Seconds(t0, t1, f);
    const double regionRate = n / Seconds(t1, t2, f);
    std::printf("walk:   %zu rays, %zu hits, %.0f rays/s\n", rays.size(), walkHits, walkRate);
    std::printf("region: %zu rays, %zu hits, %.0f rays/s\n", n, regionHits, regionRate);
    std::printf("walk / region: %.1f x; same answer for %zu of %zu rays\n", walkRate / regionRate, agree, n);
    return 0;
}
