/*
 * Builds a window half the screen wide with one centred label and passes caption text to it, with
 * an empty string standing in for null.
 */
#include "Client/UI/Windows/CharacterMake/CaptionPanel.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/UIServices.h"

#include <new>

namespace {

constexpr float kHeight = 24.0f;
constexpr float kTop = 12.0f;
constexpr float kTextSize = 16.0f;

} // namespace

CCaptionPanel::CCaptionPanel(int32_t id) : CUIWindow(kTaskClassWindow, id)
{
    RemoveStyle(UI_STYLE_TAB_STOP);
    AddStyle(UI_STYLE_NO_ACTIVATE | UI_STYLE_MOUSE_TO_PARENT);
}

bool CCaptionPanel::Build(int32_t textId)
{
    const IUIServices& screen = GetUIServices();
    const float width = 0.5f * static_cast<float>(screen.GetScreenWidth());
    // A quarter of the screen is left on each side: at 1024 pixels the panel runs from 256 to 768.
    SetPosition(CUIPoint(0.25f * static_cast<float>(screen.GetScreenWidth()), kTop));
    SetSize(CUIPoint(width, kHeight));
    m_pLabel = new (std::nothrow) CUILabel();
    if (m_pLabel == nullptr)
        return false;
    AddChild(m_pLabel);
    m_pLabel->SetPosition(CUIPoint(0.0f, 0.0f));
    m_pLabel->SetSize(CUIPoint(width, kHeight));
    m_pLabel->SetTextSize(kTextSize);
    m_pLabel->SetControlStateBits(UI_LABEL_CENTRE_X | UI_LABEL_CENTRE_Y, true);
    SetText(GetText2(textId));
    m_pLabel->Show();
    return true;
}

void CCaptionPanel::SetText(const wchar_t* text)
{
    // Before Build, or after the label could not be made, the text is dropped.
    if (m_pLabel != nullptr)
        m_pLabel->SetText(text != nullptr ? text : L"");
}
