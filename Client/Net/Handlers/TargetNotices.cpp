#include "Client/Net/Handlers/TargetNotices.h"

#include <cmath>

#include "Client/Actor/Actor.h"
#include "Client/Actor/TargetRecord.h"
#include "Client/Base/EventBus.h"
#include "Client/GameState/GameStateTask.h"

namespace {

void SetCurrentTarget(CGameStateTask& gameState, int32_t id)
{
    gameState.m_CurrentTarget.Set(id);
    UpdateTargetDistance(gameState, gameState.m_CurrentTarget);
    g_EventBus.Fire(kTargetEventGroup, kTargetSetEvent, 0);
}

} // namespace

void UpdateTargetDistance(const CGameStateTask& gameState, S_TARGET& target)
{
    const CActor* actor = target.nId != 0 ? gameState.FindActor(static_cast<uint32_t>(target.nId)) : nullptr;
    if (!actor)
        return;
    // Objects of id class 330 would be aimed at the nearest point of their collision block; the
    // actor's own position stands for it.
    target.afPosition[0] = actor->m_vPosition.x;
    target.afPosition[1] = actor->m_vPosition.y;
    target.afPosition[2] = actor->m_vPosition.z;
    const CActor* own = gameState.GetPlayer();
    if (!own)
        return;
    const float dx = actor->m_vPosition.x - own->m_vPosition.x;
    const float dz = actor->m_vPosition.z - own->m_vPosition.z;
    target.fDistance = std::sqrt(dx * dx + dz * dz);
}

int CCategory143Handler::Handle(CGameStateTask& gameState, const S_NTF_143_1& notice)
{
    SetCurrentTarget(gameState, notice.actorId);
    return 1;
}

int CCategory143Handler::Handle(CGameStateTask& gameState, const S_NTF_143_40& notice)
{
    SetCurrentTarget(gameState, notice.actorId);
    gameState.m_nTargetLocked = 1;
    return 1;
}

int CCategory143Handler::Handle(CGameStateTask& gameState, const S_NTF_143_41&)
{
    gameState.m_CurrentTarget.Clear();
    gameState.m_nTargetLocked = 0;
    g_EventBus.Fire(kTargetEventGroup, kTargetClearedEvent, 0);
    return 1;
}
