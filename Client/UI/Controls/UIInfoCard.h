#pragma once
// The panel that the skill card builder fills with a skill's details; created hidden, 260 x 180.
#include "Client/UI/UIPanel.h"

class CUIInfoCard : public CUIPanel {
public:
    static constexpr float kWidth = 260.0f;
    static constexpr float kHeight = 180.0f;

    CUIInfoCard();
    ~CUIInfoCard() override;

    float GetTextSize() const { return m_fTextSize; }

private:
    float m_fTextSize = 14.0f;
};
