#pragma once
// The open area of the match feature (category 30): a rectangle the effect-command task draws
// around the own player while it is open. Reply 30/1 opens it, replies 30/2 and 30/3 and notice
// 152/19 close it. The closing value of reply 30/3 names the subject whose state effect runs
// (state 2) while the object shows it.
#include "Client/GameState/FeatureState.h"

#include <cstdint>

class CCategory30Session : public CFeatureState {
public:
    static constexpr uint32_t kAreaTable = 0xF5BD1197u;
    static constexpr int kAreaKindColumn = 7;
    // Reply 30/1's width and depth are scaled by the float 1.04.
    static constexpr float kSizeScale = 1.04f;

    explicit CCategory30Session(CFeatureStates& owner) : CFeatureState(owner) {}

    // Closes an open area: state 0, mode 2, key, size and closing value 0.
    void Clear() override { Reset(); }
    void Reset();
    // Opens the area of the current key: the scaled size, the area kind from the area table and
    // effect command 49 sent at once with the addresses of the two pairs.
    void Open(uint16_t width, uint16_t depth, int16_t value3, int16_t value4);
    // State 0 and effect command 49 with all words 0.
    void Stop();
    // State 2 for the instant of closing, then Stop.
    void Close();

    // The area kind of the current key from the area table (0 without a row).
    int32_t LookUpAreaKind() const;

    int32_t m_nState = 0;   // 0 closed, 1 open, 2 an object's state effect runs for the subject
    int32_t m_nMode = 2;    // 1, 0 or 2 by the requester of reply 30/1
    int32_t m_nAreaKey = 0;
    float m_fWidth = 0.0f;
    float m_fDepth = 0.0f;
    int32_t m_nSubjectId = 0;   // the closing value of reply 30/3
    int32_t m_nAreaKind = 0;
};
