/*
 * Sends the requests of category 31 and applies their replies to the category-31 feature state.
 * Group 12 of the request router reads its arguments from the message's request block, calls the
 * socket and registers a pending reply for the fetch and for the record details. The reply
 * handlers then write the state and fire events for it. A fetch runs in order: reply 2 starts it,
 * reply 3 adds records in batches, and reply 4 adds texts to a record by its index in that list.
 */
#include "Client/Net/Handlers/Matches/LocationListHandlers.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/Base/RequestBlock.h"
#include "Client/GameState/Category31State.h"
#include "Client/GameState/FeatureStates.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/GameClientSocket.h"
#include "Client/Net/NetRequestTask.h"
#include "Client/Net/PendingRequests.h"

#include <algorithm>

namespace {

// Null when the context has no game state. The handlers then skip the state, though replies 2 and
// 3 still fire the step event.
CCategory31State* StateOf(S_HANDLER_CONTEXT& context)
{
    return context.pGameState ? &context.pGameState->GetFeatureStates().m_Category31 : nullptr;
}

} // namespace

int CCategory31Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_31_1& reply)
{
    if (received.status == 1)
        if (CCategory31State* state = StateOf(context))
            state->SetCodes(reply.ids.values, reply.ids.count);
    return 1;
}

int CCategory31Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_31_2& reply)
{
    if (CCategory31State* state = StateOf(context))
        state->StartFetch(reply.values.values, reply.values.count, reply.kind, received.status);
    // The state is written first, so whoever reacts to the completion or to the event already
    // reads the new fetch.
    context.Complete(reply.serial, received.status);
    g_EventBus.Fire(kEventLocationFetchStep, 0);
    return 1;
}

int CCategory31Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_31_3& reply)
{
    if (CCategory31State* state = StateOf(context)) {
        CCategory31State::S_FETCHED records[S_RES_31_3::kMaxEntries] = {};
        // The count comes from the message and is held to 0..kMaxEntries, so a negative count adds
        // nothing and a large one stays inside both arrays.
        const int32_t n = std::max(0, std::min(reply.count, static_cast<int32_t>(S_RES_31_3::kMaxEntries)));
        for (int32_t i = 0; i < n; ++i) {
            const S_CAT31_ENTRY& e = reply.entries[i];
            CCategory31State::S_FETCHED& r = records[i];
            r.nValue1 = e.e1;
            r.nValue2 = e.e2;
            r.nValue3 = e.e3;
            r.nValue4 = e.e4;
            const uint8_t bytes[6] = {e.c1, e.c2, e.c3, e.c4, e.c5, e.c6};
            std::copy(std::begin(bytes), std::end(bytes), r.anBytes);
            // The records only point at the texts inside the reply, so they are valid no longer
            // than the reply itself.
            r.pszName = e.name1.text;
            r.nNameLength = e.name1.length;
            r.pszText = e.name2.text;
            r.nTextLength = e.name2.length;
        }
        state->AddRecords(records, n, received.status);
    }
    if (received.status == 1)
        g_EventBus.Fire(kEventLocationRecords, 0);
    // No request is completed here, because group 12 sends request 3 without registering its
    // serial.
    g_EventBus.Fire(kEventLocationFetchStep, 0);
    return 1;
}

int CCategory31Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_31_4& reply)
{
    // The reply names no record. Its index is in payload word 0 of the pending request, so the
    // lookup must come before Complete, and a reply without a request is dropped.
    const S_PENDING_REQUEST* request = context.pPending ? context.pPending->Find(reply.serial) : nullptr;
    if (!request)
        return 1;
    if (CCategory31State* state = StateOf(context))
        state->SetRecordDetails(static_cast<int32_t>(request->msg.anParam[0]), reply.name.text, reply.name.length,
                                reply.text.text, reply.text.length, received.status);
    context.Complete(reply.serial, received.status);
    return 1;
}

void CNetRequestTask::HandleGroup12(const S_TASK_MESSAGE& msg)
{
    if (!RequireConnection())
        return;
    CGameClientSocket* socket = GetSocket();
    if (!socket)
        return;
    const CRequestBlock* block = RequestBlockOf(msg);
    CCategory31State& list = g_GameStateTask.GetFeatureStates().m_Category31;
    S_TASK_MESSAGE reply = MakeReplyMessage(msg);
    // The low ten bits of the sub-id select the request. Arguments start at word 1 of the block.
    switch (msg.nSubId & 0x3FF) {
    case 2:
        socket->Request_31_1();
        return;
    case 3: {
        if (!block)
            return;
        S_REQ_31_2 record;
        ConstructRecord(record);
        record.value1 = block->Word(1);
        record.value2 = static_cast<int16_t>(block->Low16(2));
        record.value3 = static_cast<int16_t>(block->Low16(3));
        record.b1 = block->LowByte(4);
        record.b2 = block->LowByte(5);
        record.b3 = block->LowByte(6);
        record.b4 = block->LowByte(7);
        record.b5 = block->LowByte(8);
        const int serial = socket->Request_31_2(record);
        // A fetch that never left keeps the list finished, so that the next attempt may start one.
        if (serial < 1)
            return;
        list.m_nFinished = 0;
        RegisterReply(serial, msg, reply);
        return;
    }
    case 4:
        if (block)
            socket->Request_31_3(block->LowByte(1), block->Address<int32_t>(2), block->Word(3));
        return;
    case 5: {
        if (!block)
            return;
        const int32_t index = block->Word(1);
        // The check must precede the access: as a size_t, an index of -1 would become a huge
        // subscript.
        if (!list.IsValidIndex(index))
            return;
        const int serial = socket->Request_31_4(static_cast<uint8_t>(list.m_nFetchKind & 0xFF),
                                                list.m_Records[static_cast<size_t>(index)].nValue1);
        // Kept for the handler of reply 4, which reads the index back from this word.
        reply.anParam[0] = static_cast<TaskPayloadWord>(index);
        RegisterReply(serial, msg, reply);
        return;
    }
    default: return;
    }
}
