#pragma once
// The ignore-list replies of category 14: each changes the game state's ignore list and completes
// the pending request with the operation's code (a status other than 1 completes with the
// status). No events are fired: the requester learns the outcome from its reply message.
#include "Client/Net/Handlers/HandlerContext.h"
#include "Client/Net/Messages/Category14.h"

struct CCategory14Handler
{
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_14_1& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_14_2& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_14_3& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_14_4& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_14_5& reply);
};
