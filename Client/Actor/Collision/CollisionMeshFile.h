#pragma once
// On-disk records of a collision mesh file: a "QTP2" container of up to 16 "QTC2" pieces, each
// with vertices, triangles, wall edges and a quadtree over a square grid in the x-z plane.
// All little-endian; the loader checks every offset, count and index before these are read.
#include <cstdint>

constexpr int kCollisionPieceMax = 16;
constexpr int kCollisionDepthMax = 15;

struct S_COLLISION_FILE_HEADER {
    char acMagic[4];         // 0x00 "QTP2"
    char acVersion[4];       // 0x04 "0001"
    uint32_t nReserved0;     // 0x08 ignored
    int32_t nPieceCount;     // 0x0C at least 1
    uint8_t anReserved1[8];  // 0x10 ignored
    // 0x18 uint32 piece offsets from the start of the file, one per piece
};
static_assert(sizeof(S_COLLISION_FILE_HEADER) == 0x18, "collision file header size");

struct S_COLLISION_PIECE_HEADER {
    char acMagic[4];         // 0x00 "QTC2"
    uint32_t nSize;          // 0x04 piece size; the node array ends here
    int16_t nPieceIndex;     // 0x08 slot 0..15
    int16_t nDepth;          // 0x0A quadtree depth d: 2^d x 2^d cells
    uint32_t nVertexOffset;  // 0x0C
    uint32_t nTriangleOffset;// 0x10 also the end of the vertices
    uint32_t nTriangleEnd;   // 0x14
    uint32_t nEdgeOffset;    // 0x18
    uint32_t nEdgeEnd;       // 0x1C
    uint32_t nNodeOffset;    // 0x20
    float afOrigin[3];       // 0x24 smallest x, y, z
    float afExtent[3];       // 0x30 extent along x, y, z
};
static_assert(sizeof(S_COLLISION_PIECE_HEADER) == 0x3C, "collision piece header size");

struct S_COLLISION_VERTEX {
    float x; // 0
    float y; // 4
    float z; // 8
};
static_assert(sizeof(S_COLLISION_VERTEX) == 12, "collision vertex size");

struct S_COLLISION_TRIANGLE {
    uint16_t nSurfaceId;     // 0  reported in touch lists, passed to the gate callback
    uint8_t nKindWalls;      // 2  low 4 bits kind; bit 4+i: side i -> i+1 is a wall
    uint8_t nShared;         // 3  0: a segment hit reports the block hit
    uint16_t anVertex[3];    // 4
    uint16_t nSurfaceValue;  // 10
    float afNormal[3];       // 12 plane normal
    int Kind() const { return nKindWalls & 0x0F; }
};
static_assert(sizeof(S_COLLISION_TRIANGLE) == 24, "collision triangle size");

// Edge flag bits.
constexpr uint16_t kEdgeOneSided = 0x0001;
constexpr uint16_t kEdgeStepPass = 0x0002;
constexpr uint16_t kEdgeSweepPass = 0x0004;
constexpr uint16_t kEdgeJoinedPrev = 0x4000;
constexpr uint16_t kEdgeJoinedNext = 0x8000;

struct S_COLLISION_EDGE {
    uint16_t nKey;    // 0 not read by collision
    uint16_t nA;      // 2 start vertex
    uint16_t nB;      // 4 end vertex
    uint16_t nFlags;  // 6
};
static_assert(sizeof(S_COLLISION_EDGE) == 8, "collision edge size");

constexpr uint8_t kNodeEmpty = 0;
constexpr uint8_t kNodeLeaf = 1;
constexpr uint8_t kNodeInner = 2;

struct S_COLLISION_NODE {
    uint8_t nUnused;   // 0
    uint8_t nType;     // 1 empty, leaf or inner
    uint16_t nNumber;  // 2 bit in the node visit set
    uint32_t nOffsetA; // 4 inner: offset of four children; leaf: triangle list
    uint32_t nOffsetB; // 8 leaf: edge list
};
static_assert(sizeof(S_COLLISION_NODE) == 12, "collision node size");
