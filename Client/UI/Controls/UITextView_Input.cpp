// The text view's drawing, mouse selection, keys, scroll-bar events and copying.
#include "Client/UI/Controls/UITextView.h"

#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/Controls/UIAlphaPulse.h"
#include "Client/UI/Input/UIInput.h"
#include "Client/UI/Controls/UIScrollBar.h"
#include "Client/UI/UIWindow.h"

#include <algorithm>

namespace {

// Paints the wrapped lines and turns mouse, key and scroll-bar input into selection and scrolling.
// Draw and HitTestCharacter both place text through SegmentX and MeasureGlyph, so a horizontal
// position maps back to a character by the same widths it was painted with. The selection is a
// pair of indices into m_Text: a left press sets both, movement updates the end, and drawing and
// copying put them in order. Scrolling works through m_nFirstLine, and moving up also clears
// m_nFollowEnd so that appended text does not pull the reader back down.
constexpr int kCopyKeyCode = 46; // C

} // namespace

// ---------------------------------------------------------------- layout helpers

int CUITextView::LineWidth(int line)
{
    const int count = static_cast<int>(m_LineStarts.size());
    if (line < 0 || line >= count)
        return 0;
    const size_t first = size_t(m_LineStarts[size_t(line)]);
    // A line's segments run up to the next line's first segment; the last line has no successor
    // and runs to the end of the list.
    const size_t last = line + 1 < count ? size_t(m_LineStarts[size_t(line + 1)]) : m_Segments.size();
    int width = 0;
    for (size_t i = first; i < last; ++i)
        width += m_Segments[i].nWidth;
    return width;
}

// The x of a segment in the view, by the alignment.
int CUITextView::SegmentX(int line, int segmentIndex)
{
    // Neither index is checked here, and the wrap must be current. Both callers run EnsureWrapped
    // first and take their indices from m_LineStarts.
    const size_t first = size_t(m_LineStarts[size_t(line)]);
    int before = 0;
    for (size_t i = first; i < size_t(segmentIndex); ++i)
        before += m_Segments[i].nWidth;
    const S_UI_TEXT_SEGMENT& seg = m_Segments[size_t(segmentIndex)];
    const int offset = seg.nOffsetX + seg.nExtraX;
    const int viewWidth = static_cast<int>(GetSize().GetPixelX());
    const int marginX = static_cast<int>(m_Margins.GetPixelX());
    // In a view 200 wide without bar room, a line of 60 starts at (200 - 60) / 2 = 70, before the
    // segment's own offset.
    if (m_nAlignment == 2)
        return (viewWidth - ScrollBarRoom() - LineWidth(line)) / 2 + offset + before;
    // With a margin of 8, the same line starts at 200 - 8 - 60 = 132 and ends at the right margin,
    // 192.
    if (m_nAlignment == 4)
        return viewWidth - marginX - ScrollBarRoom() - LineWidth(line) + before;
    return marginX + offset + before;
}

// ---------------------------------------------------------------- drawing

