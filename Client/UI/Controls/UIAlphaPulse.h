#pragma once
// A byte value that ramps from one value to another over a time, back and forth or restarting:
// the alpha of pulsing highlights (glow frames, carets, message-box buttons).
#include <cstdint>

class CUIAlphaPulse {
public:
    CUIAlphaPulse(uint8_t from, uint8_t to, float duration, uint32_t loop);

    // from 0, to 255, current 255, duration 1.0, no loop.
    void Reset();
    // Keeps the current value; a duration of 0 or below becomes 1.0.
    void Set(uint8_t from, uint8_t to, float duration, uint32_t loop);
    // Advances by this frame's delta (call once per frame) and returns the current value.
    uint8_t Step();
    uint8_t Step(float frameDelta);
    // The colour with the current value as its alpha byte.
    uint32_t ApplyToColour(uint32_t rgb) const { return (static_cast<uint32_t>(m_uCurrent) << 24) | (rgb & 0x00FFFFFFu); }

    uint8_t GetCurrent() const { return m_uCurrent; }
    uint8_t GetFrom() const { return m_uFrom; }
    uint8_t GetTo() const { return m_uTo; }
    float GetDuration() const { return m_fDuration; }
    uint32_t GetLoop() const { return m_uLoop; }

private:
    uint8_t m_uFrom;
    uint8_t m_uTo;
    float m_fDuration;
    uint8_t m_uCurrent;
    uint32_t m_uLoop;
};

// The shared highlight pulse of glow frames (64 to 200 and back, one second each way); the draw
// walk of the element tree steps it once per drawn frame.
extern CUIAlphaPulse g_UIHighlightPulse;
