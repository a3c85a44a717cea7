#pragma once
// The server's category-143 notices. On their own: the current target set with its status
// values, fixed and let go (1, 40, 41), an attack stopped (3), the own action target cleared
// (4), an actor's line (14), an actor's item gain (32), a signal (37), a call on a party member's
// target (39), a server text (45) and the item offer (22, 23, 29, 30). As packed-run items, what actors do to each other: strikes
// (51, 62), defeats (52), money (53), poses (54, 55), skill results and effects (56 to 59), scene
// plays (60), a kind-3 character's effect (61) and a combat signal (63). Most announce themselves
// on the event bus (group 23). Aspect file: TargetNotices_Combat.cpp (51 to 63).
#include <cstdint>

#include "Client/Net/Handlers/HandlerContext.h"
#include "Client/Net/Handlers/TargetsSkills/OfferNotices.h"
#include "Client/Net/Messages/Category143.h"
#include "Client/Net/Messages/Category143Items.h"

class CActiveActor;
class CGameStateTask;
struct S_TARGET;

// The rows that work on the game state alone.
struct CCategory143Handler
{
    static int Handle(CGameStateTask& gameState, const S_NTF_143_1& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_143_3& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_143_4& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_143_32& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_143_37& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_143_39& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_143_40& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_143_41& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_143_45& notice);
    // The item offer (OfferNotices.cpp).
    static int Handle(CGameStateTask& g, const S_NTF_143_22& n) { return COfferNotices::Handle(g, n); }
    static int Handle(CGameStateTask& g, const S_NTF_143_23& n) { return COfferNotices::Handle(g, n); }
    static int Handle(CGameStateTask& g, const S_NTF_143_29& n) { return COfferNotices::Handle(g, n); }
    static int Handle(CGameStateTask& g, const S_NTF_143_30& n) { return COfferNotices::Handle(g, n); }
    static int Handle(CGameStateTask& g, const S_NTF_143_71& n) { return COfferNotices::Handle(g, n); }

    // TargetNotices_Combat.cpp
    static int Handle(CGameStateTask& gameState, const S_NTF_143_51& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_143_52& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_143_53& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_143_54& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_143_55& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_143_56& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_143_57& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_143_58& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_143_59& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_143_61& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_143_62& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_143_63& notice);
};

// The category's row in the handler table: the two notices that fill the current chat line take
// the handler context, every other one goes to the game-state rows above; nothing is taken
// without a game state.
struct CCategory143Notices
{
    template <class R>
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED&, R& notice)
    {
        return context.pGameState ? CCategory143Handler::Handle(*context.pGameState, notice) : 0;
    }
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_143_14& notice);
    static int Handle(S_HANDLER_CONTEXT& context, const S_RECEIVED& received, S_NTF_143_60& notice);
};

// The target's position from its actor and its horizontal distance from the own player's actor
// (the distance stays without the own actor, both stay without the target's actor).
void UpdateTargetDistance(const CGameStateTask& gameState, S_TARGET& target);

// The actor a 16-bit index of a notice names (the replayed player standing for the own player),
// narrowed to the actors with gauges and conditions; null when the index names none.
CActiveActor* FindIndexedActor(const CGameStateTask& gameState, int16_t index);
