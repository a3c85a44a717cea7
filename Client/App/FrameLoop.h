#pragma once
// The timing of the main loop, apart from the message loop that drives it: the frame tick
// (heartbeat and fixed-interval network steps with catch-up) and the frame step (pacing,
// GPU throttling, present, cache timers, task update, render, sound service). The application
// owns one and answers its host calls; tests drive it with a manual clock.
#include <cstdint>

#include "Client/Base/GameClock.h"

class ILoopHost {
public:
    virtual ~ILoopHost() = default;
    // Frame tick.
    virtual bool IsConnected() { return false; }
    virtual void SendHeartbeat() {}
    virtual void FlushConnection() {}
    virtual void PollConnection(uint32_t count) {}
    virtual bool HasUrgentSend() { return false; }
    virtual void ReapWebFetches() {}
    // Frame step.
    virtual bool IsMainWindowActive() { return true; }
    virtual bool IsGpuIdle() { return true; }
    // The GPU did not report the frame before as done within the wait limit: whatever was
    // waited on is given up before the frame goes on.
    virtual void AbandonGpuWait() {}
    virtual void Present() {}
    virtual void UpdateCacheTimers(float seconds) {}
    virtual bool IsBenchmarkFinished() { return false; }
    virtual void UpdateTasks(float seconds) {}
    virtual void RenderScene() {}
    virtual void StepSound() {}
};

class CFrameLoop {
public:
    CFrameLoop(IClockSource& clock, ILoopHost& host) : m_Clock(clock), m_Host(host) {}

    // Samples the clock into the application's last sample and answers it.
    uint32_t SampleClock();

    // Frame stepping: interval 0 switches it off; the last step time becomes now.
    void SetFrameInterval(uint32_t ms);
    // Arms frame stepping and the network step (once the game set-up has succeeded).
    void ArmLoopTimers(uint32_t frameMs, uint32_t networkStepMs);
    void ArmHeartbeat(uint32_t heartbeatMs);

    void FrameTick();
    // 0 while frame stepping is off, else 1 (whether or not a frame ran).
    int StepFrame();

    // The network step interval, suspended (0) while the file loader drains.
    uint32_t GetNetworkStepInterval() const { return m_nNetworkStepInterval; }
    void SetNetworkStepInterval(uint32_t ms) { m_nNetworkStepInterval = ms; }
    uint32_t GetFrameInterval() const { return m_nFrameInterval; }
    uint32_t GetLastFrameTime() const { return m_nLastFrame; }
    uint32_t GetLastNetworkStep() const { return m_nLastNetworkStep; }
    void SetLastNetworkStep(uint32_t ms) { m_nLastNetworkStep = ms; }
    uint32_t GetLastHeartbeat() const { return m_nLastHeartbeat; }

    // While the main window is not the active one, frames come this many times less often.
    static constexpr uint32_t kInactiveFactor = 8;
    // The longest a frame waits for the GPU to finish the frame before it (counted from the last
    // frame step): a signal that never comes (an event query issued before a reset or on a lost
    // device) must not stop the picture for good.
    static constexpr uint32_t kGpuWaitLimitMs = 2000;

private:
    IClockSource& m_Clock;
    ILoopHost& m_Host;
    uint32_t m_nFrameInterval = 0;
    uint32_t m_nLastFrame = 0;
    uint32_t m_nNetworkStepInterval = 0;
    uint32_t m_nLastNetworkStep = 0;
    uint32_t m_nHeartbeatInterval = 0;
    uint32_t m_nLastHeartbeat = 0;
};
