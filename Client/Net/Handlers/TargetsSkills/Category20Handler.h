#pragma once
// The replies to the target, fight and item offer requests (category 20): status values stored
// into actors, the target dropped when a selection failed, the server's own choice of a target,
// the item offer taken or ended, and result codes shown as texts. Every reply but 14 completes
// its pending request.
#include "Client/Net/Handlers/HandlerContext.h"
#include "Client/Net/Messages/Category20.h"

#include <cstdint>

class CGameStateTask;

struct CCategory20Handler
{
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_20_1& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_20_2& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_20_4& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_20_13& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_20_14& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_20_15& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_20_16& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_20_25& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_20_26& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_20_27& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_20_28& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_20_38& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_20_39& reply);
};

// Shows the text of a result code through the handlers' host.
void ShowResultText(const S_HANDLER_CONTEXT& context, int32_t code);
// The codes that end an item offer: 414 to 417 and 419 to 423.
bool IsOfferEndCode(int32_t code);
// Stores status values 1, 3, 2 and 4, in this order, into the actor of the id when it is an
// actor that keeps them; each store marks the actor as changed.
void StoreStatusValues(CGameStateTask& gameState, int32_t actorId, int32_t value1, int32_t value3, int32_t value2,
                       int32_t value4);

// Result codes of reply 38 that also end the player controller's state.
constexpr int32_t kAttackCancelCode = 412;
constexpr int32_t kFirstAttackCancelRange = 435;
constexpr int32_t kLastAttackCancelRange = 439;
