/*
 * Applies the server's replies to target, attack and offer requests to the game state, the held
 * offer and the player controller. Status 1 is success, and other values are result codes. Some
 * replies do not say what was asked, so their handlers read it back from the kept pending request,
 * and they do so before completing that request. The offer replies 25 to 27 share one path and
 * differ in the take step they pass to it as a lambda.
 */
#include "Client/Net/Handlers/TargetsSkills/Category20Handler.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/PlayerController/PlayerController.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/ScenePlayTable.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/PendingRequests.h"
#include "Client/SceneEvents/SceneEventTask.h"

namespace {

// Clears the target in the game state first, then tells the player controller and the event bus.
// The last two steps run even when the context has no game state.
void LoseTarget(S_HANDLER_CONTEXT& context)
{
    if (context.pGameState)
        context.pGameState->m_CurrentTarget.Clear();
    g_PlayerController.OnTargetLost(0);
    g_EventBus.Fire(kEventTargetCleared, 0);
}

const S_PENDING_REQUEST* FindPending(const S_HANDLER_CONTEXT& context, uint16_t serial)
{
    // The result is null when the context has no request table, so callers test it before reading
    // kept words.
    return context.pPending ? context.pPending->Find(serial) : nullptr;
}

int32_t KeptWord(const S_PENDING_REQUEST& pending, int word)
{
    // The word is an index into the kept message's parameters and is not range checked here;
    // callers pass 0 or 1.
    return static_cast<int32_t>(pending.msg.anParam[word]);
}

CCategory20State* OfferState(const S_HANDLER_CONTEXT& context)
{
    // Without a game state there is no offer to change, and the offer replies then just complete
    // their request.
    return context.pGameState ? &context.pGameState->GetFeatureStates().m_Category20 : nullptr;
}

// A failed offer reply carries no offer id; it answers a request sent for the held offer, so it
// is taken as being about that offer.
bool IsHeldOffer(const CCategory20State& offer, const S_RECEIVED& received, int32_t offerId)
{
    // With offer 9 held, a success for offer 8 is ignored, while a failure with status 414 counts
    // as being about offer 9 whatever id it carries.
    return received.status != 1 || static_cast<uint32_t>(offerId) == offer.GetSourceId();
}

void EndOfferOnCode(CCategory20State& offer, int32_t status)
{
    // Other failure codes leave the entries in place, so the offer stays held.
    if (IsOfferEndCode(status))
        offer.ClearEntries();
}

// A reply about the held offer: on success the take step runs with the request (null when it is
// gone), on a failure code the offer ends; the request is completed either way.
template <typename TTake>
int HandleOfferReply(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, uint16_t serial, int32_t offerId,
                     TTake take)
{
    CCategory20State* offer = OfferState(context);
    // A reply about another offer changes nothing here but still completes its request below.
    if (offer && IsHeldOffer(*offer, received, offerId)) {
        // The request is looked up here, ahead of Complete, because the take step needs its kept
        // words.
        if (received.status == 1)
            take(*offer, FindPending(context, serial));
        else
            EndOfferOnCode(*offer, received.status);
    }
    context.Complete(serial, received.status);
    return 1;
}

} // namespace

void ShowResultText(const S_HANDLER_CONTEXT& context, int32_t code)
{
    context.Host().ShowResultText(code);
}

bool IsOfferEndCode(int32_t code)
{
    // Code 418 lies between the two ranges and does not end an offer.
    return (code >= 414 && code <= 417) || (code >= 419 && code <= 423);
}

// The parameters run 1, 3, 2, 4: both gauges' current values come before their maxima only in the
// order of the stores, so value3 belongs to the second gauge and value2 is the first gauge's
// maximum. All are plain integers, so a swapped argument would compile unnoticed.
void StoreStatusValues(CGameStateTask& gameState, int32_t actorId, int32_t value1, int32_t value3, int32_t value2,
                       int32_t value4)
{
    CActor* actor = gameState.FindActor(static_cast<uint32_t>(actorId));
    // An unknown actor, or one of a kind the cast rejects, is skipped silently.
    CActiveActor* active = actor ? AsActorKindsExcept5_8_11_12(actor) : nullptr;
    if (!active)
        return;
    active->m_nGauge1 = value1;
    active->m_nChanged = 1;
    active->m_nGauge2 = value3;
    active->m_nChanged = 1;
    active->m_nGauge1Max = value2;
    active->m_nChanged = 1;
    active->m_nGauge2Max = value4;
    active->m_nChanged = 1;
}

