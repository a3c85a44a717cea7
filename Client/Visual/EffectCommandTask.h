#pragma once
// The effect-command task's start-up call.
#include "Shared/StandIn.h"

class CEffectCommandTask {
public:
    // Subscribes the task's messages under event group 12 at the task-tree build.
    static void SubscribeEvents()
    {
        CALYXO_STAND_IN("effect-command task: no effects, nothing is subscribed (no fades, no scene script start)");
    }
};
