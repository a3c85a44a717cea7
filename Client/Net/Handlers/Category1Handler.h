#pragma once
// Replies of category 1: the game-server login.
#include "Client/Net/Handlers/HandlerContext.h"
#include "Client/Net/Messages/Category1.h"

struct CCategory1Handler
{
    // The login result and the account value go to the application; the request completes.
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_1_1& reply);
};
