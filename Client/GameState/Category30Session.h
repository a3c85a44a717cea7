#pragma once
// The category-30 session: whether one is open, its mode, its counters and its subject.
#include "Client/GameState/FeatureState.h"

#include <cstdint>

class CCategory30Session : public CFeatureState {
public:
    explicit CCategory30Session(CFeatureStates& owner) : CFeatureState(owner) {}

    // Closes an open session: state 0, mode 2, counters 0.
    void Clear() override;

    int32_t m_nState = 0;   // 0 idle, 1 open, 2 an object's state effect runs for the subject
    int32_t m_nMode = 0;
    int32_t m_anCounters[3] = {};
    int32_t m_nSubjectId = 0;
};
