#include "Client/GameState/MovementHandlers.h"

#include "Client/GameState/GameStateTask.h"
#include "Client/Net/Messages/Category133.h"
#include "Client/Net/Messages/Category6.h"

namespace {

template <class R>
const R& As(const S_MSG_HEADER* record)
{
    return *static_cast<const R*>(record);
}

} // namespace

// Replies whose requests ask nothing back release their pending record too, so the table does
// not fill with requests that are never answered otherwise.
int HandleCategory6(CGameStateTask& gameState, int, int id, int, S_MSG_HEADER* record)
{
    const bool headerOnly = id == 1 || id == 2 || id == 3 || id == 10 || (id >= 12 && id <= 22) || id == 30 ||
                            (id >= 36 && id <= 47);
    if (!headerOnly && id != 26 && id != 48 && id != 128)
        return 0;
    if (!record)
        return 1;
    CPlayerController& controller = gameState.GetPlayerController();
    switch (id) {
    case 26: controller.ApplyRelativePositionReply(As<S_RES_6_26>(record)); break;
    case 48: controller.ApplyAbsolutePositionReply(As<S_RES_6_48>(record)); break;
    case 128: controller.ApplyPathReply(As<S_RES_6_128>(record)); break;
    default: controller.DropMoveReply(record->serial); break;
    }
    return 1;
}

int HandleCategory133(CGameStateTask& gameState, int, int id, int, S_MSG_HEADER* record)
{
    if (id == 18)
        return 1;   // accepted, no action
    const bool known = (id >= 1 && id <= 32) || id == 128 || id == 129 || id == 130;
    if (!known || !record)
        return 0;
    CPlayerController& c = gameState.GetPlayerController();
    switch (id) {
    case 1: c.TurnActor(As<S_NTF_133_1>(record)); break;
    case 2: c.SetActorReference(As<S_NTF_133_2>(record)); break;
    case 3: c.PlaceActor(As<S_NTF_133_3>(record)); break;
    case 7: c.MoveActorTo(As<S_NTF_133_7>(record)); break;
    case 8: c.SlideActorTo(As<S_NTF_133_8>(record)); break;
    case 9: c.RunActorTo(As<S_NTF_133_9>(record)); break;
    case 10: c.ApplyStep10(As<S_NTF_133_10>(record)); break;
    case 11: c.ApplyStep11(As<S_NTF_133_11>(record)); break;
    case 12: c.ApplyStep12(As<S_NTF_133_12>(record)); break;
    case 13: c.ApplyStep13(As<S_NTF_133_13>(record)); break;
    case 14: c.ApplyStep14(As<S_NTF_133_14>(record)); break;
    case 15: c.ApplyActorTowardActor(As<S_NTF_133_15>(record)); break;
    case 16: c.ApplyActorMove16(As<S_NTF_133_16>(record)); break;
    case 17: c.ApplyActorStep17(As<S_NTF_133_17>(record)); break;
    case 22: c.SetActorPosition(As<S_NTF_133_22>(record)); break;
    case 25: c.SetActorRate(As<S_NTF_133_25>(record)); break;
    case 130: c.SetActorFollowTarget(As<S_NTF_133_130>(record)); break;
    default: break;   // the own player's controls and paths: accepted, applied with the player control
    }
    return 1;
}
