// Mouse, UI events and keys of the list: hover and tooltip rows, selection by press, row drags
// and drops, the wheel, and keyboard navigation with wrap and paging.
#include "Client/UI/UIController.h"
#include "Client/UI/Input/UIInput.h"
#include "Client/UI/Lists/UIListView.h"
#include "Client/UI/UIManager.h"
#include "Client/UI/UIMode.h"
#include "Client/UI/Controls/UIScrollBar.h"
#include "Client/UI/UIServices.h"

#include <cmath>

namespace {

constexpr int kActionUp = 39;
constexpr int kActionDown = 40;
constexpr int kActionPageUp = 41;
constexpr int kActionPageDown = 42;
constexpr int kDragSound = 128;

} // namespace

// Moves a tooltip that is already up and never opens one: it needs a valid row, this list as
// tooltip owner and the popup on screen. That makes it harmless to call from every Draw().
void CUIListView::PlaceTooltipAtRow(int32_t row)
{
    IUIServices& services = GetUIServices();
    if (row < 0 || GetTooltipElement() != this || !services.IsPopupShown(GetPopupKind()))
        return;
    // Beside the row: at the list's right edge, level with the row's top; the popup's own layout
    // then keeps it on the screen.
    const CUIPoint screen = GetScreenPosition();
    if (services.ShowPopup(GetPopupKind(), screen.x + GetSize().GetPixelX(), screen.y + RowTop(row)))
        services.LayoutPopup(GetPopupKind());
}

// Order matters here: the tooltip is first opened for this list, then notify 0 reports the new
// row, and only then is the popup placed, since placing does nothing while no popup is shown.
void CUIListView::ShowRowTooltipByKeyboard(int32_t row)
{
    // Only a row in the visible range: first trunc(offset / pitch), before
    // ceil((offset + client height) / pitch).
    const float pitch = GetPitch();
    const float client = GetSize().GetPixelY() - m_fMarginTop - m_fMarginBottom;
    const int32_t first = pitch > 0.0f ? static_cast<int32_t>(m_fOffset / pitch) : 0;
    const int32_t last = pitch > 0.0f ? static_cast<int32_t>(std::ceil((m_fOffset + client) / pitch)) : 0;
    if (row < 0 || row >= GetItemCount() || row < first || row >= last)
        return;
    ShowTooltipByKeyboard();
    // Keeps the position refreshes of a resting mouse from pulling the tooltip back to the row
    // under the pointer.
    m_nTooltipFollowsMouse = 0;
    if (row != m_nTooltipRow) {
        m_nTooltipRow = row;
        FireRow(0, row, false);
    }
    PlaceTooltipAtRow(row);
}

