// Collision mesh files ("QTP2"): loaded by the mesh, and when accepted probed by ground, step and
// segment queries across and beyond every piece's grid.
#include "RobustnessFormats.h"

#include <cstring>

#include "Client/Actor/Collision/CollisionBlocks.h"
#include "Client/Actor/Collision/CollisionMesh.h"
#include "Client/Actor/Collision/CollisionSegment.h"
#include "tools/DataWriters/World/CollisionMeshWriter.h"

namespace robust {

namespace {

// A 64 by 64 floor at height y made of two triangles, with a smaller triangle one unit above it.
// The depth is a parameter so that the seeds can have grids of different fineness.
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
    // The descriptor is reused, so fields not set again keep their values. The fourth triangle
    // therefore has the same vertices 4, 5, 6 as the third and differs in kind, walls and surface
    // id.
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

// Counts what an area visit hands over, and reads the first vertex of each.
class CCountingVisitor : public CCollisionVisitor {
public:
    void VisitEdge(const S_COLLISION_EDGE*, const S_COLLISION_VERTEX* pVertices, CCollisionBlock*) override
    {
        ++count;
        // Reading through the pointer makes a wrong vertex address show up here. The volatile sum
        // keeps the read in place.
        sink = sink + pVertices[0].x;
    }
    void VisitTriangle(const S_COLLISION_TRIANGLE*, const S_COLLISION_VERTEX* pVertices, CCollisionBlock*) override
    {
        ++count;
        sink = sink + pVertices[0].x;
    }
    uint32_t count = 0;
    volatile float sink = 0.0f;
};

std::vector<SSeed> Seeds()
{
    std::vector<SSeed> seeds;
    const Bytes one = tools::BuildCollisionMesh({Room(0, 2, 0.0f)});
    // Piece count, piece offset, then the piece's size, index, depth, array offsets and root node.
    uint32_t nodes = 0;
    // With one piece the offset table has a single entry at 0x18, so the piece starts at 0x1C. The
    // node offset is relative to that start and is read from the built file, so the field
    // positions below stay right if the writer moves the nodes.
    std::memcpy(&nodes, &one[0x1C + 0x20], 4);
    seeds.push_back({one,
                     {{0x0C, 4, false}, {0x18, 4, false}, {0x1C + 4, 4, false}, {0x1C + 8, 2, false},
                      {0x1C + 0x0A, 2, false}, {0x1C + 0x0C, 4, false}, {0x1C + 0x14, 4, false},
                      {0x1C + 0x1C, 4, false}, {0x1C + 0x20, 4, false}, {0x1C + 0x30, 4, false},
                      {0x1C + nodes + 1, 1, false}, {0x1C + nodes + 2, 2, false}, {0x1C + nodes + 4, 4, false}},
                     0});
    // Two pieces with indices 0 and 4, so there is a gap in the numbering. Their table entries are
    // the words at 0x18 and 0x1C.
    seeds.push_back({tools::BuildCollisionMesh({Room(0, 1, 0.0f), Room(4, 3, 10.0f)}),
                     {{0x0C, 4, false}, {0x18, 4, false}, {0x1C, 4, false}},
                     0});
    return seeds;
}

} // namespace

// The queries the ground, step and segment probes leave out: point and all-piece queries with
// their touch lists, disc sweeps, area visits, meshes loaded without edge links, and pieces
// loaded one by one through LoadPiece at an offset of the piece table or one the case picks.
SFormat CollisionQueryFormat()
{
    SFormat f;
    f.name = "collisionq";
    f.seeds = Seeds();
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        CCollisionMesh mesh;
        // The low byte of the variant is dropped and the rest steers the case: bits 0 and 1 choose
        // the way of loading, and higher bits set the radius, query mode, piece and flags. Some of
        // these ranges overlap, so the choices are not independent.
        const uint32_t v = variant >> 8;
        switch (v & 3) {
        case 0:
            result.accepted = mesh.Load(p, n, 1) >= 0;
            break;
        case 1:
            result.accepted = mesh.Load(p, n, 0) >= 0;
            break;
        case 2: {
            // Every entry of the piece table, as far as the bytes hold it.
            uint32_t count = n >= 0x10 ? U32At(p + 0x0C) : 0;
            // Stops at 64 entries or at the last one that lies fully in the file, and the 64-bit
            // product keeps that test from wrapping. With n = 0x20, entries 0 and 1 are read.
            // LoadPiece stands left of the || so that it still runs for later entries after one
            // has succeeded.
            for (uint32_t i = 0; i < count && i < 64 && 0x18 + 4 * uint64_t(i) + 4 <= n; ++i)
                result.accepted = mesh.LoadPiece(p, n, U32At(p + 0x18 + 4 * i)) >= 0 || result.accepted;
            break;
        }
        default:
            // Picks a multiple of 4 from 0 up to just past the end. For n = 100 the divisor is 27
            // and the offsets run from 0 to 104, so some lie outside the file.
            result.accepted = mesh.LoadPiece(p, n, 4 * ((v >> 2) % (uint32_t(n / 4) + 2))) >= 0;
            break;
        }
        if (!result.accepted)
            return;
        // Gives a radius from 0.25 to 7.25 in steps of 1.
        const float radius = 0.25f + float((v >> 4) & 7);
        // Nine steps from -16 to 76 on each axis. The floor spans 0 to 64, so there are points
        // before it, on it and beyond it.
        for (float x = -16.0f; x <= 80.0f; x += 11.5f) {
            for (float z = -16.0f; z <= 80.0f; z += 11.5f) {
                S_COLLISION_HIT hit = {};
                hit.nMode = static_cast<uint8_t>(v >> 8);
                // Can name any piece from 0 to 31, though the seeds have only 0 and 4, so queries
                // for absent pieces are covered too.
                hit.nPiece = static_cast<uint8_t>((v >> 10) & 31);
                hit.nFlags = (v & 0x20000) ? kHitAllPieces : 0;
                mesh.QueryPoint({x, 20.0f, z, 1.0f}, hit);
                // Uses the hit the query has just filled, so it has to come directly after it.
                mesh.CopyTouchList(hit);
                S_COLLISION_HIT all = {};
                all.nMode = 1;
                mesh.QueryAllPieces({x, 3.0f, z, 1.0f}, all);
                mesh.CopyTouchList(all);
                S_COLLISION_HIT sweep = {};
                sweep.nMode = static_cast<uint8_t>(x > 30.0f ? 1 : 0);
                sweep.nFlags = kHitAllPieces;
                mesh.QuerySweep({x, 5.0f, z, 1.0f}, {80.0f - z, 5.0f, x, 1.0f}, radius, sweep);
            }
        }
        CCountingVisitor visitor;
        CCollisionBlock block;
        // Visits 1 and 2 are limited to an area with half sizes 4 and 8, and visit 3 runs without
        // that limit. The centre moves along x from 10 to 30.
        for (int what = 1; what <= 3; ++what) {
            visitor.m_nWhat = what;
            visitor.m_nUseArea = what != 3;
            visitor.m_fHalfSize = 4.0f * float(what);
            visitor.m_nFlaggedOnly = (v >> 18) & 1;
            visitor.m_vCentre = {10.0f * float(what), 0.0f, 20.0f, 1.0f};
            mesh.VisitArea(visitor, &block);
        }
    };
    return f;
}

