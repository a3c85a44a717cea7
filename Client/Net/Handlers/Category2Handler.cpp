/*
 * Applies category-2 replies to the game state, the own character and the host, then settles the
 * request that the reply's serial names. State is written before Complete is called, so it is
 * already in place when the request completes. Handlers that need to know what was asked find the
 * pending record by serial and read it before it is settled. Failed list replies go through
 * DropFailedList instead, which removes the request and clears the character's state for that
 * list.
 */
#include "Client/Net/Handlers/Category2Handler.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/GroundProbe.h"
#include "Client/Net/PendingRequests.h"
#include "Client/Base/EventBus.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/Handlers/OwnPlayerReplies.h"
#include "Client/Replay/PacketRecorder.h"

namespace {

constexpr int32_t kSkillSlotList = 39;

CCharacter* OwnCharacter(const S_HANDLER_CONTEXT& context)
{
    return context.OwnCharacter();
}

} // namespace

int CCategory2Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_2_4& reply)
{
    if (received.status == 1 && context.pGameState) {
        // The own player's info goes in before the host is told that it is in the world; on any
        // other status both are skipped and the request still completes.
        COwnPlayerReplies::ApplyInfo(*context.pGameState, reply);
        context.Host().SetInWorld(1);
    }
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory2Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_2_5& reply)
{
    if (received.status == 1) {
        if (context.pGameState)
            context.pGameState->ApplyOwnStateValue(reply.value);
        context.Complete(reply.serial, received.status);
        return 1;
    }
    if (CLocalPlayer* own = context.OwnLocalPlayer())
        own->m_afTimers[0] = 0.0f;
    context.Host().ShowStatusText(received.status);
    return 1;
}

int CCategory2Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_2_6& reply)
{
    if (received.status != 1)
        return 1;
    if (context.pGameState)
        context.pGameState->ClearOwnStateValue();
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory2Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_2_7& reply)
{
    // Event type 5 leaves the character list as it is, but the request still completes.
    if (received.eventType != 5 && context.pGameState)
        COwnPlayerReplies::ApplyCharacterList(*context.pGameState, reply);
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory2Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_2_34& reply)
{
    if (received.status != 1) {
        DropFailedList(context, reply.serial, kSkillSlotList);
        return 1;
    }
    if (CCharacter* own = OwnCharacter(context)) {
        COwnPlayerReplies::ApplySkillSlots(*context.pGameState, reply);
        // Fired after the slots are applied, so a listener that reads them sees the new ones.
        g_EventBus.Fire(kEventSkillFlagsChanged, 0);
        own->MarkListLoaded(kSkillSlotList);
    }
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory2Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_2_37& reply)
{
    if (received.eventType == 5) {
        // The request is answered: nothing waits for this serial any more.
        if (context.pPending)
            context.pPending->Remove(reply.serial);
        return 1;
    }
    S_PENDING_REQUEST* pending = context.pPending ? context.pPending->Find(reply.serial) : nullptr;
    CPlayerCharacter* own = context.OwnPlayerCharacter();
    // The flags come from the first parameter of the request, not from the reply, and keep its low
    // 16 bits: 0x12345 is stored as 0x2345.
    if (pending && own)
        own->m_nTitleFlags = static_cast<uint16_t>(pending->msg.anParam[0]);
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory2Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_2_43& reply)
{
    return HandleInventoryList(context, received, reply.serial, 35);
}

// Common path for an inventory list reply; listCode tells the own character which list is meant,
// 35 for the 2_43 reply. Without an own character the request is still settled.
int CCategory2Handler::HandleInventoryList(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, uint16_t serial,
                                           int32_t listCode)
{
    if (received.status != 1) {
        DropFailedList(context, serial, listCode);
        return 1;
    }
    // The inventory that keeps the list comes with the inventory handling; the list counts as
    // loaded, so the own character does not ask for it again.
    if (CCharacter* own = OwnCharacter(context))
        own->MarkListLoaded(listCode);
    context.Complete(serial, received.status);
    return 1;
}

// Stands in for Complete when a list fails: the request is taken off without being delivered, and
// the own character's state for the list is cleared. Each half is skipped when its object is
// missing.
void CCategory2Handler::DropFailedList(S_HANDLER_CONTEXT& context, uint16_t serial, int32_t listCode)
{
    if (context.pPending)
        context.pPending->Remove(serial);
    if (CCharacter* own = OwnCharacter(context))
        own->ClearListState(listCode);
}

// Sets the own character's text from the copy kept with the request, then delivers the requester's
// message itself instead of calling Complete. A serial with no pending request is ignored.
int CCategory2Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_2_49& reply)
{
    S_PENDING_REQUEST* pending = context.pPending ? context.pPending->Find(reply.serial) : nullptr;
    if (!pending)
        return 1;
    CPlayerCharacter* own = context.OwnPlayerCharacter();
    // Borrowed from the pending record, so it is valid only until the Remove at the end.
    const wchar_t* text = pending->pOwnedText.get();
    if (received.status == 1 && own && text)
        own->SetText(text);
    if (pending->msg.nClassCode != kTaskClassNone) {
        // Puts the status into the message, so the receiver can tell success (1) from a refusal.
        pending->msg.anParam[kPendingResultParam] = received.status;
        // At once: the text the message points to goes with the pending record below.
        SendTaskMessage(pending->msg);
    }
    context.pPending->Remove(reply.serial);
    return 1;
}

int CCategory2Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_2_52& reply)
{
    if (received.status == 1 && context.pGameState) {
        // Both arrays are borrowed from the reply, each with its own count, so the list is only
        // good while the reply lives.
        S_ACTOR_INDEX_LIST list;
        list.nIdCount = reply.actorIds.count;
        list.pIds = reply.actorIds.values;
        list.nIndexCount = reply.indices.count;
        list.pIndices = reply.indices.values;
        context.pGameState->ApplyIndexList(list);
    }
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory2Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_2_75& reply)
{
    S_PENDING_REQUEST* pending = context.pPending ? context.pPending->Find(reply.serial) : nullptr;
    if (!pending || !context.pGameState)
        return 0;
    // The request's nValue names the actor the details were asked for; it is copied out before
    // Complete settles the request.
    const uint32_t actorId = pending->nValue;
    CCharacter* character = context.pGameState->FindCharacter(actorId);
    if (!character) {
        // The missing actor is dealt with here, and the request still completes below.
        OnDetailsForMissingActor(context, actorId);
    } else if (received.status == 1) {
        int32_t changed = 0;
        character->ApplyCharacterDetails(reply, changed);
        // Only a character that the details really changed is handed to the active actors.
        if (changed)
            context.pGameState->AddActiveActor(character);
        // Snapping waits until the character reports its details as loaded.
        if (character->AreDetailsLoaded())
            SnapActorToGround(*character);
    } else {
        character->OnDetailRequestFailed(reply.serial);
    }
    context.Complete(reply.serial, received.status);
    return 1;
}

// Requires a game state, which the calling handler has already checked. The own player's id is
// left alone, so a late reply cannot remove the own player.
void CCategory2Handler::OnDetailsForMissingActor(S_HANDLER_CONTEXT& context, uint32_t actorId)
{
    CGameStateTask& game = *context.pGameState;
    if (actorId == game.GetOwnPlayerId())
        return;
    // Party and raid members stay known; the party manager that tells them apart comes with
    // the party handling, so every other actor goes.
    game.RemoveActor(actorId);
    // Looked up afresh because the removal comes first; an actor still found under the id has its
    // visual released.
    if (CActor* object = game.FindActor(actorId))
        if (object->m_pVisual)
            object->m_pVisual->Release(*object, 1);
}
