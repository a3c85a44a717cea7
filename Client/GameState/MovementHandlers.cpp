/*
 * Passes movement replies and notices on to the player controller of the game state. The record's
 * type selects the overload, and each overload makes one controller call with the record unchanged
 * and then returns 1. Nothing is tested or stored on the way, so any rule about actors, positions
 * or serials has to be kept by the controller.
 */
#include "Client/GameState/MovementHandlers.h"

#include "Client/GameState/GameStateTask.h"

namespace {

// Asked from the game state on each call, so no handler keeps a reference that could outlive it.
CPlayerController& Controller(CGameStateTask& gameState)
{
    return gameState.GetPlayerController();
}

} // namespace

int CCategory6Handler::Handle(CGameStateTask& gameState, const S_RES_6_26& reply)
{
    Controller(gameState).ApplyRelativePositionReply(reply);
    // The 1 is fixed and does not tell the caller whether the controller could use the reply.
    return 1;
}

int CCategory6Handler::Handle(CGameStateTask& gameState, const S_RES_6_48& reply)
{
    Controller(gameState).ApplyAbsolutePositionReply(reply);
    return 1;
}

int CCategory6Handler::Handle(CGameStateTask& gameState, const S_RES_6_128& reply)
{
    Controller(gameState).ApplyPathReply(reply);
    return 1;
}

// Has a name of its own because it takes a bare serial instead of a record. None of the apply
// methods above runs, so no reply data reaches the controller.
int CCategory6Handler::DropReply(CGameStateTask& gameState, uint16_t serial)
{
    Controller(gameState).DropMoveReply(serial);
    return 1;
}

// The notice is handed over whole: finding the actor it speaks of is left to the controller.
int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_1& notice)
{
    Controller(gameState).TurnActor(notice);
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_2& notice)
{
    Controller(gameState).SetActorReference(notice);
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_3& notice)
{
    Controller(gameState).PlaceActor(notice);
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_7& notice)
{
    Controller(gameState).MoveActorTo(notice);
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_8& notice)
{
    Controller(gameState).SlideActorTo(notice);
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_9& notice)
{
    Controller(gameState).RunActorTo(notice);
    return 1;
}

// Notices 10 to 14 each have their own record type and controller method, so one can be changed
// without touching the others.
int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_10& notice)
{
    Controller(gameState).ApplyStep10(notice);
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_11& notice)
{
    Controller(gameState).ApplyStep11(notice);
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_12& notice)
{
    Controller(gameState).ApplyStep12(notice);
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_13& notice)
{
    Controller(gameState).ApplyStep13(notice);
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_14& notice)
{
    Controller(gameState).ApplyStep14(notice);
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_15& notice)
{
    Controller(gameState).ApplyActorTowardActor(notice);
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_16& notice)
{
    Controller(gameState).ApplyActorMove16(notice);
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_17& notice)
{
    Controller(gameState).ApplyActorStep17(notice);
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_22& notice)
{
    Controller(gameState).SetActorPosition(notice);
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_25& notice)
{
    Controller(gameState).SetActorRate(notice);
    return 1;
}

int CCategory133Handler::Handle(CGameStateTask& gameState, const S_NTF_133_130& notice)
{
    Controller(gameState).SetActorFollowTarget(notice);
    return 1;
}
