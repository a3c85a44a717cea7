/*
 * Shows the rows of a data source as a scrolling list, with a scroll bar and a column header as
 * child controls. Row count and row data are asked of m_pSource on each call, while the view
 * itself keeps the offset, the selection, the hover and the layout. Changes of size or margin go
 * through LayoutScrollBar, which ends in UpdateScrollBar unless the bar is switched off. The text
 * row calls take effect only on a CUITextListSource. Create must run first, since calls that
 * concern the bar do nothing without it.
 */
#include "Client/UI/Lists/UIListView.h"

#include "Client/UI/UIController.h"
#include "Client/UI/Lists/UIListHeader.h"
#include "Client/UI/Controls/UIScrollBar.h"
#include "Client/UI/Lists/UITextList.h"

#include <cmath>
#include <new>

CUIListView::CUIListView()
{
    SetTypeCode(UI_CONTROL_LIST_VIEW);
    AddStyle(UI_STYLE_WHEEL);
    SetControlStateBits(UI_LIST_SNAP | UI_LIST_WRAP | UI_LIST_SEPARATE_HOVER, true);
    for (int i = 0; i < kMaxColumns; ++i) {
        // Starting values until SetColumns replaces them: column 2 begins at 100 and is 150 wide.
        m_afColumnX[i] = 50.0f * float(i);
        m_afColumnWidth[i] = 50.0f * float(i + 1);
    }
}

CUIListView::~CUIListView() = default;

// Can be called again: existing children are kept, and just the frames and the layout are
// refreshed. If the header cannot be allocated, the bar stays in place and a later call tries the
// header alone.
bool CUIListView::Create()
{
    const CUIImageTable& t = g_UIImageTable;
    m_SelectionFrame = t.GetFrameSkin(kSelectionSkin);
    m_HoverFrame = t.GetFrameSkin(kHoverSkin);
    if (m_pScrollBar == nullptr) {
        auto* bar = new (std::nothrow) CUIScrollBar();
        if (bar == nullptr)
            return false;
        if (!bar->Create()) {
            // The bar is not in the tree yet, so it has to be destroyed by hand here.
            bar->Destroy();
            return false;
        }
        AddChild(bar);
        m_pScrollBar = bar;
        const int up[3] = {169, 171, 170};
        const int down[3] = {166, 168, 167};
        for (int state = 0; state < 3; ++state) {
            bar->SetUpArrowSkin(t.GetFrameSkin(up[state]), state);
            bar->SetDownArrowSkin(t.GetFrameSkin(down[state]), state);
        }
        bar->SetTrackSkins(t.GetFrameSkin(165), t.GetFrameSkin(164), 0);
        bar->Attach(this);
    }
    if (m_pHeader == nullptr) {
        m_pHeader = new (std::nothrow) CUIListHeader();
        if (m_pHeader == nullptr)
            return false;
        AddChild(m_pHeader);
        // Passes a click on a column on as the list's own header event.
        m_pHeader->SetNotifyCommand(1, UI_LIST_EVENT_HEADER);
    }
    LayoutScrollBar();
    return true;
}

void CUIListView::OnDestroy()
{
    // Cleared before the base teardown, so that a late call to the bar code finds null and
    // returns.
    m_pScrollBar = nullptr;  // children: they go with the tree
    m_pHeader = nullptr;
    CUIControl::OnDestroy();
}

// Only the width loses its margins; the scrolling code takes the top and bottom margins off the
// height itself.
CUIPoint CUIListView::GetClientSize() const
{
    return CUIPoint(GetSize().GetPixelX() - m_fMarginLeft - m_fMarginRight, GetSize().GetPixelY());
}

// ---------------------------------------------------------------- data

int32_t CUIListView::GetItemCount() const
{
    // A list without a source counts as empty, which also makes the range checks on rows fail.
    return m_pSource != nullptr ? m_pSource->GetCount() : 0;
}

int32_t CUIListView::GetEntryId(int32_t row) const
{
    if (m_pSource == nullptr || row < 0 || row >= GetItemCount())
        return UI_LIST_NO_ENTRY;
    return m_pSource->GetEntryId(row);
}

