/*
 * Declares a kept state task with the id (13, 0) whose update does nothing and whose message
 * handler answers 1 to each message it gets.
 */
#pragma once
// The scene-event task (13, 0) with the reset the root task calls.
#include "Client/StateTask.h"
#include "Shared/StandIn.h"

class CSceneEventTask : public CStateTask {
public:
    CSceneEventTask() : CStateTask(13, 0)
    {
        SetFlags(TASK_FLAG_KEPT);
        SetPriority(1005);
    }
    void UpdateState() override {}
    int HandleMessage(const S_TASK_MESSAGE& msg) override
    {
        CALYXO_STAND_IN("scene-event task: no timed scene events, its messages are accepted and dropped");
        return 1;
    }
    static void Reset() { CALYXO_STAND_IN("scene-event task: no scene events to reset"); }
};

// Being inline, this is one object shared by all sources that include the header.
inline CSceneEventTask g_SceneEventTask;
