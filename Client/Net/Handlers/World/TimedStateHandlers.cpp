/*
 * Carries the category-37 timer both ways. A task message of group 33 becomes a socket request,
 * and the values sent are held with the pending entry under the request's serial. The reply finds
 * that entry by serial, starts the timer from the held values and completes the request; the stop
 * reply needs no held values. Notices belong to no request: they update the state where they carry
 * data and then fire an event.
 */
#include "Client/Net/Handlers/World/TimedStateHandlers.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/GameState/Category37State.h"
#include "Client/GameState/FeatureStates.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/Net/NetRequestTask.h"
#include "Client/Net/PendingRequests.h"

namespace {

// Null without a game state, so callers test the result before use.
CCategory37State* StateOf(S_HANDLER_CONTEXT& context)
{
    return context.pGameState ? &context.pGameState->GetFeatureStates().m_Category37 : nullptr;
}

} // namespace

int CCategory37Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_37_1& reply)
{
    // Looked up before Complete is called below, while the request is still pending.
    S_PENDING_REQUEST* pending = context.pPending ? context.pPending->Find(reply.serial) : nullptr;
    CCategory37State* state = StateOf(context);
    if (pending && received.status == 1 && state) {
        // Words 0 to 2 are the ones HandleGroup33 stored, in the same order.
        const TaskPayloadWord* held = pending->msg.anParam;
        state->StartFromReply(reply.duration, static_cast<int32_t>(held[0]), static_cast<int32_t>(held[1]),
                              static_cast<int32_t>(held[2]));
    }
    // Runs for every status, so a refused request is completed too.
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory37Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_37_3& reply)
{
    if (received.status == 1)
        if (CCategory37State* state = StateOf(context))
            state->StopTimer();
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory156Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_156_2& notice)
{
    if (CCategory37State* state = StateOf(context))
        state->ApplyNotice2(notice.value1, notice.value2, notice.value3, notice.value4);
    // Fired after the state is updated, and also when there is no state.
    g_EventBus.Fire(kEventCategory37Set, 0);
    return 1;
}

int CCategory156Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_156_3& notice)
{
    if (CCategory37State* state = StateOf(context))
        state->ApplyNotice3(notice.value);
    g_EventBus.Fire(kEventCategory37Cleared, 0);
    return 1;
}

int CCategory156Handler::Handle(S_HANDLER_CONTEXT&, const S_RECEIVED&, S_NTF_156_4&)
{
    g_EventBus.Fire(kEventCategory37Notice4, 0);
    return 1;
}

int CCategory156Handler::Handle(S_HANDLER_CONTEXT&, const S_RECEIVED&, S_NTF_156_5&)
{
    g_EventBus.Fire(kEventCategory37Notice5, 0);
    return 1;
}

namespace {

// The requester's answer when nothing was registered: kind 3 with its reply sub-id and every
// payload word 0 (the result 0 included), at once.
void AnswerFailed(const S_TASK_MESSAGE& msg)
{
    // The request's words 0 and 1 address the answer, and word 2 is the reply sub-id.
    S_TASK_MESSAGE answer(static_cast<int32_t>(msg.anParam[0]), static_cast<int32_t>(msg.anParam[1]), TASK_KIND_DATA,
                          static_cast<int32_t>(msg.anParam[2]));
    SendTaskMessage(answer);
}

} // namespace

void CNetRequestTask::HandleGroup33(const S_TASK_MESSAGE& msg)
{
    CGameClientSocket* socket = GetSocket();
    CPendingRequests* pending = GetPendingRequests();
    const CRequestBlock* block = RequestBlockOf(msg);
    S_TASK_MESSAGE reply = MakeReplyMessage(msg);
    const uint32_t sendNow = static_cast<uint32_t>(msg.anParam[3]);
    // The low ten bits select the request: a sub-id of 1026 is 1024 + 2 and lands in case 2.
    switch (msg.nSubId & 0x3FF) {
    case 2:
        if (socket && block && pending) {
            const int32_t first = block->Word(1);
            // Narrowed before both sending and holding, so the timer later starts from the same
            // value the server was sent: 65535 becomes -1 in both.
            const int16_t second = static_cast<int16_t>(block->Low16(2));
            const int32_t third = block->Word(3);
            const int serial = socket->Request_37_1(first, second, third);
            // Registered whatever the reply sub-id: the reply starts the timer from these values.
            if (serial > 0) {
                reply.anParam[0] = static_cast<TaskPayloadWord>(first);
                reply.anParam[1] = static_cast<TaskPayloadWord>(second);
                reply.anParam[2] = static_cast<TaskPayloadWord>(third);
                pending->AddWithMessage(static_cast<uint16_t>(serial), static_cast<uint32_t>(msg.nSubId), reply, sendNow);
                return;
            }
        }
        break;
    case 3:
        // Without a socket nothing is sent, and the failure answer below is used.
        if (socket && RegisterReply(socket->Request_37_3(), msg, reply))
            return;
        break;
    default: break;
    }
    // Reached by unknown sub-ids and by each request that was not registered; registered ones have
    // already returned.
    AnswerFailed(msg);
}
