#pragma once
// A linear fade over a duration, advanced by the caller's time steps.
class CFadeTimer {
public:
    // Starts a fade from `from` to `to` over `duration` seconds.
    void Start(float duration, float from, float to)
    {
        m_fDuration = duration;
        m_fElapsed = 0.0f;
        m_fProgress = 0.0f;
        m_fFrom = from;
        m_fTo = to;
        m_bActive = true;
    }
    // 0 while inactive. Otherwise progress := elapsed / duration measured before dt is added,
    // then elapsed += dt; once elapsed reaches the duration the fade ends at progress 1.
    // Answers 1 on every call made while the fade was running.
    int Advance(float dt)
    {
        if (!m_bActive)
            return 0;
        m_fProgress = m_fDuration > 0.0f ? m_fElapsed / m_fDuration : 1.0f;
        m_fElapsed += dt;
        if (m_fElapsed >= m_fDuration) {
            m_fProgress = 1.0f;
            m_bActive = false;
        }
        return 1;
    }
    // Ends the fade where it is (progress 1).
    void Finish()
    {
        m_fProgress = 1.0f;
        m_bActive = false;
    }
    float GetValue() const { return (1.0f - m_fProgress) * m_fFrom + m_fProgress * m_fTo; }
    float GetProgress() const { return m_fProgress; }
    float GetTo() const { return m_fTo; }
    bool IsActive() const { return m_bActive; }

private:
    float m_fDuration = 1.0f;
    float m_fElapsed = 0.0f;
    float m_fProgress = 0.0f;
    float m_fFrom = 0.0f;
    float m_fTo = 1.0f;
    bool m_bActive = false;
};
