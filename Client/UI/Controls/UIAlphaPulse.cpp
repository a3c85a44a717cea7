/*
 * Moves a byte value from one bound towards the other by a share of the frame time, then turns
 * round or starts again. Step builds on the value the last call left, and the bounds trade places
 * on each turn when looping.
 */
#include "Client/UI/Controls/UIAlphaPulse.h"

#include "Client/Base/GameClock.h"

CUIAlphaPulse g_UIHighlightPulse(64, 200, 1.0f, 1);

CUIAlphaPulse::CUIAlphaPulse(uint8_t from, uint8_t to, float duration, uint32_t loop)
    : m_uFrom(from), m_uTo(to), m_fDuration(duration > 0.0f ? duration : 1.0f), m_uCurrent(255), m_uLoop(loop)
{
}

void CUIAlphaPulse::Reset()
{
    m_uFrom = 0;
    m_uTo = 255;
    m_uCurrent = 255;
    m_fDuration = 1.0f;
    m_uLoop = 0;
}

void CUIAlphaPulse::Set(uint8_t from, uint8_t to, float duration, uint32_t loop)
{
    m_uFrom = from;
    m_uTo = to;
    m_fDuration = duration > 0.0f ? duration : 1.0f;
    m_uLoop = loop;
}

uint8_t CUIAlphaPulse::Step()
{
    return Step(g_afFrameDelta[0]);
}

uint8_t CUIAlphaPulse::Step(float frameDelta)
{
    // With 64 to 200 in 1 s, a delta of 0.1 adds 13.6, so 100 becomes 113.
    float v = (static_cast<float>(m_uTo) - static_cast<float>(m_uFrom)) * frameDelta / m_fDuration +
              static_cast<float>(m_uCurrent);
    if (v < 0.0f)
        v = 0.0f;
    if (v > 255.0f)
        v = 255.0f;
    // Equal bounds never count as reached, so the value then stays where it is.
    const bool bReached = (m_uFrom < m_uTo && v >= m_uTo) || (m_uFrom > m_uTo && v <= m_uTo);
    if (bReached) {
        if (m_uLoop != 0) {
            const uint8_t uOldTarget = m_uTo;
            m_uTo = m_uFrom;
            m_uFrom = uOldTarget;
            // Lands exactly on the bound just reached: a start at 255 with bounds 64 and 200 gives
            // 200, then falls.
            v = m_uFrom;
        } else {
            v = m_uFrom;
        }
    }
    // Truncation drops the fraction both ways, so a ramp falls a little faster than it rises.
    m_uCurrent = static_cast<uint8_t>(v);
    return m_uCurrent;
}
