// Ground and segment queries over a generated collision mesh of 32,768 floor triangles (a
// rolling height field), two ways in the same run: through the mesh (quadtree leaf of the point,
// cell walk of the segment), and by testing every triangle of the mesh. Prints queries per
// second for both, their ratio, and how many answers differ.
// Usage: bench_CollisionQueryBench [mesh queries] [all-triangle queries]
#include "Client/Actor/Collision/CollisionMesh.h"
#include "Client/Actor/Collision/CollisionSegment.h"
#include "tools/DataWriters/World/CollisionMeshWriter.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// One generated floor piece is written to a mesh image, loaded back, and queried with random
// points and segments made before the clock starts. The mesh answers every query first and its
// results are stored; the loops over all triangles then repeat the leading queries and count the
// answers that disagree. Both ways must use the same values for a miss, kCollisionNoHeight for
// ground and 2.0 for segments, or misses would count as differences.
constexpr int kGrid = 128;      // 128 x 128 squares, two triangles each
constexpr float kCell = 16.0f;
constexpr float kSize = kGrid * kCell;

uint32_t s_nSeed = 7654321;
// A linear congruential step that wraps at 32 bits. The low 8 bits are dropped and the other 24
// divided by 2^24, giving a value from 0 up to but not including range. The fixed seed repeats the
// same queries on every run.
float Random(float range)
{
    s_nSeed = s_nSeed * 1664525u + 1013904223u;
    return range * static_cast<float>(s_nSeed >> 8) / 16777216.0f;
}

// Stays within -40 to 40, so query points at height 60 lie above the whole floor and segment ends
// at -60 below it.
float HeightAt(int r, int c)
{
    return 40.0f * std::sin(r * 0.11f) * std::cos(c * 0.07f);
}

tools::S_COLLISION_PIECE_DESC Floor()
{
    tools::S_COLLISION_PIECE_DESC p;
    p.nDepth = 6;
    p.origin = {0.0f, -100.0f, 0.0f};
    p.extent = {kSize, 200.0f, kSize};
    for (int r = 0; r <= kGrid; ++r)
        for (int c = 0; c <= kGrid; ++c)
            p.vertices.push_back({c * kCell, HeightAt(r, c), r * kCell});
    // Matches the row-by-row order in which the vertices were pushed. The largest index is 128 *
    // 129 + 128 = 16640, which fits 16 bits.
    auto at = [](int r, int c) { return static_cast<uint16_t>(r * (kGrid + 1) + c); };
    for (int r = 0; r < kGrid; ++r)
        for (int c = 0; c < kGrid; ++c) {
            tools::S_COLLISION_TRIANGLE_DESC t;
            t.nKind = 3;
            // Both triangles share the diagonal from (r, c) to (r + 1, c + 1) and are wound so
            // that the cross product of their first two edges, taken from the first corner, points
            // up.
            t.vertices = {at(r, c), at(r + 1, c + 1), at(r, c + 1)};
            p.triangles.push_back(t);
            t.vertices = {at(r, c), at(r + 1, c), at(r + 1, c + 1)};
            p.triangles.push_back(t);
        }
    return p;
}

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to, const LARGE_INTEGER& freq)
{
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(freq.QuadPart);
}

// The highest triangle at or below the point over every triangle; -50000 when none.
float GroundAllTriangles(const CCollisionPiece& piece, const S_VECTOR4& point)
{
    float best = kCollisionNoHeight;
    for (int32_t i = 0; i < piece.TriangleCount(); ++i) {
        const S_COLLISION_TRIANGLE& t = piece.Triangles()[i];
        const S_COLLISION_VERTEX* corners[3] = {&piece.Vertices()[t.anVertex[0]], &piece.Vertices()[t.anVertex[1]],
                                                &piece.Vertices()[t.anVertex[2]]};
        if (!PointInTriangleXZ(corners, point))
            continue;
        const float h = TriangleHeightAt(t, *corners[2], point);
        // Faces above the point are passed over; on equal heights, as on a shared edge, the first
        // one stays.
        if (h <= point.y && h > best)
            best = h;
    }
    return best;
}

