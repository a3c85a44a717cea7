#pragma once
// Replies of category 33: the seated object's phases (7, 8, 17), the followed occupant (11),
// leaving the object (12) and the object details (19). Each completes its pending request with
// the reply's status as the table of each Handle says.
#include "Client/Net/Handlers/HandlerContext.h"
#include "Client/Net/Messages/Category33.h"

struct CCategory33Handler
{
    // With status 1, an active state and the request still pending: phase 2 with the phase value
    // for the state, the held reply (payload words 0 and 1) and the carrier (with effect 56).
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_33_7& reply);
    // As 7 for phase 4; the effect (53) only for a carrier of kind 14.
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_33_8& reply);
    // Status 1: the held message's payload word 0 becomes the occupant; 0 when nothing is pending.
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_33_11& reply);
    // Status 1: the state is cleared and the own player leaves its object.
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_33_12& reply);
    // As 8; a carrier of kind 13 sets off to the point in the reply's time.
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_33_17& reply);
    // Serial 0xFFFF: details the server sends unasked, for the actor of the record's object id.
    // Any other serial: the details of the actor the request was filed for; its request is
    // taken off the pending requests without being delivered. 0 without a game state.
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_33_19& reply);
};
