/*
 * Gives each clan relation message its own static Handle overload, chosen by the message type,
 * with no data kept in either struct. The replies pair with the requests of HandleGroup30, and for
 * some of them the two sides share a layout: the words and text saved at sending are read back by
 * position when the reply arrives. The notices need no pending record and work only on the game
 * state found through the context.
 */
#pragma once
// The clan relation replies of category 36 and notices of category 155: each changes the game
// state's relation state. A reply completes the pending request of its serial with the status,
// or 5400 when a successful reply could not be applied; a notice fires its group-31 event, or
// (31, 1) when it could not be applied.
#include "Client/Net/Handlers/HandlerContext.h"
#include "Client/Net/Messages/Category155.h"
#include "Client/Net/Messages/Category36.h"

struct CCategory36Handler
{
    // Takes the place of a status of 1 only, so a requester can tell a change the server accepted
    // but the client could not apply from a refusal by the server, whose own status is passed on
    // as it came.
    static constexpr int kNotApplied = 5400;

    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_36_1& reply);
    // Like 36_11 and 36_12, this one needs the pending record of its request, with the right sub
    // id and an owned text; the other replies can change the state without a record.
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_36_3& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_36_4& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_36_5& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_36_7& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_36_9& reply);
    // The exception among the replies: it completes no request, and it fires an event only on
    // success.
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_36_10& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_36_11& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_36_12& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_36_13& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_36_18& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_36_19& reply);
};

// The handlers do not look at the received record, so a notice is applied whatever status came
// with it.
struct CCategory155Handler
{
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_155_2& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_155_3& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_155_6& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_155_8& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_155_11& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_155_13& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_155_14& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_155_15& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_155_16& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_155_17& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_155_18& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_155_19& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_155_20& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_155_21& notice);
};
