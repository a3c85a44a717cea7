/*
 * Holds the current IActorModels, never null: setting null brings back the built-in object, which
 * the setter reports as null.
 */
#include "Client/Actor/ActorModels.h"

namespace {
IActorModels s_NoModels;
IActorModels* s_pModels = &s_NoModels;
} // namespace

IActorModels& GetActorModels()
{
    return *s_pModels;
}

IActorModels* SetActorModels(IActorModels* pModels)
{
    IActorModels* pOld = s_pModels == &s_NoModels ? nullptr : s_pModels;
    s_pModels = pModels != nullptr ? pModels : &s_NoModels;
    return pOld;
}
