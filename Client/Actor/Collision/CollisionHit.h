#pragma once
// The hit record every collision query reads and fills, and the list of gate triangles a query met.
#include <cstdint>

#include "Client/3D_Engine/Math/VectorTypes.h"

struct S_COLLISION_TRIANGLE;

constexpr int kCollisionTouchMax = 8;
constexpr float kCollisionNoHeight = -50000.0f;

// Hit flags.
constexpr uint8_t kHitAllPieces = 0x01; // input: every piece; output of ground: none found / kind 4
constexpr uint8_t kHitRejected = 0x02;  // ground: the kind is not accepted by the mode
constexpr uint8_t kHitClear = 0x04;     // step, sweep, segment: the path is clear

struct S_COLLISION_TOUCH_LIST {
    int32_t nCount;
    uint16_t anSurfaceIds[kCollisionTouchMax];
    uint16_t anSurfaceValues[kCollisionTouchMax];
    int32_t anValues[kCollisionTouchMax];

    // Appends an entry unless the list is full or holds this id and value already; 1 when added.
    int Add(uint16_t surfaceId, uint16_t surfaceValue, int32_t value);
};

struct S_COLLISION_HIT {
    S_COLLISION_TOUCH_LIST touch;
    int32_t nHitBlockId;
    S_VECTOR4 vPoint;         // where a step, sweep or segment stopped
    S_VECTOR4 vDirection;     // wall normal of a stop, face normal of a segment hit
    S_VECTOR4 vSurfaceNormal; // the chosen ground triangle's normal
    float fT;                 // fraction of the segment; 1.0 when nothing was met
    float fHeight;            // ground height + 0.5; -50000 when none
    const S_COLLISION_TRIANGLE* pTriangle;
    int32_t nSkipBlockId;     // input: a block the map queries ignore
    uint8_t nPiece;           // input without flag 0; output: the piece whose grid held the point
    uint8_t nMode;            // input: the accepted triangle kinds
    uint8_t nFlags;
};

// Whether a query mode accepts a (non-gate) triangle kind.
bool CollisionModeAccepts(uint8_t mode, int kind);
