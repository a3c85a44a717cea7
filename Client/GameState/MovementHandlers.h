#pragma once
// The category handlers of the movement records: replies of category 6 and notices of category
// 133 (the stand-alone ones and the packed-run items alike). Each returns 1 when it took the
// record and 0 for an id it does not know.
#include "Client/Net/Messages/MsgHeader.h"

class CGameStateTask;

int HandleCategory6(CGameStateTask& gameState, int category, int id, int status, S_MSG_HEADER* record);
int HandleCategory133(CGameStateTask& gameState, int category, int id, int status, S_MSG_HEADER* record);
