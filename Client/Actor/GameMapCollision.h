#pragma once
#include "Client/Actor/Collision/MapCollision.h"

// The map collision of the game: the ground height is the chosen surface of the current field's
// terrain grid and the main block set of the collision manager, the terrain segment test the
// grid's; the surfaces at a point come from the main block set's ground query, the two-point
// ground query from its step query, the segment query from its segment cast and the sweep from
// its disc sweep.
class CGameMapCollision : public IMapCollision {
public:
    int32_t QueryPoint(const S_VECTOR4& point, S_COLLISION_HIT& hit) override;
    int32_t QueryGround(const S_VECTOR4& from, const S_VECTOR4& to, S_COLLISION_HIT& hit) override;
    int32_t QuerySegment(const S_VECTOR4& from, const S_VECTOR4& to, float radius, S_COLLISION_HIT& hit) override;
    int32_t QuerySweep(const S_VECTOR4& from, const S_VECTOR4& to, float radius, S_COLLISION_HIT& hit) override;
    float GetGroundHeight(const S_VECTOR4& point, int32_t a, int32_t b, S_COLLISION_HIT& hit, S_VECTOR4* normal) override;
    bool IntersectTerrainGrid(const S_VECTOR4& from, const S_VECTOR4& to, S_VECTOR4* hitPoint) override;
    bool HasTerrainGrid() override;
};

extern CGameMapCollision g_MapCollision;
