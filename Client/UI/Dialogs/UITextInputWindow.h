#pragma once
// The window that asks for a line of text: its OK button is enabled only while the field holds
// text (when input is required), and it can show a message box centred over itself.
#include "Client/UI/UIWindow.h"

#include <cstdint>

class CUIEditBox;
class CUIMessageBox;

class CUITextInputWindow : public CUIWindow {
public:
    using CUIWindow::CUIWindow;

    void SetParts(CUIMessageBox* messageBox, CUIEditBox* field, CUIElement* okButton);
    void SetInputRequired(int32_t on) { m_nInputRequired = on; }
    void SetInputText(const wchar_t* text);
    const wchar_t* GetInputText() const;
    void ShowMessage(const wchar_t* text);

private:
    CUIMessageBox* m_pMessageBox = nullptr;
    CUIEditBox* m_pField = nullptr;
    CUIElement* m_pOk = nullptr;
    int32_t m_nInputRequired = 0;
};
