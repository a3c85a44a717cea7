#pragma once
// The world-entry task (3, 0) as the start-up and the root task call it.
#include "Client/StateTask.h"
#include "Shared/StandIn.h"

class CWorldEntryTask : public CStateTask {
public:
    CWorldEntryTask() : CStateTask(3, 0)
    {
        SetFlags(TASK_FLAG_KEPT);
        SetPriority(1003);
    }
    void UpdateState() override {}
    int HandleMessage(const S_TASK_MESSAGE& msg) override
    {
        CALYXO_STAND_IN("world-entry task: no world entry, its messages are accepted and dropped");
        return 1;
    }
};

inline CWorldEntryTask g_WorldEntryTask;
