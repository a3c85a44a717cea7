/*
 * Applies the replies of category 14 to the CIgnoreList held in the game state's feature states.
 * Each handler wraps one list operation in a lambda and gives it to Complete, which runs it on
 * status 1 and then closes the pending request with the resulting code. The full list is rebuilt
 * from one reply, while the other replies change a single entry.
 */
#include "Client/Net/Handlers/Social/IgnoreHandlers.h"

#include "Client/GameState/GameStateTask.h"
#include "Client/Net/PendingRequests.h"

namespace {

// Null without a game state; Complete tests this before it runs an operation.
CIgnoreList* ListOf(const S_HANDLER_CONTEXT& context)
{
    return context.pGameState ? &context.pGameState->GetFeatureStates().m_IgnoreList : nullptr;
}

// Runs the operation on status 1 (its code replaces the status), then completes the request.
template <class Operation>
int Complete(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, uint16_t serial, Operation operation)
{
    int32_t value = received.status;
    CIgnoreList* list = ListOf(context);
    if (received.status == 1 && list)
        value = operation(*list);
    // The lambda has finished by now, so its references to the reply and to the handler's locals
    // are still valid while it runs.
    context.Complete(serial, value);
    return 1;
}

} // namespace

int CCategory14Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_14_1& reply)
{
    return Complete(context, received, reply.serial, [&](CIgnoreList& list) {
        // BeginList must come before the first AppendListed. It is also called for a count of 0,
        // so an empty reply still starts a new list.
        list.BeginList();
        // Bounds the loop: -1 becomes 0, and a count above kCapacity becomes kCapacity.
        const int n = reply.count < 0 ? 0 : (reply.count > S_RES_14_1::kCapacity ? S_RES_14_1::kCapacity : reply.count);
        for (int i = 0; i < n; ++i) {
            const S_IGNORE_LISTED& e = reply.entries[i];
            list.AppendListed(e.characterId, e.name.text, e.name.length, e.value);
        }
        return 1;
    });
}

int CCategory14Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_14_2& reply)
{
    // Looked up before Complete closes the serial; the list is told whether the request was still
    // pending.
    const bool pending = context.pPending && context.pPending->Find(reply.serial) != nullptr;
    return Complete(context, received, reply.serial, [&](CIgnoreList& list) {
        const S_IGNORE_LISTED& e = reply.entry;
        return list.ApplyAddReply(pending, e.characterId, e.name.text, e.name.length, e.value);
    });
}

// Answers the add by name (14/3). Unlike the add by id, it takes no pending flag.
int CCategory14Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_14_3& reply)
{
    return Complete(context, received, reply.serial, [&](CIgnoreList& list) {
        const S_IGNORE_LISTED& e = reply.entry;
        return list.ApplyAddNotice(e.characterId, e.name.text, e.name.length, e.value);
    });
}

int CCategory14Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_14_4& reply)
{
    return Complete(context, received, reply.serial,
                    [&](CIgnoreList& list) { return list.ApplyRemove(reply.characterId); });
}

int CCategory14Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_14_5& reply)
{
    // Only the id and the value of the entry are used; its name is ignored.
    return Complete(context, received, reply.serial,
                    [&](CIgnoreList& list) { return list.ApplyFlag(reply.entry.characterId, reply.entry.value); });
}