bool CUIListView::IsRowEnabled(int32_t row) const
{
    return m_pSource != nullptr && row >= 0 && row < GetItemCount() && m_pSource->IsRowEnabled(row);
}

CUITextListSource* CUIListView::TextSource() const
{
    // Gives null both for a missing source and for one of another kind, which turns the text row
    // calls into no-ops.
    return dynamic_cast<CUITextListSource*>(m_pSource);
}

void CUIListView::AddRow(int32_t entryId, const wchar_t* text)
{
    if (CUITextListSource* s = TextSource()) {
        s->AddRow(entryId, text);
        UpdateScrollBar();
    }
}

void CUIListView::InsertRow(int32_t entryId, int32_t index, const wchar_t* text)
{
    if (CUITextListSource* s = TextSource())
        s->InsertRow(index, entryId, text);
}

void CUIListView::SetRowText(int32_t row, const wchar_t* text)
{
    if (CUITextListSource* s = TextSource())
        s->SetRowText(row, text);
}

void CUIListView::RemoveRow(int32_t row)
{
    if (CUITextListSource* s = TextSource())
        s->RemoveRow(row);
}

const wchar_t* CUIListView::GetRowText(int32_t row) const
{
    CUITextListSource* s = TextSource();
    return s != nullptr ? s->GetRowText(row) : nullptr;
}

// Also puts selection and hover back to row 0, whereas Reset keeps them for a source that is about
// to be refilled.
void CUIListView::Clear()
{
    if (m_pSource != nullptr)
        m_pSource->Clear();
    m_fOffset = 0.0f;
    m_nSelected = 0;
    m_nHover = 0;
    UpdateScrollBar();
}

void CUIListView::Reset()
{
    if (m_pSource != nullptr)
        m_pSource->Clear();
    m_fOffset = 0.0f;
    UpdateScrollBar();
}

// ---------------------------------------------------------------- layout and look

void CUIListView::SetColumns(int32_t count, const float* xs, const float* widths, float padding)
{
    // A bad count or a null array rejects the whole call. Columns past count keep their earlier
    // values.
    if (count <= 0 || count > kMaxColumns || xs == nullptr || widths == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i) {
        m_afColumnX[i] = xs[i];
        m_afColumnWidth[i] = widths[i];
    }
    m_fPadding = padding;
}

void CUIListView::SetColumnAlignment(int32_t column, int32_t alignment)
{
    if (column >= 0 && column < kMaxColumns)
        m_anAlignment[column] = alignment;
}

void CUIListView::SetMargins(float left, float top, float right, float bottom)
{
    m_fMarginLeft = left;
    m_fMarginTop = top;
    m_fMarginRight = right;
    m_fMarginBottom = bottom;
    LayoutScrollBar();
}

void CUIListView::SetTextColour(CColor32 colour)
{
    // Both renderers must get the same colour, so that plain text cells match cells with an image.
    m_TextRenderer.colour = colour;
    m_TextImageRenderer.colour = colour;
}

void CUIListView::SetTextStyle(int32_t style)
{
    m_TextRenderer.nFontStyle = style;
    m_TextImageRenderer.nFontStyle = style;
}

void CUIListView::SetSize(const CUIPoint& size)
{
    // The new size has to be in place before the bar is laid out from it.
    CUIControl::SetSize(size);
    LayoutScrollBar();
}

// ---------------------------------------------------------------- scroll bar

void CUIListView::AttachScrollBar(bool bAttach)
{
    if (m_pScrollBar == nullptr)
        return;
    if (bAttach)
        m_pScrollBar->Attach(this);
    else
        m_pScrollBar->Detach();
}

void CUIListView::SetTrackSkins(const S_UI_FRAME_SKIN& thumb, const S_UI_FRAME_SKIN& track, int pair)
{
    if (m_pScrollBar != nullptr)
        m_pScrollBar->SetTrackSkins(thumb, track, pair);
}

void CUIListView::SetUpArrowSkin(const S_UI_FRAME_SKIN& skin, int state)
{
    if (m_pScrollBar != nullptr)
        m_pScrollBar->SetUpArrowSkin(skin, state);
}

