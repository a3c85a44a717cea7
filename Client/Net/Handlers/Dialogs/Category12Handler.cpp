/*
 * Applies category-12 replies to the board kept in the game state and reports an outcome to
 * whoever sent the request. The overload is chosen by the reply's type, and the serial in the
 * reply leads back to the pending request. Board changes run before the outcome is reported, so a
 * requester that looks at the board then finds it up to date. Replies 36 and 37 share
 * DeliverStatus, which works on the request store directly instead of calling Complete.
 */
#include "Client/Net/Handlers/Dialogs/Category12Handler.h"

#include "Client/Base/EventBus.h"
#include "Client/Base/EventIds.h"
#include "Client/GameState/GameStateTask.h"
#include "Client/Net/Handlers/Dialogs/Category139Handler.h"
#include "Client/Net/PendingRequests.h"


int CCategory12Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_12_STATUS<3>& reply)
{
    if (received.status != 1) {
        context.Complete(reply.serial, received.status);
        return 1;
    }
    S_PENDING_REQUEST* pending = context.pPending ? context.pPending->Find(reply.serial) : nullptr;
    if (!pending || !context.pGameState)
        return 1;
    // The id comes from the first parameter of the stored request; the reply itself is read only
    // for its serial.
    const int32_t entryId = static_cast<int32_t>(pending->msg.anParam[0]);
    const bool removed = DropCategory12Entry(*context.pGameState, entryId);
    context.Complete(reply.serial, removed ? 1 : kBoardNothingToApply);
    return 1;
}

int CCategory12Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_12_8& reply)
{
    if (received.status != 1) {
        context.Complete(reply.serial, received.status);
        return 1;
    }
    S_CATEGORY12_ENTRY* entry =
        context.pGameState ? context.pGameState->GetFeatureStates().m_Category12.FindEntry(reply.entryId) : nullptr;
    // A missing game state and an unknown entry end the same way, with kBoardNothingToApply
    // instead of the status 1.
    if (!entry) {
        context.Complete(reply.serial, kBoardNothingToApply);
        return 1;
    }
    entry->ApplyReply(ToCategory12Detail(reply, true));
    context.Complete(reply.serial, 1);
    return 1;
}

int CCategory12Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_12_STATUS<15>& reply)
{
    // A refusal leaves the prompt open; the requester gets the status either way.
    if (received.status == 1)
        g_EventBus.Fire(kEventPromptClose, 0);
    context.Complete(reply.serial, received.status);
    return 1;
}

// The status goes to the requester at once; the kept label and name go with the record, which
// owns them, whichever way it leaves the store.
void CCategory12Handler::DeliverStatus(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, uint16_t serial)
{
    if (!context.pPending)
        return;
    if (S_PENDING_REQUEST* pending = context.pPending->Find(serial)) {
        // A request of class kTaskClassNone has no task to answer, but its record is still removed
        // below.
        if (pending->msg.nClassCode != kTaskClassNone) {
            pending->msg.anParam[kPendingResultParam] = received.status;
            // The message lives inside the record, so it must be sent before Remove.
            SendTaskMessage(pending->msg);
        }
    }
    context.pPending->Remove(serial);
}

int CCategory12Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_12_STATUS<36>& reply)
{
    DeliverStatus(context, received, reply.serial);
    return 1;
}

int CCategory12Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_12_STATUS<37>& reply)
{
    DeliverStatus(context, received, reply.serial);
    return 1;
}

int CCategory12Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_12_48& reply)
{
    if (received.status != 1 || !context.pGameState)
        return 1;
    S_CATEGORY12_ROW rows[kMarkerBoardCapacity] = {};
    const int count = ToCategory12Rows(reply, rows);
    context.pGameState->GetFeatureStates().m_Category12List.SetRows(reply.value1, reply.value2, count, rows);
    context.Complete(reply.serial, 1);
    return 1;
}
