/*
 * Stores a label's text and draws it aligned in its rectangle. SetText keeps a private copy and
 * SetTextRef only a pointer; the UI_LABEL_NOT_OWNED bit records which of the two m_pszText holds,
 * and FreeOwnedText reads it before deleting. Both setters pass through FreeOwnedText before they
 * store a new pointer. Draw fills the background, measures the text, takes the start point from
 * GetTextOffset and draws what GetShownText returns.
 */
#include "Client/UI/Controls/UILabel.h"

#include "Client/UI/Draw/UIFont.h"

#include <cwchar>
#include <new>

CUILabel::CUILabel()
    : m_pszText(nullptr), m_fTextSize(kDefaultTextSize), m_nFontStyle(0), m_BackgroundColour(), m_nMaxLength(-1)
{
    SetTypeCode(UI_CONTROL_LABEL);
    m_uControlState = UI_LABEL_NOT_OWNED;
    m_ControlColour = CColor32(255, 255, 255, 255);
}

CUILabel::~CUILabel()
{
    FreeOwnedText();
}

// Deletes only a copy made by SetText, then leaves the label without text: null pointer, not-owned
// bit set. A second call, such as the destructor's after OnDestroy, therefore finds nothing to
// delete.
void CUILabel::FreeOwnedText()
{
    if (!(m_uControlState & UI_LABEL_NOT_OWNED))
        delete[] m_pszText;
    m_pszText = nullptr;
    m_uControlState |= UI_LABEL_NOT_OWNED;
}

void CUILabel::OnDestroy()
{
    FreeOwnedText();
    CUIControl::OnDestroy();
}

void CUILabel::SetText(const wchar_t* text)
{
    if ((m_uControlState & UI_LABEL_LOCKED) || text == nullptr)
        return;
    // The shortcut is for an owned copy only: a reference with equal characters is still replaced
    // by a copy, because its memory belongs to the caller.
    if (!(m_uControlState & UI_LABEL_NOT_OWNED) && m_pszText != nullptr && std::wcscmp(m_pszText, text) == 0)
        return;
    // Copy first: the new text may be (part of) the one being replaced.
    const size_t n = std::wcslen(text);
    wchar_t* pCopy = new (std::nothrow) wchar_t[n + 1];
    if (pCopy != nullptr)
        std::wmemcpy(pCopy, text, n + 1);
    FreeOwnedText();
    if (pCopy == nullptr)
        return; // out of memory: no text
    m_pszText = pCopy;
    m_uControlState &= static_cast<uint16_t>(~UI_LABEL_NOT_OWNED);
}

void CUILabel::SetTextRef(const wchar_t* text)
{
    if (m_uControlState & UI_LABEL_LOCKED)
        return;
    // An owned copy is deleted before the new pointer is stored, so text must not point into that
    // copy.
    FreeOwnedText();
    m_pszText = const_cast<wchar_t*>(text);
    m_uControlState |= UI_LABEL_NOT_OWNED;
}

void CUILabel::ClearText()
{
    FreeOwnedText();
}

void CUILabel::GetValue(S_TASK_MESSAGE& msg)
{
    msg.anParam[0] = reinterpret_cast<TaskPayloadWord>(GetText());
}

float CUILabel::MeasureText(const wchar_t* text, int count) const
{
    if (text == nullptr)
        return 0.0f;
    if (count < 0)
        return g_UIFont.GetTextWidth(m_fTextSize, text, m_nFontStyle);
    return g_UIFont.GetTextWidthN(m_fTextSize, text, count, m_nFontStyle);
}

void CUILabel::FitToText()
{
    const float w = (m_pszText != nullptr && m_pszText[0] != 0) ? MeasureText(m_pszText) : 0.0f;
    SetSize(CUIPoint(w, m_fTextSize));
}

void CUILabel::SetMaxChars(int32_t n)
{
    // With n = 10 and a text size of 14 the label becomes 140 x 14; a fractional width is cut to a
    // whole number.
    if (n > 0)
        SetSize(CUIPoint(static_cast<float>(static_cast<int>(static_cast<float>(n) * m_fTextSize)), m_fTextSize));
    m_nMaxLength = n;
}

void CUILabel::SetTextSize(float size)
{
    m_fTextSize = size;
    SetMaxLength(m_nMaxLength);
}

// In a label 100 wide, a text 40 wide starts at 30 when centred and at 60 when right-aligned. A
// text wider than the label gives a negative x in both cases.
CUIPoint CUILabel::GetTextOffset(float textWidth) const
{
    const float w = m_Size.GetPixelX(), h = m_Size.GetPixelY();
    float x = 0.0f, y = 0.0f;
    if (m_uControlState & UI_LABEL_CENTRE_X)
        x = (w - textWidth) / 2.0f;
    else if (m_uControlState & UI_LABEL_RIGHT)
        x = w - textWidth;
    if (m_uControlState & UI_LABEL_CENTRE_Y)
        y = (h - m_fTextSize) / 2.0f;
    return CUIPoint(x, y);
}

std::wstring CUILabel::GetShownText() const
{
    const wchar_t* text = GetText();
    if (m_uControlState & UI_LABEL_PASSWORD)
        return std::wstring(std::wcslen(text), L'*');
    return std::wstring(text);
}

bool CUILabel::DrawBackground() const
{
    if (m_BackgroundColour.ToArgb() != 0)
        DrawBox(CUIPoint(0, 0), m_Size, m_BackgroundColour, CColor32());
    return m_pszText != nullptr && m_pszText[0] != 0;
}

void CUILabel::Draw()
{
    if (!DrawBackground())
        return;
    // Alignment is measured on the text itself, also for a password label.
    const CUIPoint offset = GetTextOffset(MeasureText(m_pszText));
    const std::wstring shown = GetShownText();
    DrawText(shown.c_str(), static_cast<int>(shown.size()), m_ControlColour, offset, m_fTextSize, m_nFontStyle);
}