void CUIListView::SetDownArrowSkin(const S_UI_FRAME_SKIN& skin, int state)
{
    if (m_pScrollBar != nullptr)
        m_pScrollBar->SetDownArrowSkin(skin, state);
}

void CUIListView::SetScrollBarEnabled(bool bEnabled)
{
    SetControlStateBits(UI_LIST_NO_BAR, !bEnabled);
    LayoutScrollBar();
}

void CUIListView::LayoutScrollBar()
{
    if (m_pScrollBar == nullptr)
        return;
    // Returns before the track is updated; switching the bar on again comes back through here and
    // refreshes it.
    if (HasControlState(UI_LIST_NO_BAR)) {
        m_pScrollBar->SetShowFlag(false);
        m_pScrollBar->Hide();
        return;
    }
    m_pScrollBar->SetShowFlag(true);
    const float w = GetSize().GetPixelX();
    // At width 200 with a right margin of 16, the bar starts at 200 when outside and at 184
    // otherwise.
    const float x = HasControlState(UI_LIST_BAR_OUTSIDE) ? w : w - m_fMarginRight;
    m_pScrollBar->SetPosition(CUIPoint(x, m_fMarginTop));
    m_pScrollBar->SetSize(CUIPoint(CUIScrollBar::kArrowSize, GetSize().GetPixelY() - m_fMarginTop - m_fMarginBottom));
    UpdateScrollBar();
}

// Copies the list's state to the track: 30 rows at pitch 20 give a range of 600, and the page is
// the height without the top and bottom margins. Anything that changes the offset directly must
// call this afterwards.
void CUIListView::UpdateScrollBar()
{
    if (m_pScrollBar == nullptr || m_pScrollBar->GetTrack() == nullptr)
        return;
    CUIScrollTrack* track = m_pScrollBar->GetTrack();
    const float pitch = GetPitch();
    track->SetRange(float(GetItemCount()) * pitch);
    track->SetPage(GetSize().GetPixelY() - m_fMarginTop - m_fMarginBottom);
    track->SetStep(pitch);
    track->SetScrollPosition(m_fOffset);
    m_pScrollBar->UpdateButtons(true);
    m_nCachedCount = GetItemCount();
}

// ---------------------------------------------------------------- selection and scrolling

bool CUIListView::SetSelection(int32_t row, int32_t value, bool bNotify)
{
    if (row < 0 || row >= GetItemCount())
        return false;
    const int32_t previous = m_nSelected;
    const bool bChanged = row != previous;
    if (!bChanged) {
        SetNotifyArg(16, 0, row);
        SetNotifyBindingArg(16, 0, row);
        FireNotify(16);
    } else {
        m_nSelected = row;
        if (HasControlState(UI_LIST_SEPARATE_HOVER) && IsVisible())
            PlayUISound(UI_SOUND_FOCUS_MOVE, false);
    }
    if (bNotify) {
        // Handled before the call returns, and also sent when the row is unchanged, in which case
        // row and previous are equal.
        S_TASK_MESSAGE msg(GetClassCode(), GetId(), TASK_KIND_DATA, UI_LIST_EVENT_SELECTION, row, previous, value);
        HandleMessage(msg);
    }
    return bChanged;
}

void CUIListView::SelectAndScroll(int32_t row, bool bEnsure, bool bNotify)
{
    // Selection comes first because EnsureVisible works on m_nSelected; if the row is invalid, the
    // old selection is the one scrolled to.
    SetSelection(row, 0, bNotify);
    EnsureVisible(bEnsure);
}

void CUIListView::ScrollToRow(int32_t row)
{
    SetScrollOffset(float(row) * GetPitch());
    UpdateScrollBar();
}

// Stores the offset and returns the value actually used, but leaves the scroll bar alone, so the
// caller must update it.
float CUIListView::SetScrollOffset(float y)
{
    const float pitch = GetPitch();
    const float client = GetSize().GetPixelY() - m_fMarginTop - m_fMarginBottom;
    const float content = float(GetItemCount()) * pitch;
    if (!HasControlState(UI_LIST_NO_END_CLAMP) && y > content - client)
        y = content - client;
    // Comes after the end clamp because content shorter than the view makes that clamp negative.
    if (y < 0.0f)
        y = 0.0f;
    // Rounds to the nearest row: at pitch 20, an offset of 47 becomes 40 and 50 becomes 60.
    if (HasControlState(UI_LIST_SNAP) && pitch > 0.0f)
        y = pitch * std::trunc(y / pitch + 0.5f);
    m_fOffset = y;
    return y;
}

