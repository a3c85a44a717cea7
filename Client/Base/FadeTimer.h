#pragma once
// A timed transition over a duration, advanced by the caller's time steps. Its users read the
// progress (0..1) and interpolate their own end points, or keep the end points here
// (Start with from and to, GetValue). A timer may hold a task message that is posted once, in
// the step in which the timer ends.
#include "Client/Base/TaskMessage.h"

class CFadeTimer {
public:
    // Starts a fade from `from` to `to` over `duration` seconds.
    void Start(float duration, float from, float to)
    {
        m_fDuration = duration;
        m_fFrom = from;
        m_fTo = to;
        Restart();
    }
    // Starts again with the duration the owner set, holding a copy of `completion` (a target
    // class code of 0 holds none).
    void Start(const S_TASK_MESSAGE& completion)
    {
        m_Completion = completion;
        Restart();
    }
    // Starts again keeping the duration and any completion message still held.
    void Restart()
    {
        m_fElapsed = 0.0f;
        m_fProgress = 0.0f;
        m_bActive = true;
    }
    // 0 while inactive. Otherwise progress := elapsed / duration measured before dt is added,
    // then elapsed += dt; once elapsed reaches the duration the fade ends at progress 1 and a
    // held completion message is posted and cleared. A duration of 0 or less ends the timer in
    // its first step with progress 1 (no division by it). Answers 1 on every call made while
    // the fade was running.
    int Advance(float dt)
    {
        if (!m_bActive)
            return 0;
        m_fProgress = m_fDuration > 0.0f ? m_fElapsed / m_fDuration : 1.0f;
        m_fElapsed += dt;
        if (m_fDuration <= m_fElapsed) {
            m_fProgress = 1.0f;
            m_bActive = false;
            if (m_Completion.nClassCode != kTaskClassNone) {
                const S_TASK_MESSAGE done = m_Completion;
                m_Completion = S_TASK_MESSAGE();
                PostTaskMessage(done);
            }
        }
        return 1;
    }
    // Ends the fade where it is (progress 1).
    void Finish()
    {
        m_fProgress = 1.0f;
        m_bActive = false;
    }
    // Ends the fade as if it had run out (elapsed = duration, progress 1) without posting the
    // completion message it holds.
    void Complete()
    {
        m_fElapsed = m_fDuration;
        Finish();
    }
    void SetDuration(float seconds) { m_fDuration = seconds; }
    float GetDuration() const { return m_fDuration; }
    float GetElapsed() const { return m_fElapsed; }
    float GetValue() const { return (1.0f - m_fProgress) * m_fFrom + m_fProgress * m_fTo; }
    float GetProgress() const { return m_fProgress; }
    float GetTo() const { return m_fTo; }
    bool IsActive() const { return m_bActive; }
    const S_TASK_MESSAGE& GetCompletion() const { return m_Completion; }
    // Sets the state as a whole (construction values of the owners).
    void Set(float duration, float progress, float elapsed, bool active)
    {
        m_fDuration = duration;
        m_fProgress = progress;
        m_fElapsed = elapsed;
        m_bActive = active;
    }

private:
    S_TASK_MESSAGE m_Completion;
    float m_fDuration = 1.0f;
    float m_fElapsed = 0.0f;
    float m_fProgress = 0.0f;
    float m_fFrom = 0.0f;
    float m_fTo = 1.0f;
    bool m_bActive = false;
};
