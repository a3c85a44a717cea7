#pragma once
// The map collision queries, the ground height and the current terrain grid's segment test, as
// the cameras use them. The collision code implements them and the game set-up installs them;
// tests install their own ground, water and walls. With nothing installed every query answers
// as with nothing loaded: not blocked, no surfaces, no ground (-50000 on piece 8), no terrain.
#include <cstdint>

#include "Client/Actor/Collision/CollisionHit.h"
#include "Client/Base/VectorMath.h"

// Ground height reported where there is none.
constexpr float kNoGroundHeight = -50000.0f;

// A cleared hit record (no height, fraction 1) with the query inputs set: the block id to skip,
// the piece, the mode and whether every piece may answer.
S_COLLISION_HIT MakeCollisionHit(int32_t skipId, uint8_t piece, uint8_t mode, bool anyPiece);

class IMapCollision {
public:
    virtual ~IMapCollision() = default;

    // The gate surfaces at the point into the record's touch list, with the ground there.
    virtual int32_t QueryPoint(const S_VECTOR4& point, S_COLLISION_HIT& hit);
    // The ground along the segment, nearest hit in the record: 0 when blocked, else 1.
    virtual int32_t QueryGround(const S_VECTOR4& from, const S_VECTOR4& to, S_COLLISION_HIT& hit);
    // The segment against every loaded block: 0 when blocked, else 1.
    virtual int32_t QuerySegment(const S_VECTOR4& from, const S_VECTOR4& to, float radius, S_COLLISION_HIT& hit);
    // A swept sphere: 0 when blocked, else 1.
    virtual int32_t QuerySweep(const S_VECTOR4& from, const S_VECTOR4& to, float radius, S_COLLISION_HIT& hit);
    // Ground height under the point and its normal; the record names the piece (8: terrain).
    virtual float GetGroundHeight(const S_VECTOR4& point, int32_t a, int32_t b, S_COLLISION_HIT& hit, S_VECTOR4* normal);
    // The current terrain grid's segment test: true with the hit point when the segment hits it
    // (false when no terrain grid is loaded).
    virtual bool IntersectTerrainGrid(const S_VECTOR4& from, const S_VECTOR4& to, S_VECTOR4* hitPoint);
    // Whether the current map has a terrain grid loaded.
    virtual bool HasTerrainGrid();
};

// The installed collision; never null (nothing loaded when none is installed).
IMapCollision& GetMapCollision();
// Installs the collision (null restores the default); returns the previous one (null for the default).
IMapCollision* SetMapCollision(IMapCollision* pCollision);

class CMapCollisionManager;
// The map's collision blocks, over the collision file cache; zone entry loads its sets.
extern CMapCollisionManager g_MapCollisionManager;
// The ground under a point from above in the game's map blocks; 0 over a hole.
float GetMapBlockGroundHeight(const S_VECTOR4& point);
