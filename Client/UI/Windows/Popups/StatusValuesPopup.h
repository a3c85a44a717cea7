#pragma once
// The popup of kind 6: two rows of a caption and the status values that the player-status
// controller (0x50002) fills through its binding ids 3 to 6. It widens with its numbers.
#include "Client/UI/UIPanel.h"

#include <cstdint>

class CUILabel;
class CUINumberLabel;

class CStatusValuesPopup : public CUIPanel {
public:
    static constexpr int32_t kController = 0x50002;
    static constexpr float kMinWidth = 100.0f;
    static constexpr float kHeight = 40.0f;
    static constexpr int kFirstCaptionText = 294;
    static constexpr int kSecondCaptionText = 295;

    CStatusValuesPopup();

    int Build();
    void UpdateState() override;

    CUINumberLabel* GetNumber(int i) const { return i >= 0 && i < 3 ? m_apNumbers[i] : nullptr; }

private:
    CUILabel* AddCaption(int textId, float y);
    CUINumberLabel* AddNumber(float y);

    CUINumberLabel* m_apNumbers[3] = {};
};
