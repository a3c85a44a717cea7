/*
 * Routes map collision queries through one replaceable slot: GetMapCollision hands out what
 * SetMapCollision last installed, and the base class's own method bodies answer while nothing is
 * installed. GetMapBlockGroundHeight goes around the slot and asks the global block manager
 * directly, so an installed substitute does not change its result.
 */
#include "Client/Actor/Collision/MapCollision.h"

#include "Client/Actor/Collision/CollisionManager.h"
#include "Client/Data/ResourceCache.h"
#include "Client/Data/Formats/TerrainGrid.h"
#include "Client/Base/ServiceSlot.h"

CMapCollisionManager g_MapCollisionManager(g_CollisionCache);

namespace {
IMapCollision s_NothingLoaded;
// The slot is built over s_NothingLoaded, which therefore has to stay declared above it.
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
    // Only the touch count is cleared; the other fields keep what the caller put in.
    hit.touch.nCount = 0;
    return 0;
}

int32_t IMapCollision::QueryGround(const S_VECTOR4&, const S_VECTOR4&, S_COLLISION_HIT&)
{
    // The record is left as it came, so one from MakeCollisionHit keeps fraction 1.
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

bool IMapCollision::HasTerrainGrid()
{
    return false;
}

float GetMapBlockGroundHeight(const S_VECTOR4& point)
{
    return g_MapCollisionManager.GetMapBlockGroundHeight(point);
}
