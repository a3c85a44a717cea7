#include "Client/Actor/PlacedObjects.h"

#include "Client/ServiceSlot.h"
#include "Shared/StandIn.h"

const uint8_t* IPlacedObjects::FindGeometryEntry(uint16_t, size_t& size) const
{
    CALYXO_STAND_IN("object actors and the map objects: no geometry entry is reached, object actors place nothing");
    size = 0;
    return nullptr;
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
