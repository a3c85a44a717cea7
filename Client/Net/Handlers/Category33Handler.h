#pragma once
// Replies of category 33: the object details.
#include "Client/Net/Handlers/HandlerContext.h"
#include "Client/Net/Messages/Category33.h"

struct CCategory33Handler
{
    // Serial 0xFFFF: details the server sends unasked, for the actor of the record's object id.
    // Any other serial: the details of the actor the request was filed for; its request is
    // taken off the pending requests without being delivered. 0 without a game state.
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_33_19& reply);
};
