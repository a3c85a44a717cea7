#pragma once
// The category-16 state: two flags that start at 1, three words, a 2048-byte block, a short and
// the last value.
#include "Client/GameState/FeatureState.h"

#include <cstdint>

class CCategory16State : public CFeatureState {
public:
    explicit CCategory16State(CFeatureStates& owner) : CFeatureState(owner) { Clear(); }

    void Clear() override;

    int32_t m_anOnes[2];
    int32_t m_anWords[3];
    uint8_t m_anBlock[2048];
    uint16_t m_nShort;
    int32_t m_nLast;
};
