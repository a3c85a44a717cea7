/*
 * Applies friend-list server messages to the CFriendList held in the game state's feature states.
 * A reply of category 13 goes through Complete, which runs one list operation and closes the
 * pending request with its code; where the reply lacks the arguments, they come from the words
 * kept with that request. A notice of category 140 has no request behind it, so its result leaves
 * as an event, or as a refusal sent to the router. Loading runs as a chain: id list, detail pass,
 * then detail pages until the router finds no ids left.
 */
#include "Client/Net/Handlers/Social/FriendHandlers.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/FriendRequests.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/PendingRequests.h"

namespace {

// Null without a game state, so callers must test the result before they touch the list.
CFriendList* ListOf(const S_HANDLER_CONTEXT& context)
{
    return context.pGameState ? &context.pGameState->GetFeatureStates().m_FriendList : nullptr;
}

// Null when there is no pending store or when Find has nothing under the serial. The handlers use
// the entry inside the operation, which runs before context.Complete is called for the same
// serial.
const S_PENDING_REQUEST* PendingOf(const S_HANDLER_CONTEXT& context, uint16_t serial)
{
    return context.pPending ? context.pPending->Find(serial) : nullptr;
}

// The name of the player character with the id (the replay's recorded player id stands for the
// own player); null when there is none.
const wchar_t* PlayerName(const S_HANDLER_CONTEXT& context, int32_t id)
{
    if (!context.pGameState)
        return nullptr;
    const CPlayerCharacter* player = context.pGameState->FindActorCharacter(static_cast<uint32_t>(id));
    // The pointer leads into the character's own name buffer, so it is to be used at once and not
    // kept.
    return player ? player->m_Name.text : nullptr;
}

// The request the loading chain posts to the router itself.
void SendRouterRequest(int32_t requestId, S_TASK_ADDRESS target = {}, int32_t command = 0,
                       const CRequestBlock* block = nullptr, TaskPayloadWord sendNow = 0)
{
    S_TASK_MESSAGE msg(kTaskRequestRouter, TASK_KIND_DATA, requestId, target.nClassCode, target.nId, command,
                       sendNow, RequestBlockWord(block));
    SendTaskMessage(msg);
}

// Runs the operation on status 1 (its code replaces the status), then completes the request.
template <class Operation>
int Complete(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, uint16_t serial, Operation operation)
{
    // Starting from the status lets a failure pass through: a status of 7 leaves the list
    // untouched and completes the request with 7.
    int32_t value = received.status;
    CFriendList* list = ListOf(context);
    if (received.status == 1 && list)
        value = operation(*list);
    // The operation has already returned here, so lambdas may capture the handler's locals by
    // reference, and any router request they send goes out before this completion. The code
    // reaches the requester only through this call; the handler itself returns 1 whatever the
    // outcome.
    context.Complete(serial, value);
    return 1;
}

// Only a result of 1 fires the given event; every other code is reported as kEventFriendRefused.
void FireFriendEvent(S_EVENT_ID event, int result)
{
    g_EventBus.Fire(result == 1 ? event : kEventFriendRefused, 0);
}

// An invitation the player cannot see is refused by the client at once: the router answers it
// with 254 and nobody waits for the reply.
void RefuseInvitation()
{
    // A constant block: it stays valid wherever the request is handled.
    static const CRequestBlock kRefusal = CRequestBlock().AddWord(kFriendAutomaticRefusal);
    // With no target and command 0, the request names no requester. The router still runs the
    // list's CheckAnswer first and sends 13/4 only if that returns 1.
    SendRouterRequest(kFriendRequestAnswer, {}, 0, &kRefusal, 1);
    g_EventBus.Fire(kEventFriendRefused, 0);
}

// Both conditions are needed for the question to be shown: the list took the invitation (1) and
// the in-game screen exists to show it. By this point the list has already processed the
// invitation, so a missing screen refuses one that the list had accepted.
void AnswerInvitation(S_HANDLER_CONTEXT& context, int result, S_EVENT_ID event)
{
    if (result != 1 || !context.Host().HasInGameScreen()) {
        RefuseInvitation();
        return;
    }
    g_EventBus.Fire(event, 0);
}

} // namespace

