#include "Client/Actor/GameMapCollision.h"

#include "Client/Actor/Collision/CollisionManager.h"
#include "Client/Actor/MobileActor/GroundProbe.h"
#include "Client/Data/Resources/CurrentTerrain.h"

CGameMapCollision g_MapCollision;

int32_t CGameMapCollision::QueryPoint(const S_VECTOR4& point, S_COLLISION_HIT& hit)
{
    // The ground query of the map's main block set: the gates met name the surfaces at the point.
    CMapCollision* pSet = g_MapCollisionManager.MainSet();
    if (pSet == nullptr)
        return IMapCollision::QueryPoint(point, hit);
    return pSet->QueryGround(point, hit);
}

int32_t CGameMapCollision::QueryGround(const S_VECTOR4& from, const S_VECTOR4& to, S_COLLISION_HIT& hit)
{
    // The step query of the map's main block set: whether a straight move crosses a wall.
    CMapCollision* pSet = g_MapCollisionManager.MainSet();
    if (pSet == nullptr)
        return IMapCollision::QueryGround(from, to, hit);
    return pSet->QueryStep(from, to, hit);
}

int32_t CGameMapCollision::QuerySegment(const S_VECTOR4& from, const S_VECTOR4& to, float radius, S_COLLISION_HIT& hit)
{
    // The nearest wall or face of the map's main block set along the segment.
    CMapCollision* pSet = g_MapCollisionManager.MainSet();
    if (pSet == nullptr)
        return IMapCollision::QuerySegment(from, to, radius, hit);
    return pSet->QuerySegment(from, to, radius, hit);
}

int32_t CGameMapCollision::QuerySweep(const S_VECTOR4& from, const S_VECTOR4& to, float radius, S_COLLISION_HIT& hit)
{
    // The disc sweep of the map's main block set: where a disc of the radius first touches a wall.
    CMapCollision* pSet = g_MapCollisionManager.MainSet();
    if (pSet == nullptr)
        return IMapCollision::QuerySweep(from, to, radius, hit);
    return pSet->QuerySweep(from, to, radius, hit);
}

float CGameMapCollision::GetGroundHeight(const S_VECTOR4& point, int32_t a, int32_t b, S_COLLISION_HIT& hit, S_VECTOR4* normal)
{
    // The terrain grid and the main block set, the surface under the point chosen.
    return ::GetGroundHeight(point, static_cast<uint8_t>(a), b, hit, normal);
}

bool CGameMapCollision::IntersectTerrainGrid(const S_VECTOR4& from, const S_VECTOR4& to, S_VECTOR4* hitPoint)
{
    S_TERRAIN_POINT hit;
    if (!IntersectCurrentTerrain({from.x, from.y, from.z}, {to.x, to.y, to.z}, hit))
        return false;
    if (hitPoint)
        *hitPoint = S_VECTOR4{hit.x, hit.y, hit.z, 1.0f};
    return true;
}

bool CGameMapCollision::HasTerrainGrid()
{
    return IsCurrentTerrainLoaded();
}
