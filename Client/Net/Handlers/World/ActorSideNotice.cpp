// Notice 153/18: an actor's side in the match. The side number picks the mark over the actor's
// name while the match is a side battle.
#include "Client/Net/Handlers/World/ActorListNotices.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorVisual.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/GameState/GameStateTask.h"

int CCategory153Handler::Handle(CGameStateTask& gameState, const S_NTF_153_18& notice)
{
    // FindActor maps the recorded player's id to the own one.
    if (CActor* actor = gameState.FindActor(static_cast<uint32_t>(notice.actorId))) {
        actor->m_nVariant = notice.sideValue;
        actor->m_nRelation = notice.relation;
        actor->m_nSecondVariant = notice.sideNumber;
        // Object holders take side changes: the holder shows the object's new side.
        if (CObjectActor* object = AsObjectActor(actor))
            if (actor->m_pVisual)
                static_cast<CObjectVisual*>(actor->m_pVisual)->ApplyVariant(*actor, *object);
    }
    gameState.GetFeatureStates().m_Category30.m_nSubjectId = notice.actorId;
    g_EventBus.Fire(kEventActorSide, 0);
    return 1;
}
