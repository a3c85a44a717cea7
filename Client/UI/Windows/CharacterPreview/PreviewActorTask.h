#pragma once
// The base of the character scenes' child tasks: each keeps one preview actor, plays its idle
// motion at random times and removes the actor when the task goes.
#include "Client/Base/DelayedMessageTask.h"
#include "Client/Base/StateTask.h"

class CPreviewActorTask : public CStateTask {
public:
    // The idle motion plays at 5 to 15 seconds after set-up and after each motion.
    static constexpr float kIdleMinSeconds = 5.0f;
    static constexpr float kIdleSpanSeconds = 10.0f;
    enum : int32_t { PREVIEW_OP_IDLE_MOTION = 0 };

    CPreviewActorTask(int32_t classCode, int32_t id) : CStateTask(classCode, id) {}

    void OnDestroy() override;
    // Kind 0: state 0 and the idle timer started; kind 3 sub-id 0: the idle motion of word 0
    // played (words 1 and 2 its arguments) and the timer started again.
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    virtual uint32_t GetActorId() const = 0;
    // 0: the actor has no idle motion.
    virtual int32_t GetIdleMotion() { return 0; }

    bool HasIdleTimer() const { return m_hIdleTimer != nullptr; }

protected:
    void StartIdleTimer();
    void CancelIdleTimer();

    CDelayedMessageTask::Handle m_hIdleTimer = nullptr;
};
