#pragma once
// The replies of category 12: each completes the request of its serial; replies 3, 8 and 48
// change the marker board first, 15 closes the open prompt, and 36 and 37 hand their status to
// the requester before the request's kept label and name go.
#include "Client/Net/Handlers/HandlerContext.h"
#include "Client/Net/Messages/Category12.h"

// The result a requester receives when a successful reply finds nothing on the board to apply.
constexpr int32_t kBoardNothingToApply = 3200;

struct CCategory12Handler
{
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_12_STATUS<3>& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_12_8& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_12_STATUS<15>& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_12_STATUS<36>& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_12_STATUS<37>& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_12_48& reply);
    // Every other reply completes its request with its status.
    template <uint8_t I>
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_12_STATUS<I>& reply)
    {
        context.Complete(reply.serial, received.status);
        return 1;
    }

private:
    static void DeliverStatus(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, uint16_t serial);
};
