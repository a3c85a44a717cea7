#pragma once
// Replies of category 2: the account's characters, the own character's data and lists, the
// actor index table and actor details.
#include "Client/Net/Handlers/HandlerContext.h"
#include "Client/Net/Messages/Category2.h"

struct CCategory2Handler
{
    // Replies that carry only serial and status: the request completes.
    template <uint8_t I>
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_2_STATUS<I>& reply)
    {
        context.Complete(reply.serial, received.status);
        return 1;
    }
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_2_4& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_2_5& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_2_6& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_2_7& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_2_34& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_2_37& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_2_43& reply);
    template <uint8_t I>
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_2_BAG_PAGE<I>& reply)
    {
        return HandleInventoryList(context, received, reply.serial, 35 + (I - 43), reply.entries, reply.count, 1, 1);
    }
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_2_49& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_2_52& reply);
    // 0 (not handled) when no detail request filed the serial.
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_2_75& reply);

    // Reply 2/75 for an id without a character: nothing for the own id; any actor of that id
    // outside the own party (party mode) or the own raid group (raid mode) is removed; one that
    // is still there (the replayed player's id standing for the own player) has its visual holder
    // released with fading.
    static void OnDetailsForMissingActor(S_HANDLER_CONTEXT& context, uint32_t actorId);

private:
    // An item list (list code 35 the equipment, 36..38 the bag pages) goes into the inventory;
    // the two show flags come with the equipment list only.
    static int HandleInventoryList(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, uint16_t serial,
                                   int32_t listCode, const S_INVENTORY_ENTRY* entries, int32_t count, int32_t flag0,
                                   int32_t flag1);
    // A list reply that failed: its request is dropped and the list may be asked for again.
    static void DropFailedList(S_HANDLER_CONTEXT& context, uint16_t serial, int32_t listCode);
};
