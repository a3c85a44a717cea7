/*
 * Holds the one actor lookup in use, with an actorless default behind it for GetActorLookup.
 */
#include "Client/GameState/ActorLookup.h"

#include "Client/Base/ServiceSlot.h"

namespace {
IActorLookup s_NoActors;
CServiceSlot<IActorLookup> s_Slot(s_NoActors);
} // namespace

IActorLookup& GetActorLookup()
{
    return s_Slot.Get();
}

IActorLookup* SetActorLookup(IActorLookup* pLookup)
{
    return s_Slot.Install(pLookup);
}
