/*
 * Applies object details to an actor found in one of two ways: by the object id in an unasked
 * reply, or by the actor id stored with the pending request. An asked reply gives up its request
 * before the actor is looked up, so the request is gone even when the actor has already left.
 */
#include "Client/Net/Handlers/Category33Handler.h"

#include "Client/Actor/Actor.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/PendingRequests.h"

namespace {

constexpr uint16_t kUnaskedSerial = 0xFFFF;

} // namespace

int CCategory33Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_33_19& reply)
{
    if (!context.pGameState)
        return 0;
    CGameStateTask& game = *context.pGameState;
    int32_t changed = 0;
    if (reply.serial == kUnaskedSerial) {
        CActor* actor = reply.status == 1 && reply.Has(9) ? game.FindActor(static_cast<uint32_t>(reply.objectId))
                                                          : nullptr;
        if (!actor)
            return 1;
        actor->ApplyObjectDetails(reply, changed);
        actor->m_nDetailValue = 0;
        if (actor->m_pVisual)
            actor->m_pVisual->Create(*actor);
        return 1;
    }
    S_PENDING_REQUEST* pending = context.pPending ? context.pPending->Find(reply.serial) : nullptr;
    if (!pending)
        return 1;
    // Copied first, because the pending record must not be read after Remove.
    const uint32_t actorId = pending->nValue;
    context.pPending->Remove(reply.serial);
    CActor* actor = game.FindActor(actorId);
    if (!actor)
        return 1;
    if (received.status == 1) {
        actor->ApplyObjectDetails(reply, changed);
        if (changed)
            game.AddActiveActor(actor);
    } else {
        actor->OnDetailRequestFailed(reply.serial);
    }
    return 1;
}
