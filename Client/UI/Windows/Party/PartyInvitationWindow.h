#pragma once
// The window that asks this player to answer a group invitation: a message text view above two
// buttons (accept, decline). It lays itself out around its message: as wide as the text (between
// 154 and 294 pixels of text; longer texts wrap), the buttons side by side under the text, the
// whole window centred on the screen.
#include "Client/UI/UIWindow.h"

class CUITextView;
class CUITextButton;

class CPartyInvitationWindow : public CUIWindow {
public:
    static constexpr int kNarrowestText = 154;
    static constexpr int kWidestText = 294;
    static constexpr int kButtonStep = 74;

    CPartyInvitationWindow(int32_t classCode, int32_t id) : CUIWindow(classCode, id) {}

    // The controls the window lays out; the window does not own them.
    void SetParts(CUITextView* message, CUITextButton* first, CUITextButton* second);
    CUITextView* GetMessageView() const { return m_pMessage; }

    // Shows the message and lays the window out around it; nothing happens without a message
    // view or with an empty text.
    void SetInvitationMessage(const wchar_t* text);

private:
    CUITextView* m_pMessage = nullptr;
    CUITextButton* m_apButtons[2] = {};
};