// The first face along the segment over every triangle; 2.0 when none.
float SegmentAllTriangles(const CCollisionPiece& piece, const S_VECTOR4& a, const S_VECTOR4& b)
{
    // Left at full length, so a hit's tt is a fraction of the segment: 0 is a, 1 is b, and 0.5 on
    // a segment from height 60 to -60 is height 0.
    const S_VECTOR4 d = {b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
    float best = 2.0f;
    for (int32_t i = 0; i < piece.TriangleCount(); ++i) {
        const S_COLLISION_TRIANGLE& t = piece.Triangles()[i];
        float tt, u, v;
        if (RayTriangleIntersect(a, d, piece.Vertices()[t.anVertex[0]], piece.Vertices()[t.anVertex[1]],
                                 piece.Vertices()[t.anVertex[2]], 0, tt, u, v) &&
            tt >= 0.0f && tt <= 1.0f && tt < best)
            best = tt;
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    const size_t meshQueries = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200000;
    const size_t allQueries = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 500;
    std::vector<uint8_t> image = tools::BuildCollisionMesh({Floor()});
    CCollisionMesh mesh;
    if (mesh.Load(image.data(), image.size(), 1) < 0) {
        std::printf("mesh did not load\n");
        return 1;
    }
    CCollisionPiece& piece = mesh.Piece(0);
    std::vector<S_VECTOR4> points(meshQueries), ends(meshQueries);
    for (size_t i = 0; i < meshQueries; ++i) {
        // Keeps points at least 1 unit inside the floor's edges. The segment ends are not held in:
        // from x = 2040 at angle 0 the end is at x = 2240.
        points[i] = {1.0f + Random(kSize - 2.0f), 60.0f, 1.0f + Random(kSize - 2.0f), 1.0f};
        const float a = Random(6.2831853f);
        ends[i] = {points[i].x + 200.0f * std::cos(a), -60.0f, points[i].z + 200.0f * std::sin(a), 1.0f};
    }
    std::vector<float> ground(meshQueries), segment(meshQueries);
    auto cast = std::make_unique<S_SEGMENT_CAST>();

    LARGE_INTEGER freq, t0, t1, t2, t3, t4;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&t0);
    for (size_t i = 0; i < meshQueries; ++i) {
        // Each query starts from a cleared record, so nothing carries over from the one before.
        S_COLLISION_HIT hit = {};
        hit.nMode = 1;
        hit.nFlags = kHitAllPieces;
        mesh.QueryGround(points[i], hit);
        // The flag set before the query and still set after it means no ground was found.
        // Otherwise 0.5 comes off the reported height to compare it with the bare face height from
        // GroundAllTriangles, so 12.5 is stored as 12.0.
        ground[i] = (hit.nFlags & kHitAllPieces) ? kCollisionNoHeight : hit.fHeight - 0.5f;
    }
    QueryPerformanceCounter(&t1);
    for (size_t i = 0; i < meshQueries; ++i) {
        // The one cast record serves all queries, so it is set up again for each segment.
        cast->Setup(points[i], ends[i]);
        const uint32_t n = mesh.CastSegment(points[i], ends[i], 0.0f, *cast);
        float best = 2.0f;
        // The hits are searched for the smallest fT instead of taking the first, and only those
        // with state 1 count.
        for (uint32_t k = 0; k < n; ++k)
            if (cast->aHits[k].nState == 1 && cast->aHits[k].fT < best)
                best = cast->aHits[k].fT;
        segment[i] = best;
    }
    QueryPerformanceCounter(&t2);
    // The slow loops read the stored points and answers, so their count may not exceed the mesh
    // queries; 500 asked with 100 stored gives 100.
    const size_t compared = allQueries < meshQueries ? allQueries : meshQueries;
    size_t groundDiffer = 0, segmentDiffer = 0;
    for (size_t i = 0; i < compared; ++i)
        if (std::fabs(GroundAllTriangles(piece, points[i]) - ground[i]) > 1e-3f)
            ++groundDiffer;
    QueryPerformanceCounter(&t3);
    for (size_t i = 0; i < compared; ++i)
        if (std::fabs(SegmentAllTriangles(piece, points[i], ends[i]) - segment[i]) > 1e-4f)
            ++segmentDiffer;
    QueryPerformanceCounter(&t4);

    const double groundRate = meshQueries / Seconds(t0, t1, freq);
    const double segmentRate = meshQueries / Seconds(t1, t2, freq);
    // Each side is divided by its own query count, so the rates compare although the counts
    // differ: 200000 in 0.1 s is 2000000/s, 500 in 0.5 s is 1000/s, a ratio of 2000.
    const double groundAll = compared / Seconds(t2, t3, freq);
    const double segmentAll = compared / Seconds(t3, t4, freq);
    std::printf("triangles: %d\n", piece.TriangleCount());
    std::printf("ground:  mesh %12.0f/s, every triangle %10.0f/s, ratio %8.1f x, differ %zu of %zu\n", groundRate,
                groundAll, groundRate / groundAll, groundDiffer, compared);
    std::printf("segment: mesh %12.0f/s, every triangle %10.0f/s, ratio %8.1f x, differ %zu of %zu\n", segmentRate,
                segmentAll, segmentRate / segmentAll, segmentDiffer, compared);
    return 0;
}
