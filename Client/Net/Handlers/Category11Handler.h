#pragma once
// The replies of category 11 and the notices of category 138 that change the item storage of the
// game state. A reply acts only with status 1 and its pending request (close aside), clears the
// storage on a status that says the storage is gone, and completes the request with its status; a
// notice fires its storage event, (17, 1) when the storage refused it.
#include "Client/Net/Handlers/HandlerContext.h"
#include "Client/Net/Messages/Category11.h"
#include "Client/Net/Messages/Category138.h"

// True for the statuses after which the client's storage no longer holds: 3043, 3044, 3048, 3049.
bool IsStorageResetStatus(int32_t status);

struct CCategory11Handler
{
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_23& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_24& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_26& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_27& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_28& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_29& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_30& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_31& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_32& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_33& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_11_34& reply);
};

struct CCategory138Handler
{
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_138_22& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_138_33& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_138_36& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_138_37& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_138_38& notice);
};
