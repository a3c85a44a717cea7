#pragma once
// The segment cast of a collision mesh: every wall side and face a segment meets, with its
// fraction along the segment, at most 256 per cast.
#include <cstdint>

#include "Client/Actor/Collision/CollisionHit.h"

struct S_COLLISION_TRIANGLE;
struct S_COLLISION_VERTEX;
class CCollisionBlock;

constexpr uint32_t kSegmentHitMax = 256;
constexpr float kCollisionEpsilon = 1.1920929e-5f;

struct S_SEGMENT_HIT {
    int32_t nBlockId;
    S_VECTOR4 vPoint;
    S_VECTOR4 vNormal;
    const S_COLLISION_TRIANGLE* pTriangle;
    float fT;
    float fHeight;
    int32_t nReserved;
    int32_t nType;   // 0 wall, 1 face
    int32_t nState;  // 1 valid, 2 dropped
    const CCollisionBlock* pBlock;
};

struct S_SEGMENT_CAST {
    S_VECTOR4 vA;
    S_VECTOR4 vB;
    S_VECTOR4 vD;          // B - A
    S_VECTOR4 vUnit;       // D / |D|
    S_VECTOR4 vHorizontal; // (D.x, 0, D.z) normalised
    uint32_t nCount;
    S_SEGMENT_HIT aHits[kSegmentHitMax];

    // Empty, set up for the segment from A to B.
    void Setup(const S_VECTOR4& a, const S_VECTOR4& b);
    // 0 when full; otherwise appends a valid hit and returns 1.
    int AddHit(int32_t type, float t, const S_COLLISION_TRIANGLE* pTriangle, float height, const S_VECTOR4& point,
               const S_VECTOR4& normal);
};

struct S_GRID_STEPPER {
    float fSpacingX;
    float fSpacingZ;
    float fNextX;
    float fNextZ;
    int32_t nStepX;
    int32_t nStepZ;

    void Init(const S_VECTOR4& a, const S_VECTOR4& b, int32_t ex, int32_t ez, int32_t sx, int32_t sz, float w, float h,
              float originX, float originZ);
    void Step(int32_t& cx, int32_t& cz, int32_t ex, int32_t ez);
};

// Moeller-Trumbore: 1 when the ray from origin along dir meets the triangle (t unbounded).
int RayTriangleIntersect(const S_VECTOR4& origin, const S_VECTOR4& dir, const S_COLLISION_VERTEX& v0,
                         const S_COLLISION_VERTEX& v1, const S_COLLISION_VERTEX& v2, int cull, float& t, float& u,
                         float& v);
