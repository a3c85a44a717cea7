#pragma once
// The popups of kinds 9 and 12: a panel with one scrolling text, and a panel of ten text lines.
// Nothing shows either kind; they are built with the others and stay hidden.
#include "Client/UI/UIPanel.h"

class CUILabel;
class CUITextView;

class CPopupPanel9 : public CUIPanel {
public:
    static constexpr float kWidth = 300.0f;
    static constexpr float kHeight = 60.0f;

    CPopupPanel9();

    // Creates the text view (null when it cannot be made) and sizes the panel; 1.
    int Build();
    CUITextView* GetTextView() const { return m_pTextView; }

private:
    CUITextView* m_pTextView = nullptr;
};

class CPopupPanel12 : public CUIPanel {
public:
    static constexpr int kLineCount = 10;

    CPopupPanel12();

    // Creates the ten labels (a label that cannot be made stays null) and sizes the panel; 1.
    int Build();
    CUILabel* GetLine(int i) const { return i >= 0 && i < kLineCount ? m_apLines[i] : nullptr; }

private:
    CUILabel* m_apLines[kLineCount] = {};
};
