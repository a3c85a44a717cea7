// A collision "room" for the collision query tests: one depth-2 piece over 0..100 in x and z
// (cells of 25) holding every kind of element the queries tell apart, and a second piece
// stacked above it.
#pragma once

#include "Support/CollisionQuads.h"
#include "tools/DataWriters/World/CollisionMeshWriter.h"

#include <cstdint>
#include <vector>

namespace testing_support {

// Surface ids of the room's elements.
enum ERoomSurface : uint16_t {
    ROOM_FLOOR = 3,        // kind 3 at y 0 over the whole room
    ROOM_ROOF = 4,         // kind 3 at y 40 over the whole room, in the same leaves as the floor
    ROOM_FOOTPRINT0 = 10,  // kind 0 at y 5 over x 10..20, z 10..20, sides walled
    ROOM_FOOTPRINT1 = 11,  // kind 1 at y 5 over x 30..40, z 10..20, sides walled
    ROOM_FACE4 = 12,       // kind 4 at y 10 over x 60..80, z 60..80, shared-surface flag 1
    ROOM_GATE = 500,       // kind 2 at y 1 over x 40..50, z 40..50
    ROOM_WATER = 451,      // kind 2 at y 1 over x 50..60, z 40..50
    ROOM_UPPER_FLOOR = 20, // the stacked piece: kind 3 at y 110 over the whole room
};

// The room's edges, in array order: a two-sided wall along x = 60, a one-sided wall (flag 1)
// along x = 70 and walls with flags 2 and 4 along x = 80 and x = 90 (all z 0..20), then the
// chain a (10, 60) - b (20, 60) - c (20, 70) - d (10, 70).
constexpr int kRoomChainFirstEdge = 4;

inline std::vector<tools::S_COLLISION_PIECE_DESC> CollisionRoom()
{
    tools::S_COLLISION_PIECE_DESC room;
    room.nIndex = 0;
    room.nDepth = 2;
    room.origin = {0.0f, -10.0f, 0.0f};
    room.extent = {100.0f, 60.0f, 100.0f};
    AddCollisionQuad(room, 0, 0, 100, 100, 0.0f, 3, ROOM_FLOOR, false);
    AddCollisionQuad(room, 0, 0, 100, 100, 40.0f, 3, ROOM_ROOF, false);
    AddCollisionQuad(room, 10, 10, 20, 20, 5.0f, 0, ROOM_FOOTPRINT0, true);
    AddCollisionQuad(room, 30, 10, 40, 20, 5.0f, 1, ROOM_FOOTPRINT1, true);
    AddCollisionQuad(room, 60, 60, 80, 80, 10.0f, 4, ROOM_FACE4, false);
    room.triangles[room.triangles.size() - 1].nShared = 1;
    room.triangles[room.triangles.size() - 2].nShared = 1;
    AddCollisionQuad(room, 40, 40, 50, 50, 1.0f, 2, ROOM_GATE, false);
    AddCollisionQuad(room, 50, 40, 60, 50, 1.0f, 2, ROOM_WATER, false);
    const float walls[4] = {60.0f, 70.0f, 80.0f, 90.0f};
    const uint16_t flags[4] = {0, 1, 2, 4};
    for (int i = 0; i < 4; ++i) {
        const uint16_t v = static_cast<uint16_t>(room.vertices.size());
        room.vertices.push_back({walls[i], 0.0f, 0.0f});
        room.vertices.push_back({walls[i], 0.0f, 20.0f});
        room.edges.push_back({0, v, static_cast<uint16_t>(v + 1), flags[i]});
    }
    const uint16_t a = static_cast<uint16_t>(room.vertices.size());
    room.vertices.push_back({10.0f, 0.0f, 60.0f});
    room.vertices.push_back({20.0f, 0.0f, 60.0f});
    room.vertices.push_back({20.0f, 0.0f, 70.0f});
    room.vertices.push_back({10.0f, 0.0f, 70.0f});
    room.edges.push_back({0, a, static_cast<uint16_t>(a + 1), 0});
    room.edges.push_back({0, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 2), 0});
    room.edges.push_back({0, static_cast<uint16_t>(a + 2), static_cast<uint16_t>(a + 3), 0});

    tools::S_COLLISION_PIECE_DESC upper;
    upper.nIndex = 1;
    upper.nDepth = 1;
    upper.origin = {0.0f, 100.0f, 0.0f};
    upper.extent = {100.0f, 20.0f, 100.0f};
    AddCollisionQuad(upper, 0, 0, 100, 100, 110.0f, 3, ROOM_UPPER_FLOOR, false);
    return {room, upper};
}

} // namespace testing_support
