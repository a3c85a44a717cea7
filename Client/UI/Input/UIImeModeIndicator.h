#pragma once
// The input-mode box at the bottom-right corner of the screen: which kind of characters the
// input method produces now (full-width alphanumeric, hiragana, katakana, half-width ones), or
// that it is off.
#include "Client/UI/UIControl.h"

#include <cstdint>

class CUILabel;
class CUIIme;

enum EUIImeMode : int32_t {
    UI_IME_MODE_FULL_ALPHANUMERIC = 0,
    UI_IME_MODE_HIRAGANA = 1,
    UI_IME_MODE_FULL_KATAKANA = 2,
    UI_IME_MODE_HALF_ALPHANUMERIC = 3,
    UI_IME_MODE_HALF_KATAKANA = 4,
    UI_IME_MODE_OFF = 5,
    UI_IME_MODE_UNSET = 7,
};

class CUIImeModeIndicator : public CUIControl {
public:
    // The mode of a conversion status; bit 0x10 (roman) is reported apart and taken out.
    static int32_t ComputeMode(bool bOpen, uint32_t conversion, uint16_t language, bool* pRoman);
    // Text table 3 entry naming the mode.
    static int ModeTextId(int32_t mode);

    bool Build();
    void UpdateMode(CUIIme& ime);
    void UpdateText(CUIIme& ime);
    void Show() override;
    void Draw() override;

    int32_t GetMode() const { return m_nMode; }
    bool IsRoman() const { return m_nRoman != 0; }
    CUILabel* GetLabel() const { return m_pLabel; }

private:
    int32_t m_nMode = UI_IME_MODE_UNSET;
    int32_t m_nRoman = 0;
    CUILabel* m_pLabel = nullptr;
};
