/*
 * Shows a text above two buttons and fits the window to it. Build creates the controls with
 * provisional sizes, and SetMessage later measures the text, asks LayoutFor for the widths and
 * places everything from the view's resulting height. ShowNotice formats the invitation and goes
 * through the same path before it asks for the window to be shown. Button clicks are left for the
 * owner to bind.
 */
#include "Client/UI/Windows/Clan/ClanMessageWindow.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UITextButton.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Draw/UIFont.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Draw/UIRenderer.h"
#include "Client/UI/Windows/Clan/ClanControllerSource.h"

#include <algorithm>
#include <new>

namespace {

constexpr int32_t kNoticeText = 638;
constexpr float kViewTop = 32.0f;
constexpr float kButtonGap = 6.0f;
constexpr float kBottomRoom = 40.0f;
constexpr float kFontSize = 14.0f;
constexpr int kMaxLines = 8;
constexpr int kOverlaySkin = 129;
constexpr int kFrameSkin = 130;

bool IsEmpty(const wchar_t* text)
{
    return text == nullptr || text[0] == 0;
}

} // namespace

// Rounds the width and keeps it between 154 and 294. A text of 200.4 gives 200, a window of 200 +
// 16 + 20 = 236 and buttons from (236 - 144) / 2 = 46. A wider text counts as a full line of 294.
CClanMessageWindow::S_LAYOUT CClanMessageWindow::LayoutFor(float textPixels)
{
    S_LAYOUT layout = {};
    const int w = static_cast<int>(textPixels + 0.5f);
    layout.nTextWidth = (w <= 0 || w > kLineWidth) ? kLineWidth : std::max(w, kMinTextWidth);
    layout.nWindowWidth = layout.nTextWidth + 2 * kInnerMargin + 2 * kOuterMargin;
    layout.nButtonX = (layout.nWindowWidth - kButtonsWidth) / 2;
    return layout;
}

CClanMessageWindow::CClanMessageWindow(int32_t classCode, int32_t id, int32_t typeCode) : CUIWindow(classCode, id)
{
    SetTypeCode(typeCode);
}

void CClanMessageWindow::Build(int32_t firstCaption, int32_t secondCaption)
{
    SetOverlaySkin(g_UIImageTable.GetFrameSkin(kOverlaySkin));
    SetFrameSkin(g_UIImageTable.GetFrameSkin(kFrameSkin));
    SetSize(CUIPoint(190.0f, 100.0f));
    m_pView = new (std::nothrow) CUITextView();
    if (m_pView != nullptr) {
        AddChild(m_pView);
        m_pView->SetFontSize(kFontSize);
        m_pView->SetMargins(CUIPoint(static_cast<float>(kInnerMargin), 2.0f));
        m_pView->SetPosition(CUIPoint(static_cast<float>(kOuterMargin), kViewTop));
        // The starting width matches the narrowest layout: 154 + 16 = 170, and with both outer
        // margins 190, the window width set above.
        m_pView->SetSize(CUIPoint(static_cast<float>(kMinTextWidth + 2 * kInnerMargin), kFontSize + 4.0f));
        m_pView->SetAutoHeight(true, kMaxLines, 1);
        m_pView->Show();
    }
    const int32_t captions[2] = {firstCaption, secondCaption};
    for (int i = 0; i < 2; ++i) {
        auto* button = new (std::nothrow) CUITextButton();
        if (button == nullptr)
            continue;
        AddChild(button);
        const wchar_t* caption = GetText3(captions[i]);
        button->SetCaption(caption ? caption : L"");
        button->SetSize(CUIPoint(70.0f, 22.0f));
        button->Show();
        m_apButtons[i] = button;
    }
    Hide();
}

void CClanMessageWindow::SetMessage(const wchar_t* text)
{
    // An empty text changes nothing, so the previous message and layout stay.
    if (IsEmpty(text) || m_pView == nullptr)
        return;
    const float pixels = g_UIFont.GetTextWidth(m_pView->GetFontSize(), text);
    const S_LAYOUT layout = LayoutFor(pixels);
    // The width has to be set before the text, because the lines break within it and their number
    // decides the height read below.
    m_pView->SetClientWidth(layout.nTextWidth);
    m_pView->SetFollowEnd(true);
    m_pView->SetPosition(CUIPoint(static_cast<float>(kOuterMargin), kViewTop));
    m_pView->SetText(text);
    // With a view 18 high, y is 32 + 18 = 50: the buttons start at 56, end at 78, and the window
    // is 90 high.
    const float y = m_pView->GetPosition().GetPixelY() + m_pView->GetSize().GetPixelY();
    for (int i = 0; i < 2; ++i)
        if (m_apButtons[i] != nullptr)
            m_apButtons[i]->SetPosition(
                CUIPoint(static_cast<float>(layout.nButtonX + i * kButtonPitch), y + kButtonGap));
    SetSize(CUIPoint(static_cast<float>(layout.nWindowWidth), y + kBottomRoom));
    const float screenW = static_cast<float>(g_UIRenderer.GetScreenWidth());
    const float screenH = static_cast<float>(g_UIRenderer.GetScreenHeight());
    // Centring uses the size just set, so it must come after SetSize.
    SetPosition(CUIPoint((screenW - GetSize().GetPixelX()) / 2.0f, (screenH - GetSize().GetPixelY()) / 2.0f));
}

void CClanMessageWindow::ShowNotice()
{
    const IClanControllerSource& source = GetClanControllerSource();
    wchar_t text[UI_TEXT_CAPACITY] = {};
    const wchar_t* format = GetText3(kNoticeText);
    FormatText(text, UI_TEXT_CAPACITY, format ? format : L"", source.GetInfoName(), source.GetNoticeText());
    // SetMessage ignores an empty text, so the view is set here first; otherwise an empty result
    // would leave the old message standing.
    if (m_pView != nullptr)
        m_pView->SetText(text);
    SetMessage(text);
    RequestShow();
}
