#pragma once
// The category-16 state: what the replies to the category-16 requests leave behind, two flags, the
// status of the last refused reply, two values and a text of up to 1024 units.
#include "Client/GameState/FeatureState.h"

#include <cstdint>

class CCategory16State : public CFeatureState {
public:
    static constexpr int kTextUnits = 1024;

    explicit CCategory16State(CFeatureStates& owner) : CFeatureState(owner) { Clear(); }

    // Flags A and B and value A 0, the last refusal status and value B 1, no text.
    void Clear() override;
    // Replaces the text with a UTF-8 one converted to at most 1024 units; nothing of an earlier,
    // longer text stays behind.
    void SetTextUtf8(const char* utf8, int length);

    int32_t m_nFlagA;
    int32_t m_nFlagB;
    int32_t m_nLastRefusalStatus;
    int32_t m_nValueB;
    int32_t m_nValueA;
    // 1024 units and a terminator: a text that fills every unit still ends.
    wchar_t m_szText[kTextUnits + 1];
};