void CUITextView::Draw()
{
    const CColor32 white(255, 255, 255, 255);
    if (m_nDrawBackground) {
        if (m_nBackgroundMode == UI_TEXT_BACKGROUND_OUTLINE)
            DrawOutline(CUIPoint(0, 0), GetSize(), m_BackgroundColour);
        else if (m_nBackgroundMode == UI_TEXT_BACKGROUND_SKIN && m_OverlaySkin.IsValid())
            DrawFrameSkin(m_OverlaySkin, m_BackgroundOffset, GetSize(), white);
    }
    if (GetFocus() == this) {
        // A separate focus frame counts only when both its sides are positive; otherwise the
        // outline surrounds the whole view.
        const bool own = m_FocusFrameSize.GetPixelX() > 0.0f && m_FocusFrameSize.GetPixelY() > 0.0f;
        DrawOutline(own ? m_FocusFramePos : CUIPoint(0, 0), own ? m_FocusFrameSize : GetSize(),
                    CColor32::FromArgb(g_UIHighlightPulse.ApplyToColour(0xE0FF63)));
    }
    EnsureWrapped();
    const float marginX = m_Margins.GetPixelX(), marginY = m_Margins.GetPixelY();
    const int clientW = GetClientWidth(), clientH = GetClientHeight();
    // This return must stay ahead of PushClip, or the clip would be left without its PopClip.
    if (clientW <= 0 || clientH <= 0)
        return;
    // The clip reaches one pixel above and one below the client area: it starts 1 higher and is 2
    // taller.
    PushClip(CUIPoint(marginX, marginY - 1.0f), CUIPoint(float(clientW), float(clientH + 2)));
    const int count = static_cast<int>(m_LineStarts.size());
    const int visible = GetVisibleLineCount();
    const int lineHeight = GetLineHeight();
    const int top = GetTopLine();
    int y = static_cast<int>(marginY);
    // With 100 client pixels, line height 16 and spacing 2, six lines are visible and the shift is
    // 100 + 2 - 96 = 6. With a margin of 8 the sixth line starts at 94, and its 14 pixels of text
    // end at 108, the bottom of the client area.
    if (count > visible && m_nFirstLine < 0)
        y += clientH + m_nLineSpacing - visible * lineHeight; // the last line touches the bottom
    else if ((m_nViewFlags & UI_TEXT_VIEW_ALIGN_BOTTOM) && count < visible)
        y += clientH + m_nLineSpacing - count * lineHeight;
    const int selFrom = std::min(m_nSelAnchor, m_nSelEnd), selTo = std::max(m_nSelAnchor, m_nSelEnd);
    const bool selection = HasSelection();
    // The loop runs by pixels and not by the visible count, so a line that fits only in part is
    // still drawn and cut by the clip.
    for (int line = top; line < count && y < static_cast<int>(marginY) + clientH; ++line, y += lineHeight) {
        const size_t first = size_t(m_LineStarts[size_t(line)]);
        const size_t last = line + 1 < count ? size_t(m_LineStarts[size_t(line + 1)]) : m_Segments.size();
        for (size_t i = first; i < last; ++i) {
            const S_UI_TEXT_SEGMENT& seg = m_Segments[i];
            const int x = SegmentX(line, static_cast<int>(i));
            if (selection) {
                // This is the part of the selection inside the segment, with the end excluded. For
                // a segment 10 to 20 and a selection 15 to 30, a is 15 and b is 20; a segment
                // outside the selection gives a >= b.
                const int a = std::max(selFrom, seg.nStart), b = std::min(selTo, seg.nStart + seg.nLength);
                if (a < b) {
                    int xa = x, xb = x;
                    // One pass finds both edges: characters before a move the left and right edge
                    // together, and those from a to b move just the right one.
                    for (int c = seg.nStart; c < b; ++c) {
                        const int w = m_Text[size_t(c)] == L'\t' ? 0 : MeasureGlyph(m_Text[size_t(c)]);
                        if (c < a)
                            xa += w;
                        xb += w;
                    }
                    DrawBox(CUIPoint(float(xa), float(y)), CUIPoint(float(xb - xa), float(lineHeight)), m_SelectionColour,
                            m_SelectionColour);
                }
            }
            const CColor32 colour = GetSegmentColour(seg);
            // Runs between tabs (a tab only indents).
            int runStart = seg.nStart;
            // A tab adds nothing to runX, so in "ab", tab, "cd" the second run starts at x plus
            // the widths of a and b.
            int runX = x;
            const int end = seg.nStart + seg.nLength;
            // The loop goes one step past the last character to draw the final run. The test for c
            // == end comes first, so the character at end is not read.
            for (int c = seg.nStart; c <= end; ++c) {
                if (c == end || m_Text[size_t(c)] == L'\t') {
                    if (c > runStart) {
                        DrawText(m_Text.c_str() + runStart, c - runStart, colour, CUIPoint(float(runX), float(y)),
                                 m_fFontSize, m_nFontStyle);
                        for (int k = runStart; k < c; ++k)
                            runX += MeasureGlyph(m_Text[size_t(k)]);
                    }
                    runStart = c + 1;
                }
            }
        }
    }
    PopClip();
}

// ---------------------------------------------------------------- selection

void CUITextView::SetSelection(int anchor, int end)
{
    const int size = static_cast<int>(m_Text.size());
    // Both ends are forced into the text, so passing -1 selects from 0; ClearSelection is the way
    // to have none. The anchor may lie after the end.
    m_nSelAnchor = std::min(std::max(anchor, 0), size);
    m_nSelEnd = std::min(std::max(end, 0), size);
}

