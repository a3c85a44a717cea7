/*
 * Handles the category 2 replies, which answer requests the client made earlier. A reply carries
 * the serial of its request; status 1 means success, and then the data goes into the game state or
 * the character before the requester is told through context.Complete. List replies differ on
 * failure: DropFailedList removes the pending request and clears the list's state instead. Replies
 * 2/37, 2/49 and 2/75 also need the pending record itself, because it holds what the reply leaves
 * out: the flags, the text or the actor id.
 */
#include "Client/Net/Handlers/World/Category2Handler.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Actor/MobileActor/GroundProbe.h"
#include "Client/Net/PendingRequests.h"
#include "Client/Base/EventBus.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/Handlers/World/OwnPlayerReplies.h"
#include "Client/Replay/PacketRecorder.h"

#include <algorithm>

namespace {

// The code under which the own character tracks this list; MarkListLoaded and ClearListState have
// to be given the same one.
constexpr int32_t kSkillSlotList = 39;

CCharacter* OwnCharacter(const S_HANDLER_CONTEXT& context)
{
    return context.OwnCharacter();
}

// A player character's details name its clan: a clan the cache does not know yet keeps that name.
void CacheClanName(CGameStateTask& gameState, CCharacter& character, const S_RES_2_75& reply)
{
    // Field 11 must be present before the clan id is read, and an id of 0 means no clan. A clan
    // that is already cached is left untouched, so this never replaces an entry.
    if (!AsPlayerCharacter(&character) || !reply.Has(11) || reply.clanId == 0)
        return;
    CClanManager& clan = gameState.GetClanManager();
    if (clan.FindMember(reply.clanId))
        return;
    S_CLAN_NAME_ENTRY entry;
    // The length comes from the reply, so it is held between 0 and the capacity of the text: a
    // length of -1 converts nothing.
    ConvertClanText(entry.szName, CClanManager::kClanNameUnits, reply.clanName.text,
                    std::max(0, std::min(reply.clanName.length, S_UTF8<41>::kCapacity)));
    entry.nKnown = 1;
    clan.UpdateMember(reply.clanId, entry);
}

} // namespace

