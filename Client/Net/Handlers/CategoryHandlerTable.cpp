#include "Client/Net/Handlers/CategoryHandlerTable.h"

#include "Client/Net/Handlers/Category129Handler.h"
#include "Client/Net/Handlers/Category1Handler.h"
#include "Client/Net/Handlers/Category2Handler.h"
#include "Client/Net/Handlers/ChatHandlers.h"
#include "Client/Net/Handlers/WeatherHandlers.h"
#include "Client/Net/Handlers/WorldTimeHandlers.h"

namespace {

struct S_CATEGORY_ROW
{
    uint8_t category;
    CCategoryHandlerTable::Handler handle;
};

// One row per category: the record types its parser builds and the handler that takes them.
const S_CATEGORY_ROW kRows[] = {
    {1, &HandleWithRecordTypes<Category1Records, CCategory1Handler>},
    {2, &HandleWithRecordTypes<Category2Records, CCategory2Handler>},
    {3, &HandleWithRecordTypes<Category3Records, CCategory3Handler>},
    {24, &HandleWithRecordTypes<Category24Records, CCategory24Handler>},
    {34, &HandleWithRecordTypes<Category34Records, CCategory34Handler>},
    {129, &HandleWithRecordTypes<Category129HandledRecords, CCategory129Handler>},
    {130, &HandleWithRecordTypes<Category130Records, CCategory130Handler>},
    {146, &HandleWithRecordTypes<Category146Records, CCategory146Handler>},
    {151, &HandleWithRecordTypes<Category151Records, CCategory151Handler>},
};

} // namespace

CCategoryHandlerTable::CCategoryHandlerTable() = default;

CCategoryHandlerTable::Handler CCategoryHandlerTable::Find(int category)
{
    for (const S_CATEGORY_ROW& row : kRows)
        if (row.category == category)
            return row.handle;
    return nullptr;
}

int CCategoryHandlerTable::HandleCategory(int eventType, int category, int id, int status, S_MSG_HEADER* record)
{
    Handler handle = Find(category);
    if (!handle || !record)
        return 0;
    const S_RECEIVED received = {eventType, category, id, status};
    return handle(m_Context, received, *record);
}
