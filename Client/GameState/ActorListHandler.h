#pragma once
// The category-153 notices of the actor lists: an actor registered under an index (1), removed
// (2), the actors shown (3) and hidden (4). The carriers' notices come with the carriers.
#include "Client/Net/Messages/MsgHeader.h"

class CGameStateTask;

// 1 for the ids above (and for a record of another category), 0 for other ids.
int HandleCategory153(CGameStateTask& gameState, int category, int id, int status, S_MSG_HEADER* record);
