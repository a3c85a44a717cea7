/*
 * Applies category 38 replies and category 157 notices to the one CCategory38State held in the
 * game state. Each reply handler hands a small operation to ApplyAndComplete, which finishes the
 * request waiting under the reply's serial with a result code. Notices complete no request, so
 * ApplyNotice reports their outcome as an event on the bus instead.
 */
#include "Client/Net/Handlers/Matches/Category38Handlers.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/PendingRequests.h"

namespace {

// Null when the context has no game state; both helpers below treat that as a refusal.
CCategory38State* State(const S_HANDLER_CONTEXT& context)
{
    return context.pGameState ? &context.pGameState->GetFeatureStates().m_Category38 : nullptr;
}

// Status 1 runs the operation; a refused one completes with 6000, anything else with the status.
template <class Op>
void ApplyAndComplete(const S_HANDLER_CONTEXT& context, const S_RECEIVED& received, uint16_t serial, Op op)
{
    int32_t result = received.status;
    if (received.status == 1) {
        CCategory38State* state = State(context);
        // The null test must stay first, since the operation takes the state by reference.
        if (!state || !op(*state))
            result = CCategory38Handler::kRefused;
    }
    context.Complete(serial, result);
}

// A notice's operation with its event, or (35, 1) when it was refused.
template <class Op>
int ApplyNotice(const S_HANDLER_CONTEXT& context, S_EVENT_ID event, Op op)
{
    CCategory38State* state = State(context);
    // The operation runs while the argument is being worked out, so listeners are called after the
    // state has changed.
    g_EventBus.Fire(state && op(*state) ? event : kEventCategory38Refused, 0);
    return 1;
}

} // namespace

int CCategory38Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_38_1& reply)
{
    ApplyAndComplete(context, received, reply.serial, [&](CCategory38State& s) {
        return s.ApplyIdList(reply.ids.values, reply.ids.count);
    });
    return 1;
}

int CCategory38Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_38_2& reply)
{
    ApplyAndComplete(context, received, reply.serial, [&](CCategory38State& s) {
        CCategory38State::S_PAGE_ITEM items[S_RES_38_2::kMaxEntries] = {};
        // Clamps the count from the message to the entries array: -3 becomes 0, and anything above
        // kMaxEntries becomes kMaxEntries. Without it the loop would run past both arrays.
        const int32_t n = reply.count < 0 ? 0 : (reply.count > S_RES_38_2::kMaxEntries ? S_RES_38_2::kMaxEntries : reply.count);
        for (int32_t i = 0; i < n; ++i) {
            const S_CAT38_PAGE_ENTRY& e = reply.entries[i];
            // The key is cut to its low 16 bits, so 0x10005 would be stored as 5. The array itself
            // is gone once the lambda returns.
            items[i] = {static_cast<uint16_t>(e.key), e.name.text, e.name.length, e.value};
        }
        return s.ApplyListEntries(items, n);
    });
    // Fired after the request has completed, and decided by the received status alone, not by the
    // result of ApplyListEntries.
    if (received.status == 1)
        g_EventBus.Fire(kEventCategory38Page, 0);
    return 1;
}

int CCategory38Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_38_3& reply)
{
    ApplyAndComplete(context, received, reply.serial, [&](CCategory38State& s) {
        // The value comes from the request; the reply's own value is not used.
        const S_PENDING_REQUEST* request = context.pPending ? context.pPending->Find(reply.serial) : nullptr;
        // With no pending entry for the serial there is no value to apply, and the reply completes
        // as refused. The lookup works because the operation runs before Complete is called.
        return request && s.ApplyRegisterReply(static_cast<int32_t>(request->msg.anParam[0]));
    });
    return 1;
}

int CCategory38Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_38_4& reply)
{
    ApplyAndComplete(context, received, reply.serial, [](CCategory38State& s) { return s.ApplyCancel(); });
    return 1;
}

int CCategory38Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_38_5& reply)
{
    ApplyAndComplete(context, received, reply.serial, [](CCategory38State& s) { return s.ApplyState2Reply(); });
    return 1;
}

int CCategory38Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_38_14& reply)
{
    // The reply passes a state and a value, while notice 157_15 passes the state only.
    ApplyAndComplete(context, received, reply.serial,
                     [&](CCategory38State& s) { return s.ApplyStateReply(reply.state, reply.value); });
    return 1;
}

// The value comes from the notice itself, unlike reply 38_3, which takes it from the filed
// request.
int CCategory157Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_157_3& notice)
{
    return ApplyNotice(context, kEventCategory38Registered,
                       [&](CCategory38State& s) { return s.ApplyRegisterNotice(notice.value); });
}

int CCategory157Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_157_4&)
{
    return ApplyNotice(context, kEventCategory38Cancelled, [](CCategory38State& s) { return s.ApplyCancel(); });
}

int CCategory157Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_157_5&)
{
    // The operation changes nothing and accepts, so the refusal event can fire only when there is
    // no state.
    return ApplyNotice(context, kEventCategory38Notice5, [](CCategory38State&) { return true; });
}

int CCategory157Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_157_6& notice)
{
    return ApplyNotice(context, kEventCategory38Count,
                       [&](CCategory38State& s) { return s.ApplyCountNotice(notice.value); });
}

int CCategory157Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_157_15& notice)
{
    return ApplyNotice(context, kEventCategory38State,
                       [&](CCategory38State& s) { return s.ApplyStateNotice(notice.state); });
}
