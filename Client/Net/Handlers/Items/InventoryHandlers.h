#pragma once
// The replies to the own player's item requests (category 28) and the item notices (category
// 149), applied to the game state's inventory. A reply completes its pending request with its
// status, or 2000 when the inventory refused the change; a notice fires the inventory event of
// what it changed, (18, 1) when it was refused.
#include "Client/Net/Handlers/HandlerContext.h"
#include "Client/Net/Messages/Category149.h"
#include "Client/Net/Messages/Category28.h"

struct S_ITEM_DETAILS;

struct CCategory28Handler
{
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_28_1& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_28_2& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_28_3& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_28_4& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_28_5& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_28_9& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_28_10& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_28_11& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_28_12& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_28_13& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_28_16& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_28_17& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_28_18& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_28_19& reply);
};

struct CCategory149Handler
{
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_149_1& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_149_6& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_149_7& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_149_8& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_149_14& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_149_15& notice);
};

// The item details of the records: the nine short-form values of a bag item, the 28 (and 29th)
// of the long form, and the look-variant-only forms of replies 28/12 and 28/13.
S_ITEM_DETAILS ShortDetailsOf(const int32_t (&values)[9], const S_UTF8<33>& text);
S_ITEM_DETAILS LongDetailsOf(const int32_t (&values)[29], bool hasValue29, const S_UTF8<33>& text);
S_ITEM_DETAILS DetailsOf(const S_RES_28_12& reply);
S_ITEM_DETAILS DetailsOf(const S_RES_28_13& reply);

// Installs the item messages that write the inventory's texts as system messages.
void InstallItemMessages();
