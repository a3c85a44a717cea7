/*
 * Builds a titled window around one scrolling text view and places it next to an anchor rectangle
 * given by the caller. Create has to run first: without its text view both show methods return at
 * once. They end in ShowAt, after hiding the balloon and recording either the text id or a copy of
 * the text, so that callers can ask what is on display.
 */
#include "Client/UI/Dialogs/UIHelpBalloon.h"

#include "Client/Data/TextTables.h"
#include "Client/Data/Formats/UITextTable.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UIScrollBar.h"
#include "Client/UI/UIServices.h"
#include "Client/UI/Controls/UITextView.h"

#include <new>

namespace {
constexpr int kOverlaySkin = 119;
constexpr int kBackgroundSkin = 120;
constexpr int kViewOverlaySkin = 127;
constexpr int kViewBackgroundSkin = 128;
constexpr uint32_t kTitleColour = 0xFFE0FF63u;
constexpr float kViewClientWidth = 350.0f;
constexpr float kViewClientHeight = 174.0f;
} // namespace

CUIHelpBalloon::CUIHelpBalloon() : CUIWindow(kTaskHelpBalloon)
{
    SetStateWordBits(UI_WORD_ALWAYS_INPUT, true);
    SetDrawLayer(9);
}

void CUIHelpBalloon::Create()
{
    SetWindowOptions(0x21);
    AddStyle(UI_STYLE_STRETCH_Y | UI_STYLE_DRAGGABLE | UI_STYLE_MODAL_HOST);
    SetOverlaySkin(g_UIImageTable.GetFrameSkin(kOverlaySkin));
    SetFrameSkin(g_UIImageTable.GetFrameSkin(kBackgroundSkin));
    SetTitlePosition(CUIPoint(2.0f, 4.0f));
    LayoutTitleButtons();
    SetTitleEx(GetText1(kTitleText), CUIPoint(8.0f, 6.0f), CColor32::FromArgb(kTitleColour), 14.0f, 0);
    m_pTitleLabel = GetTitleLabel();

    // m_pTextView is set only once the view has its scroll bar, so a failure here leaves it null.
    auto* pView = new (std::nothrow) CUITextView();
    if (pView == nullptr)
        return;
    if (!pView->CreateScrollBar(15, 0)) {
        pView->Destroy();
        return;
    }
    m_pTextView = pView;
    pView->SetMargins(CUIPoint(8.0f, 8.0f));
    pView->SetScrollBarOffset(CUIPoint(-20.0f, 8.0f));
    pView->SetPosition(CUIPoint(8.0f, 32.0f));
    // The extra 16 is the margin of 8 on both sides, giving a view of 366 by 190. The window then
    // becomes 366 + 16 = 382 wide and 32 + 190 + 8 = 230 high.
    pView->SetSize(CUIPoint(kViewClientWidth + 16.0f, kViewClientHeight + 16.0f));
    pView->SetClientWidth(int(kViewClientWidth));
    if (CUIScrollBar* pBar = pView->GetScrollBar()) {
        pBar->SetPosition(CUIPoint(pView->GetSize().GetPixelX() - 20.0f, 8.0f));
        pBar->SetSize(CUIPoint(pBar->GetSize().GetPixelX(), kViewClientHeight));
    }
    pView->AddStyle(UI_STYLE_STRETCH_Y);
    pView->SetTextColour(CColor32::FromArgb(0xFFFFFFFFu));
    pView->SetBackgroundMode(2);
    pView->SetOverlaySkin(g_UIImageTable.GetFrameSkin(kViewOverlaySkin));
    pView->SetFrameSkin(g_UIImageTable.GetFrameSkin(kViewBackgroundSkin));
    AddChild(pView);
    AddToTabOrder(pView);
    const float w = pView->GetSize().GetPixelX() + 16.0f;
    SetSize(CUIPoint(w, pView->GetPosition().GetPixelY() + pView->GetSize().GetPixelY() + 8.0f));
    // The width is capped at its present value, so the window can grow in height alone.
    SetMaxSize(CUIPoint(w, 2048.0f));
}

void CUIHelpBalloon::Hide()
{
    CUIWindow::Hide();
    m_nShownTextId = 0;
    m_ShownText.clear();
}

bool CUIHelpBalloon::IsShowingText(const wchar_t* text) const
{
    return text != nullptr && m_nShownTextId == 0 && !m_ShownText.empty() && m_ShownText == text;
}

void CUIHelpBalloon::ShowText(int32_t textId, const CUIPoint& anchorPos, const CUIPoint& anchorSize)
{
    const wchar_t* text = GetText3(textId);
    // An id the table does not hold yields the fallback text: that is no help text to show.
    if (m_pTextView == nullptr || text == nullptr || *text == 0 || text == GetFallbackText())
        return;
    // Hide clears both records, so it has to come before the new id is stored. m_ShownText stays
    // empty, which makes IsShowingText false for table texts.
    Hide();
    m_nShownTextId = textId;
    ShowAt(text, anchorPos, anchorSize);
}

void CUIHelpBalloon::ShowOwnText(const wchar_t* text, const CUIPoint& anchorPos, const CUIPoint& anchorSize)
{
    if (m_pTextView == nullptr || text == nullptr || *text == 0)
        return;
    Hide();
    m_ShownText = text;
    ShowAt(text, anchorPos, anchorSize);
}

void CUIHelpBalloon::ShowAt(const wchar_t* text, const CUIPoint& anchorPos, const CUIPoint& anchorSize)
{
    m_pTextView->SetText(text);
    const IUIServices& s = GetUIServices();
    const float w = GetSize().GetPixelX(), h = GetSize().GetPixelY();
    // The first choice is below the anchor with the left edges aligned. If that runs over the
    // right or bottom edge, the balloon goes to the anchor's left with the tops aligned: on a 1024
    // wide screen, a 382 wide balloon at x 700 would end at 1082, so x becomes 318.
    CUIPoint pos(anchorPos.GetPixelX(), anchorPos.GetPixelY() + anchorSize.GetPixelY());
    if (pos.x + w > float(s.GetScreenWidth()) || pos.y + h > float(s.GetScreenHeight()))
        pos = CUIPoint(anchorPos.GetPixelX() - w, anchorPos.GetPixelY());
    SetPosition(pos);
    Show();
}