// Uses the same two seed meshes as the query format but loads them one way only, and probes with
// ground, step and segment queries. A refused mesh is not queried.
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
        // Thirteen steps from -16 to 74 on each axis, which makes 169 positions, some of them
        // outside the floor on either side.
        for (float x = -16.0f; x <= 80.0f; x += 7.5f) {
            for (float z = -16.0f; z <= 80.0f; z += 7.5f) {
                S_COLLISION_HIT hit = {};
                hit.nMode = 1;
                hit.nFlags = kHitAllPieces;
                mesh.QueryGround({x, 20.0f, z, 1.0f}, hit);
                S_COLLISION_HIT step = {};
                // Both modes are used in one case, with the change at x = 30.
                step.nMode = static_cast<uint8_t>((x > 30.0f) ? 1 : 0);
                step.nFlags = kHitAllPieces;
                mesh.QueryStep({x, 5.0f, z, 1.0f}, {80.0f - z, 5.0f, x, 1.0f}, step);
                S_SEGMENT_CAST cast;
                // The segment falls from height 30 to -10 and so crosses the floor heights 0 and
                // 10 of both pieces. Setup must come first, because CastSegment takes its end
                // points from the cast and is given the same object to work on.
                cast.Setup({x, 30.0f, z, 1.0f}, {z, -10.0f, 70.0f - x, 1.0f});
                mesh.CastSegment(cast.vA, cast.vB, 0.0f, cast);
            }
        }
    };
    return f;
}

} // namespace robust
