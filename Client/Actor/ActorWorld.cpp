/*
 * Keeps the one installed world in a slot that falls back to a do-nothing default.
 */
#include "Client/Actor/ActorWorld.h"

#include "Client/Base/ServiceSlot.h"

namespace {
IActorWorld s_NoWorld;
CServiceSlot<IActorWorld> s_Slot(s_NoWorld);
} // namespace

IActorWorld& GetActorWorld()
{
    return s_Slot.Get();
}

IActorWorld* SetActorWorld(IActorWorld* pWorld)
{
    return s_Slot.Install(pWorld);
}
