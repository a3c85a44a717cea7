// Notices 153/8 to 153/17: the seated objects' seats and phases. A phase notice moves the object
// whatever the state; the state and its events follow only while the own player occupies that
// object.
#include "Client/Net/Handlers/World/ActorListNotices.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Base/TaskMessage.h"
#include "Client/GameState/Category33State.h"
#include "Client/GameState/FeatureStates.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/Handlers/World/CarrierEffects.h"

namespace {

// A reference to the live state, so what the handlers set through it stays in the game state.
CCategory33State& StateOf(CGameStateTask& gameState)
{
    return gameState.GetFeatureStates().m_Category33;
}

// The state follows the notice only while active and for its own object.
bool IsOwnObject(const CCategory33State& state, int32_t objectId)
{
    // Both tests are needed: a matching id alone does not count while the state is inactive.
    return state.m_nActive == 1 && state.m_nObjectId == objectId;
}

// The entry notice's times are hundredths: multiplied by 100 as unsigned 32-bit values.
float EntryTime(int32_t time)
{
    // The unsigned product wraps instead of overflowing a signed value: 25 becomes 2500.0, while
    // -1 becomes about 4.29 billion rather than -100.
    return static_cast<float>(static_cast<uint32_t>(time) * 100u);
}

} // namespace

int CCategory153Handler::Handle(CGameStateTask& gameState, const S_NTF_153_8& notice)
{
    CCategory33State& state = StateOf(gameState);
    const int32_t v = notice.phaseValue;
    // The state is set before the event fires, so a listener reads the new phase.
    if (IsOwnObject(state, notice.objectId)) {
        state.SetPhase4(v, v);
        g_EventBus.Fire(kEventCarrierPhase4, 0);
    }
    // This lookup does not depend on the state, so objects the own player is not in change phase
    // too; the true lets a kind-14 object send its effect.
    if (CActorKind13_15* object = FindCarrier(notice.objectId))
        EnterCarrierPhase4(*object, v, true);
    return 1;
}

int CCategory153Handler::Handle(CGameStateTask& gameState, const S_NTF_153_9& notice)
{
    CActorKind13_15* object = nullptr;
    // The call hands the object back through the last argument; if that stays null, the seat value
    // is not stored and the occupant stays 0.
    AttachActorToCarrier(static_cast<int32_t>(gameState.GetOwnPlayerId()), notice.objectId, notice.seat, nullptr,
                         &object);
    int32_t occupant = 0;
    if (object) {
        object->m_nSeatValue = notice.value3;
        // The slot names a seat of the object's ten; a larger one names nobody.
        if (notice.slot < CActorKind13_15::kSeats)
            occupant = object->m_anRiders[notice.slot];
    }
    // Here the event goes out before the state is entered, the reverse of the phase notices; both
    // happen even without an object.
    g_EventBus.Fire(kEventCarrierBoarded, 0);
    StateOf(gameState).Enter(notice.objectId, occupant, notice.value1, notice.value2, EntryTime(notice.time1),
                             EntryTime(notice.time2), static_cast<float>(notice.value4));
    return 1;
}

int CCategory153Handler::Handle(CGameStateTask& gameState, const S_NTF_153_10& notice)
{
    const int32_t attached = AttachActorToCarrier(notice.actorId, notice.objectId, notice.seat, nullptr, nullptr);
    // Only the object id is compared, not whether the state is active; an attach result other than
    // 1 fires nothing.
    if (attached == 1 && StateOf(gameState).m_nObjectId == notice.objectId)
        g_EventBus.Fire(kEventCarrierSeatTaken, 0);
    return 1;
}

int CCategory153Handler::Handle(CGameStateTask& gameState, const S_NTF_153_11& notice)
{
    CCategory33State& state = StateOf(gameState);
    // No object id is compared here: the occupant goes to whatever object the active state holds.
    if (state.m_nActive == 1) {
        state.SetOccupant(notice.occupantId);
        g_EventBus.Fire(kEventCarrierOccupant, 0);
    }
    return 1;
}

int CCategory153Handler::Handle(CGameStateTask& gameState, const S_NTF_153_12& notice)
{
    // The detach runs first because the actor it returns decides below whether the state is
    // cleared.
    CActor* actor = DetachActorFromCarrier(notice.actorId, notice.objectId);
    CCategory33State& state = StateOf(gameState);
    if (state.m_nObjectId == notice.objectId) {
        // Only the own player's leaving clears the state, and does so before the event; with
        // another actor, or a null one, just the event fires.
        if (actor && static_cast<uint32_t>(actor->GetId()) == gameState.GetOwnPlayerId())
            state.Clear();
        g_EventBus.Fire(kEventCarrierSeatLeft, 0);
    }
    return 1;
}

int CCategory153Handler::Handle(CGameStateTask& gameState, const S_NTF_153_13& notice)
{
    CCategory33State& state = StateOf(gameState);
    const int32_t v = notice.phaseValue;
    if (IsOwnObject(state, notice.objectId)) {
        state.SetPhase2(v, v);
        g_EventBus.Fire(kEventCarrierPhase2, 0);
    }
    // EnterCarrierPhase2 sends its effect without a kind test, unlike the phase-4 entry.
    if (CActorKind13_15* object = FindCarrier(notice.objectId))
        EnterCarrierPhase2(*object, v);
    return 1;
}

int CCategory153Handler::Handle(CGameStateTask& gameState, const S_NTF_153_14& notice)
{
    CCategory33State& state = StateOf(gameState);
    if (IsOwnObject(state, notice.objectId)) {
        state.SetPhase3();
        g_EventBus.Fire(kEventCarrierPhase3, 0);
    }
    // Phase 3 carries no value, and no effect command is sent from here.
    if (CActorKind13_15* object = FindCarrier(notice.objectId))
        object->SetOperatingState3();
    return 1;
}

int CCategory153Handler::Handle(CGameStateTask& gameState, const S_NTF_153_15& notice)
{
    CCategory33State& state = StateOf(gameState);
    if (IsOwnObject(state, notice.objectId)) {
        state.SetPhase1();
        g_EventBus.Fire(kEventCarrierPhase1, 0);
    }
    if (CActorKind13_15* object = FindCarrier(notice.objectId))
        object->SetOperatingState1();
    return 1;
}

int CCategory153Handler::Handle(CGameStateTask&, const S_NTF_153_16& notice)
{
    // Built from the record alone; neither the state nor an object is consulted.
    S_TASK_MESSAGE msg(kTaskEffectCommands, TASK_KIND_DATA, kCarrierEffectHit, static_cast<TaskPayloadWord>(notice.value1),
                       static_cast<TaskPayloadWord>(notice.value2));
    SendTaskMessage(msg);
    return 1;
}

int CCategory153Handler::Handle(CGameStateTask& gameState, const S_NTF_153_17& notice)
{
    CCategory33State& state = StateOf(gameState);
    const int32_t v = notice.phaseValue;
    if (IsOwnObject(state, notice.objectId)) {
        state.SetPhase4(v, v);
        g_EventBus.Fire(kEventCarrierPhase4, 0);
    }
    if (CActorKind13_15* object = FindCarrier(notice.objectId)) {
        // With false, a kind-14 object sends no effect here. Phase 4 is entered before the set-off
        // is scheduled, and only a kind-13 object gets a set-off.
        EnterCarrierPhase4(*object, v, false);
        ScheduleCarrierSetOff(*object, notice.x, notice.y, notice.z, notice.t);
    }
    return 1;
}
