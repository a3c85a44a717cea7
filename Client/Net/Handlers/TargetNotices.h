#pragma once
// The server's target notices (category 143, ids 1, 40 and 41): the current target set, fixed
// and let go, each announced on the event bus (group 23: 15 set, 16 cleared).
#include <cstdint>

#include "Client/Net/Handlers/OfferNotices.h"
#include "Client/Net/Messages/Category143.h"

class CGameStateTask;
struct S_TARGET;

struct CCategory143Handler
{
    static int Handle(CGameStateTask& gameState, const S_NTF_143_1& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_143_40& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_143_41& notice);
    static int Handle(CGameStateTask& g, const S_NTF_143_22& n) { return COfferNotices::Handle(g, n); }
    static int Handle(CGameStateTask& g, const S_NTF_143_23& n) { return COfferNotices::Handle(g, n); }
    static int Handle(CGameStateTask& g, const S_NTF_143_29& n) { return COfferNotices::Handle(g, n); }
    static int Handle(CGameStateTask& g, const S_NTF_143_30& n) { return COfferNotices::Handle(g, n); }
};

// The target's position from its actor and its horizontal distance from the own player's actor
// (the distance stays without the own actor, both stay without the target's actor).
void UpdateTargetDistance(const CGameStateTask& gameState, S_TARGET& target);

constexpr uint32_t kTargetEventGroup = 23;
constexpr uint32_t kTargetSetEvent = 15;
constexpr uint32_t kTargetClearedEvent = 16;