int CCategory2Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_2_4& reply)
{
    // The own player's data is applied before the host is told that the client is in the world,
    // and the requester hears last.
    if (received.status == 1 && context.pGameState) {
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
    // A refused start stops the own timer and shows the status's text here, once; the requester
    // still gets the status, so it is not left waiting, and shows nothing of its own for it.
    if (CLocalPlayer* own = context.OwnLocalPlayer())
        own->m_afTimers[0] = 0.0f;
    context.Host().ShowResultText(received.status);
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory2Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_2_6& reply)
{
    // A refused end leaves the own state as it is; the requester gets the status either way.
    if (received.status == 1 && context.pGameState)
        context.pGameState->ClearOwnStateValue();
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory2Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_2_7& reply)
{
    // The event type decides here, not the status: type 5 leaves the character list as it is, and
    // the requester gets the status in both cases.
    if (received.eventType != 5 && context.pGameState)
        COwnPlayerReplies::ApplyCharacterList(*context.pGameState, reply);
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory2Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_2_34& reply)
{
    if (received.status != 1) {
        // A failed list does not go through Complete, because DropFailedList already takes the
        // pending request away.
        DropFailedList(context, reply.serial, kSkillSlotList);
        return 1;
    }
    // Without an own character the slots are dropped and the list is not marked as loaded, but the
    // request is still completed.
    if (CCharacter* own = OwnCharacter(context)) {
        COwnPlayerReplies::ApplySkillSlots(*context.pGameState, reply);
        g_EventBus.Fire(kEventSkillFlagsChanged, 0);
        own->MarkListLoaded(kSkillSlotList);
    }
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory2Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_2_37& reply)
{
    // A refused change keeps the own flags; the requester gets the status either way.
    if (received.eventType != 5) {
        // The reply does not repeat the flags. They are read from the first parameter of the
        // stored request, so this lookup has to come before Complete; only the low 16 bits are
        // kept, so 0x12345 would become 0x2345.
        S_PENDING_REQUEST* pending = context.pPending ? context.pPending->Find(reply.serial) : nullptr;
        CPlayerCharacter* own = context.OwnPlayerCharacter();
        if (pending && own)
            own->m_nTitleFlags = static_cast<uint16_t>(pending->msg.anParam[0]);
    }
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory2Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_2_43& reply)
{
    // Code 35 is the base that HandleInventoryList subtracts, so this list reaches the inventory
    // as number 0.
    return HandleInventoryList(context, received, reply.serial, 35, reply.entries, reply.count, reply.inventoryWord1,
                               reply.inventoryWord2);
}

int CCategory2Handler::HandleInventoryList(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, uint16_t serial,
                                           int32_t listCode, const S_INVENTORY_ENTRY* entries, int32_t count,
                                           int32_t flag0, int32_t flag1)
{
    if (received.status != 1) {
        DropFailedList(context, serial, listCode);
        return 1;
    }
    if (CCharacter* own = OwnCharacter(context)) {
        S_ITEM_LIST_ENTRY items[S_RES_2_43::kMaxEntries];
        // The count is held between 0 and the size of the local array, so neither a negative nor
        // an oversized count reads or writes past the entries.
        const int32_t n = std::max(0, std::min(count, S_RES_2_43::kMaxEntries));
        for (int32_t i = 0; i < n; ++i) {
            const S_INVENTORY_ENTRY& e = entries[i];
            S_ITEM_LIST_ENTRY& item = items[i];
            item.nInstanceLow = e.value0.low;
            item.nInstanceHigh = e.value0.high;
            item.nCount = e.value1;
            item.nSlot = e.slot;
            item.nItemId = e.itemId;
            const int32_t values[7] = {e.value3, e.value4, e.value5, e.value6, e.value7, e.value8, e.value9};
            std::copy(values, values + 7, item.anValues);
        }
        S_ITEM_LIST list;
        list.anShowFlags[0] = flag0;
        list.anShowFlags[1] = flag1;
        list.nCount = n;
        // The list only points to the array on this stack frame, so ApplyItemList has to take what
        // it needs before it returns.
        list.pEntries = items;
        context.pGameState->GetInventory().ApplyItemList(list, listCode - 35);
        own->MarkListLoaded(listCode);
    }
    context.Complete(serial, received.status);
    return 1;
}

// Used in place of Complete when a list request fails: both the pending record and the own
// character's state for that list are cleared, each only if it exists.
void CCategory2Handler::DropFailedList(S_HANDLER_CONTEXT& context, uint16_t serial, int32_t listCode)
{
    if (context.pPending)
        context.pPending->Remove(serial);
    if (CCharacter* own = OwnCharacter(context))
        own->ClearListState(listCode);
}

// The reply brings only a status; the new text is the one kept with the pending request, and it is
// applied only on success. Without a pending record there is neither a text nor a requester, so
// nothing happens.
int CCategory2Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_2_49& reply)
{
    S_PENDING_REQUEST* pending = context.pPending ? context.pPending->Find(reply.serial) : nullptr;
    if (!pending)
        return 1;
    CPlayerCharacter* own = context.OwnPlayerCharacter();
    const wchar_t* text = pending->pOwnedText.get();
    if (received.status == 1 && own && text)
        own->SetText(text);
    // A request without a task class has nobody to answer. Otherwise its own message goes back
    // with the status written into the result parameter, on failure as well.
    if (pending->msg.nClassCode != kTaskClassNone) {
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
        // The list borrows the arrays of the reply without copying them, so it is valid only
        // during this call.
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

// Returns 0 when the request is no longer pending or there is no game state, since the actor id is
// known only from the pending record. Every other path completes the request and returns 1, also
// when the actor is gone.
int CCategory2Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_2_75& reply)
{
    S_PENDING_REQUEST* pending = context.pPending ? context.pPending->Find(reply.serial) : nullptr;
    if (!pending || !context.pGameState)
        return 0;
    const uint32_t actorId = pending->nValue;
    CCharacter* character = context.pGameState->FindCharacter(actorId);
    if (!character) {
        OnDetailsForMissingActor(context, actorId);
    } else if (received.status == 1) {
        // ApplyCharacterDetails reports through this value whether the character has to be added
        // to the active actors.
        int32_t changed = 0;
        character->ApplyCharacterDetails(reply, changed);
        CacheClanName(*context.pGameState, *character, reply);
        if (changed)
            context.pGameState->AddActiveActor(character);
        // The actor is placed on the ground only once its details are loaded, so an incomplete set
        // of details leaves its position alone.
        if (character->AreDetailsLoaded())
            SnapActorToGround(*character);
    } else {
        character->OnDetailRequestFailed(reply.serial);
    }
    context.Complete(reply.serial, received.status);
    return 1;
}

// The caller has checked the game state, which is used here without a test. The own player is
// exempt from all of it.
void CCategory2Handler::OnDetailsForMissingActor(S_HANDLER_CONTEXT& context, uint32_t actorId)
{
    CGameStateTask& game = *context.pGameState;
    if (actorId == game.GetOwnPlayerId())
        return;
    // Members of the own party, or of the own group of a raid, stay known; any other actor goes.
    const CPartyManager& party = game.GetPartyManager();
    const int32_t id = static_cast<int32_t>(actorId);
    // The party mode selects the test. In a raid only the own group counts, so a raid member of
    // another group is removed; in any mode other than these two nobody counts as a member.
    const bool member = (party.GetMode() == CPartyManager::MODE_RAID && party.IsInOwnRaidGroup(id)) ||
                        (party.GetMode() == CPartyManager::MODE_PARTY && party.IsMember(id));
    if (!member)
        game.RemoveActor(actorId);
    // The replayed player's id stands for the own player here.
    if (CActor* object = game.FindActor(game.MapId(actorId)))
        if (object->m_pVisual)
            object->m_pVisual->Release(*object, 1);
}
