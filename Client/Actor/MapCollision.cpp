#include "Client/Actor/MapCollision.h"

#include "Client/StandIn.h"

S_COLLISION_HIT MakeCollisionHit(int32_t skipId, uint8_t layer, uint8_t option, bool anyLayer)
{
    S_COLLISION_HIT hit = {};
    hit.fHitHeight = -50000.0f;
    hit.fHitDistance = 1.0f;
    hit.nSkipId = skipId;
    hit.nLayer = layer;
    hit.nOption = option;
    hit.nFlags = anyLayer ? 1 : 0;
    return hit;
}

int32_t CMapCollision::QueryPoint(const S_VECTOR4&, S_COLLISION_HIT& hit)
{
    CALYXO_STAND_IN("map collision: no collision blocks loaded, no surfaces at any point");
    hit.nSurfaceCount = 0;
    return 0;
}

int32_t CMapCollision::QueryGround(const S_VECTOR4&, const S_VECTOR4&, S_COLLISION_HIT&)
{
    CALYXO_STAND_IN("map collision: no collision blocks loaded, ground queries are never blocked");
    return 1;
}

int32_t CMapCollision::QuerySegment(const S_VECTOR4&, const S_VECTOR4&, float, S_COLLISION_HIT&)
{
    CALYXO_STAND_IN("map collision: no collision blocks loaded, segment queries are never blocked");
    return 1;
}

int32_t CMapCollision::QuerySweep(const S_VECTOR4&, const S_VECTOR4&, float, S_COLLISION_HIT&)
{
    CALYXO_STAND_IN("map collision: no collision blocks loaded, sweeps are never blocked");
    return 1;
}

float GetGroundHeight(const S_VECTOR4&, int32_t, int32_t, S_COLLISION_HIT& hit, S_VECTOR4* normal)
{
    CALYXO_STAND_IN("ground height: no terrain or collision meshes, no ground anywhere");
    hit.nLayer = 8;
    if (normal)
        *normal = S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f};
    return -50000.0f;
}

bool IntersectCurrentTerrainGrid(const S_VECTOR4&, const S_VECTOR4&, S_VECTOR4*)
{
    CALYXO_STAND_IN("terrain grid: no terrain loaded, segments never hit it");
    return false;
}
