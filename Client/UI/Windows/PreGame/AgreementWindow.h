#pragma once
// The agreement window (8, 0x40008): the account's text in a scrolling view with accept and
// decline; declining asks first, and the focus starts on decline.
#include "Client/UI/UIWindow.h"

class CUITextButton;
class CUITextView;

class CAgreementWindow : public CUIWindow {
public:
    static constexpr int32_t kAccept = 0x50032;
    static constexpr int32_t kDecline = 0x50033;
    static constexpr int32_t kDeclineConfirmed = 0x50034;
    static constexpr int32_t kDeclineWithdrawn = 0x50035;
    static constexpr int32_t kAcceptCommand = 0x50011;
    static constexpr int32_t kDeclineCommand = 0x50013;

    CAgreementWindow();

    // False when the text view could not be made.
    bool Build();

    void Show() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;

    CUITextView* GetView() const { return m_pView; }
    CUITextButton* GetAcceptButton() const { return m_pAccept; }
    CUITextButton* GetDeclineButton() const { return m_pDecline; }

private:
    CUITextView* m_pView = nullptr;
    CUITextButton* m_pAccept = nullptr;
    CUITextButton* m_pDecline = nullptr;
};
