#pragma once
// The replies of category 16, which change the category-16 state of the game state, the notices
// of category 142, which fill the current chat line or only fire their event, and the status-only
// reply of category 17. Every reply completes the request of its serial with its status.
#include "Client/Net/Handlers/HandlerContext.h"
#include "Client/Net/Messages/Category142.h"
#include "Client/Net/Messages/Category16.h"
#include "Client/Net/Messages/Category17.h"

struct CCategory16Handler
{
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_16_1& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_16_2& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_16_3& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_16_4& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_16_5& reply);
};

struct CCategory142Handler
{
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_142_5& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_142_6& notice);
};

struct CCategory17Handler
{
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_17_1& reply);
};
