#pragma once
// The category-38 registration: the replies of category 38 and the notices of category 157, which
// change the category-38 state and fire the events of group 35.
#include "Client/Net/Handlers/HandlerContext.h"
#include "Client/Net/Messages/Category38.h"

struct CCategory38Handler
{
    // A reply whose operation the state refuses completes with this result instead of its status.
    static constexpr int32_t kRefused = 6000;

    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_38_1& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_38_2& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_38_3& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_38_4& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_38_5& reply);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_38_14& reply);
};

struct CCategory157Handler
{
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_157_3& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_157_4& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_157_5& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_157_6& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_157_15& notice);
};
