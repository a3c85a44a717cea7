/*
 * Hands actor-list notices to the game state, which does the work on the actors. The handlers here
 * return 1 even when an id matches no actor, so an unknown id still counts as taken.
 */
#include "Client/Net/Handlers/ActorListNotices.h"

#include "Client/Actor/Actor.h"
#include "Client/GameState/GameStateTask.h"

#include <algorithm>

namespace {

constexpr int32_t kListCapacity = 4000;

// The count of a decoded list stays within the record's capacity.
template <uint8_t I>
S_ACTOR_ID_LIST IdList(const S_NTF_153_ID_LIST<I>& notice)
{
    S_ACTOR_ID_LIST list;
    // A count of -1 becomes 0 and one of 5000 becomes 4000, so readers of the list stay within the
    // record's values.
    list.nCount = notice.actorIds.count < 0 ? 0 : std::min<int32_t>(notice.actorIds.count, kListCapacity);
    // Points at the notice's values without copying them, so the list must not outlive the notice.
    list.pIds = notice.actorIds.values;
    return list;
}

} // namespace

int CCategory153Handler::Handle(CGameStateTask& gameState, const S_NTF_153_1& notice)
{
    gameState.ApplyIndexEntry(notice.actorId, notice.index);
    return 1;
}

int CCategory153Handler::Handle(CGameStateTask& gameState, const S_NTF_153_2& notice)
{
    gameState.OnActorLeft(notice.actorId);
    return 1;
}

int CCategory153Handler::Handle(CGameStateTask& gameState, const S_NTF_153_3& notice)
{
    gameState.AddListedActors(IdList(notice));
    return 1;
}

int CCategory153Handler::Handle(CGameStateTask& gameState, const S_NTF_153_4& notice)
{
    gameState.RemoveListedActors(IdList(notice));
    return 1;
}

int CCategory153Handler::Handle(CGameStateTask& gameState, const S_NTF_153_6& notice)
{
    if (CActor* actor = gameState.FindActor(static_cast<uint32_t>(notice.actorId)))
        actor->ApplyObjectState(notice);
    return 1;
}
