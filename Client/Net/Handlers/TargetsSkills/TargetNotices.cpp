#include "Client/Net/Handlers/TargetsSkills/TargetNotices.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/PlayerController/PlayerController.h"
#include "Client/Actor/PlayerController/TargetRecord.h"
#include "Client/Actor/PlayerController/TargetSelector.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/RunDriverOutput.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/Handlers/DeferredNotices.h"
#include "Client/Net/Handlers/TargetsSkills/TargetNoticeServices.h"
#include "Client/Net/NetEventSink.h"
#include "Shared/UString/UStringConvert.h"

void UpdateTargetDistance(const CGameStateTask& gameState, S_TARGET& target)
{
    const CActor* actor = target.nId != 0 ? gameState.FindActor(static_cast<uint32_t>(target.nId)) : nullptr;
    CTargetSelector::RefreshTarget(target, actor, gameState.GetPlayer());
}

CActiveActor* FindIndexedActor(const CGameStateTask& gameState, int16_t index)
{
    const uint32_t id = gameState.GetIdFromIndex(static_cast<uint16_t>(index));
    CActor* actor = id != 0 ? gameState.FindActor(id) : nullptr;
    return actor ? AsActorKindsExcept5_8_11_12(actor) : nullptr;
}

namespace {

constexpr int32_t kTargetCallCommand = 40;
// The server text goes to its panel as at most 257 units and a terminator.
constexpr int kPanelTextUnits = 257;
// The text of an actor's line: at most 255 units.
constexpr int kActorLineUnits = 255;

void Fire(S_EVENT_ID event)
{
    g_EventBus.Fire(event, 0);
}

void SetCurrentTarget(CGameStateTask& gameState, uint32_t id)
{
    gameState.m_CurrentTarget.Set(static_cast<int32_t>(gameState.MapId(id)));
    UpdateTargetDistance(gameState, gameState.m_CurrentTarget);
    Fire(kEventTargetSet);
}

// Status values 1 and 3 are the two current gauges, 2 and 4 their highest values; each store
// marks the actor changed for the windows that show it. A notice without its tail stores the
// tail's constructed zeros, as the server sent no other values.
void StoreStatusValues(CActiveActor& actor, const S_NTF_143_1& notice)
{
    actor.m_nGauge1 = notice.status1;
    actor.m_nChanged = 1;
    actor.m_nGauge2 = notice.status3;
    actor.m_nChanged = 1;
    actor.m_nGauge1Max = notice.status2;
    actor.m_nChanged = 1;
    actor.m_nGauge2Max = notice.status4;
    actor.m_nChanged = 1;
    // The run driver starts its screenshots of a run on the status of that run's targets.
    PrintRunDriverLine("target status %d: %d/%d %d/%d\n", static_cast<int>(actor.GetId()),
                       static_cast<int>(actor.m_nGauge1), static_cast<int>(actor.m_nGauge1Max),
                       static_cast<int>(actor.m_nGauge2), static_cast<int>(actor.m_nGauge2Max));
}

} // namespace

// Only an actor the map holds becomes the target.
int CCategory143Handler::Handle(CGameStateTask& gameState, const S_NTF_143_1& notice)
{
    CActor* actor = gameState.FindActor(gameState.MapId(static_cast<uint32_t>(notice.actorId)));
    if (!actor)
        return 1;
    if (CActiveActor* active = AsActorKindsExcept5_8_11_12(actor))
        StoreStatusValues(*active, notice);
    SetCurrentTarget(gameState, static_cast<uint32_t>(notice.actorId));
    return 1;
}

int CCategory143Handler::Handle(CGameStateTask& gameState, const S_NTF_143_3& notice)
{
    g_PlayerController.OnAttackNotice(static_cast<int32_t>(gameState.MapId(static_cast<uint32_t>(notice.actorId))));
    return 1;
}

// The own player no longer attacks: its engaged target goes, and with it the target's engaged
// word, the attack flag the HUD and the player control read.
int CCategory143Handler::Handle(CGameStateTask& gameState, const S_NTF_143_4&)
{
    CActor* own = gameState.GetPlayer();
    if (CLocalPlayer* local = own ? AsLocalPlayer(own) : nullptr)
        local->ClearEngagedTarget();
    return 1;
}

int CCategory143Handler::Handle(CGameStateTask& gameState, const S_NTF_143_32& notice)
{
    CActor* actor = gameState.FindActor(gameState.MapId(static_cast<uint32_t>(notice.actorId)));
    if (CCharacter* character = actor ? AsCharacter(actor) : nullptr)
        GetTargetNoticeServices().ShowActorItemMessage(character->m_Name.text, notice.itemId,
                                                       notice.count == -1 ? 1 : notice.count);
    Fire(kEventActorItemGained);
    return 1;
}

int CCategory143Handler::Handle(CGameStateTask&, const S_NTF_143_37&)
{
    Fire(kEventServerSignal);
    return 1;
}

// A call on a target reaches the effect commands with the party slot of the member, or its raid
// slot; nothing for anyone else.
int CCategory143Handler::Handle(CGameStateTask&, const S_NTF_143_39& notice)
{
    ITargetNoticeServices& services = GetTargetNoticeServices();
    int32_t slot = 0;
    if (!services.FindPartySlot(notice.actorId, slot) && !services.FindRaidSlot(notice.actorId, slot))
        return 1;
    S_TASK_MESSAGE msg(kTaskEffectCommands, TASK_KIND_DATA, kTargetCallCommand, slot, notice.actorId, notice.value2);
    SendTaskMessage(msg);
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
    Fire(kEventTargetCleared);
    return 1;
}

int CCategory143Handler::Handle(CGameStateTask& gameState, const S_NTF_143_45& notice)
{
    const S_RECEIVED received = {NET_EVENT_RECORD, notice.category, notice.id, 1};
    if (HoldBack(gameState.GetFeatureStates().m_NoticeQueue, received, notice))
        return 1;
    ITargetNoticeServices& services = GetTargetNoticeServices();
    wchar_t text[kPanelTextUnits + 1] = {};
    if (notice.text.length > 0)
        Utf8ToUtf16(text, kPanelTextUnits, notice.text.text, notice.text.length);
    text[kPanelTextUnits] = 0;
    services.ShowPanelText(text);
    return 1;
}

// An actor's line goes into the current chat line unless the own player said it; the line's
// kind and sender name stay as the last line left them.
int CCategory143Notices::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_143_14& notice)
{
    if (!context.pGameState)
        return 0;
    const CGameStateTask& gameState = *context.pGameState;
    const uint32_t id = gameState.GetIdFromIndex(static_cast<uint16_t>(notice.actorIndex));
    if (id == gameState.GetOwnPlayerId())
        return 1;
    context.chatLine.senderId = static_cast<int32_t>(id);
    // An actor's line keeps one unit less than a chat line of its own.
    context.chatLine.SetText(notice.text.text, notice.text.length, kActorLineUnits);
    Fire(kEventActorLine);
    return 1;
}
