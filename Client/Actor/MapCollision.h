#pragma once
// STAND-IN for the map collision queries, the ground height and the terrain grid segment test.
// No collision blocks or terrain are loaded yet, so every query answers as with nothing loaded:
// not blocked, no surfaces, no ground (-50000), no terrain hit. The collision code replaces it.
#include <cstdint>

#include "Client/VectorMath.h"

constexpr int kCollisionSurfaceMax = 16;

// The hit record of the collision queries.
struct S_COLLISION_HIT {
    int32_t nSurfaceCount;
    uint16_t anSurfaces[kCollisionSurfaceMax];
    S_VECTOR4 vHitPoint;
    S_VECTOR4 vHitNormal;
    float fHitHeight;    // -50000 when none
    float fHitDistance;  // fraction of the segment
    int32_t nSkipId;
    uint8_t nLayer;      // the layer queried, then the layer reported
    uint8_t nOption;
    uint8_t nFlags;      // bit 0: any layer
};

// A cleared record with the query inputs set.
S_COLLISION_HIT MakeCollisionHit(int32_t skipId, uint8_t layer, uint8_t option, bool anyLayer);

class CMapCollision {
public:
    // Fills the surface count and codes at the point.
    static int32_t QueryPoint(const S_VECTOR4& point, S_COLLISION_HIT& hit);
    // 0 when blocked, else 1.
    static int32_t QueryGround(const S_VECTOR4& from, const S_VECTOR4& to, S_COLLISION_HIT& hit);
    static int32_t QuerySegment(const S_VECTOR4& from, const S_VECTOR4& to, float radius, S_COLLISION_HIT& hit);
    static int32_t QuerySweep(const S_VECTOR4& from, const S_VECTOR4& to, float radius, S_COLLISION_HIT& hit);
};

// Ground height under the point and its normal; -50000 with layer 8 when there is none.
float GetGroundHeight(const S_VECTOR4& point, int32_t a, int32_t b, S_COLLISION_HIT& hit, S_VECTOR4* normal);

// The current terrain grid's segment test: true with the hit point when the segment hits it.
bool IntersectCurrentTerrainGrid(const S_VECTOR4& from, const S_VECTOR4& to, S_VECTOR4* hitPoint);
