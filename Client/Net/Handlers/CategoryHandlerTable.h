#pragma once
// The application's category handlers: one row per category binds the category to its handler,
// which receives each record the received-record table names for the category as its own type. A
// category without a row is ignored (0).
#include "Client/Net/Handlers/HandlerContext.h"
#include "Client/Net/ServerMessageRoute.h"

class CCategoryHandlerTable : public ICategoryHandler
{
public:
    using Handler = int (*)(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_MSG_HEADER& record);

    CCategoryHandlerTable();

    int HandleCategory(int eventType, int category, int id, int status, S_MSG_HEADER* record) override;

    S_HANDLER_CONTEXT& GetContext() { return m_Context; }
    const S_CHAT_LINE& GetChatLine() const { return m_Context.chatLine; }
    // The row of a category, or null.
    static Handler Find(int category);

private:
    S_HANDLER_CONTEXT m_Context;
};
