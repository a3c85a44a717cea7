#include "Client/Actor/PlacedObjects.h"

#include "Client/ServiceSlot.h"
#include "Shared/StandIn.h"

bool IPlacedObjects::AddCollisionObject(int32_t, int32_t, float, float, float, float)
{
    CALYXO_STAND_IN("object collision registrations: object actors and carriers add no shape to the map collision");
    return false;
}

bool IPlacedObjects::RemoveCollisionObject(int32_t)
{
    return false;
}

namespace {
IPlacedObjects s_NoObjects;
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
