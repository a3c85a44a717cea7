#pragma once
// The category-33 state word.
#include "Client/GameState/FeatureState.h"

#include <cstdint>

class CCategory33State : public CFeatureState {
public:
    explicit CCategory33State(CFeatureStates& owner) : CFeatureState(owner) {}

    void Clear() override;

    int32_t m_nState = 0;   // 1: object actors and kind-3 characters offer no commands
};
