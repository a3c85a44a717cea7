#pragma once
// The category-153 notices of the actor lists: an actor registered under an index (1), removed
// (2), the actors shown (3) and hidden (4), an actor's flag value (5), an object's state (6), the
// seated objects' seats and phases (8 to 17, CarrierNotices.cpp) and an actor's side (18). One
// Handle per record type; each returns 1, the record taken.
#include "Client/Net/Messages/Category153.h"

class CGameStateTask;

struct CCategory153Handler
{
    static int Handle(CGameStateTask& gameState, const S_NTF_153_1& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_153_2& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_153_3& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_153_4& notice);
    // An object's new state and variant, for the actor of the id.
    static int Handle(CGameStateTask& gameState, const S_NTF_153_6& notice);
    // An actor's flag set and value taken.
    static int Handle(CGameStateTask& gameState, const S_NTF_153_5& notice);
    // The seated objects (CarrierNotices.cpp): phase 4 (8), the own player (9) or another
    // actor (10) seated, the followed occupant (11), a seat left (12), phases 2, 3 and 1 (13 to
    // 15), a hit's effect (16) and the set-off in phase 4 (17).
    static int Handle(CGameStateTask& gameState, const S_NTF_153_8& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_153_9& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_153_10& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_153_11& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_153_12& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_153_13& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_153_14& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_153_15& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_153_16& notice);
    static int Handle(CGameStateTask& gameState, const S_NTF_153_17& notice);
    // An actor's side value, relation code and side number (ActorSideNotice.cpp).
    static int Handle(CGameStateTask& gameState, const S_NTF_153_18& notice);
};
