#pragma once
// Chat: the status-only replies of category 3 and the chat lines of category 130, which fill the
// current chat line and fire an event of group 8. Whispers that cannot be shown are declined.
#include "Client/Net/Handlers/HandlerContext.h"
#include "Client/Net/Messages/Category130.h"
#include "Client/Net/Messages/Category3.h"

// The text a whisper that cannot be shown is answered with.
extern const wchar_t kChatDeclineText[];

struct CCategory3Handler
{
    template <uint8_t I>
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_RES_3_STATUS<I>& reply)
    {
        context.Complete(reply.serial, received.status);
        return 1;
    }
    static int Handle(S_HANDLER_CONTEXT&, const S_RECEIVED&, S_RES_3_10&) { return 1; }
};

struct CCategory130Handler
{
    template <uint8_t I>
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_130_SENDER_ID<I>& notice)
    {
        return OnSenderIdLine(context, I, notice.senderId, notice.text);
    }
    template <uint8_t I>
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_NTF_130_SENDER_NAME<I>& notice)
    {
        return OnSenderNameLine(context, I, notice.senderName, notice.text);
    }
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_130_11& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_130_12& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_130_14& notice);

private:
    static int OnSenderIdLine(S_HANDLER_CONTEXT& context, int id, int32_t senderId, const S_UTF8<1025>& text);
    static int OnSenderNameLine(S_HANDLER_CONTEXT& context, int id, const S_UTF8<33>& name,
                                const S_UTF8<1025>& text);
};
