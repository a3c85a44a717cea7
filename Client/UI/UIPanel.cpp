/*
 * Keeps popup panels beside the element they serve and lays out the text popup built on them.
 * UpdateState hides a panel whose element is gone, hidden or disabled, and Layout moves it back
 * onto the screen. In the text popup, SetText stores the text, has LayoutText cut it into pieces
 * and sizes the window from the result; Draw then walks those pieces. Pieces hold offsets into
 * m_Text, so the text and its pieces must change together.
 */
#include "Client/UI/UIPanel.h"

#include "Client/UI/UIElementLocal.h"
#include "Client/UI/Draw/UIFont.h"
#include "Client/UI/Draw/UIImageTable.h"
#include "Client/UI/UIPopupHost.h"
#include "Client/UI/Draw/UITextLayout.h"

#include <cwctype>

CUIPanel::CUIPanel()
{
    SetDrawLayer(kDrawLayer);
    SetStateBits(UI_STATE_HIDDEN, true);
    SetOverlaySkin(g_UIImageTable.GetFrameSkin(kOverlaySkin));
}

void CUIPanel::Draw()
{
    if (GetOverlaySkin().IsValid()) {
        CColor32 white;
        white.SetWhite();
        DrawFrameSkin(GetOverlaySkin(), CUIPoint(0.0f, 0.0f), GetSize(), white);
    }
}

void CUIPanel::UpdateState()
{
    if (!IsOwnHidden()) {
        S_UI_GLOBALS& g = g_UIGlobals;
        if (g.pTooltip == nullptr) {
            // Without a tooltip element the panel hides itself. When the element is merely hidden
            // or disabled, the popup is hidden by the element's own kind and the global pointer
            // dropped, so a panel still showing at its next update takes this branch.
            Hide();
        } else if (g.pTooltip->IsHidden() || g.pTooltip->GetDisableReason() != 0) {
            g_UIPopupHost.Hide(g.pTooltip->GetPopupKind());
            g.pTooltip = nullptr;
        }
    }
    CUIControl::UpdateState();
}

void CUIPanel::Layout()
{
    CUIElement* pTip = GetTooltipElement();
    if (pTip == nullptr)
        return;
    CUIPoint screenTopLeft, screenBottomRight;
    GetAnchorPoint(1, &screenTopLeft);
    GetAnchorPoint(2, &screenBottomRight);
    const float screenLeft = screenTopLeft.GetPixelX(), screenTop = screenTopLeft.GetPixelY();
    const float screenRight = screenBottomRight.GetPixelX(), screenBottom = screenBottomRight.GetPixelY();
    (void)screenLeft;
    CUIPoint topLeft, bottomRight;
    GetSubtreeBounds(&topLeft, &bottomRight);
    if (bottomRight.x > screenRight) {
        const CUIPoint tip = pTip->GetScreenPosition();
        // A panel that overruns the right edge flips to the element's left side: with the element
        // at x 900 and a panel 200 wide, it moves to x 700.
        SetPosition(CUIPoint(tip.x - GetSize().GetPixelX(), tip.y));
    }
    // The top is tested first, so a subtree that overruns both edges is shifted by its top. With a
    // bottom of 780 on a 768 pixel screen, the move is -12.
    if (topLeft.y < screenTop)
        MoveBy(CUIPoint(0.0f, screenTop - topLeft.y));
    else if (bottomRight.y > screenBottom)
        MoveBy(CUIPoint(0.0f, screenBottom - bottomRight.y));
    CUIElement::Layout();
}

void CUIPanel::PlaceAtTooltipElement()
{
    if (CUIElement* pTip = GetTooltipElement()) {
        const CUIPoint p = pTip->GetScreenPosition();
        SetPosition(CUIPoint(p.x + pTip->GetSize().GetPixelX(), p.y));
    }
}

// ---------------------------------------------------------------- text popup

CUITextPopup::CUITextPopup()
{
    SetTypeCode(UI_CONTROL_LABEL);
    // The limit is 30 half-character widths plus 16; a half width of 7 gives 226.
    m_fMaxWidth = float(30 * g_UIFont.GetHalfCharWidth(kTextSize, 0) + 16);
}

CUITextPopup::~CUITextPopup() = default;

void CUITextPopup::OnDestroy()
{
    m_Text.clear();
    m_Pieces.clear();
    CUIPanel::OnDestroy();
}

int CUITextPopup::GlyphWidth(wchar_t ch)
{
    if (m_pMeasure != nullptr)
        return m_pMeasure->GetGlyphWidth(ch);
    return g_UIFont.GetGlyphWidth(m_fTextSize, ch, m_nFontStyle);
}

int CUITextPopup::CountLineStarts() const
{
    int n = 0;
    for (const S_PIECE& p : m_Pieces)
        if (p.uFlags & PIECE_LINE_START)
            ++n;
    return n;
}

void CUITextPopup::SetText(const wchar_t* text)
{
    const wchar_t* t = text != nullptr ? text : L"";
    // Laying out even an empty text leaves one piece, so an empty list means no layout is held
    // yet. Because equal text returns early, a new maximum width or measure has no effect through
    // SetText until the text changes.
    if (m_Text == t && !m_Pieces.empty())
        return;
    m_Text = t;
    m_Pieces.clear();
    const float widest = LayoutText();
    m_fTextWidth = widest < m_fMaxWidth ? widest : m_fMaxWidth;
    // LayoutText answers -1 for a popup of negative width; the text width is then taken as 0.
    if (m_fTextWidth < 0.0f)
        m_fTextWidth = 0.0f;
    // Draw starts the text 8 pixels in and advances by text size plus 1. Two lines at size 14 give
    // 2 * 15 - 1 + 16 = 45 pixels of height, the last line having no gap below it.
    SetSize(CUIPoint(m_fTextWidth + 18.0f, float(CountLineStarts()) * (m_fTextSize + 1.0f) - 1.0f + 16.0f));
}

