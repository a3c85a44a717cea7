#pragma once
// The world time: the reply to the client's query (category 24) and the time the server pushes
// (category 146) set the game clock.
#include "Client/Net/Handlers/HandlerContext.h"
#include "Client/Net/Messages/Category146.h"
#include "Client/Net/Messages/Category24.h"

struct CCategory24Handler
{
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_24_1& reply);
};

struct CCategory146Handler
{
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_146_1& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_146_2& notice);
};
