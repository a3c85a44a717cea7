// Horizontal quads for collision mesh writer fixtures, shared by the collision tests.
#pragma once

#include "tools/DataWriters/World/CollisionMeshWriter.h"

#include <cstdint>

namespace testing_support {

// Two triangles over the rectangle x0..x1, z0..z1 at height y, wound so that the point test
// accepts them. walls marks the rectangle's outer sides as wall sides.
inline void AddCollisionQuad(tools::S_COLLISION_PIECE_DESC& p, float x0, float z0, float x1, float z1, float y,
                             uint8_t kind, uint16_t surfaceId, bool walls)
{
    const uint16_t b = static_cast<uint16_t>(p.vertices.size());
    p.vertices.push_back({x0, y, z0});
    p.vertices.push_back({x1, y, z0});
    p.vertices.push_back({x1, y, z1});
    p.vertices.push_back({x0, y, z1});
    tools::S_COLLISION_TRIANGLE_DESC t;
    t.nKind = kind;
    t.nSurfaceId = surfaceId;
    t.vertices = {b, static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 1)};
    t.nWalls = walls ? 6 : 0; // sides 2 -> 1 and 1 -> 0
    p.triangles.push_back(t);
    t.vertices = {b, static_cast<uint16_t>(b + 3), static_cast<uint16_t>(b + 2)};
    t.nWalls = walls ? 3 : 0; // sides 0 -> 3 and 3 -> 2
    p.triangles.push_back(t);
}

} // namespace testing_support