void CUITextView::ClearSelection()
{
    m_nSelAnchor = -1;
    m_nSelEnd = -1;
    // This also ends a drag in progress, so further mouse movement does not set an end for an
    // anchor that is gone.
    m_nSelecting = 0;
}

std::wstring CUITextView::GetSelectedText() const
{
    if (!HasSelection())
        return std::wstring();
    // Dragging backwards leaves the anchor behind the end: anchor 20 and end 12 give the range 12
    // to 20.
    const size_t from = size_t(std::min(m_nSelAnchor, m_nSelEnd));
    const size_t to = size_t(std::max(m_nSelAnchor, m_nSelEnd));
    return uitext::CopyText(m_Text, from, to);
}

bool CUITextView::CopySelection() const
{
    if (!HasSelection())
        return false;
    const std::wstring text = GetSelectedText();
    // The byte count includes the terminator.
    return CopyToClipboard(text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

int CUITextView::HitTestCharacter(const CUIPoint& local)
{
    EnsureWrapped();
    const int count = static_cast<int>(m_LineStarts.size());
    if (count == 0)
        return 0;
    const int lineHeight = std::max(GetLineHeight(), 1);
    int line = GetTopLine() + static_cast<int>((local.GetPixelY() - m_Margins.GetPixelY()) / float(lineHeight));
    // The limit is the whole text, not the visible lines, so dragging beyond the view can reach
    // lines that are not shown.
    line = std::min(std::max(line, 0), count - 1);
    const size_t first = size_t(m_LineStarts[size_t(line)]);
    const size_t last = line + 1 < count ? size_t(m_LineStarts[size_t(line + 1)]) : m_Segments.size();
    const int px = static_cast<int>(local.GetPixelX());
    int result = m_Segments[first].nStart;
    for (size_t i = first; i < last; ++i) {
        const S_UI_TEXT_SEGMENT& seg = m_Segments[i];
        int x = SegmentX(line, static_cast<int>(i));
        result = seg.nStart;
        // A point left of a segment takes its first character. That covers the left margin as well
        // as a gap in front of a later segment.
        if (px < x)
            return result;
        for (int c = seg.nStart; c < seg.nStart + seg.nLength; ++c) {
            const int w = m_Text[size_t(c)] == L'\t' ? 0 : MeasureGlyph(m_Text[size_t(c)]);
            // The middle of the glyph decides. For a glyph 10 wide at x 50, pixel 54 gives the
            // position before it and 55 the one after it. A tab has no width here and is passed
            // over.
            if (px < x + w / 2)
                return c;
            x += w;
            result = c + 1;
        }
    }
    // A point right of the text ends up after the last character of the line's last segment.
    return result;
}

// ---------------------------------------------------------------- input

void CUITextView::DismissWindow()
{
    CUIElement* top = GetTopLevelWindow();
    if (top == nullptr)
        return;
    CUIWindow* window = dynamic_cast<CUIWindow*>(top);
    // The event goes out if the top level asks for it, is not a CUIWindow or has no close button.
    // The null test must precede GetWindowOptions, which needs a valid window.
    if ((top->GetStyle() & UI_STYLE_ESCAPE_NOTIFIES) || window == nullptr ||
        !(window->GetWindowOptions() & UI_WINDOW_CLOSE_BUTTON)) {
        SendUIEvent(top, UI_EVENT_WINDOW_ESCAPE);
        return;
    }
    window->RequestClose();
}

int CUITextView::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA) {
        switch (msg.nSubId) {
        case UI_EVENT_FOCUS_LOST:
        case UI_EVENT_CAPTURE_LOST:
            // A drag cannot continue without focus or capture, but the characters selected so far
            // stay selected. The flag is cleared first, so a capture-lost event caused by
            // ReleaseMouse finds nothing left to do.
            if (m_nSelecting) {
                m_nSelecting = 0;
                if (GetCapture() == this)
                    ReleaseMouse();
            }
            break;
        case UI_EVENT_ESCAPE:
            DismissWindow();
            return 1;
        case UI_EVENT_SCROLLED:
            if (m_pScrollBar != nullptr && m_pScrollBar->GetTrack() != nullptr) {
                // The track position is a float and is rounded to the nearest line: 12.4 gives 12
                // and 12.6 gives 13.
                const int line = static_cast<int>(m_pScrollBar->GetTrack()->GetScrollPosition() + 0.5f);
                // The comparison needs the old top line, so it comes before m_nFirstLine changes.
                // Scrolling back down does not turn following on again; that takes SetFollowEnd.
                if (line < GetTopLine())
                    m_nFollowEnd = 0;
                const int count = GetLineCount();
                // The line is stored directly because ScrollToLine would write a rounded position
                // back to the track that has just reported its own.
                m_nFirstLine = std::max(0, std::min(line, count - GetVisibleLineCount()));
            }
            return 1;
        default:
            break;
        }
    }
    return CUIControl::HandleMessage(msg);
}

