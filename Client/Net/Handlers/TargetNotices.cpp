/*
 * Applies the server's target notices to the current target in the game state, for setting,
 * setting with a lock, and clearing. Setting stores the id, refreshes the target's data from the
 * actor found under it, and then fires the set event.
 */
#include "Client/Net/Handlers/TargetNotices.h"

#include "Client/Actor/Actor.h"
#include "Client/Actor/TargetRecord.h"
#include "Client/Actor/TargetSelector.h"
#include "Client/Base/EventBus.h"
#include "Client/GameState/GameStateTask.h"

void UpdateTargetDistance(const CGameStateTask& gameState, S_TARGET& target)
{
    // Id 0 means no target and is not looked up; RefreshTarget then gets a null actor.
    const CActor* actor = target.nId != 0 ? gameState.FindActor(static_cast<uint32_t>(target.nId)) : nullptr;
    CTargetSelector::RefreshTarget(target, actor, gameState.GetPlayer());
}

namespace {

void SetCurrentTarget(CGameStateTask& gameState, uint32_t id)
{
    // The id is mapped before it is stored, because UpdateTargetDistance looks the actor up by the
    // stored id.
    gameState.m_CurrentTarget.Set(static_cast<int32_t>(gameState.MapId(id)));
    UpdateTargetDistance(gameState, gameState.m_CurrentTarget);
    g_EventBus.Fire(kTargetEventGroup, kTargetSetEvent, 0);
}

} // namespace

int CCategory143Handler::Handle(CGameStateTask& gameState, const S_NTF_143_1& notice)
{
    SetCurrentTarget(gameState, static_cast<uint32_t>(notice.actorId));
    return 1;
}

int CCategory143Handler::Handle(CGameStateTask& gameState, const S_NTF_143_40& notice)
{
    SetCurrentTarget(gameState, static_cast<uint32_t>(notice.actorId));
    gameState.m_TargetSelector.SetLocked(1);
    return 1;
}

int CCategory143Handler::Handle(CGameStateTask& gameState, const S_NTF_143_41&)
{
    gameState.m_CurrentTarget.Clear();
    gameState.m_TargetSelector.SetLocked(0);
    g_EventBus.Fire(kTargetEventGroup, kTargetClearedEvent, 0);
    return 1;
}