// Presses, releases and the wheel return 1 here and do not reach the base class; moves and other
// kinds go on to it. A row can be hit yet disabled, hence the separate bEnabledRow.
int CUIListView::OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag)
{
    const int32_t row = RowAt(local);
    const bool bEnabledRow = row >= 0 && IsRowEnabled(row);
    switch (ev.uKind) {
    case uiinput::KIND_MOVE:
    case uiinput::KIND_POSITION: {
        // A move hands the tooltip back to the mouse; a position refresh of a resting mouse
        // follows it only while it has it, so a row the keyboard chose keeps its tooltip.
        if (ev.uKind == uiinput::KIND_MOVE)
            m_nTooltipFollowsMouse = 1;
        else if (m_nTooltipFollowsMouse == 0)
            break;
        // Disabled rows count too, so a tooltip can be given for a row that cannot be selected.
        if (GetTooltipElement() == this && row >= 0 && row != m_nTooltipRow) {
            m_nTooltipRow = row;
            FireRow(0, row, false);
        }
        if (row >= 0)
            PlaceTooltipAtRow(row);
        m_nHover = bEnabledRow ? row : -1;
        if (row < 0 && GetTooltipElement() == this)
            GetUIServices().HidePopup(GetPopupKind());
        // Selection follows the mouse here. m_nSelected is written directly instead of through
        // SetSelection(), so this path adds only the sound.
        if (!HasControlState(UI_LIST_SEPARATE_HOVER) && bEnabledRow && row != m_nSelected) {
            m_nSelected = row;
            if (IsVisible())
                PlayUISound(UI_SOUND_FOCUS_MOVE, false);
        }
        // Capture is taken by a left press on a draggable row, so a move with the button held
        // elsewhere cannot start a drag.
        if (ev.uKind == uiinput::KIND_MOVE && HasControlState(UI_LIST_DRAG_DROP) && GetCapture() == this &&
            GetPressed() == this && CanDragRow(m_nClickedRow)) {
            // Distance is measured per axis from the press point, not as a diagonal: 4 across and
            // 4 down stays a click.
            const float dx = std::fabs(local.GetPixelX() - m_PressPoint.GetPixelX());
            const float dy = std::fabs(local.GetPixelY() - m_PressPoint.GetPixelY());
            if (dx > kDragDistance || dy > kDragDistance) {
                // Copied so that the calls below all speak of the same row, whatever their
                // handlers do to m_nClickedRow.
                const int32_t dragged = m_nClickedRow;
                g_UIManager.SetDrag(g_UIImageTable.GetImage(m_pSource->GetDragImage(dragged)),
                                    m_pSource->GetDragData(dragged), dragged, -1, GetClassCode(), GetId());
                PlayUISound(kDragSound, false);
                // The manager already has the drag when notify 11 fires, but GetDraggedRow() still
                // gives its former value because m_nDraggedRow is set last.
                FireRow(11, dragged, false);
                // Giving up capture and pressed state makes the test above fail on the next move,
                // so one press starts one drag.
                ReleaseMouse();
                StopBeingPressed();
                m_nDraggedRow = dragged;
            }
        }
        break;
    }
    case uiinput::KIND_LEFT_DOWN:
        // A press on a disabled row or on empty space is swallowed without changing the selection.
        if (!bEnabledRow)
            return 1;
        // Selection comes before notify 7, so its handler already works with the new row.
        SetSelection(row, 1, true);
        FireRow(7, row, false);
        m_nClickedRow = row;
        if (HasControlState(UI_LIST_DRAG_DROP) && CanDragRow(row)) {
            // With a drag under way a press acts as a drop and fires notify 14; otherwise it only
            // arms a possible drag by taking capture and noting the point.
            if (g_UIManager.IsDragging()) {
                FireRow(14, row, false);
            } else {
                SetCapture(this);
                m_PressPoint = CUIPoint(local.GetPixelX(), local.GetPixelY());
            }
        }
        return 1;
    case uiinput::KIND_LEFT_UP:
        if (row >= 0)
            FireRow(8, row, false);
        if (HasControlState(UI_LIST_DRAG_DROP)) {
            // Capture still held means the press never grew into a drag, so it is just released.
            // Without it, a running drag is dropped on the row under the pointer.
            if (GetCapture() == this)
                ReleaseMouse();
            else if (g_UIManager.IsDragging() && row >= 0)
                FireRow(14, row, false);
        }
        // The press must have begun on this list and the release must be inside it, so sliding in
        // from another control does not fire notify 17.
        if (ContainsPoint(local) && GetPressed() == this && bEnabledRow && m_nModeValue != 0 &&
            CUIMode::Get().GetMode() == m_nModeValue)
            FireRow(17, row, false);
        return 1;
    case uiinput::KIND_RIGHT_DOWN:
        // If neither a handler nor the state bit wants right presses, the window gets them. When
        // one does, a press off the enabled rows is still consumed.
        if (HasNotify(9) || HasControlState(UI_LIST_RIGHT_SELECTS)) {
            if (bEnabledRow) {
                // Fired before the selection moves, the reverse of the left button, so the handler
                // learns the row from the notify and not from GetSelectedRow().
                FireRow(9, row, true);
                if (HasControlState(UI_LIST_RIGHT_SELECTS))
                    SetSelection(row, 1, true);
            }
        } else {
            EscapeToWindow();
        }
        return 1;
    case uiinput::KIND_RIGHT_UP:
        if (bEnabledRow)
            FireRow(10, row, false);
        return 1;
    case uiinput::KIND_WHEEL:
        if (m_pScrollBar != nullptr) {
            // The sign gives the direction and the size the number of steps: 3 scrolls up three
            // times, -2 down twice, and 0 does nothing.
            for (int32_t n = ev.mouse.nWheel; n > 0; --n)
                m_pScrollBar->ScrollUp();
            for (int32_t n = ev.mouse.nWheel; n < 0; ++n)
                m_pScrollBar->ScrollDown();
        }
        return 1;
    default:
        break;
    }
    return CUIControl::OnMouse(ev, local, nFlag);
}

