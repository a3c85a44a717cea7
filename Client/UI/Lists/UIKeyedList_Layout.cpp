// The keyed list's row layout, scrolling, keys, messages and drawing.
#include "Client/UI/Lists/UIKeyedList.h"

#include "Client/UI/Input/KeyBindings.h"
#include "Client/UI/Controls/UICheckBox.h"
#include "Client/UI/Controls/UIImage.h"
#include "Client/UI/Input/UIInput.h"
#include "Client/UI/Controls/UILabel.h"
#include "Client/UI/Controls/UIScrollBar.h"

#include <algorithm>
#include <cmath>

// Runs two positions side by side: c counts every unfolded row from the top of the content, while
// y advances only for rows that are shown. With pitch 20, inset 4 and offset 40, the rows at c = 0
// and 20 are hidden and the row at c = 40 lands at y = 4.
void CUIKeyedList::Arrange()
{
    m_SelectionMarker = CUIPoint(-1, -1);
    const float listHeight = GetSize().GetPixelY();
    const float entryHeight = m_EntrySize.GetPixelY();
    float c = 0.0f;
    float y = m_ContentInset.GetPixelY();
    auto placeRow = [&](CUIElement* row, float x, bool isSelected) {
        // Rows are shown whole or not at all, and headers are measured with the entry height too.
        // Once a row fails to fit at the bottom, y stops moving, so the rows after it stay hidden
        // as well.
        if (m_fScrollOffset <= c && y + entryHeight < listHeight) {
            row->SetPosition(CUIPoint(x, y));
            row->Show();
            if (isSelected)
                m_SelectionMarker = CUIPoint(x, y);
            y += m_fPitch;
        } else {
            // A hidden row keeps its content position for EnsureVisible.
            row->Hide();
            row->SetPosition(CUIPoint(x, c));
        }
        c += m_fPitch;
    };
    const float headerX = m_ContentInset.GetPixelX();
    const float entryX = headerX + m_fIndent;
    for (S_KEYED_GROUP* g : m_Groups) {
        placeRow(g->pHeader, headerX, false);
        const bool expanded = g->pHeader->IsChecked();
        for (CUIKeyedListItem* e : g->entries) {
            // Entries of a folded group add nothing to c, so they take no content height, and
            // their stored position is left as it was.
            if (expanded)
                placeRow(e, entryX, e->GetKey() == m_nSelectedKey);
            else
                e->Hide();
        }
    }
    m_fContentHeight = c;
    // The rows above were already placed with the old offset, so this reset shows on the next
    // pass.
    if (m_fContentHeight < listHeight)
        m_fScrollOffset = 0.0f;
    // Must follow the height calculation, because the scroll range is taken from m_fContentHeight.
    if (m_nLayoutDirty != 0) {
        UpdateScrollBar();
        m_nLayoutDirty = 0;
    }
}

// Counts whole rows below the top inset: height 104, inset 4 and pitch 20 give 5. The zero-pitch
// test prevents a division by zero before the entry size is known.
float CUIKeyedList::RowsPerPage() const
{
    if (m_fPitch <= 0.0f)
        return 0.0f;
    return std::floor((GetSize().GetPixelY() - m_ContentInset.GetPixelY()) / m_fPitch);
}

void CUIKeyedList::UpdateScrollBar()
{
    if (m_pScrollBar == nullptr || m_pScrollBar->GetTrack() == nullptr)
        return;
    CUIScrollTrack* track = m_pScrollBar->GetTrack();
    track->SetRange(m_fContentHeight);
    m_pScrollBar->UpdateButtons(false);
    // The page is a whole number of rows, so a height of 113 with inset 4 and pitch 20 still gives
    // 5 * 20 = 100.
    track->SetPage(m_fPitch * RowsPerPage());
    m_pScrollBar->UpdateButtons(false);
    track->SetScrollPosition(m_fScrollOffset);
    m_pScrollBar->UpdateButtons(false);
    track->SetStep(m_fPitch);
}

float CUIKeyedList::ContentYOf(const CUIElement* row) const
{
    if (row->IsOwnHidden())
        return row->GetPosition().GetPixelY();
    // Reverses the placement in Arrange when the offset is a multiple of the pitch: y = 24 with
    // offset 40 and inset 4 gives content position 60.
    return row->GetPosition().GetPixelY() + m_fScrollOffset - m_ContentInset.GetPixelY();
}

