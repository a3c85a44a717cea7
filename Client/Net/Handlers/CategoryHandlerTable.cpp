#include "Client/Net/Handlers/CategoryHandlerTable.h"

#include "Client/Net/Handlers/World/ActorListNotices.h"
#include "Client/Net/Handlers/Items/Category11Handler.h"
#include "Client/Net/Handlers/World/Category129Handler.h"
#include "Client/Net/Handlers/Dialogs/Category12Handler.h"
#include "Client/Net/Handlers/Dialogs/Category139Handler.h"
#include "Client/Net/Handlers/Dialogs/Category16Handler.h"
#include "Client/Net/Handlers/Social/FriendHandlers.h"
#include "Client/Net/Handlers/Social/IgnoreHandlers.h"
#include "Client/Net/Handlers/Matches/LocationListHandlers.h"
#include "Client/Net/Handlers/Category1Handler.h"
#include "Client/Net/Handlers/TargetsSkills/Category20Handler.h"
#include "Client/Net/Handlers/Items/InventoryHandlers.h"
#include "Client/Net/Handlers/Matches/MatchHandlers.h"
#include "Client/Net/Handlers/World/Category2Handler.h"
#include "Client/Net/Handlers/World/Category33Handler.h"
#include "Client/Net/Handlers/Matches/Category38Handlers.h"
#include "Client/Net/Handlers/Social/ChatHandlers.h"
#include "Client/Net/Handlers/Social/ClanHandlers.h"
#include "Client/Net/Handlers/Social/ClanRelationHandlers.h"
#include "Client/Net/Handlers/World/MovementHandlers.h"
#include "Client/Net/Handlers/PartyRaid/PartyHandlers.h"
#include "Client/Net/Handlers/PartyRaid/RaidHandlers.h"
#include "Client/Net/Handlers/TargetsSkills/SkillActionReplies.h"
#include "Client/Net/Handlers/TargetsSkills/SkillUseNotices.h"
#include "Client/Net/Handlers/TargetsSkills/TargetNotices.h"
#include "Client/Net/Handlers/World/TimedStateHandlers.h"
#include "Client/Net/Handlers/World/WeatherHandlers.h"
#include "Client/Net/Handlers/World/WorldTimeHandlers.h"
#include "Client/Net/Messages/ReceivedRecordTable.h"

namespace {

// Runs category C's handler on a record of one of the category's rows that the handler takes:
// the handler class has one static Handle overload per record type. An id without such a row
// gives 0.
template <uint8_t C, class H>
int HandleWithRecordTypes(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_MSG_HEADER& record)
{
    return WithHandledRecord<C>(record, 0, [&](auto& typed) { return H::Handle(context, received, typed); });
}

// As above for the movement replies, which take nothing without a game state.
template <uint8_t C, class H>
int HandleWhileInGame(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_MSG_HEADER& record)
{
    if (!context.pGameState)
        return 0;
    return HandleWithRecordTypes<C, H>(context, received, record);
}

// Movement, target and actor-list notices go to a handler that works on the game state alone,
// with one Handle per record type; nothing is taken without a game state.
template <uint8_t C, class H>
int HandleInGameState(S_HANDLER_CONTEXT& context, const S_RECEIVED&, S_MSG_HEADER& record)
{
    if (!context.pGameState)
        return 0;
    CGameStateTask& gameState = *context.pGameState;
    return WithHandledRecord<C>(record, 0, [&](auto& typed) { return H::Handle(gameState, typed); });
}

struct S_CATEGORY_ROW
{
    uint8_t category;
    CCategoryHandlerTable::Handler handle;
};

template <uint8_t C, class H>
constexpr S_CATEGORY_ROW Handles()
{
    return {C, &HandleWithRecordTypes<C, H>};
}

template <uint8_t C, class H>
constexpr S_CATEGORY_ROW HandlesWhileInGame()
{
    return {C, &HandleWhileInGame<C, H>};
}

template <uint8_t C, class H>
constexpr S_CATEGORY_ROW HandlesInGameState()
{
    return {C, &HandleInGameState<C, H>};
}

// One row per category: its handler, which takes the records the received-record table names
// for the category.
constexpr S_CATEGORY_ROW kRows[] = {
    Handles<1, CCategory1Handler>(),
    Handles<2, CCategory2Handler>(),
    Handles<3, CCategory3Handler>(),
    Handles<4, CCategory4Handler>(),
    Handles<5, CCategory5Handler>(),
    HandlesWhileInGame<6, CCategory6Handler>(),
    Handles<9, CCategory9Handler>(),
    Handles<11, CCategory11Handler>(),
    Handles<12, CCategory12Handler>(),
    Handles<13, CCategory13Handler>(),
    Handles<14, CCategory14Handler>(),
    Handles<16, CCategory16Handler>(),
    Handles<17, CCategory17Handler>(),
    Handles<20, CCategory20Handler>(),
    Handles<24, CCategory24Handler>(),
    Handles<28, CCategory28Handler>(),
    Handles<29, CCategory29Handler>(),
    Handles<30, CCategory30Handler>(),
    Handles<31, CCategory31Handler>(),
    Handles<33, CCategory33Handler>(),
    Handles<34, CCategory34Handler>(),
    Handles<36, CCategory36Handler>(),
    Handles<37, CCategory37Handler>(),
    Handles<38, CCategory38Handler>(),
    Handles<129, CCategory129Handler>(),
    Handles<130, CCategory130Handler>(),
    Handles<131, CCategory131Handler>(),
    Handles<132, CCategory132Handler>(),
    HandlesInGameState<133, CCategory133Handler>(),
    Handles<136, CCategory136Handler>(),
    Handles<138, CCategory138Handler>(),
    Handles<139, CCategory139Handler>(),
    Handles<140, CCategory140Handler>(),
    Handles<142, CCategory142Handler>(),
    Handles<143, CCategory143Notices>(),
    Handles<146, CCategory146Handler>(),
    Handles<149, CCategory149Handler>(),
    Handles<150, CSkillUseNotices>(),
    Handles<151, CCategory151Handler>(),
    Handles<152, CCategory152Handler>(),
    HandlesInGameState<153, CCategory153Handler>(),
    Handles<155, CCategory155Handler>(),
    Handles<156, CCategory156Handler>(),
    Handles<157, CCategory157Handler>(),
};

// Every category of the received-record table with a record its handler takes has exactly one
// row, and every row's category has such a record.
template <class... Rows>
constexpr bool EveryHandledCategoryHasOneRow(ReceivedRecordRows<Rows...>)
{
    const uint8_t handled[] = {Rows::kHandled ? Rows::kCategory : uint8_t{0}...};
    for (uint8_t category : handled) {
        if (category == 0)
            continue;
        int rows = 0;
        for (const S_CATEGORY_ROW& row : kRows)
            rows += row.category == category ? 1 : 0;
        if (rows != 1)
            return false;
    }
    for (const S_CATEGORY_ROW& row : kRows) {
        bool found = false;
        for (uint8_t category : handled)
            found = found || category == row.category;
        if (!found)
            return false;
    }
    return true;
}

static_assert(EveryHandledCategoryHasOneRow(ReceivedRecordTable{}),
              "a category of the received-record table has no handler row, or a row's category has no handled record");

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
