/*
 * Runs an information card that other code fills through setters. Build stacks the rows, measuring
 * each label to place the next, and binds the card. The setters change text only, so Relayout has
 * to follow a change of the body to fit the height again. StartCountdown records a start time and
 * a length, and UpdateState turns them into remaining seconds until it hides the row and marks the
 * countdown expired.
 */
#include "Client/UI/Windows/Popups/PopupPanel8.h"

#include "Client/Base/GameClock.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UITextView.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/UIController.h"
#include "Client/UI/Windows/Popups/PopupTextView.h"

#include <new>

namespace {

// The element must not be null; Relayout checks before it calls.
float Bottom(const CUIElement* e)
{
    return e->GetPosition().GetPixelY() + e->GetSize().GetPixelY();
}

} // namespace

CPopupPanel8::CPopupPanel8() = default;

CUILabel* CPopupPanel8::NewLabel()
{
    return new (std::nothrow) CUILabel();
}

CUINumberLabel* CPopupPanel8::NewNumberLabel()
{
    return new (std::nothrow) CUINumberLabel();
}

CUITextView* CPopupPanel8::NewTextView()
{
    return AddPopupTextView(*this, 15, 0);
}

CUILabel* CPopupPanel8::AddLabel(float x, float y, uint32_t colour, int textId)
{
    CUILabel* label = NewLabel();
    if (label == nullptr)
        return nullptr;
    label->SetTextSize(14.0f);
    if (textId >= 0)
        label->SetText(GetText3(textId));
    // The label is fitted even without a text, because Build reads its height to place the next
    // row.
    label->FitToText();
    // Colour 0 means that the label keeps the colour it was made with.
    if (colour != 0)
        label->SetTextColour(CColor32::FromArgb(colour));
    label->SetPosition(CUIPoint(x, y));
    AddChild(label);
    return label;
}

int CPopupPanel8::Build()
{
    SetSize(CUIPoint(kWidth, kHeight));
    SetTypeCode(UI_CONTROL_BOUND_POPUP);
    float y = 8.0f;
    m_pHeadline = AddLabel(8, y, kHeadlineColour, -1);
    // y moves on only when the label exists, so a missing headline lets the subline take its
    // place.
    if (m_pHeadline != nullptr)
        y += m_pHeadline->GetSize().GetPixelY() + 5.0f;
    m_pSubline = AddLabel(8, y, 0, -1);
    if (m_pSubline != nullptr)
        y += m_pSubline->GetSize().GetPixelY() + 5.0f;
    AddLabel(8, y, kCaptionColour, kValueCaptionText);
    m_pValue = AddLabel(78, y, 0, -1);
    if (m_pValue != nullptr)
        y += m_pValue->GetSize().GetPixelY() + 5.0f;
    CUILabel* kindCaption = AddLabel(8, y, kCaptionColour, kKindCaptionText);
    // A caption 60 wide puts the kind at 8 + 60 + 10 = 78.
    const float kindX = 8.0f + (kindCaption != nullptr ? kindCaption->GetSize().GetPixelX() : 0.0f) + 10.0f;
    m_pKind = AddLabel(kindX, y, 0, -1);
    if (m_pKind != nullptr)
        y += m_pKind->GetSize().GetPixelY() + 5.0f;

    m_pBody = NewTextView();
    if (m_pBody != nullptr) {
        m_pBody->SetClientWidth(280);
        m_pBody->SetFollowEnd(true);
        m_pBody->SetBackgroundMode(0);
        m_pBody->SetMargins(CUIPoint(0, 0));
        // The body grows with its text, so that Relayout puts the countdown row below it.
        m_pBody->SetAutoHeight(true, -1, -1);
        m_pBody->SetPosition(CUIPoint(22, y));
    }

    // The y of 0 is provisional; Relayout sets the y of a shown row and keeps the x worked out
    // here.
    m_pCountdownCaption = AddLabel(8, 0, kCaptionColour, kCountdownCaptionText);
    m_pCountdownNumber = NewNumberLabel();
    if (m_pCountdownNumber != nullptr) {
        m_pCountdownNumber->SetTextSize(14.0f);
        m_pCountdownNumber->SetValue(0);
        m_pCountdownNumber->FitToText();
        const float captionWidth = m_pCountdownCaption != nullptr ? m_pCountdownCaption->GetSize().GetPixelX() : 0.0f;
        m_pCountdownNumber->SetPosition(CUIPoint(8.0f + captionWidth + 10.0f, 0));
        AddChild(m_pCountdownNumber);
    }
    // The card is bound last, so that a caller who finds it by its id meets finished controls.
    g_UIControllerManager.Bind(kBindingId, this);
    return 1;
}

