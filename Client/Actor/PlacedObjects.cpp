/*
 * Supplies the collision half of IPlacedObjects as base-class behaviour that forwards to
 * g_MapCollisionManager, and keeps the one shared instance that GetPlacedObjects returns and
 * SetPlacedObjects replaces.
 */
#include "Client/Actor/PlacedObjects.h"

#include "Client/Actor/Collision/CollisionManager.h"
#include "Client/Actor/Collision/MapCollision.h"
#include "Client/Base/ServiceSlot.h"

bool IPlacedObjects::AddCollisionObject(int32_t id, int32_t shape, float angle, float x, float y, float z)
{
    return g_MapCollisionManager.AddObjectOnce(id, static_cast<uint32_t>(shape), angle, x, y, z) != 0;
}

bool IPlacedObjects::AddModelCollisionObject(int32_t id, int32_t shape, float angle, float x, float y, float z)
{
    const S_COLLISION_OBJECT object = {id, static_cast<uint32_t>(shape), angle, x, y, z};
    return g_MapCollisionManager.AddObject(object) != 0;
}

bool IPlacedObjects::RemoveCollisionObject(int32_t id)
{
    return g_MapCollisionManager.RemoveObject(id) != 0;
}

void IPlacedObjects::MoveCollisionObject(int32_t id, float x, float y, float z, float angle)
{
    // Position and angle are set by two separate calls and neither result is passed on, so the
    // caller learns nothing about an id without a block.
    g_MapCollisionManager.SetObjectPosition(id, x, y, z);
    g_MapCollisionManager.SetObjectAngle(id, angle);
}

namespace {
IPlacedObjects s_NoObjects;
// Must stay below s_NoObjects: statics of one file are constructed top to bottom, and the slot
// takes that object in its constructor.
CServiceSlot<IPlacedObjects> s_Slot(s_NoObjects);
} // namespace

IPlacedObjects& GetPlacedObjects()
{
    return s_Slot.Get();
}

IPlacedObjects* SetPlacedObjects(IPlacedObjects* pObjects)
{
    return s_Slot.Install(pObjects);
}
