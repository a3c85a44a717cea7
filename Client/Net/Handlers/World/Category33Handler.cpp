/*
 * Applies category 33 replies to the state of the object the own player is seated on, to the
 * carrier actor in the world and to actors' details. The three phase replies share ApplyPhaseReply
 * and differ in the phase number and in the step they run on the carrier; the others work on the
 * state or the actor directly. Replies are matched to requests by serial, and what a request holds
 * is read or changed before that request is completed or removed.
 */
#include "Client/Net/Handlers/World/Category33Handler.h"

#include "Client/Actor/Actor.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/GameState/Category33State.h"
#include "Client/GameState/FeatureStates.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/Handlers/World/CarrierEffects.h"
#include "Client/Net/PendingRequests.h"

namespace {

constexpr uint16_t kUnaskedSerial = 0xFFFF;

// Null exactly when there is no game state, so a non-null result also proves that
// context.pGameState may be used.
CCategory33State* StateOf(S_HANDLER_CONTEXT& context)
{
    return context.pGameState ? &context.pGameState->GetFeatureStates().m_Category33 : nullptr;
}

// Null stands both for a missing request table and for a serial that is not filed; callers use the
// entry before they complete the request.
S_PENDING_REQUEST* PendingOf(S_HANDLER_CONTEXT& context, uint16_t serial)
{
    return context.pPending ? context.pPending->Find(serial) : nullptr;
}

// Phase 2 or 4 from a reply: only with status 1, an active state and the request still pending;
// the held reply carries the value in its first two payload words. The request is completed with
// the status in every case.
template <class Enter>
int ApplyPhaseReply(S_HANDLER_CONTEXT& context, int status, uint16_t serial, int32_t value, int32_t phase,
                    Enter enterCarrier)
{
    CCategory33State* state = StateOf(context);
    S_PENDING_REQUEST* pending = PendingOf(context, serial);
    // All four conditions guard the local effects only; a reply that misses one still reaches
    // Complete below.
    if (status == 1 && state && state->m_nActive == 1 && pending) {
        // Any phase other than 2 is treated as 4, so a further phase needs its own branch here.
        if (phase == 2)
            state->SetPhase2(value, value);
        else
            state->SetPhase4(value, value);
        // With value 7 the state gets (7, 7) and both words become 7. This has to precede
        // Complete, which ends the request that holds them.
        pending->msg.anParam[0] = static_cast<TaskPayloadWord>(value);
        pending->msg.anParam[1] = static_cast<TaskPayloadWord>(value);
        // State and held reply are already updated here, so a carrier that is not found costs only
        // the change on the actor.
        if (CActorKind13_15* carrier = FindCarrier(state->m_nObjectId))
            enterCarrier(*carrier);
    }
    context.Complete(serial, status);
    return 1;
}

} // namespace

int CCategory33Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_33_7& reply)
{
    const int32_t v = reply.phaseValue;
    return ApplyPhaseReply(context, received.status, reply.serial, v, 2,
                           [v](CActorKind13_15& carrier) { EnterCarrierPhase2(carrier, v); });
}

int CCategory33Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_33_8& reply)
{
    const int32_t v = reply.phaseValue;
    return ApplyPhaseReply(context, received.status, reply.serial, v, 4,
                           [v](CActorKind13_15& carrier) { EnterCarrierPhase4(carrier, v, true); });
}

int CCategory33Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_33_17& reply)
{
    // The lambda refers to this local copy, which is fine because ApplyPhaseReply runs it before
    // returning and does not keep it.
    const S_RES_33_17 r = reply;
    return ApplyPhaseReply(context, received.status, reply.serial, r.phaseValue, 4, [&r](CActorKind13_15& carrier) {
        // Phase 4 is entered first, then the departure is scheduled.
        EnterCarrierPhase4(carrier, r.phaseValue, true);
        ScheduleCarrierSetOff(carrier, r.x, r.y, r.z, r.t);
    });
}

int CCategory33Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_33_11& reply)
{
    // A refusal leaves the occupant as it was and only closes the request.
    if (received.status != 1) {
        context.Complete(reply.serial, received.status);
        return 1;
    }
    S_PENDING_REQUEST* pending = PendingOf(context, reply.serial);
    if (!pending)
        return 0;
    // The occupant comes from the request, not from the reply, so it must be read before Complete.
    // Without a state the request is still completed.
    if (CCategory33State* state = StateOf(context))
        state->SetOccupant(static_cast<int32_t>(pending->msg.anParam[0]));
    context.Complete(reply.serial, 1);
    return 1;
}

int CCategory33Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_33_12& reply)
{
    CCategory33State* state = StateOf(context);
    if (received.status == 1 && state) {
        // Taken before Clear, because the detach below still needs the id of the object being
        // left.
        const int32_t objectId = state->m_nObjectId;
        state->Clear();
        DetachActorFromCarrier(static_cast<int32_t>(context.pGameState->GetOwnPlayerId()), objectId);
    }
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory33Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_33_19& reply)
{
    if (!context.pGameState)
        return 0;
    CGameStateTask& game = *context.pGameState;
    int32_t changed = 0;
    if (reply.serial == kUnaskedSerial) {
        // The unasked form goes by the status inside the record, not by received.status, and also
        // needs Has(9) before it trusts the object id.
        CActor* actor = reply.status == 1 && reply.Has(9) ? game.FindActor(static_cast<uint32_t>(reply.objectId))
                                                          : nullptr;
        if (!actor)
            return 1;
        actor->ApplyObjectDetails(reply, changed);
        actor->m_nDetailValue = 0;
        // The visual is created again from the new details, but only for an actor that already has
        // one.
        if (actor->m_pVisual)
            actor->m_pVisual->Create(*actor);
        return 1;
    }
    S_PENDING_REQUEST* pending = context.pPending ? context.pPending->Find(reply.serial) : nullptr;
    if (!pending)
        return 1;
    // Copied out before Remove, after which the entry must no longer be used.
    const uint32_t actorId = pending->nValue;
    context.pPending->Remove(reply.serial);
    CActor* actor = game.FindActor(actorId);
    if (!actor)
        return 1;
    if (received.status == 1) {
        actor->ApplyObjectDetails(reply, changed);
        // Only details that really changed something put the actor among the active ones.
        if (changed)
            game.AddActiveActor(actor);
    } else {
        actor->OnDetailRequestFailed(reply.serial);
    }
    return 1;
}
