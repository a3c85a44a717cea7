#pragma once
// A one-line caption across the top of the character screens.
#include "Client/UI/UIWindow.h"

class CUILabel;

class CCaptionPanel : public CUIWindow {
public:
    explicit CCaptionPanel(int32_t id);

    // Places the panel at the top of the screen with the text of table 2; false when the label
    // could not be made.
    bool Build(int32_t textId);
    void SetText(const wchar_t* text);
    CUILabel* GetLabel() const { return m_pLabel; }

private:
    CUILabel* m_pLabel = nullptr;
};
