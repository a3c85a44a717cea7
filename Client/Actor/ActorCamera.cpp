/*
 * Keeps the installed camera in a service slot, whose default object answers that there is none.
 */
#include "Client/Actor/ActorCamera.h"

#include "Client/Base/ServiceSlot.h"

namespace {
IActorCamera s_NoCamera;
CServiceSlot<IActorCamera> s_Slot(s_NoCamera);
} // namespace

IActorCamera& GetActorCamera()
{
    return s_Slot.Get();
}

IActorCamera* SetActorCamera(IActorCamera* pCamera)
{
    return s_Slot.Install(pCamera);
}
