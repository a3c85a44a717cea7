#include "Client/Net/Handlers/CategoryHandlerTable.h"

#include "Client/GameState/ActorListHandler.h"
#include "Client/GameState/MovementHandlers.h"
#include "Client/GameState/TargetNotices.h"
#include "Client/Net/Handlers/Category129Handler.h"
#include "Client/Net/Handlers/Category1Handler.h"
#include "Client/Net/Handlers/Category2Handler.h"
#include "Client/Net/Handlers/ChatHandlers.h"
#include "Client/Net/Handlers/SceneEventNotices.h"
#include "Client/Net/Handlers/SkillUseNotices.h"
#include "Client/Net/Handlers/WeatherHandlers.h"
#include "Client/Net/Handlers/WorldTimeHandlers.h"

namespace {

struct S_CATEGORY_ROW
{
    uint8_t category;
    CCategoryHandlerTable::Handler handle;
};

// Movement and actor-list records go to the game state's handler of their category,
// which has one Handle per record type of the list; nothing is taken without a game state.
template <class List, class H>
int HandleInGameState(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_MSG_HEADER& record)
{
    if (!context.pGameState)
        return 0;
    CGameStateTask& gameState = *context.pGameState;
    return WithReceivedRecord(List{}, record, 0, [&](auto& typed) { return H::Handle(gameState, typed); });
}

// One row per category: the record types its parser builds and the handler that takes them.
constexpr S_CATEGORY_ROW kRows[] = {
    {1, &HandleWithRecordTypes<Category1Records, CCategory1Handler>},
    {2, &HandleWithRecordTypes<Category2Records, CCategory2Handler>},
    {3, &HandleWithRecordTypes<Category3Records, CCategory3Handler>},
    {6, &HandleInGameState<Category6Records, CCategory6Handler>},
    {24, &HandleWithRecordTypes<Category24Records, CCategory24Handler>},
    {34, &HandleWithRecordTypes<Category34Records, CCategory34Handler>},
    {129, &HandleWithRecordTypes<Category129HandledRecords, CCategory129Handler>},
    {130, &HandleWithRecordTypes<Category130Records, CCategory130Handler>},
    {133, &HandleInGameState<Category133Records, CCategory133Handler>},
    {139, &HandleWithRecordTypes<Category139Records, CCategory139Handler>},
    {143, &HandleInGameState<Category143TargetRecords, CCategory143Handler>},
    {146, &HandleWithRecordTypes<Category146Records, CCategory146Handler>},
    {150, &HandleWithRecordTypes<Category150Records, CSkillUseNotices>},
    {151, &HandleWithRecordTypes<Category151Records, CCategory151Handler>},
    {153, &HandleInGameState<Category153Records, CCategory153Handler>},
};

// The rows laid out by category byte, so that a record finds its handler with one load: every
// packed-run item passes here.
struct S_CATEGORY_INDEX
{
    CCategoryHandlerTable::Handler handle[256];
};

constexpr S_CATEGORY_INDEX MakeCategoryIndex()
{
    S_CATEGORY_INDEX index{};
    for (const S_CATEGORY_ROW& row : kRows)
        index.handle[row.category] = row.handle;
    return index;
}

constexpr S_CATEGORY_INDEX kCategoryIndex = MakeCategoryIndex();

} // namespace

CCategoryHandlerTable::CCategoryHandlerTable() = default;

CCategoryHandlerTable::Handler CCategoryHandlerTable::Find(int category)
{
    return category >= 0 && category <= 255 ? kCategoryIndex.handle[category] : nullptr;
}

int CCategoryHandlerTable::HandleCategory(int eventType, int category, int id, int status, S_MSG_HEADER* record)
{
    Handler handle = Find(category);
    if (!handle || !record)
        return 0;
    const S_RECEIVED received = {eventType, category, id, status};
    return handle(m_Context, received, *record);
}
