#pragma once
// The login window (8, 0x40006): account and password fields, OK enabled once both hold text,
// an exit through the web page of exit action 2, and Cancel back to the start.
#include "Client/UI/UIWindow.h"

class CUIEditBox;
class CUITextButton;

class CLoginWindow : public CUIWindow {
public:
    static constexpr int32_t kInnerPanelId = 0x40007;
    static constexpr int32_t kMaxChars = 32;
    static constexpr int32_t kOk = 0x50032;
    static constexpr int32_t kChanged = 0x50033;
    static constexpr int32_t kExit = 0x50034;
    static constexpr int32_t kExitConfirmed = 0x50035;
    static constexpr int32_t kExitDeclined = 0x50036;
    static constexpr int32_t kLoginCommand = 0x5000A;
    static constexpr int32_t kExitCommand = 0x5002F;
    static constexpr int32_t kBackCommand = 0x50004;
    // The web page the program opens at its end.
    static constexpr int32_t kExitAction = 2;

    CLoginWindow();

    // False when a field could not be made.
    bool Build();

    void Show() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    CUIEditBox* GetAccountField() const { return m_pAccount; }
    CUIEditBox* GetPasswordField() const { return m_pPassword; }
    CUITextButton* GetOkButton() const { return m_pOk; }
    CUITextButton* GetExitButton() const { return m_pExit; }
    CUITextButton* GetCancelButton() const { return m_pCancel; }

private:
    bool BothHoldText() const;
    void PrintRects() const;

    CUIEditBox* m_pAccount = nullptr;
    CUIEditBox* m_pPassword = nullptr;
    CUITextButton* m_pOk = nullptr;
    CUITextButton* m_pExit = nullptr;
    CUITextButton* m_pCancel = nullptr;
};
