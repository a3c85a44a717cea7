/*
 * Connects an edit box, an OK button and a message box that SetParts hands over. SetInputRequired
 * just stores its value, so it has to come before SetInputText, which works out the button's
 * state.
 */
#include "Client/UI/Dialogs/UITextInputWindow.h"

#include "Client/UI/Controls/UIEditBox.h"
#include "Client/UI/Dialogs/UIMessageBox.h"

void CUITextInputWindow::SetParts(CUIMessageBox* messageBox, CUIEditBox* field, CUIElement* okButton)
{
    m_pMessageBox = messageBox;
    m_pField = field;
    m_pOk = okButton;
}

void CUITextInputWindow::SetInputText(const wchar_t* text)
{
    if (text == nullptr || m_pField == nullptr || m_pOk == nullptr)
        return;
    // The edit box's own setter: once created, the field's label no longer takes text.
    m_pField->SetEditText(text);
    const wchar_t* now = m_pField->GetText();
    m_pOk->SetDisabled(!(now[0] != L'\0' && m_nInputRequired != 0));
}

const wchar_t* CUITextInputWindow::GetInputText() const
{
    return m_pField != nullptr ? m_pField->GetText() : L"";
}

void CUITextInputWindow::ShowMessage(const wchar_t* text)
{
    if (text == nullptr || m_pMessageBox == nullptr)
        return;
    // SetMessage comes first because it resizes the box and centres it on the screen; the position
    // set below then replaces that one. A window at x 100, 300 wide, puts a 250 wide box at 100 +
    // 150 - 125 = 125.
    m_pMessageBox->SetMessage(text);
    const CUIPoint pos = GetPosition(), size = GetSize(), box = m_pMessageBox->GetSize();
    m_pMessageBox->SetPosition(CUIPoint(pos.GetPixelX() + size.GetPixelX() / 2.0f - box.GetPixelX() / 2.0f,
                                        pos.GetPixelY() + size.GetPixelY() / 2.0f - box.GetPixelY() / 2.0f));
    m_pMessageBox->Layout();
    m_pMessageBox->Show();
}
