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

S_MAP_COLLISION_HIT MakeCollisionHit(int32_t skipId, uint8_t layer, uint8_t option, bool anyLayer)
{
    S_MAP_COLLISION_HIT hit = {};
    hit.fHitHeight = kNoGroundHeight;
    hit.fHitDistance = 1.0f;
    hit.nSkipId = skipId;
    hit.nLayer = layer;
    hit.nOption = option;
    hit.nFlags = anyLayer ? 1 : 0;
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

int32_t IMapCollision::QueryPoint(const S_VECTOR4&, S_MAP_COLLISION_HIT& hit)
{
    hit.nSurfaceCount = 0;
    return 0;
}

int32_t IMapCollision::QueryGround(const S_VECTOR4&, const S_VECTOR4&, S_MAP_COLLISION_HIT&)
{
    return 1;
}

int32_t IMapCollision::QuerySegment(const S_VECTOR4&, const S_VECTOR4&, float, S_MAP_COLLISION_HIT&)
{
    return 1;
}

int32_t IMapCollision::QuerySweep(const S_VECTOR4&, const S_VECTOR4&, float, S_MAP_COLLISION_HIT&)
{
    return 1;
}

float IMapCollision::GetGroundHeight(const S_VECTOR4&, int32_t, int32_t, S_MAP_COLLISION_HIT& hit, S_VECTOR4* normal)
{
    hit.nLayer = 8;
    if (normal)
        *normal = S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f};
    return kNoGroundHeight;
}

bool IMapCollision::IntersectTerrainGrid(const S_VECTOR4&, const S_VECTOR4&, S_VECTOR4*)
{
    return false;
}

int32_t CGameMapCollision::QueryPoint(const S_VECTOR4& point, S_MAP_COLLISION_HIT& hit)
{
    // The ground query of the map's main block set: the gates met name the surfaces at the point.
    CMapCollision* pSet = g_MapCollisionManager.MainSet();
    if (pSet == nullptr)
        return IMapCollision::QueryPoint(point, hit);
    S_COLLISION_HIT ground = {};
    ground.fHeight = hit.fHitHeight;
    ground.nSkipBlockId = hit.nSkipId;
    ground.nPiece = hit.nLayer;
    ground.nMode = hit.nOption;
    ground.nFlags = static_cast<uint8_t>(hit.nFlags & kHitAllPieces);
    const int32_t result = pSet->QueryGround(point, ground);
    hit.nSurfaceCount = ground.touch.nCount;
    for (int32_t i = 0; i < ground.touch.nCount; ++i)
        hit.anSurfaces[i] = ground.touch.anSurfaceIds[i];
    hit.fHitHeight = ground.fHeight;
    hit.vHitNormal = ground.vSurfaceNormal;
    hit.nLayer = ground.nPiece;
    hit.nFlags = ground.nFlags;
    return result;
}

int32_t CGameMapCollision::QueryGround(const S_VECTOR4& from, const S_VECTOR4& to, S_MAP_COLLISION_HIT& hit)
{
    // The step query of the map's main block set: whether a straight move crosses a wall.
    CMapCollision* pSet = g_MapCollisionManager.MainSet();
    if (pSet == nullptr)
        return IMapCollision::QueryGround(from, to, hit);
    S_COLLISION_HIT step = {};
    step.fHeight = hit.fHitHeight;
    step.nSkipBlockId = hit.nSkipId;
    step.nPiece = hit.nLayer;
    step.nMode = hit.nOption;
    step.nFlags = static_cast<uint8_t>(hit.nFlags & kHitAllPieces);
    const int32_t clear = pSet->QueryStep(from, to, step);
    hit.nSurfaceCount = step.touch.nCount;
    for (int32_t i = 0; i < step.touch.nCount; ++i)
        hit.anSurfaces[i] = step.touch.anSurfaceIds[i];
    hit.vHitPoint = step.vPoint;
    hit.vHitNormal = step.vDirection;
    hit.fHitDistance = step.fT;
    hit.fHitHeight = step.fHeight;
    hit.nLayer = step.nPiece;
    return clear;
}

int32_t CGameMapCollision::QuerySegment(const S_VECTOR4& from, const S_VECTOR4& to, float radius, S_MAP_COLLISION_HIT& hit)
{
    // The nearest wall or face of the map's main block set along the segment.
    CMapCollision* pSet = g_MapCollisionManager.MainSet();
    if (pSet == nullptr)
        return IMapCollision::QuerySegment(from, to, radius, hit);
    S_COLLISION_HIT segment = {};
    segment.fT = 1.0f;
    segment.fHeight = hit.fHitHeight;
    segment.nSkipBlockId = hit.nSkipId;
    segment.nPiece = hit.nLayer;
    segment.nMode = hit.nOption;
    segment.nFlags = static_cast<uint8_t>(hit.nFlags & kHitAllPieces);
    const int32_t clear = pSet->QuerySegment(from, to, radius, segment);
    if (clear == 0) {
        hit.vHitPoint = segment.vPoint;
        hit.vHitNormal = segment.vDirection;
        hit.fHitDistance = segment.fT;
        hit.fHitHeight = segment.fHeight;
    }
    return clear;
}

int32_t CGameMapCollision::QuerySweep(const S_VECTOR4& from, const S_VECTOR4& to, float radius, S_MAP_COLLISION_HIT& hit)
{
    // The disc sweep of the map's main block set: where a disc of the radius first touches a wall.
    CMapCollision* pSet = g_MapCollisionManager.MainSet();
    if (pSet == nullptr)
        return IMapCollision::QuerySweep(from, to, radius, hit);
    S_COLLISION_HIT sweep = {};
    sweep.fT = 1.0f;
    sweep.fHeight = hit.fHitHeight;
    sweep.nSkipBlockId = hit.nSkipId;
    sweep.nPiece = hit.nLayer;
    sweep.nMode = hit.nOption;
    sweep.nFlags = static_cast<uint8_t>(hit.nFlags & kHitAllPieces);
    const int32_t clear = pSet->QuerySweep(from, to, radius, sweep);
    hit.nSurfaceCount = sweep.touch.nCount;
    for (int32_t i = 0; i < sweep.touch.nCount; ++i)
        hit.anSurfaces[i] = sweep.touch.anSurfaceIds[i];
    hit.vHitPoint = sweep.vPoint;
    hit.vHitNormal = sweep.vDirection;
    hit.fHitDistance = sweep.fT;
    hit.fHitHeight = sweep.fHeight;
    hit.nLayer = sweep.nPiece;
    return clear;
}

float CGameMapCollision::GetGroundHeight(const S_VECTOR4& point, int32_t a, int32_t b, S_MAP_COLLISION_HIT& hit, S_VECTOR4* normal)
{
    // The terrain grid and the main block set, the surface under the point chosen.
    S_COLLISION_HIT ground;
    const float height = ::GetGroundHeight(point, static_cast<uint8_t>(a), b, ground, normal);
    hit.nSurfaceCount = ground.touch.nCount;
    for (int32_t i = 0; i < ground.touch.nCount; ++i)
        hit.anSurfaces[i] = ground.touch.anSurfaceIds[i];
    hit.fHitHeight = height;
    hit.vHitNormal = ground.vSurfaceNormal;
    hit.nLayer = ground.nPiece;
    hit.nFlags = static_cast<uint8_t>((hit.nFlags & ~kHitAllPieces) | (ground.nFlags & kHitAllPieces));
    return height;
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
