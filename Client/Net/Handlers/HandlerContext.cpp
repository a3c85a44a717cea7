/*
 * Lets handlers use the context without checking its pointers: a missing host is replaced by one
 * that does nothing, a missing store makes completion a no-op, and a missing game state or player
 * gives null.
 */
#include "Client/Net/Handlers/HandlerContext.h"

#include "Client/Actor/ActorClasses.h"
#include "Client/Actor/ActorIds.h"
#include "Client/Net/PendingRequests.h"
#include "Client/GameState/GameStateTask.h"

namespace {
// Needed as a class of its own because the interface's destructor is protected. It holds no state,
// so one instance serves every context.
class CNoMessageHandlerHost : public IMessageHandlerHost {
};
CNoMessageHandlerHost s_NoHost;
} // namespace

IMessageHandlerHost& S_HANDLER_CONTEXT::Host() const
{
    return pHost ? *pHost : s_NoHost;
}

void S_HANDLER_CONTEXT::Complete(uint16_t serial, int32_t result) const
{
    if (pPending)
        pPending->Complete(serial, result);
}

CCharacter* S_HANDLER_CONTEXT::OwnCharacter() const
{
    CActor* own = pGameState ? pGameState->GetPlayer() : nullptr;
    return own ? AsCharacter(own) : nullptr;
}

CPlayerCharacter* S_HANDLER_CONTEXT::OwnPlayerCharacter() const
{
    CActor* own = pGameState ? pGameState->GetPlayer() : nullptr;
    return own ? AsPlayerCharacter(own) : nullptr;
}

CLocalPlayer* S_HANDLER_CONTEXT::OwnLocalPlayer() const
{
    CActor* own = pGameState ? pGameState->GetPlayer() : nullptr;
    return own ? AsLocalPlayer(own) : nullptr;
}
