#pragma once
// The category-153 notices of the actor lists: an actor registered under an index (1), removed
// (2), the actors shown (3) and hidden (4), an object's state (6) and an actor's side (18). The
// carriers' notices come with the carriers. One Handle per record type; each returns 1, the
// record taken.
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
    // An actor's side value, relation code and side number (ActorSideNotice.cpp).
    static int Handle(CGameStateTask& gameState, const S_NTF_153_18& notice);
};
