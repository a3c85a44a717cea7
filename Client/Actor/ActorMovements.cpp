#include "Client/Actor/ActorMovements.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/ActorWorld.h"
#include "Shared/StandIn.h"

void UpdateActorMovements(const std::vector<CActor*>& actors, uint32_t ownId, float dt)
{
    for (CActor* actor : actors) {
        if (!actor || static_cast<uint32_t>(actor->GetId()) == ownId)
            continue;
        const uint32_t id = static_cast<uint32_t>(actor->GetId());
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

void UpdateActorMovements(float dt)
{
    IActorWorld& world = GetActorWorld();
    if (const std::vector<CActor*>* actors = world.GetWorldActiveActors())
        UpdateActorMovements(*actors, world.OwnPlayerId(), dt);
}
