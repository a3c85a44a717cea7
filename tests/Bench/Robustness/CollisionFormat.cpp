// Collision mesh files ("QTP2"): loaded by the mesh, and when accepted probed by ground, step and
// segment queries across and beyond every piece's grid.
#include "RobustnessFormats.h"

#include <cstring>

#include "Client/Actor/Collision/CollisionMesh.h"
#include "Client/Actor/Collision/CollisionSegment.h"
#include "tools/DataWriters/World/CollisionMeshWriter.h"

namespace robust {

namespace {

tools::S_COLLISION_PIECE_DESC Room(int16_t index, int16_t depth, float y)
{
    tools::S_COLLISION_PIECE_DESC p;
    p.nIndex = index;
    p.nDepth = depth;
    p.origin = {0.0f, y, 0.0f};
    p.extent = {64.0f, 8.0f, 64.0f};
    p.vertices = {{0, y, 0}, {64, y, 0}, {64, y, 64}, {0, y, 64}, {8, y + 1, 8}, {24, y + 1, 24}, {24, y + 1, 8}};
    tools::S_COLLISION_TRIANGLE_DESC t;
    t.nSurfaceId = 1;
    t.vertices = {0, 2, 1};
    p.triangles.push_back(t);
    t.vertices = {0, 3, 2};
    p.triangles.push_back(t);
    t.nKind = 2;
    t.nSurfaceId = 451;
    t.vertices = {4, 5, 6};
    p.triangles.push_back(t);
    t.nKind = 0;
    t.nWalls = 7;
    t.nSurfaceId = 7;
    p.triangles.push_back(t);
    p.edges = {{0, 0, 1, 1}, {0, 1, 2, 2}, {0, 2, 3, 4}};
    return p;
}

} // namespace

SFormat CollisionFormat()
{
    SFormat f;
    f.name = "collision";
    const Bytes one = tools::BuildCollisionMesh({Room(0, 2, 0.0f)});
    // Piece count, piece offset, then the piece's size, index, depth, array offsets and root node.
    uint32_t nodes = 0;
    std::memcpy(&nodes, &one[0x1C + 0x20], 4);
    f.seeds.push_back({one,
                       {{0x0C, 4, false}, {0x18, 4, false}, {0x1C + 4, 4, false}, {0x1C + 8, 2, false},
                        {0x1C + 0x0A, 2, false}, {0x1C + 0x0C, 4, false}, {0x1C + 0x14, 4, false},
                        {0x1C + 0x1C, 4, false}, {0x1C + 0x20, 4, false}, {0x1C + 0x30, 4, false},
                        {0x1C + nodes + 1, 1, false}, {0x1C + nodes + 2, 2, false}, {0x1C + nodes + 4, 4, false}},
                       0});
    f.seeds.push_back({tools::BuildCollisionMesh({Room(0, 1, 0.0f), Room(4, 3, 10.0f)}),
                       {{0x0C, 4, false}, {0x18, 4, false}, {0x1C, 4, false}},
                       0});
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        CCollisionMesh mesh;
        result.accepted = mesh.Load(p, n, 1) >= 0;
        if (!result.accepted)
            return;
        for (float x = -16.0f; x <= 80.0f; x += 7.5f) {
            for (float z = -16.0f; z <= 80.0f; z += 7.5f) {
                S_COLLISION_HIT hit = {};
                hit.nMode = 1;
                hit.nFlags = kHitAllPieces;
                mesh.QueryGround({x, 20.0f, z, 1.0f}, hit);
                S_COLLISION_HIT step = {};
                step.nMode = static_cast<uint8_t>((x > 30.0f) ? 1 : 0);
                step.nFlags = kHitAllPieces;
                mesh.QueryStep({x, 5.0f, z, 1.0f}, {80.0f - z, 5.0f, x, 1.0f}, step);
                S_SEGMENT_CAST cast;
                cast.Setup({x, 30.0f, z, 1.0f}, {z, -10.0f, 70.0f - x, 1.0f});
                mesh.CastSegment(cast.vA, cast.vB, 0.0f, cast);
            }
        }
    };
    return f;
}

} // namespace robust
