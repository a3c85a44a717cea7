// Disc sweeps of 25 units and radius 50 over a generated mesh of 20,000 wall edges, two ways in
// the same run: through the mesh's sweep (grid cells under the sub-step discs, each edge once),
// and by running the same disc primitives over every edge of the mesh and keeping the first
// contact. Prints sweeps per second for both, their ratio, and how many answers differ.
// Usage: bench_CollisionSweepBench [mesh sweeps] [all-edge sweeps]
#include "Client/Actor/Collision/CollisionMesh.h"
#include "Client/Actor/Collision/CollisionSweep.h"
#include "tools/DataWriters/World/CollisionMeshWriter.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kWalls = 20000;
constexpr float kSize = 8192.0f;
constexpr float kRadius = 50.0f;
constexpr float kStep = 25.0f;

uint32_t s_nSeed = 1234567;
float Random(float range)
{
    s_nSeed = s_nSeed * 1664525u + 1013904223u;
    return range * static_cast<float>(s_nSeed >> 8) / 16777216.0f;
}

// Short two-sided wall edges scattered over the field; one piece of depth 6.
tools::S_COLLISION_PIECE_DESC Walls()
{
    tools::S_COLLISION_PIECE_DESC p;
    p.nDepth = 6;
    p.extent = {kSize, 100.0f, kSize};
    for (int i = 0; i < kWalls; ++i) {
        const float x = 20.0f + Random(kSize - 40.0f), z = 20.0f + Random(kSize - 40.0f);
        const float a = Random(6.2831853f);
        const uint16_t v = static_cast<uint16_t>(p.vertices.size() % 65536);
        if (p.vertices.size() + 2 > 65535)
            break;
        p.vertices.push_back({x, 0.0f, z});
        p.vertices.push_back({x + 15.0f * std::cos(a), 0.0f, z + 15.0f * std::sin(a)});
        p.edges.push_back({0, v, static_cast<uint16_t>(v + 1), 0});
    }
    return p;
}

struct SSweep {
    S_VECTOR4 a, b;
};

std::vector<SSweep> MakeSweeps(size_t n)
{
    std::vector<SSweep> sweeps(n);
    for (SSweep& s : sweeps) {
        const float x = 100.0f + Random(kSize - 200.0f), z = 100.0f + Random(kSize - 200.0f);
        const float a = Random(6.2831853f);
        s.a = {x, 50.0f, z, 1.0f};
        s.b = {x + kStep * std::cos(a), 50.0f, z + kStep * std::sin(a), 1.0f};
    }
    return sweeps;
}

// The first contact over every edge, with the primitives the mesh sweep uses for two-sided
// edges that join no neighbour; 2.0 when there is none.
float SweepAllEdges(const CCollisionPiece& piece, const SSweep& s)
{
    S_SWEEP_STATE state;
    state.Init(s.a, s.b, kRadius);
    float best = 2.0f;
    const S_COLLISION_EDGE* edges = piece.Edges();
    const S_COLLISION_VERTEX* v = piece.Vertices();
    for (int32_t i = 0; i < piece.EdgeCount(); ++i) {
        const S_VECTOR4 a = {v[edges[i].nA].x, v[edges[i].nA].y, v[edges[i].nA].z, 1.0f};
        const S_VECTOR4 b = {v[edges[i].nB].x, v[edges[i].nB].y, v[edges[i].nB].z, 1.0f};
        S_VECTOR4 n;
        float t;
        int found = state.DiscVsEdge(a, b, n, t);
        if (!found)
            found = state.DiscVsPoint(b, n, t);
        if (found && t < best)
            best = t;
    }
    return best;
}

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to, const LARGE_INTEGER& freq)
{
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(freq.QuadPart);
}

} // namespace

int main(int argc, char** argv)
{
    const size_t meshSweeps = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200000;
    const size_t allSweeps = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 2000;
    std::vector<uint8_t> image = tools::BuildCollisionMesh({Walls()});
    CCollisionMesh mesh;
    if (mesh.Load(image.data(), image.size(), 1) < 0) {
        std::printf("mesh did not load\n");
        return 1;
    }
    CCollisionPiece& piece = mesh.Piece(0);
    const std::vector<SSweep> sweeps = MakeSweeps(meshSweeps);
    std::vector<float> meshT(sweeps.size());

    LARGE_INTEGER freq, t0, t1, t2;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&t0);
    for (size_t i = 0; i < sweeps.size(); ++i) {
        S_COLLISION_HIT hit = {};
        hit.nMode = 1;
        hit.fT = 1.0f;
        meshT[i] = piece.SweepDisc(sweeps[i].a, sweeps[i].b, kRadius, hit) ? 2.0f : hit.fT;
    }
    QueryPerformanceCounter(&t1);
    const size_t compared = allSweeps < sweeps.size() ? allSweeps : sweeps.size();
    size_t differ = 0, contacts = 0;
    for (size_t i = 0; i < compared; ++i) {
        if (meshT[i] < 2.0f)
            ++contacts;
        const float t = SweepAllEdges(piece, sweeps[i]);
        if (std::fabs(t - meshT[i]) > 1e-5f)
            ++differ;
    }
    QueryPerformanceCounter(&t2);

    const double meshRate = static_cast<double>(sweeps.size()) / Seconds(t0, t1, freq);
    const double allRate = static_cast<double>(compared) / Seconds(t1, t2, freq);
    std::printf("edges: %d\n", piece.EdgeCount());
    std::printf("mesh sweep:      %12.0f sweeps/s (%zu sweeps)\n", meshRate, sweeps.size());
    std::printf("every edge:      %12.0f sweeps/s (%zu sweeps)\n", allRate, compared);
    std::printf("ratio:           %12.1f x\n", meshRate / allRate);
    std::printf("answers differ:  %zu of %zu (%zu of them stopped)\n", differ, compared, contacts);
    return 0;
}
