/*
 * Applies simple category-153 records to the game state and returns 1 for each as taken. Index,
 * removal and list records go straight to the game state's own methods, the lists after their
 * count is bounded. The gauge and object state records look up the actor first, and an id with no
 * matching actor changes nothing.
 */
#include "Client/Net/Handlers/World/ActorListNotices.h"

#include "Client/Actor/Actor.h"
#include "Client/Actor/ActorClasses.h"
#include "Client/GameState/GameStateTask.h"

#include <algorithm>

namespace {

constexpr int32_t kListCapacity = 4000;

// The count of a decoded list stays within the record's capacity.
template <uint8_t I>
S_ACTOR_ID_LIST IdList(const S_NTF_153_ID_LIST<I>& notice)
{
    S_ACTOR_ID_LIST list;
    // A negative count becomes 0 and one of 5000 becomes 4000.
    list.nCount = notice.actorIds.count < 0 ? 0 : std::min<int32_t>(notice.actorIds.count, kListCapacity);
    // No ids are copied here: the list borrows the notice's values and must not outlive them.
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

int CCategory153Handler::Handle(CGameStateTask& gameState, const S_NTF_153_5& notice)
{
    // The flag and value that bits 12 and 7 of an object's details set.
    CActor* actor = gameState.FindActor(static_cast<uint32_t>(notice.actorId));
    // Actors the cast refuses keep their fields, and the record still counts as taken.
    if (CActiveActor* active = actor ? AsActorKindsExcept5_8_11_12(actor) : nullptr) {
        active->m_nConditionsKnown = 1;
        active->m_nConditionsChanged = 1;
        active->m_nGauge1 = notice.value;
    }
    return 1;
}

int CCategory153Handler::Handle(CGameStateTask& gameState, const S_NTF_153_6& notice)
{
    if (CActor* actor = gameState.FindActor(static_cast<uint32_t>(notice.actorId)))
        actor->ApplyObjectState(notice);
    return 1;
}
