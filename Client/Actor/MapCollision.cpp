#include "Client/Actor/MapCollision.h"

#include "Client/Actor/CollisionManager.h"
#include "Client/Actor/GroundProbe.h"
#include "Client/Data/ResourceCache.h"
#include "Client/Data/TerrainGrid.h"
#include "Client/ServiceSlot.h"

CGameMapCollision g_MapCollision;
CMapCollisionManager g_MapCollisionManager(g_CollisionCache);

namespace {
IMapCollision s_NothingLoaded;
CServiceSlot<IMapCollision> s_Slot(s_NothingLoaded);
} // namespace

S_COLLISION_HIT MakeCollisionHit(int32_t skipId, uint8_t piece, uint8_t mode, bool anyPiece)
{
    S_COLLISION_HIT hit = {};
    hit.fHeight = kNoGroundHeight;
    hit.fT = 1.0f;
    hit.nSkipBlockId = skipId;
    hit.nPiece = piece;
    hit.nMode = mode;
    hit.nFlags = anyPiece ? kHitAllPieces : 0;
    return hit;
}

IMapCollision& GetMapCollision()
{
    return s_Slot.Get();
}

IMapCollision* SetMapCollision(IMapCollision* pCollision)
{
    return s_Slot.Install(pCollision);
}

int32_t IMapCollision::QueryPoint(const S_VECTOR4&, S_COLLISION_HIT& hit)
{
    hit.touch.nCount = 0;
    return 0;
}

int32_t IMapCollision::QueryGround(const S_VECTOR4&, const S_VECTOR4&, S_COLLISION_HIT&)
{
    return 1;
}

int32_t IMapCollision::QuerySegment(const S_VECTOR4&, const S_VECTOR4&, float, S_COLLISION_HIT&)
{
    return 1;
}

int32_t IMapCollision::QuerySweep(const S_VECTOR4&, const S_VECTOR4&, float, S_COLLISION_HIT&)
{
    return 1;
}

float IMapCollision::GetGroundHeight(const S_VECTOR4&, int32_t, int32_t, S_COLLISION_HIT& hit, S_VECTOR4* normal)
{
    hit.nPiece = 8;
    if (normal)
        *normal = S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f};
    return kNoGroundHeight;
}

bool IMapCollision::IntersectTerrainGrid(const S_VECTOR4&, const S_VECTOR4&, S_VECTOR4*)
{
    return false;
}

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

float GetMapBlockGroundHeight(const S_VECTOR4& point)
{
    return g_MapCollisionManager.GetMapBlockGroundHeight(point);
}