void CUIListView::EnsureVisible(bool bWholeRow)
{
    const int32_t count = GetItemCount();
    // The order matters for an empty list: count - 1 gives -1, which the next test raises to 0.
    if (m_nSelected >= count)
        m_nSelected = count - 1;
    if (m_nSelected < 0)
        m_nSelected = 0;
    const float pitch = GetPitch();
    const float client = GetSize().GetPixelY() - m_fMarginTop - m_fMarginBottom;
    const float content = float(count) * pitch;
    if (content <= client) {
        m_fOffset = 0.0f;
    } else {
        if (m_fOffset < 0.0f)
            m_fOffset = 0.0f;
        if (m_fOffset > content - client)
            m_fOffset = content - client;
        // Without bWholeRow, the offset is only kept within the content and the selected row may
        // stay out of view.
        if (bWholeRow) {
            const float top = float(m_nSelected) * pitch;
            // The 0.01 margin keeps rounding errors from causing a scroll. With pitch 20, row
            // height 18, view height 90 and offset 0, row 5 ends at 118, so the offset becomes 118
            // - 90 = 28.
            if (top < m_fOffset - 0.01f)
                m_fOffset = top;
            else if (top + m_fRowHeight > m_fOffset + client + 0.01f)
                m_fOffset = top + m_fRowHeight - client;
        }
    }
    UpdateScrollBar();
}

// Gives the row's top within the control: top margin 4, row 3, pitch 20 and offset 40 give 4 + 60
// - 40 = 24.
float CUIListView::RowTop(int32_t row) const
{
    return m_fMarginTop + float(row) * GetPitch() - m_fOffset;
}

int32_t CUIListView::RowAt(const CUIPoint& local) const
{
    const float x = local.GetPixelX(), y = local.GetPixelY();
    if (x < m_fMarginLeft || x > GetSize().GetPixelX() - m_fMarginRight)
        return -1;
    const float pitch = GetPitch();
    if (pitch <= 0.0f)
        return -1;
    const int32_t count = GetItemCount();
    const int32_t guess = static_cast<int32_t>(std::floor((y - m_fMarginTop + m_fOffset + m_fRowGap / 2.0f) / pitch));
    // The division gives a guess, and its neighbours are checked against their real bounds. Each
    // band also takes in half the gap above it, so bands overlap and the lower row wins: with no
    // margin or offset, pitch 20 and gap 4, y = 39 guesses row 2 but returns row 1.
    for (int32_t row = std::max(guess - 1, 0); row <= guess + 1 && row < count; ++row) {
        const float top = RowTop(row);
        if (y >= top - m_fRowGap / 2.0f && y < top + pitch)
            return row;
    }
    return -1;
}

void CUIListView::FireRow(int n, int32_t row, bool bWithRect)
{
    SetNotifyArg(n, 0, row);
    SetNotifyBindingArg(n, 0, row);
    if (bWithRect) {
        // Arguments 3 to 6 hold the row's left, top, width and height in screen pixels, cut to
        // whole numbers, so a receiver can place something beside the row.
        const CUIPoint screen = GetScreenPosition();
        SetNotifyArg(n, 3, static_cast<int32_t>(screen.GetPixelX() + m_fMarginLeft));
        SetNotifyArg(n, 4, static_cast<int32_t>(screen.GetPixelY() + RowTop(row)));
        SetNotifyArg(n, 5, static_cast<int32_t>(GetClientSize().GetPixelX()));
        SetNotifyArg(n, 6, static_cast<int32_t>(m_fRowHeight));
    }
    FireNotify(n);
}

bool CUIListView::CanDragRow(int32_t row) const
{
    // The range is checked before the source is asked, so it never sees an invalid row here. The
    // source must both allow the drag and have non-zero data for it.
    return m_pSource != nullptr && row >= 0 && row < GetItemCount() && m_pSource->CanDrag(row) &&
           m_pSource->GetDragData(row) != 0;
}
