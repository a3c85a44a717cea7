#pragma once
// The weather value: the reply to the world entry's request (category 34) and the changes the
// server pushes (category 151) go to the game state and the environment task.
#include "Client/Net/Handlers/HandlerContext.h"
#include "Client/Net/Messages/Category34.h"

struct CCategory34Handler
{
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_34_1& reply);
};

struct CCategory151Handler
{
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_151_1& notice);
};