// Scrolls by the least amount that brings the current row into view. It works from the positions
// and content height left by the last Arrange.
void CUIKeyedList::EnsureVisible()
{
    // A selected entry takes precedence; the current group's header counts only when no entry is
    // found.
    const CUIElement* row = GetSelectedEntry();
    if (row == nullptr && m_pCurrentGroup != nullptr)
        row = m_pCurrentGroup->pHeader;
    if (row == nullptr || m_fPitch <= 0.0f)
        return;
    const float d = ContentYOf(row);
    const float g = m_fPitch * std::floor(d / m_fPitch);
    const float h = RowsPerPage();
    // A row above the view becomes the first one shown, and a row below it becomes the last of the
    // page. With height 104, pitch 20, 5 rows per page and offset 0, a row at 100 meets 104 <=
    // 120, so the offset becomes 100 - 4 * 20 = 20.
    if (g < m_fScrollOffset)
        m_fScrollOffset = g;
    else if (GetSize().GetPixelY() + m_fScrollOffset <= g + m_fPitch)
        m_fScrollOffset = g - (h - 1.0f) * m_fPitch;
    // The largest offset still leaves a full page of rows; when the content is shorter than a
    // page, the limit is 0.
    const float limit = std::max(0.0f, m_fContentHeight - h * m_fPitch);
    m_fScrollOffset = std::max(0.0f, std::min(m_fScrollOffset, limit));
    // The bar is updated at once, and the flag has the next Arrange repeat that after measuring
    // the content again.
    m_nLayoutDirty = 1;
    UpdateScrollBar();
}

void CUIKeyedList::UpdateState()
{
    // While the list is hidden, row positions and content height keep their last values.
    if (IsVisible())
        Arrange();
    CUIControl::UpdateState();
}

void CUIKeyedList::SetSize(const CUIPoint& size)
{
    // The size must be set first, since the bar's placement and the rows per page are read from
    // it.
    CUIElement::SetSize(size);
    if (m_pScrollBar != nullptr) {
        m_pScrollBar->LayoutBeside(this, m_ScrollBarOffset.GetPixelX(), m_ScrollBarOffset.GetPixelY());
        UpdateScrollBar();
    }
    for (S_KEYED_GROUP* g : m_Groups)
        g->pSeparator->SetSize(CUIPoint(m_EntrySize.GetPixelX() + m_fIndent, 2));
}

// Arrow keys act only once a group is current. Up and Down walk over the rows, Left folds and
// Right unfolds, and each ends by scrolling the current row into view.
int CUIKeyedList::OnKeyInput(S_UI_INPUT_EVENT& ev)
{
    if ((!m_Groups.empty() || !m_EntriesByKey.empty()) && m_pCurrentGroup != nullptr) {
        CUIKeyedListItem* selected = GetSelectedEntry();
        if (CUIInput::IsActionPressed(ev, keys::ACTION_DOWN) || CUIInput::IsActionPressed(ev, keys::ACTION_UP)) {
            // With both keys pressed, Down wins.
            const bool up = CUIInput::IsActionPressed(ev, keys::ACTION_UP) &&
                            !CUIInput::IsActionPressed(ev, keys::ACTION_DOWN);
            if (selected != nullptr)
                MoveFromEntry(selected, up);
            else
                MoveFromGroup(m_pCurrentGroup, up, true);
            EnsureVisible();
        } else if (CUIInput::IsActionPressed(ev, keys::ACTION_LEFT)) {
            // From an entry, Left hands the focus to the group first; the test below then folds
            // whichever group is current, so one press does both.
            if (selected != nullptr)
                FocusGroup(selected->GetGroup(), true);
            if (m_pCurrentGroup != nullptr && m_pCurrentGroup->pHeader->IsChecked()) {
                m_pCurrentGroup->pHeader->SetChecked(false);
                PlayUISound(UI_SOUND_FOCUS_MOVE, false);
            }
            EnsureVisible();
        } else if (CUIInput::IsActionPressed(ev, keys::ACTION_RIGHT)) {
            // Right does nothing to an entry or to a group that is already open.
            if (selected == nullptr && !m_pCurrentGroup->pHeader->IsChecked()) {
                m_pCurrentGroup->pHeader->SetChecked(true);
                PlayUISound(UI_SOUND_FOCUS_MOVE, false);
            }
            EnsureVisible();
        }
        // The four arrows are consumed even when nothing moved, so that the base handler called
        // below does not act on them too.
        for (int action : {keys::ACTION_UP, keys::ACTION_DOWN, keys::ACTION_LEFT, keys::ACTION_RIGHT})
            g_UIInput.ConsumeAction(ev, action);
    }
    return CUIElement::OnKeyInput(ev);
}

