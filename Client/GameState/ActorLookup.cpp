#include "Client/GameState/ActorLookup.h"

#include "Client/StandIn.h"

#include <map>

namespace {

std::map<int32_t, S_ACTOR_PLACEMENT>& Placements()
{
    static std::map<int32_t, S_ACTOR_PLACEMENT> s_Placements;
    return s_Placements;
}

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

const S_ACTOR_PLACEMENT* FindActorPlacement(int32_t id)
{
    const auto it = Placements().find(id);
    if (it == Placements().end()) {
        CALYXO_STAND_IN("game state: no actor map yet, actor records are not found");
        return nullptr;
    }
    return &it->second;
}

void SetActorPlacement(int32_t id, const S_ACTOR_PLACEMENT& placement)
{
    Placements()[id] = placement;
}

void ClearActorPlacements()
{
    Placements().clear();
}