int CCategory13Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_13_1& reply)
{
    // The reply is not asked for the player's id. The router kept it as word 0 of the reply
    // message when it sent 13/1, so without the pending entry the player can't be identified and
    // the code is kNotFound.
    const S_PENDING_REQUEST* pending = PendingOf(context, reply.serial);
    return Complete(context, received, reply.serial, [&](CFriendList& list) {
        if (!pending)
            return CFriendList::kNotFound;
        const auto id = static_cast<int32_t>(pending->msg.anParam[0]);
        return list.ApplyAddByIdReply(id, PlayerName(context, id));
    });
}

// The typed name is not in the reply. The router gave it to the list through SetPendingAddName,
// and did so only when the requester wanted an answer, which is also a condition for a pending
// entry; the list is therefore told whether that entry exists.
int CCategory13Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_13_2& reply)
{
    const bool pending = PendingOf(context, reply.serial) != nullptr;
    return Complete(context, received, reply.serial,
                    [&](CFriendList& list) { return list.ApplyAddByNameReply(pending, reply.friendId); });
}

int CCategory13Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_13_3& reply)
{
    return Complete(context, received, reply.serial, [](CFriendList& list) { return list.ApplyCancelAddReply(); });
}

int CCategory13Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_13_4& reply)
{
    return Complete(context, received, reply.serial, [](CFriendList& list) { return list.ApplyAnswerReply(); });
}

int CCategory13Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_13_5& reply)
{
    // This answers the player's own acceptance of an invitation; the same four fields arrive in
    // notice 140/5 when the other side accepts.
    return Complete(context, received, reply.serial, [&](CFriendList& list) {
        return list.ApplyAcceptReply(reply.value1, reply.value2, reply.value3, reply.online);
    });
}

int CCategory13Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_13_6& reply)
{
    const S_PENDING_REQUEST* pending = PendingOf(context, reply.serial);
    return Complete(context, received, reply.serial, [&](CFriendList& list) {
        if (!pending)
            return CFriendList::kRefused;
        // Word 0 is the id the router kept when it sent 13/6; the reply is used for its serial
        // alone.
        return list.ApplyRemoveReply(static_cast<int32_t>(pending->msg.anParam[0]));
    });
}

int CCategory13Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_13_7& reply)
{
    const S_PENDING_REQUEST* pending = PendingOf(context, reply.serial);
    return Complete(context, received, reply.serial, [&](CFriendList& list) {
        if (!pending)
            return CFriendList::kRefused;
        // The kept words are in sending order, the byte first and the 32-bit value second, while
        // ApplyMoveReply takes them the other way round. Block words 0x102 and 500 are kept as 2
        // and 500, and the call receives 500 and then 2.
        return list.ApplyMoveReply(true, static_cast<int32_t>(pending->msg.anParam[1]),
                                   static_cast<int>(pending->msg.anParam[0]));
    });
}

int CCategory13Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_13_8& reply)
{
    // The new names are not in the reply: SendRenames queued them on the list, in sending order,
    // once the request had a serial. It also registers the request even when no answer was wanted,
    // so that this reply finds its entry.
    return Complete(context, received, reply.serial, [](CFriendList& list) { return list.ApplyRenameReply(); });
}

int CCategory13Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_13_11& reply)
{
    return Complete(context, received, reply.serial, [&](CFriendList& list) {
        const int count = reply.ids.count < 0 ? 0 : reply.ids.count;
        // An id list that yields 0 has no details to wait for, so the friend panel is told at once
        // that loading is done.
        if (list.ApplyIdList(reply.ids.values, count) == 0) {
            S_TASK_MESSAGE empty(kTaskHudFriendPanel, TASK_KIND_DATA, kFriendDetailsLoadedCommand);
            SendTaskMessage(empty);
        }
        // Starts the detail pass. The router restarts the paging and asks for at most ten ids per
        // page, so 25 friends take at least three pages.
        SendRouterRequest(kFriendRequestDetailPass);
        return 1;
    });
}

int CCategory13Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_13_12& reply)
{
    return Complete(context, received, reply.serial, [&](CFriendList& list) {
        // A count of -1 reads no entries and a count above kCapacity reads kCapacity, so the loop
        // is bounded whatever the message says.
        const int n = reply.count < 0 ? 0 : (reply.count > S_RES_13_12::kCapacity ? S_RES_13_12::kCapacity : reply.count);
        for (int i = 0; i < n; ++i) {
            const S_FRIEND_DETAIL& e = reply.entries[i];
            // The values are passed in the order 1, 3, 2, as for the status records below, whereas
            // the accept reply passes 1, 2, 3.
            list.ApplyDetailRecord(e.friendId, e.online, e.group, e.values.value1, e.values.value3, e.values.value2,
                                   e.name.text, e.name.length);
        }
        // Asks for the next page, with the panel as the requester. When no ids remain, the router
        // finishes the paging and answers with result 0 instead of sending, which ends the chain.
        // A failed page never gets here, because the operation runs only on status 1.
        SendRouterRequest(kFriendRequestDetailPage, kTaskHudFriendPanel, kFriendDetailsLoadedCommand);
        return 1;
    });
}