float CUITextPopup::LayoutText()
{
    m_Pieces.clear();
    if (GetSize().GetPixelX() < 0.0f)
        return -1.0f;
    const int32_t length = static_cast<int32_t>(m_Text.size());
    bool highlight = false;
    float widest = 0.0f;
    S_PIECE piece{0, 0, 0.0f, 0.0f, PIECE_LINE_START};
    float remaining = m_fMaxWidth;
    bool visible = false;  // the piece holds a visible character
    int32_t i = 0;

    // Every new piece carries the highlight while it is on: an escape that is neither h nor e
    // starts a piece too, and text after it would otherwise lose its highlight.
    auto startPiece = [&](int32_t at, uint32_t flags) {
        piece = S_PIECE{at, 0, 0.0f, 0.0f, flags | (highlight ? PIECE_HIGHLIGHT : 0u)};
        visible = false;
    };
    auto endPiece = [&](int32_t end) {
        // The count may be 0: two newlines in a row give an empty piece that still carries the
        // line-start flag, which keeps the blank line in the height and in the drawing.
        piece.nCount = end - piece.nFirst;
        m_Pieces.push_back(piece);
    };

    for (;;) {
        if (i >= length) {
            endPiece(i);
            break;
        }
        const wchar_t ch = m_Text[i];
        if (ch == L'\t') {
            if (!visible) {
                piece.fIndent += 4.0f * float(GlyphWidth(L' '));
                remaining -= piece.fIndent;
                ++i;
                // Characters skipped before the first visible one stay outside the piece.
                piece.nFirst = i;
                continue;
            }
            // A later tab is drawn as nothing and takes no room.
            ++i;
            continue;
        }
        if (ch == L'\n') {
            endPiece(i);
            ++i;
            remaining = m_fMaxWidth;
            startPiece(i, PIECE_LINE_START);
            continue;
        }
        if (ch == L'\r') {
            endPiece(i);
            ++i;
            // A CR LF pair is one break; without this step the LF would add a blank line.
            if (i < length && m_Text[i] == L'\n')
                ++i;
            remaining = m_fMaxWidth;
            startPiece(i, PIECE_LINE_START);
            continue;
        }
        if (ch == 27) {
            // The piece begun at the escape keeps the highlight state; only h or e below changes it.
            if (visible) {
                // Text already in the piece is closed off with its old colour. The new piece has
                // no line-start flag, so it continues on the same line: "ab", ESC h, "cd" gives
                // two pieces side by side.
                endPiece(i);
                startPiece(i, 0);
            }
            const wchar_t next = i + 1 < length ? m_Text[i + 1] : 0;
            if (next == L'h' || next == L'e') {
                highlight = next == L'h';
                if (highlight)
                    piece.uFlags |= PIECE_HIGHLIGHT;
                else
                    piece.uFlags &= ~PIECE_HIGHLIGHT;
                i += 2;
            } else {
                // Only the ESC itself is skipped; the character after it is laid out as ordinary
                // text.
                ++i;
            }
            if (!visible)
                piece.nFirst = i;
            continue;
        }
        // White space before the first visible character of a line is dropped, so a line wrapped
        // at a space does not begin with a gap.
        if ((piece.uFlags & PIECE_LINE_START) && !visible && std::iswspace(ch)) {
            ++i;
            piece.nFirst = i;
            continue;
        }
        const float w = float(GlyphWidth(ch));
        remaining -= w;
        // A character wider than a whole line is taken as it is rather than wrapped forever.
        if (remaining <= 0.0f && (visible || !(piece.uFlags & PIECE_LINE_START))) {
            widest = m_fMaxWidth;
            endPiece(i);
            remaining = m_fMaxWidth;
            startPiece(i, PIECE_LINE_START);
            // The character that did not fit opens the new line.
            continue;
        }
        if (m_fMaxWidth - remaining > widest)
            widest = m_fMaxWidth - remaining;
        piece.fWidth += w;
        visible = true;
        ++i;
    }
    return widest;
}

void CUITextPopup::Draw()
{
    CUIPanel::Draw();
    if (m_Text.empty())
        return;
    const float lineHeight = m_fTextSize + 1.0f;
    float x = 8.0f, y = 8.0f;
    bool first = true;
    float prevX = 8.0f, prevWidth = 0.0f;
    for (const S_PIECE& p : m_Pieces) {
        if (p.uFlags & PIECE_LINE_START) {
            x = 8.0f;
            if (!first)
                y += lineHeight;
        } else {
            // A piece that does not start a line follows directly after the previous one, whose
            // position and width were kept for this.
            x = prevX + prevWidth;
        }
        first = false;
        prevX = x;
        prevWidth = p.fWidth;
        // Empty pieces are skipped only after the position has been updated, so blank lines still
        // move the text down.
        if (p.nCount <= 0)
            continue;
        const CColor32 colour = CColor32::FromArgb((p.uFlags & PIECE_HIGHLIGHT) ? 0xFF00FF00u : 0xFFFFFFFFu);
        DrawText(m_Text.c_str() + p.nFirst, p.nCount, colour, CUIPoint(x, y), m_fTextSize, m_nFontStyle);
    }
}