int CUIListView::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return CUIControl::HandleMessage(msg);
    switch (msg.nSubId) {
    // The bar is laid out for the new size before the offset is applied again, and the base class
    // still gets the message afterwards.
    case UI_EVENT_RESIZED:
        LayoutScrollBar();
        SetScrollOffset(m_fOffset);
        return CUIControl::HandleMessage(msg);
    case UI_EVENT_FOCUS_GAINED:
        FireNotify(4);
        ShowRowTooltipByKeyboard(m_nSelected);
        return 1;
    case UI_EVENT_FOCUS_LOST:
        FireNotify(5);
        return 1;
    case UI_EVENT_ENTER:
        if (IsRowEnabled(m_nSelected))
            FireRow(2, m_nSelected, true);
        return 1;
    case UI_EVENT_ESCAPE:
        // Escape falls back to the window if notify 6 is unbound, while a press outside fires 6
        // without such a fallback.
        if (HasNotify(6))
            FireNotify(6);
        else
            EscapeToWindow();
        return 1;
    case UI_EVENT_PRESS_OUTSIDE:
        FireNotify(6);
        return 1;
    case UI_EVENT_DRAG_ENDED:
        // Notify 12 needs the row, so m_nDraggedRow is cleared only after it has fired.
        FireRow(12, m_nDraggedRow, false);
        m_nDraggedRow = -1;
        return 1;
    case UI_EVENT_SCROLLED:
        if (m_pScrollBar != nullptr && m_pScrollBar->GetTrack() != nullptr) {
            // For bar scrolling the track holds the true position, and the list copies it.
            m_fOffset = m_pScrollBar->GetTrack()->GetScrollPosition();
            EnsureVisible(false);
        }
        return 1;
    case UI_LIST_EVENT_SELECTION:
        // Without the state bit the event is consumed silently. With it, the three parameters are
        // stored as binding arguments and as a command before notify 1 fires, as the handler reads
        // them then.
        if (HasControlState(UI_LIST_NOTIFY_SELECTION)) {
            for (int i = 0; i < 3; ++i) {
                SetNotifyBindingArg(1, i, static_cast<int32_t>(msg.anParam[i]));
            }
            SetNotifyCommand(1, UI_LIST_EVENT_SELECTION, static_cast<int32_t>(msg.anParam[0]),
                             static_cast<int32_t>(msg.anParam[1]), static_cast<int32_t>(msg.anParam[2]));
            FireNotify(1);
        }
        return 1;
    case UI_LIST_EVENT_HEADER:
        SetNotifyArg(3, 0, static_cast<int32_t>(msg.anParam[0]));
        SetNotifyArg(3, 1, static_cast<int32_t>(msg.anParam[1]));
        FireNotify(3);
        return 1;
    case 0x50039:
        if (IsRowEnabled(m_nSelected) && m_pSource->GetDragData(m_nSelected) != 0)
            FireRow(13, m_nSelected, false);
        return 1;
    default:
        return CUIControl::HandleMessage(msg);
    }
}

