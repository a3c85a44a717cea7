#pragma once
// The game clock (milliseconds from timeGetTime with a raised timer resolution), the last clock
// sample that every part reads, and the frame delta written once per task update.
#include <cstdint>

// [0] the frame delta in seconds, [1] the same in 1/60-second units.
extern float g_afFrameDelta[2];

// b - a, and one less when the counter wrapped between them (b < a).
inline uint32_t ElapsedMs(uint32_t a, uint32_t b)
{
    const uint32_t d = b - a;
    return b < a ? d - 1 : d;
}

// The application's last clock sample.
uint32_t GetAppTimeMs();
void SetAppTimeMs(uint32_t ms);

void StoreFrameDelta(float seconds);

// Where the loop takes its time from; the program uses the game clock, tests a manual one.
class IClockSource {
public:
    virtual ~IClockSource() = default;
    virtual uint32_t NowMs() = 0;
};

class CGameClock : public IClockSource {
public:
    // Raises the timer resolution to the smallest period the system offers.
    CGameClock();
    // Restores the resolution raised at construction.
    ~CGameClock() override;
    CGameClock(const CGameClock&) = delete;
    CGameClock& operator=(const CGameClock&) = delete;

    uint32_t Sample();
    uint32_t NowMs() override { return Sample(); }

private:
    uint32_t m_nPeriod = 0;
};
