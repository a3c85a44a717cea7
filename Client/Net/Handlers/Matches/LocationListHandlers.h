#pragma once
// The location list of category 31: its replies on the category-31 state (events of group 16)
// and the request router's group 12, which sends its requests.
#include "Client/Base/TaskMessage.h"
#include "Client/Net/Handlers/HandlerContext.h"
#include "Client/Net/Messages/Category31.h"

struct CCategory31Handler
{
    // Status 1: the codes are kept and ordered; nothing is completed.
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_31_1& reply);
    // Starts the fetch (or ends it on a failure), completes the request, fires (16, 6).
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_31_2& reply);
    // Adds a batch (or ends the fetch on a failure); (16, 4) for status 1, then (16, 6).
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_31_3& reply);
    // The detail texts of the record whose index the request keeps; completes the request.
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_31_4& reply);
};