int CUITextView::OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag)
{
    switch (ev.uKind) {
    case uiinput::KIND_LEFT_DOWN:
        if (m_nSelectable) {
            // Capture lets the drag go on when the pointer leaves the view.
            SetCapture(this);
            m_nSelecting = 1;
            const int at = HitTestCharacter(local);
            m_nSelAnchor = at;
            // Equal ends count as no selection, so a plain click removes an earlier one and a new
            // one appears once the pointer reaches another character.
            m_nSelEnd = at;
        }
        break;
    case uiinput::KIND_MOVE:
    case uiinput::KIND_POSITION:
        if (m_nSelecting)
            m_nSelEnd = HitTestCharacter(local);
        break;
    case uiinput::KIND_LEFT_UP:
        if (m_nSelecting) {
            m_nSelEnd = HitTestCharacter(local);
            m_nSelecting = 0;
            if (GetCapture() == this)
                ReleaseMouse();
        }
        break;
    case uiinput::KIND_WHEEL: {
        const int notches = ev.mouse.nWheel;
        // The cap bounds the work for a single event, however large the wheel value is.
        const int steps = std::min(std::abs(notches), 100); // one line per notch
        for (int i = 0; i < steps; ++i) {
            if (m_pScrollBar != nullptr) {
                if (notches > 0)
                    m_pScrollBar->ScrollUp();
                else
                    m_pScrollBar->ScrollDown();
            } else {
                // Positive notches scroll up. Following is switched off first, or the next
                // appended line would jump back to the end.
                if (notches > 0)
                    m_nFollowEnd = 0;
                ScrollToLine(GetTopLine() + (notches > 0 ? -1 : 1));
            }
        }
        break;
    }
    case uiinput::KIND_RIGHT_DOWN:
        DismissWindow();
        break;
    default:
        break;
    }
    return CUIControl::OnMouse(ev, local, nFlag);
}

int CUITextView::OnKeyInput(S_UI_INPUT_EVENT& ev)
{
    if (CUIInput::IsActionPressed(ev, keys::ACTION_DOWN)) {
        // A view at its end has nowhere further down to go, and skipping the call keeps -1 in
        // place. The key is consumed either way.
        if (m_nFirstLine >= 0)
            ScrollToLine(GetTopLine() + 1);
        g_UIInput.ConsumeAction(ev, keys::ACTION_DOWN);
    } else if (CUIInput::IsActionPressed(ev, keys::ACTION_UP)) {
        m_nFollowEnd = 0;
        ScrollToLine(GetTopLine() - 1);
        g_UIInput.ConsumeAction(ev, keys::ACTION_UP);
    } else if (CUIInput::IsActionPressed(ev, keys::ACTION_LEFT)) {
        m_nFollowEnd = 0;
        ScrollToLine(GetTopLine() - GetVisibleLineCount());
        g_UIInput.ConsumeAction(ev, keys::ACTION_LEFT);
    } else if (CUIInput::IsActionPressed(ev, keys::ACTION_RIGHT)) {
        ScrollToLine(std::min(m_nReturnLine, GetLineCount() - GetVisibleLineCount()));
        g_UIInput.ConsumeAction(ev, keys::ACTION_RIGHT);
    }
    // Copying is tested apart from the scroll actions and does not consume the key, so the base
    // class still gets the event. The selection stays.
    if (HasSelection() && CUIInput::IsKeyDown(ev, kCopyKeyCode) && g_UIInput.IsCtrlDown(ev))
        CopySelection();
    return CUIControl::OnKeyInput(ev);
}
