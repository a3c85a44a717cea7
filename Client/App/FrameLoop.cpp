/*
 * Paces the program with a millisecond clock in two separate steps. FrameTick sends heartbeats and
 * polls the network, while StepFrame presents, updates the tasks, renders and steps the sound.
 * Each measures from its own last time and does nothing while its interval is 0.
 */
#include "Client/App/FrameLoop.h"

uint32_t CFrameLoop::SampleClock()
{
    const uint32_t now = m_Clock.NowMs();
    SetAppTimeMs(now);
    return now;
}

void CFrameLoop::SetFrameInterval(uint32_t ms)
{
    m_nFrameInterval = ms;
    m_nLastFrame = m_Clock.NowMs();
}

void CFrameLoop::ArmLoopTimers(uint32_t frameMs, uint32_t networkStepMs)
{
    SetFrameInterval(frameMs);
    m_nNetworkStepInterval = networkStepMs;
    m_nLastNetworkStep = GetAppTimeMs();
}

void CFrameLoop::ArmHeartbeat(uint32_t heartbeatMs)
{
    m_nHeartbeatInterval = heartbeatMs;
    m_nLastHeartbeat = GetAppTimeMs();
}

void CFrameLoop::FrameTick()
{
    if (m_nNetworkStepInterval == 0)
        return;
    const uint32_t now = SampleClock();

    if (m_Host.IsConnected() && m_nHeartbeatInterval != 0 &&
        ElapsedMs(m_nLastHeartbeat, now) >= m_nHeartbeatInterval) {
        m_nLastHeartbeat = now;
        m_Host.SendHeartbeat();
    }

    const uint32_t e = ElapsedMs(m_nLastNetworkStep, now);
    const uint32_t s = m_nNetworkStepInterval;
    if (e >= s) {
        // Every elapsed step is caught up in one poll; the remainder below s carries over.
        const uint32_t n = e / s;
        // With s = 50 and e = 120, n is 2 and the mark moves by 100, leaving 20 for the next step.
        const uint32_t advance = n * s;
        // With old = 0xFFFFFFF0 and an advance of 0x20, the sum wraps to 0x10 and ends as 0x11.
        const uint32_t old = m_nLastNetworkStep;
        m_nLastNetworkStep = old + advance;
        if (advance >= 0xFFFFFFFFu - old)
            ++m_nLastNetworkStep; // the sum wrapped: matches the one-less rule of ElapsedMs
        m_Host.FlushConnection();
        m_Host.PollConnection(n);
    } else if (m_Host.HasUrgentSend()) {
        // An early poll starts a full new interval.
        m_nLastNetworkStep = now;
        m_Host.FlushConnection();
        m_Host.PollConnection(1);
    }
    m_Host.ReapWebFetches();
}

int CFrameLoop::StepFrame()
{
    if (m_nFrameInterval == 0)
        return 0;
    const uint32_t now = SampleClock();
    const uint32_t e = ElapsedMs(m_nLastFrame, now);
    uint32_t interval = m_nFrameInterval;
    if (!m_Host.IsMainWindowActive())
        interval *= kInactiveFactor;
    if (e < interval)
        return 1;
    if (!m_Host.IsGpuIdle()) {
        if (e < kGpuWaitLimitMs)
            return 1; // retried in the next idle phase; the last frame time stays
        m_Host.AbandonGpuWait();
    }
    m_nLastFrame = now;
    m_Host.Present();
    const float seconds = static_cast<float>(e) / 1000.0f;
    m_Host.UpdateCacheTimers(seconds);
    // After the finish the tasks stand still, while the cache timers above keep real time.
    const float dt = m_Host.IsBenchmarkFinished() ? 0.0f : seconds;
    m_Host.UpdateTasks(dt);
    m_Host.RenderScene();
    m_Host.StepSound();
    return 1;
}
