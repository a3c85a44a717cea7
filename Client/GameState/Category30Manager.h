#pragma once
// The category-30 manager: its phase and kind, the object it follows and the list of object ids
// the actor map fills as category-30 objects appear (20 at most).
#include "Client/GameState/FeatureState.h"

#include <cstdint>

class CCategory30Manager : public CFeatureState {
public:
    static constexpr int32_t kMaxIds = 20;

    explicit CCategory30Manager(CFeatureStates& owner) : CFeatureState(owner) {}

    void Clear() override;
    // Appends an id while the list holds fewer than 20; false when it is full.
    bool AppendId(uint32_t id);
    int32_t GetIdCount() const { return m_nIdCount; }
    uint32_t GetId(int32_t i) const { return i >= 0 && i < m_nIdCount ? m_anIds[i] : 0; }

    int32_t m_nPhase = 0;      // object actors compare it with 4
    int32_t m_nKind = 0;       // the display value compares it with 2
    int32_t m_nObjectId = 0;   // set by kind-4 objects when they first have a model
    int32_t m_nFlagWord = 0;   // while set, hostile characters show the attack cursor

private:
    uint32_t m_anIds[kMaxIds] = {};
    int32_t m_nIdCount = 0;
};
