#pragma once
// The clan's invitation window: a name field and the buttons that send or close it.
#include "Client/UI/UIWindow.h"

#include <cstdint>

class CUIEditBox;
class CUITextButton;

class CClanInviteWindow : public CUIWindow {
public:
    static constexpr int kNameUnits = 24;

    CClanInviteWindow(int32_t classCode, int32_t id);

    void Build();
    // Empties the name field, gives it the keyboard focus and shows the window.
    void Open();
    void SetName(const wchar_t* text);
    const wchar_t* GetName() const;

    CUIEditBox* GetNameField() const { return m_pName; }
    CUITextButton* GetSendButton() const { return m_pSend; }
    CUITextButton* GetCloseButton() const { return m_pClose; }

private:
    CUIEditBox* m_pName = nullptr;
    CUITextButton* m_pSend = nullptr;
    CUITextButton* m_pClose = nullptr;
};
