/*
 * Holds the one slot through which callers reach the installed models or the empty default.
 */
#include "Client/Actor/Models/ActorModels.h"

#include "Client/Base/ServiceSlot.h"

namespace {
IActorModels s_NoModels;
CServiceSlot<IActorModels> s_Slot(s_NoModels);
} // namespace

IActorModels& GetActorModels()
{
    return s_Slot.Get();
}

IActorModels* SetActorModels(IActorModels* pModels)
{
    return s_Slot.Install(pModels);
}
