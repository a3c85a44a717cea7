#include "Client/GameState/ActorLookup.h"

#include "Client/ServiceSlot.h"

namespace {
IActorLookup s_NoActors;
CServiceSlot<IActorLookup> s_Slot(s_NoActors);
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
    return s_Slot.Get();
}

IActorLookup* SetActorLookup(IActorLookup* pLookup)
{
    return s_Slot.Install(pLookup);
}