void CPopupPanel8::SetHeadline(const wchar_t* text)
{
    if (m_pHeadline != nullptr)
        m_pHeadline->SetText(text);
}

void CPopupPanel8::SetSubline(const wchar_t* text)
{
    if (m_pSubline != nullptr)
        m_pSubline->SetText(text != nullptr ? text : GetText3(kNoSublineText));
}

void CPopupPanel8::SetValue(int32_t n)
{
    if (m_pValue == nullptr)
        return;
    // SetKind builds its text in this same global buffer, so it is emptied before use.
    g_awcUIText[0] = 0;
    FormatText(g_awcUIText, GetText3(kValueFormatText), n);
    m_pValue->SetText(g_awcUIText);
}

void CPopupPanel8::SetKind(int32_t k)
{
    if (m_pKind == nullptr)
        return;
    g_awcUIText[0] = 0;
    // A k outside 1..6 skips the list, and an empty name is treated like a missing one.
    const wchar_t* name = k >= 1 && k <= 6 ? GetListText3(kKindList, k) : nullptr;
    if (name != nullptr && name[0] != 0)
        FormatText(g_awcUIText, GetText3(kKindFormatText), name);
    else
        FormatText(g_awcUIText, GetText3(kNoKindText));
    m_pKind->SetText(g_awcUIText);
}

void CPopupPanel8::SetBody(const wchar_t* text)
{
    if (m_pBody != nullptr)
        m_pBody->SetText(text != nullptr ? text : L"");
}

void CPopupPanel8::Relayout(int showCountdown)
{
    float y = m_pBody != nullptr ? Bottom(m_pBody) + 5.0f : 5.0f;
    const bool shown = showCountdown != 0 && m_nCountdownExpired == 0;
    CUIElement* row[2] = {m_pCountdownCaption, m_pCountdownNumber};
    for (CUIElement* e : row) {
        if (e == nullptr)
            continue;
        e->SetVisible(shown);
        if (shown)
            e->SetPosition(CUIPoint(e->GetPosition().GetPixelX(), y));
    }
    // With the body ending at 150 the row goes to 155; a caption 16 high makes the card 176 high,
    // against 155 with the row hidden.
    if (shown && m_pCountdownCaption != nullptr)
        y = Bottom(m_pCountdownCaption) + 5.0f;
    SetSize(CUIPoint(GetSize().GetPixelX(), y));
}

void CPopupPanel8::StartCountdown(int32_t seconds)
{
    m_nCountdownStart = static_cast<int32_t>(GetAppTimeMs());
    m_nCountdownLength = seconds;
    m_nCountdownExpired = 0;
}

void CPopupPanel8::UpdateState()
{
    if (m_nCountdownExpired == 0) {
        const int32_t elapsed = static_cast<int32_t>(GetAppTimeMs()) - m_nCountdownStart;
        // Elapsed time is rounded down to whole seconds: of 10 seconds, 2500 ms leaves 8, 9999 ms
        // leaves 1 and 10000 ms ends the countdown.
        const int32_t remaining = m_nCountdownLength - elapsed / 1000;
        if (remaining < 1) {
            Relayout(0);
            // From the next frame on this flag skips the whole block, so the row is hidden just
            // once; StartCountdown clears it.
            m_nCountdownExpired = 1;
        } else if (m_pCountdownNumber != nullptr) {
            m_pCountdownNumber->SetValue(remaining);
        }
    }
    CUIPanel::UpdateState();
}