int CCategory13Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_13_13& reply)
{
    return Complete(context, received, reply.serial, [&](CFriendList& list) {
        const int n = reply.count < 0 ? 0 : (reply.count > S_RES_13_13::kCapacity ? S_RES_13_13::kCapacity : reply.count);
        for (int i = 0; i < n; ++i) {
            const S_FRIEND_STATUS& e = reply.entries[i];
            list.ApplyStatusRecord(e.friendId, e.online, e.values.value1, e.values.value3, e.values.value2);
        }
        // The status refresh pages in the same way, but with up to twenty ids per request and its
        // own panel command.
        SendRouterRequest(kFriendRequestStatusPage, kTaskHudFriendPanel, kFriendStatusLoadedCommand);
        return 1;
    });
}

int CCategory13Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_13_14& reply)
{
    return Complete(context, received, reply.serial, [&](CFriendList& list) {
        const int n = reply.count < 0 ? 0 : (reply.count > S_RES_13_14::kCapacity ? S_RES_13_14::kCapacity : reply.count);
        // The position in the reply is the group number, so an empty entry must be skipped and not
        // closed up. Name lengths 5, 0 and 3 set groups 0 and 2 and leave group 1 as it was.
        for (int i = 0; i < n; ++i)
            if (reply.entries[i].name.length > 0)
                list.SetGroupNameFromUtf8(reply.entries[i].name.text, reply.entries[i].name.length, i);
        // The names were kept, so the request succeeded. Asking again is refused by the list
        // itself once it is loaded, not by this answer.
        return 1;
    });
}

// The notice carries just an actor id, so the name is looked up among the characters the game
// state knows and may be null.
int CCategory140Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_140_1& notice)
{
    CFriendList* list = ListOf(context);
    const int result = list ? list->OnIncomingFromActor(notice.actorId, PlayerName(context, notice.actorId))
                            : CFriendList::kNotFound;
    AnswerInvitation(context, result, kEventFriendAskedInView);
    return 1;
}

// Here the inviter's name comes with the notice, so no character lookup is needed.
int CCategory140Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_140_2& notice)
{
    CFriendList* list = ListOf(context);
    const int result = list ? list->OnIncomingWithName(notice.inviterId, notice.name.text, notice.name.length)
                            : CFriendList::kNotFound;
    AnswerInvitation(context, result, kEventFriendAskedByName);
    return 1;
}

int CCategory140Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_140_3&)
{
    CFriendList* list = ListOf(context);
    FireFriendEvent(kEventFriendAskWithdrawn, list ? list->OnIncomingCancelled() : CFriendList::kRefused);
    return 1;
}

int CCategory140Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_140_4& notice)
{
    CFriendList* list = ListOf(context);
    FireFriendEvent(kEventFriendOwnAskAnswered, list ? list->OnAddEnded(notice.answer) : CFriendList::kRefused);
    return 1;
}

int CCategory140Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_140_5& notice)
{
    CFriendList* list = ListOf(context);
    FireFriendEvent(kEventFriendOwnAskAccepted,
                    list ? list->OnAddAccepted(notice.value1, notice.value2, notice.value3, notice.online)
                         : CFriendList::kRefused);
    return 1;
}

int CCategory140Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_140_6& notice)
{
    CFriendList* list = ListOf(context);
    FireFriendEvent(kEventFriendRemovedPlayer, list ? list->OnFriendRemoved(notice.friendId) : CFriendList::kRefused);
    return 1;
}

int CCategory140Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_140_9& notice)
{
    CFriendList* list = ListOf(context);
    FireFriendEvent(kEventFriendWentOffline, list ? list->OnFriendOffline(notice.friendId) : CFriendList::kRefused);
    return 1;
}

int CCategory140Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_140_10& notice)
{
    CFriendList* list = ListOf(context);
    // Only value1 and value3 of the notice are handed on with the id.
    FireFriendEvent(kEventFriendCameOnline,
                    list ? list->OnFriendDizizo(notice.friendId, notice.value1, notice.value3) : CFriendList::kRefused);
    return 1;
}
