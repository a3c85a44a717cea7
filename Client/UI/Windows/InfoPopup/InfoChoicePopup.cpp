/*
 * Stacks a prompt, one button per choice and a Cancel button from the top down, all buttons as
 * wide as the widest text needs. Fill settles the width first and then places each button 30 below
 * the one before. The count m_nChoices grows with the buttons and bounds what PrintRects and
 * GetChoiceButton read.
 */
#include "Client/UI/Windows/InfoPopup/InfoChoicePopup.h"

#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Windows/InfoPopup/InfoPopupSource.h"
#include "Client/UI/Windows/InfoPopup/InfoPopupText.h"
#include "Client/UI/Windows/MainMenu/MenuRects.h"

#include <algorithm>
#include <string>
#include <vector>

bool CInfoChoicePopup::Fill(IInfoPopupSource& source)
{
    AddStyle(UI_STYLE_NO_AUTO_FOCUS);
    BeginLayout();
    const std::wstring prompt = CopyPromptText(source.GetPromptText());
    // The limit passed here is the size of m_apButtons, on which the loop that fills it relies.
    const std::vector<std::wstring> choices = SplitChoices(source.GetChoiceString(), kMaxChoices);
    int widest = 140;
    for (const std::wstring& c : choices)
        widest = std::max(widest, TextWidth(c.c_str()));
    const float buttonW = float(widest + 40), buttonH = 24.0f;
    const int p = PromptBlock(prompt.c_str());
    // With no choice text wider than 140 the buttons are 180 wide, and the window is asked for at
    // least 214.
    const int width = WindowWidth(std::max(60 + p, int(buttonW) + 34));
    if (!AddPromptView(prompt.c_str(), width, 14.0f, 14.0f, true))
        return false;
    const float x = float((width - int(buttonW) + 2) / 2);
    float y = PromptBottom() + 10.0f;
    m_nChoices = 0;
    for (const std::wstring& c : choices) {
        CUITextButton* button = AddButton(c.c_str(), x, y, kCommandChoice, Hub(), buttonW, buttonH, m_nChoices);
        if (button == nullptr)
            return false;
        m_apButtons[m_nChoices++] = button;
        y += 30.0f;
    }
    // The Cancel button stands 16 below the last choice's bottom row (last choice y + 46).
    const float cancelY = y - 30.0f + 46.0f;
    // Cancel gets the number after the last choice: 3 when the choices were 0 to 2.
    m_pCancel = AddCancelButton(x, cancelY, buttonW, buttonH, m_nChoices);
    if (m_pCancel == nullptr)
        return false;
    FinishLayout(width, cancelY + 24.0f + 14.0f);
    return true;
}

void CInfoChoicePopup::PrintRects() const
{
    for (int i = 0; i < m_nChoices; ++i)
        PrintMenuRect("info-prompt-choice", i, m_apButtons[i]);
    if (m_pCancel != nullptr)
        PrintMenuRect("info-prompt-cancel", m_pCancel);
}

void CInfoChoicePopup::OnDestroy()
{
    // With the count at 0, GetChoiceButton no longer gives out the old pointers left in
    // m_apButtons.
    m_nChoices = 0;
    m_pCancel = nullptr;
    CInfoPopupContent::OnDestroy();
}