int CUIKeyedList::OnMouse(S_UI_INPUT_EVENT& ev, const CUIPoint& local, int nFlag)
{
    if (ev.uKind == uiinput::KIND_RIGHT_DOWN) {
        EscapeToWindow();
    } else if (ev.uKind == uiinput::KIND_WHEEL && m_pScrollBar != nullptr) {
        // The sign gives the direction and the size the number of steps: 2 scrolls up twice, while
        // -3 skips the first loop and scrolls down three times.
        const int n = ev.mouse.nWheel;
        for (int i = 0; i < n; ++i)
            m_pScrollBar->ScrollUp();
        for (int i = 0; i < -n; ++i)
            m_pScrollBar->ScrollDown();
    }
    return CUIControl::OnMouse(ev, local, nFlag);
}

int CUIKeyedList::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return CUIControl::HandleMessage(msg);
    switch (msg.nSubId) {
    case UI_EVENT_RESIZED:
        if (m_pScrollBar != nullptr) {
            m_pScrollBar->LayoutBeside(this, m_ScrollBarOffset.GetPixelX(), m_ScrollBarOffset.GetPixelY());
            UpdateScrollBar();
        }
        return 1;
    case UI_EVENT_FOCUS_GAINED:
        // On gaining focus with nothing current, the first header becomes current, which gives the
        // arrow keys a starting point.
        if (m_pCurrentGroup == nullptr && m_nSelectedKey < 0 && !m_Groups.empty()) {
            m_pCurrentGroup = m_Groups.front();
            m_nSelectedKey = -1;
            FireNotify(kNotifyHeader);
        }
        if (GetFocus() != this)
            SetFocus(this, false);
        return 1;
    case UI_EVENT_ESCAPE:
        EscapeToWindow();
        return 1;
    case UI_EVENT_SCROLLED:
        // The parameter holds the address of a float, which must stay valid during this call; a
        // null address leaves the offset alone.
        if (const float* position = reinterpret_cast<const float*>(msg.anParam[0])) {
            m_fScrollOffset = *position;
            if (m_pScrollBar != nullptr && m_pScrollBar->GetTrack() != nullptr)
                m_pScrollBar->GetTrack()->SetScrollPosition(m_fScrollOffset);
        }
        return 1;
    case kHeaderEvent:
        // Folding or unfolding changes the content height, so the scroll bar needs a new range.
        m_nLayoutDirty = 1;
        if (S_KEYED_GROUP* group = FindGroupOfHeader(msg.nId))
            m_pCurrentGroup = group;
        // Clearing the key moves the current place from an entry to the header. If the id matches
        // no group, the previous group stays current.
        m_nSelectedKey = -1;
        FireNotify(kNotifyHeader);
        return 1;
    case kEntryClickEvent:
        SelectEntry(static_cast<int32_t>(msg.anParam[0]));
        return 1;
    case kExpandAllEvent:
        ExpandAll();
        return 1;
    case kCollapseAllEvent:
        CollapseAll();
        return 1;
    case kRemoveSelectedEvent:
        RemoveEntry(m_nSelectedKey, true);
        return 1;
    default:
        return CUIControl::HandleMessage(msg);
    }
}

void CUIKeyedList::Draw()
{
    const CColor32 white = CColor32::FromArgb(0xFFFFFFFFu);
    if (GetFrameSkin().IsValid())
        DrawFrameSkin(GetFrameSkin(), CUIPoint(0, 0), GetSize(), white);
    // The key must still have an entry and the last Arrange must have placed it; a selection
    // scrolled out of view or folded away gets no frame.
    if (m_nDrawSelection != 0 && m_nSelectedKey >= 0 && FindEntry(m_nSelectedKey) != nullptr &&
        !(m_SelectionMarker.x == -1.0f && m_SelectionMarker.y == -1.0f))
        DrawFrameSkin(m_SelectionFrame, m_SelectionMarker, m_EntrySize, white);
    // A hidden header stores its content position rather than a place in the list, so it must not
    // be used for drawing.
    if (m_nSelectedKey < 0 && m_pCurrentGroup != nullptr && !m_pCurrentGroup->pHeader->IsOwnHidden()) {
        const S_UI_FRAME_SKIN frame = GetSelectionFrame();
        CUICheckBox* header = m_pCurrentGroup->pHeader;
        // The frame follows the caption, not the box: a header at 24 with its caption at 2 puts
        // the frame's top at 24 + 2 - 3 = 23.
        float captionY = header->GetPosition().GetPixelY();
        if (header->GetCaption() != nullptr)
            captionY += header->GetCaption()->GetPosition().GetPixelY();
        DrawFrameSkin(frame, CUIPoint(28, captionY - 3.0f), CUIPoint(m_EntrySize.GetPixelX() - 22.0f, 20), white);
    }
    if (GetFocus() == this)
        DrawGlow();
}
