/*
 * Lays the invitation window out around its message. SetParts has to run first, since
 * SetInvitationMessage returns at once without a message view. The text is measured and clamped to
 * fix the width, the view then grows to its wrapped height, and the buttons, the final window
 * height and the centring follow from that.
 */
#include "Client/UI/Windows/Party/PartyInvitationWindow.h"

#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Draw/UIFont.h"
#include "Client/UI/UIServices.h"

namespace {

constexpr int kMargin = 8;
constexpr int kButtonsWidth = 144;
constexpr int kWindowPadding = 36;
constexpr int kNarrowClientWidth = 128;
constexpr int kNarrowWindowWidth = 164;
constexpr int kSideInset = 10;
constexpr int kTextTop = 32;
constexpr int kButtonGap = 6;
constexpr int kButtonHeight = 25;

} // namespace

void CPartyInvitationWindow::SetParts(CUITextView* message, CUITextButton* first, CUITextButton* second)
{
    m_pMessage = message;
    m_apButtons[0] = first;
    m_apButtons[1] = second;
}

void CPartyInvitationWindow::SetInvitationMessage(const wchar_t* text)
{
    if (m_pMessage == nullptr || text == nullptr || *text == 0)
        return;
    CUITextView& view = *m_pMessage;
    int w = static_cast<int>(g_UIFont.GetTextWidth(view.GetFontSize(), text, 0));
    // A measured 400 becomes 294 and wraps, 90 becomes 154, and a width of 0 or less takes the
    // widest value.
    if (w <= 0 || w > kWidestText)
        w = kWidestText;
    else if (w < kNarrowestText)
        w = kNarrowestText;

    int windowWidth = kNarrowWindowWidth;
    int x = kSideInset;
    if (w + 2 * kMargin > kButtonsWidth) {
        // With w = 200 the window is 236 wide and x is 46, which puts the second button at 120.
        view.SetClientWidth(w);
        windowWidth = w + kWindowPadding;
        x = (windowWidth - kButtonsWidth) / 2;
    } else {
        view.SetClientWidth(kNarrowClientWidth);
    }
    SetSize(CUIPoint(static_cast<float>(windowWidth), GetSize().GetPixelY()));

    view.SetAutoHeight(true, -1, -1);
    view.SetPosition(CUIPoint(static_cast<float>(kSideInset), static_cast<float>(kTextTop)));
    view.SetText(text);

    // Read after SetText, because the height depends on how the text wraps.
    const float bottom = view.GetPosition().GetPixelY() + view.GetSize().GetPixelY();
    const float buttonY = bottom + static_cast<float>(kButtonGap);
    if (m_apButtons[0] != nullptr)
        m_apButtons[0]->SetPosition(CUIPoint(static_cast<float>(x), buttonY));
    if (m_apButtons[1] != nullptr)
        m_apButtons[1]->SetPosition(CUIPoint(static_cast<float>(x + kButtonStep), buttonY));

    // With bottom = 72 the buttons start at 78, and the height of 113 leaves 10 pixels under them.
    SetSize(CUIPoint(static_cast<float>(windowWidth),
                     static_cast<float>(kSideInset) + bottom + static_cast<float>(kButtonHeight + kButtonGap)));
    const IUIServices& s = GetUIServices();
    SetPositionAligned(CUIPoint(0.5f * float(s.GetScreenWidth()), 0.5f * float(s.GetScreenHeight())), 0.5f, 0.5f);
}
