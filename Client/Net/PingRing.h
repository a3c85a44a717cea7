#pragma once
// Five keep-alive probes: what was sent, what came back and when, for the worst delay.
#include <cstdint>

struct S_PING_RING
{
    static constexpr int kSlots = 5;
    static constexpr uint8_t kNone = 255;

    uint8_t states[kSlots];        // 0 free, 1 sent, 2 answered
    uint32_t sentValues[kSlots];
    uint32_t answerTimes[kSlots];
    uint8_t oldestPending;         // kNone when no probe waits
    uint8_t next;                  // kNone when the ring is full
    uint32_t (*clock)();

    void Clear();
    void AddProbe(uint32_t value);
    void OnAnswer(uint32_t value);
    // Milliseconds: the larger of the last completed round trip and the oldest probe's wait.
    int32_t GetWorstDelay() const;

private:
    static bool IsIndex(uint8_t i) { return i < kSlots; }
    uint32_t Now() const;
};
