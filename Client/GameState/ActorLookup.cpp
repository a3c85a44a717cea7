#include "Client/GameState/ActorLookup.h"

namespace {
IActorLookup s_NoActors;
IActorLookup* s_pLookup = &s_NoActors;
} // namespace

bool IsCharacterId(int32_t id)
{
    return id >= 0 || (static_cast<uint32_t>(id) & 0xB0000000u) == 0x80000000u;
}

bool IsActorKind13_15Id(int32_t id)
{
    const uint32_t cls = (static_cast<uint32_t>(id) >> 23) & 0x17Fu;
    return cls >= 324 && cls <= 326;
}

IActorLookup& GetActorLookup()
{
    return *s_pLookup;
}

IActorLookup* SetActorLookup(IActorLookup* pLookup)
{
    IActorLookup* pOld = s_pLookup == &s_NoActors ? nullptr : s_pLookup;
    s_pLookup = pLookup != nullptr ? pLookup : &s_NoActors;
    return pOld;
}
