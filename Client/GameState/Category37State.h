#pragma once
// The category-37 state: a countdown that reply 37/1 or notice 156/2 starts and reply 37/3 or
// notice 156/3 stops. While it runs, the own player's frame step counts it down and fires (33, 5)
// on every step; the time may go below 0, and only a reply or a notice stops it.
#include "Client/GameState/FeatureState.h"

#include <cstdint>

class CCategory37State : public CFeatureState {
public:
    explicit CCategory37State(CFeatureStates& owner) : CFeatureState(owner) {}

    // Every field 0.
    void Clear() override;
    // Reply 37/1: the duration and the three values the request sent (the third is the timer
    // id); the remaining time restarts from the duration, (33, 5) fires and the timer runs.
    // Always true.
    bool StartFromReply(uint32_t duration, int32_t firstValue, int32_t secondValue, int32_t timerId);
    // Reply 37/3: no timer, not running.
    void StopTimer();
    // Notice 156/2: the two ids, the third value and the timer id; not running, unless a timer id
    // is given: then the remaining time restarts from the stored duration, (33, 5) fires and the
    // timer runs.
    void ApplyNotice2(int32_t firstId, int32_t secondId, int32_t thirdValue, int32_t timerId);
    // Notice 156/3: second id 0, not running, the value kept.
    void ApplyNotice3(int32_t value);
    // One frame while running: the remaining time minus the frame time, then (33, 5).
    void Tick(float seconds);

    int32_t m_nFirstId = 0;
    int32_t m_nSecondId = 0;
    int32_t m_nTimerId = 0;             // non-zero: a timer is set
    int32_t m_nSecondRequestValue = 0;
    uint32_t m_nDuration = 0;           // seconds
    int32_t m_nThirdValue = 0;
    int32_t m_nRunning = 0;
    int32_t m_nFirstRequestValue = 0;
    float m_fRemaining = 0.0f;          // seconds
    int32_t m_nLastValue = 0;
};
