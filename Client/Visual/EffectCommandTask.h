#pragma once
// The effect-command task (4, 5), a child of the graphics task. Only the commands of the
// benchmark run's world entry are built: 11 (the start marker: the player control is switched
// off and command 12 follows after the fade-in's 1.2 seconds), 12 (the replay files are preloaded
// and event (7, 27) starts the world entry) and 13 (subscribed to event (12, 3): the world entry
// gets its command 9 when the 2.5-second fade-out ends, and the run's scene script starts). The
// fades draw nothing; they are delayed task messages.
#include "Client/StateTask.h"

class CEffectCommandTask : public CStateTask {
public:
    static constexpr float kFadeInDelay = 1.2f;
    static constexpr float kFadeOutSeconds = 2.5f;

    CEffectCommandTask();

    void UpdateState() override {}
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    // Subscribes the task's messages under event group 12 at the task-tree build.
    static void SubscribeEvents();
};

extern CEffectCommandTask g_EffectCommandTask;
