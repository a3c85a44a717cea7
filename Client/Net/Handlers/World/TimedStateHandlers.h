#pragma once
// The category-37 timer: the replies to its start (37/1) and stop (37/3) and its notices
// (category 156). Replies complete their requests with the status; notices fire group 33.
#include "Client/Base/TaskMessage.h"
#include "Client/Net/Handlers/HandlerContext.h"
#include "Client/Net/Messages/Category37.h"

struct CCategory37Handler
{
    // Status 1 with the request still pending: the timer starts from the duration and the three
    // values the held message keeps.
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_37_1& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_37_3& reply);
};

struct CCategory156Handler
{
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_156_2& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_156_3& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_156_4& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_156_5& notice);
};
