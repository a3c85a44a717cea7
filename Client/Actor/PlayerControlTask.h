#pragma once
// The player-control task (11, 0), as the start-up calls it. Each frame it moves the other
// actors of the world; the start message (kind 0) is answered with 1; every other message is
// accepted and dropped.
#include "Client/Actor/ActorMovements.h"
#include "Client/Base/GameClock.h"
#include "Client/Base/StateTask.h"
#include "Shared/StandIn/StandIn.h"

class CPlayerControlTask : public CStateTask {
public:
    CPlayerControlTask() : CStateTask(kTaskPlayerControl)
    {
        SetFlags(TASK_FLAG_KEPT);
        SetPriority(1004);
    }
    void UpdateState() override { UpdateActorMovements(g_afFrameDelta[0]); }
    int HandleMessage(const S_TASK_MESSAGE& msg) override
    {
        CALYXO_STAND_IN("player-control task: no player control, its messages are accepted and dropped");
        return 1;
    }
};

inline CPlayerControlTask g_PlayerControlTask;
