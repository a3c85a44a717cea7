#pragma once
// Writer of "QTP2" collision mesh files: each piece laid out as header, vertices, triangles,
// triangle lists, edges, edge lists and nodes, with a quadtree built from the triangles and edges
// that touch each cell of the piece's grid.
#include <array>
#include <cstdint>
#include <vector>

namespace tools {

struct S_COLLISION_TRIANGLE_DESC {
    std::uint16_t nSurfaceId = 0;
    std::uint8_t nKind = 3;
    std::uint8_t nWalls = 0;    // bit i: side i -> i+1 is a wall
    std::uint8_t nShared = 0;
    std::array<std::uint16_t, 3> vertices{};
    std::uint16_t nSurfaceValue = 0;
    bool bNormalGiven = false;  // else the unit normal of the corners, y up for counter-winding
    std::array<float, 3> normal{};
};

struct S_COLLISION_EDGE_DESC {
    std::uint16_t nKey = 0;
    std::uint16_t nA = 0;
    std::uint16_t nB = 0;
    std::uint16_t nFlags = 0;
};

struct S_COLLISION_PIECE_DESC {
    std::int16_t nIndex = 0;
    std::int16_t nDepth = 0;
    std::array<float, 3> origin{};
    std::array<float, 3> extent{};   // all zero: computed from the vertices (x and z at least 1)
    std::vector<std::array<float, 3>> vertices;
    std::vector<S_COLLISION_TRIANGLE_DESC> triangles;
    std::vector<S_COLLISION_EDGE_DESC> edges;
};

// A whole file, pieces in load order.
std::vector<std::uint8_t> BuildCollisionMesh(const std::vector<S_COLLISION_PIECE_DESC>& pieces);
// One piece block (its offsets from the piece's start).
std::vector<std::uint8_t> BuildCollisionPiece(const S_COLLISION_PIECE_DESC& piece);

} // namespace tools
