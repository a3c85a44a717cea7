/*
 * Sets the game state's clock from replies and notices, along with the extra value where the
 * message carries one; only the reply has a request to complete.
 */
#include "Client/Net/Handlers/World/WorldTimeHandlers.h"

#include "Client/GameState/GameStateTask.h"

int CCategory24Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_24_1& reply)
{
    // A failed status leaves the clock as it was, while the request is completed either way.
    if (received.status == 1 && context.pGameState) {
        context.pGameState->SetWorldTime(reply.day, reply.hour, reply.minute);
        context.pGameState->SetWorldTimeValue(reply.value1);
    }
    context.Complete(reply.serial, received.status);
    return 1;
}

int CCategory146Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_146_1& notice)
{
    if (context.pGameState)
        context.pGameState->SetWorldTime(notice.day, notice.hour, notice.minute);
    return 1;
}

int CCategory146Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_146_2& notice)
{
    if (context.pGameState) {
        context.pGameState->SetWorldTime(notice.day, notice.hour, notice.minute);
        context.pGameState->SetWorldTimeValue(notice.value1);
    }
    return 1;
}
