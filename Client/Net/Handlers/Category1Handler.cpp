/*
 * Reports the login outcome to the host before completing the request; status 7 gives
 * SetLoginResult(1, 7) and account value 0.
 */
#include "Client/Net/Handlers/Category1Handler.h"

int CCategory1Handler::Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_1_1& reply)
{
    const bool accepted = received.status == 1;
    context.Host().SetLoginResult(accepted ? 0 : 1, accepted ? 0 : received.status);
    context.Host().SetAccountValue(accepted ? reply.accountValue : 0);
    context.Complete(reply.serial, received.status);
    return 1;
}
