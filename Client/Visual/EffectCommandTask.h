#pragma once
// STAND-IN for the effect-command task's start-up call; the visual-effects subsystem replaces it.

class CEffectCommandTask {
public:
    // Subscribes the task's messages under event group 12 at the task-tree build.
    static void SubscribeEvents() {}
};