// Each action works on the candidate n, and the selection is changed once at the end. Page actions
// scroll first and derive n from how far the view moved.
int CUIListView::OnKeyInput(S_UI_INPUT_EVENT& ev)
{
    const int32_t count = GetItemCount();
    if (count > 0 && !HasControlState(UI_LIST_NO_KEYS)) {
        const float pitch = GetPitch();
        int32_t n = m_nSelected;
        bool bSeen = false;
        // Rounds to the nearest row, unlike Draw(), which truncates: offset 30 with pitch 19 gives
        // row 2 here because row 1 is more than half hidden.
        auto firstVisible = [&] { return pitch > 0.0f ? static_cast<int32_t>(std::floor(m_fOffset / pitch + 0.5f)) : 0; };
        // Rows per page from the full height, margins included: (190 + 18) / 19 gives 10. A pitch
        // of 0 falls back to 1.
        const int32_t page = pitch > 0.0f ? static_cast<int32_t>((GetSize().GetPixelY() + m_fRowHeight) / pitch) : 1;
        if (CUIInput::IsActionPressed(ev, kActionDown)) {
            bSeen = true;
            int32_t start = n;
            // On the last row, start = count - 1 leaves the search nothing to look at, so the
            // selection stays; wrapping uses -1 so that the search begins at row 0. Wrapping
            // happens only from the last row itself, not when merely the rows below are disabled.
            if (n >= count - 1) {
                if (HasControlState(UI_LIST_WRAP) && CUIInput::IsActionDown(ev, kActionDown))
                    start = -1;
                else
                    start = count - 1;
            }
            int32_t found = -1;
            for (int32_t r = start + 1; r < count; ++r)
                if (IsRowEnabled(r)) {
                    found = r;
                    break;
                }
            n = found >= 0 ? found : m_nSelected;
        }
        if (CUIInput::IsActionPressed(ev, kActionUp)) {
            bSeen = true;
            int32_t start = n;
            // Mirror of the downward case: wrapping starts at count, so count - 1 is the first row
            // tried.
            if (n <= 0) {
                if (HasControlState(UI_LIST_WRAP) && CUIInput::IsActionDown(ev, kActionUp))
                    start = count;
                else
                    start = 0;
            }
            int32_t found = -1;
            for (int32_t r = start - 1; r >= 0; --r)
                if (IsRowEnabled(r)) {
                    found = r;
                    break;
                }
            n = found >= 0 ? found : m_nSelected;
        }
        if (CUIInput::IsActionPressed(ev, kActionPageUp) && n >= 1) {
            bSeen = true;
            const int32_t before = firstVisible();
            ScrollToRow(before - page);
            const int32_t after = firstVisible();
            // Selection moves as many rows as the view did and so keeps its place on the screen.
            // If the first row goes from 8 to 0, row 12 becomes 4. At the top the view cannot
            // move, so a whole page is subtracted and held at 0.
            int32_t target = std::max(after == before ? n - page : n - (before - after), 0);
            int32_t found = -1;
            // Looks past the target first, then back towards n, so disabled rows cannot stop the
            // page key while another enabled row lies that way.
            for (int32_t r = target; r >= 0 && found < 0; --r)
                if (IsRowEnabled(r))
                    found = r;
            for (int32_t r = target + 1; r <= n && found < 0; ++r)
                if (IsRowEnabled(r))
                    found = r;
            n = found >= 0 ? found : n;
        }
        if (CUIInput::IsActionPressed(ev, kActionPageDown) && n < count - 1) {
            bSeen = true;
            const int32_t before = firstVisible();
            SetScrollOffset(pitch * float(before + page));
            EnsureVisible(false);
            const int32_t after = firstVisible();
            // With 30 rows and a page of 10, a view moving from 5 to 15 takes row 7 to 17; once
            // the view is at its end, row 25 goes to 29, held by count - 1.
            int32_t target = std::min(after == before ? n + page : n + (after - before), count - 1);
            int32_t found = -1;
            for (int32_t r = target; r < count && found < 0; ++r)
                if (IsRowEnabled(r))
                    found = r;
            for (int32_t r = target - 1; r >= n && found < 0; --r)
                if (IsRowEnabled(r))
                    found = r;
            n = found >= 0 ? found : n;
        }
        if (n != m_nSelected) {
            SetSelection(n, 0, true);
            // The row must be brought into view before the tooltip call, which ignores rows
            // outside the visible range.
            EnsureVisible(bSeen);
            if (GetFocus() == this)
                ShowRowTooltipByKeyboard(n);
            UpdateScrollBar();
        }
    }
    // Runs even for an empty list or with UI_LIST_NO_KEYS, before the base class sees the event,
    // so these actions do not travel further.
    for (int action : {kActionDown, kActionUp, kActionPageUp, kActionPageDown})
        g_UIInput.ConsumeAction(ev, action);
    return CUIControl::OnKeyInput(ev);
}
