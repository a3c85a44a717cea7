/*
 * Declares the handlers as static overloads, so the type of the decoded message selects the one
 * that runs. They hold no data of their own: all results go to the feature states reached through
 * the context's game state. Replies end a pending request by its serial, while notices arrive
 * unasked and reach the rest of the client through the state, events and window calls.
 */
#pragma once
// The match feature: the replies of category 30 (the open area, the side values, the entry
// details) and the notices of category 152 (the match record and its entries; 37 to 42 fill the
// category-38 state). Every listed id with a record returns 1.
#include "Client/Net/Handlers/HandlerContext.h"
#include "Client/Net/Messages/Category152.h"
#include "Client/Net/Messages/Category30.h"

// A reply changes state only for status 1, but the request is completed for any status and even
// without a game state, so the requester is not left waiting.
struct CCategory30Handler
{
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_30_1& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_30_2& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_30_3& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_30_7& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_30_18& reply);
    // The details go to the entry selected in the match windows when the reply arrives.
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_30_25& reply);
    // 5, 6, 22 and 26 only complete.
    template <uint8_t I>
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_30_STATUS<I>& reply)
    {
        context.Complete(reply.serial, received.status);
        return 1;
    }
};

// No notice completes a request. Without a game state a notice has no effect and still returns 1.
struct CCategory152Handler
{
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_152_11& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_152_12& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_152_13& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_152_14& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_152_15& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_152_17& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_152_19& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_152_20& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_152_21& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_152_23& notice);
    // May be held back in the notice queue instead of being applied at once.
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_152_24& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_152_37& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_152_38& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_152_39& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_152_40& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_152_42& notice);
    // Adds, updates or removes a single entry, where notice 24 rebuilds the whole table.
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_152_45& notice);
};
