/*
 * Unpacks category 153 records and passes their ids to the game state, one call per notice. The
 * category is tested first, then the id, then the record, so an unknown id gives 0 even when the
 * record is null.
 */
#include "Client/GameState/ActorListHandler.h"

#include "Client/GameState/GameStateTask.h"
#include "Client/Net/Messages/Category153.h"

#include <algorithm>

namespace {

constexpr int32_t kListCapacity = 4000;

// The count of a decoded list stays within the record's capacity.
template <class R>
S_ACTOR_ID_LIST IdList(const S_MSG_HEADER* record)
{
    const R& r = *static_cast<const R*>(record);
    S_ACTOR_ID_LIST list;
    // A count of -5 becomes 0, and 5000 becomes 4000.
    list.nCount = r.actorIds.count < 0 ? 0 : std::min<int32_t>(r.actorIds.count, kListCapacity);
    // The ids are not copied, so the record has to outlive the use of the list.
    list.pIds = r.actorIds.values;
    return list;
}

} // namespace

int HandleCategory153(CGameStateTask& gameState, int category, int id, int, S_MSG_HEADER* record)
{
    if (category != 153)
        return 1;
    if (id < 1 || id > 4)
        return 0;
    if (!record)
        return 1;
    switch (id) {
    case 1: {
        const S_NTF_153_1& r = *static_cast<const S_NTF_153_1*>(record);
        gameState.ApplyIndexEntry(r.actorId, r.index);
        break;
    }
    case 2: gameState.OnActorLeft(static_cast<const S_NTF_153_2*>(record)->actorId); break;
    case 3: gameState.AddListedActors(IdList<S_NTF_153_3>(record)); break;
    case 4: gameState.RemoveListedActors(IdList<S_NTF_153_4>(record)); break;
    default: break;
    }
    return 1;
}
