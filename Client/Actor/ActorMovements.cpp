/*
 * Advances actors by the frame time and ticks the refresh timers of party members. The version
 * that takes only dt gets the active actors and the own id from the actor world, moves them, then
 * handles the party, which is ticked even when there is no active list. The own player is left out
 * of the movement pass.
 */
#include "Client/Actor/ActorMovements.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/ActorWorld.h"
#include "Shared/StandIn/StandIn.h"

#include <algorithm>

void UpdateActorMovements(const std::vector<CActor*>& actors, uint32_t ownId, float dt)
{
    for (CActor* actor : actors) {
        if (!actor || static_cast<uint32_t>(actor->GetId()) == ownId)
            continue;
        const uint32_t id = static_cast<uint32_t>(actor->GetId());
        // Without the listed flag an actor is moved only if both top bits of its id are set:
        // 0xC0000005 passes, 0x80000005 does not.
        if ((actor->m_nFlags & ACTOR_FLAG_LISTED) == 0 && (id & 0xC0000000u) != 0xC0000000u)
            continue;
        if (!actor->AreDetailsLoaded())
            continue;
        if (AsActorKind13_15(actor)) {
            CMobileActor* carrier = AsActorKinds1To17(actor);
            carrier->UpdateMovement(dt);
            CALYXO_STAND_IN("carriers: no ground alignment of their footprint and no rider placement");
            carrier->SyncModel();
            continue;
        }
        CCharacter* character = AsCharacter(actor);
        if (!character)
            continue;
        character->UpdateMovement(dt);
        // A rider's float position follows its carrier instead.
        if (character->m_nCarrierId == 0)
            character->SyncModel();
    }
}

void TickPartyRefreshTimers(const IActorWorld& world, float dt)
{
    // Five groups of five places in a raid; a party holds fewer.
    constexpr int32_t kMaxMembers = 25;
    int32_t ids[kMaxMembers];
    // The cap keeps the loop inside ids even if the world reports more members than fit.
    const int32_t count = std::min(world.GetPartyMemberIds(ids, kMaxMembers), kMaxMembers);
    const uint32_t ownLocation = world.OwnLocation();
    for (int32_t i = 0; i < count; ++i) {
        CActor* actor = ids[i] != 0 ? world.FindWorldActor(ids[i]) : nullptr;
        CCharacter* character = actor ? AsCharacter(actor) : nullptr;
        // Only members at the own location without the listed flag are ticked; a listed one is
        // skipped.
        if (!character || character->m_nLocationCode != ownLocation || (character->m_nFlags & ACTOR_FLAG_LISTED))
            continue;
        character->TickRefreshTimer(dt);
    }
}

void UpdateActorMovements(float dt)
{
    IActorWorld& world = GetActorWorld();
    if (const std::vector<CActor*>* actors = world.GetWorldActiveActors())
        UpdateActorMovements(*actors, world.OwnPlayerId(), dt);
    TickPartyRefreshTimers(world, dt);
}