int CCategory20Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_20_1& reply)
{
    if (received.status == 1) {
        if (context.pGameState)
            StoreStatusValues(*context.pGameState, reply.actorId, reply.status1, reply.status3, reply.status2,
                              reply.status4);
    } else {
        // Any status other than 1 drops the current target, without showing a text.
        LoseTarget(context);
    }
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory20Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_20_2& reply)
{
    if (received.status != 1)
        ShowResultText(context, received.status);
    // Whatever the answer, the actor may be asked again.
    const S_PENDING_REQUEST* pending = FindPending(context, reply.serial);
    // Word 0 of the request is the id of the actor that was asked about; clearing its pending flag
    // has to come before the request is completed.
    if (pending && context.pGameState) {
        if (CActor* actor = context.pGameState->FindActor(static_cast<uint32_t>(KeptWord(*pending, 0))))
            actor->m_nRequestFlags &= ~ACTOR_REQUEST_QUERY_PENDING;
    }
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory20Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_20_4& reply)
{
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory20Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_20_13& reply)
{
    // The own player plays the scene event of the value the request kept second.
    CCharacter* own = received.status == 1 ? context.OwnCharacter() : nullptr;
    // The lookup runs only after a success with an own character present, so the single null test
    // below covers a failed status, a missing character and a missing request.
    const S_PENDING_REQUEST* pending = own ? FindPending(context, reply.serial) : nullptr;
    if (pending) {
        const S_SCENE_PLAY play = FindScenePlay(g_DataTableRegistry.GetTableCE383613(), KeptWord(*pending, 1));
        g_SceneEventTask.PlayActorAction(own->GetId(), play.nEvent, play.nKind);
    }
    context.Complete(reply.serial, received.status);
    return 1;
}

// The pending request stays: its reply message is never delivered.
int CCategory20Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_20_14&)
{
    if (received.status != 1)
        ShowResultText(context, received.status);
    return 1;
}

int CCategory20Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_20_15& reply)
{
    if (received.status == 1) {
        if (context.pGameState) {
            // The actor comes from the reply itself, not from a pending request; it is selected
            // first and its status values are stored after that.
            context.pGameState->m_TargetSelector.SelectFromReply(reply.actorId, reply.value1);
            StoreStatusValues(*context.pGameState, reply.actorId, reply.status1, reply.status3, reply.status2,
                              reply.status4);
        }
    } else {
        LoseTarget(context);
    }
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory20Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_20_16& reply)
{
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory20Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_20_25& reply)
{
    // Word 0 of the request tells which entry was taken. If the request is gone, a success takes
    // nothing out of the held offer.
    return HandleOfferReply(context, received, reply.serial, reply.offerId,
                            [](CCategory20State& offer, const S_PENDING_REQUEST* pending) {
                                if (pending)
                                    offer.TakeEntry(KeptWord(*pending, 0));
                            });
}

int CCategory20Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_20_26& reply)
{
    // Word 0 of the request is the entry and word 1 the slot it goes to.
    return HandleOfferReply(context, received, reply.serial, reply.offerId,
                            [](CCategory20State& offer, const S_PENDING_REQUEST* pending) {
                                if (pending)
                                    offer.TakeEntryToSlot(KeptWord(*pending, 0), KeptWord(*pending, 1));
                            });
}

int CCategory20Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_20_27& reply)
{
    // Taking everything needs no word of the request, so it also works when the request is gone.
    return HandleOfferReply(context, received, reply.serial, reply.offerId,
                            [](CCategory20State& offer, const S_PENDING_REQUEST*) { offer.TakeAll(); });
}

int CCategory20Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_20_28& reply)
{
    CCategory20State* offer = OfferState(context);
    // Here a success empties the offer just as an end code does; any other failure, such as 418,
    // keeps the entries.
    if (offer && IsHeldOffer(*offer, received, reply.offerId) &&
        (received.status == 1 || IsOfferEndCode(received.status)))
        offer->ClearEntries();
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory20Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_20_38& reply)
{
    if (received.status != 1) {
        ShowResultText(context, received.status);
        // Codes 412 and 435 to 439 also cancel the controller's state; 434, for example, only
        // shows its text.
        if (received.status == kAttackCancelCode ||
            (received.status >= kFirstAttackCancelRange && received.status <= kLastAttackCancelRange))
            g_PlayerController.CancelState();
    }
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory20Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_20_39& reply)
{
    context.Complete(reply.serial, received.status);
    return 1;
}
