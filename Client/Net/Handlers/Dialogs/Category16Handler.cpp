/*
 * Stores what category-16 replies bring, passes their status to the requester, and turns
 * category-142 notices into events. State changes depend on StateOfPending, which gives null for a
 * reply without a pending request; Complete is called in either case. The state is written before
 * Complete, so a requester that reads it on being told finds the new values.
 */
#include "Client/Net/Handlers/Dialogs/Category16Handler.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/PendingRequests.h"

namespace {

constexpr int kNamedMessageTextUnits = 128;
constexpr int kNamedMessageNameUnits = 9;
// Refusals of reply 2 that leave flag B as it is.
constexpr int32_t kQuietRefusalA = 5200;
constexpr int32_t kQuietRefusalB = 5202;

// The category-16 state when the reply's request is pending; a reply nobody waits for changes no
// state.
CCategory16State* StateOfPending(const S_HANDLER_CONTEXT& context, uint16_t serial)
{
    // The order matters: the store is asked for the serial only after its pointer is known to be
    // set.
    if (!context.pGameState || !context.pPending || !context.pPending->Find(serial))
        return nullptr;
    return &context.pGameState->GetFeatureStates().m_Category16;
}

} // namespace

int CCategory16Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_16_1& reply)
{
    if (CCategory16State* state = StateOfPending(context, reply.serial)) {
        if (received.status == 1) {
            // Only kinds 2 and 4 update the two values, while the text is replaced on any success.
            // A value1 of 3 therefore changes the text alone.
            if (reply.value1 == 2 || reply.value1 == 4) {
                state->m_nValueA = reply.value2;
                state->m_nValueB = reply.value3;
            }
            state->SetTextUtf8(reply.text.text, reply.text.length);
        } else {
            state->m_nLastRefusalStatus = received.status;
        }
    }
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory16Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_16_2& reply)
{
    if (CCategory16State* state = StateOfPending(context, reply.serial)) {
        // Success clears flag A, and a refusal other than 5200 and 5202 sets flag B. For example,
        // 5201 sets flag B, while 5200 changes neither flag.
        if (received.status == 1)
            state->m_nFlagA = 0;
        else if (received.status != kQuietRefusalA && received.status != kQuietRefusalB)
            state->m_nFlagB = 1;
    }
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory16Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_16_3& reply)
{
    if (CCategory16State* state = StateOfPending(context, reply.serial))
        if (received.status != 1)
            state->m_nLastRefusalStatus = received.status;
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory16Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_16_4& reply)
{
    if (CCategory16State* state = StateOfPending(context, reply.serial))
        if (received.status == 1)
            state->m_nValueA = reply.value;
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory16Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_16_5& reply)
{
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory142Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_142_5& notice)
{
    // The line is a reference into the context, so it is filled in place. It has to be complete
    // before the event fires, because the event carries only a 0.
    S_CHAT_LINE& line = context.chatLine;
    line.kind = 2;
    line.SetText(notice.text.text, notice.text.length, kNamedMessageTextUnits);
    // The sender id is left as the last line had it.
    line.SetPlainNameUtf8(notice.name.text, notice.name.length, kNamedMessageNameUnits);
    g_EventBus.Fire(kEventNamedMessage, 0);
    return 1;
}

int CCategory142Handler::Handle(S_HANDLER_CONTEXT&, const S_RECEIVED&, S_NTF_142_6&)
{
    // Nothing of the notice is read, and the chat line stays as it was.
    g_EventBus.Fire(kEventPlainMessage, 0);
    return 1;
}

int CCategory17Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_17_1& reply)
{
    context.Complete(reply.serial, received.status);
    return 1;
}
