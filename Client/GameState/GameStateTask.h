#pragma once
// STAND-IN for the game-state task (2, 0): the static task the task-tree build adds, with the
// calls the application core makes. The client game-state subsystem replaces this header.
#include "Client/StateTask.h"

class CGameStateTask : public CStateTask {
public:
    CGameStateTask() : CStateTask(2, 0)
    {
        SetFlags(TASK_FLAG_KEPT);
        SetPriority(1002);
    }
    void UpdateState() override {}
    int HandleMessage(const S_TASK_MESSAGE& msg) override { return 1; }
    void SubscribeEvents() {}
    void ClearGameState() {}
};

inline CGameStateTask g_GameStateTask;
