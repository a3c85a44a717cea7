/*
 * Hands out the factory that makes actor looks: the installed one if there is one, otherwise a
 * built-in default whose looks are null.
 */
#include "Client/Actor/ActorLook.h"

#include "Shared/StandIn.h"

namespace {
IActorLookFactory s_DefaultFactory;
IActorLookFactory* s_pFactory = nullptr;
} // namespace

CActorLook* IActorLookFactory::CreateLook(CActor&, CActorModel&)
{
    CALYXO_STAND_IN("actor looks: no look from equipment, models have no body");
    return nullptr;
}

IActorLookFactory& GetActorLookFactory()
{
    return s_pFactory ? *s_pFactory : s_DefaultFactory;
}

// The factory is not owned and must outlive its installation. The result is null if the default
// was in use, and passing it back restores that.
IActorLookFactory* SetActorLookFactory(IActorLookFactory* factory)
{
    IActorLookFactory* previous = s_pFactory;
    s_pFactory = factory;
    return previous;
}
