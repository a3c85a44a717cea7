/*
 * Lays slots out in rows and columns and makes them act as one control with a selected and a
 * focused cell. Create wires each cell's notifications to commands that carry the cell's index;
 * these come back through HandleMessage, which updates selection or focus and fires the grid's own
 * notification with that index. OnKeyInput moves the focus among the visible cells. Layout after
 * Create waits for the next Draw, which sizes the grid and places the cells.
 */
#include "Client/UI/Controls/UISlotGrid.h"

#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UIStatusCell.h"

#include "Client/UI/Input/UIInput.h"
#include "Client/UI/Controls/UISlot.h"

#include <new>

namespace {

constexpr int kActionUp = 39;
constexpr int kActionDown = 40;
constexpr int kActionLeft = 41;
constexpr int kActionRight = 42;
constexpr int kActionEnter = 45;
constexpr int kActionNextFocus = 46;
constexpr int kActionPrevFocus = 47;
// Control-state bit: the next and previous focus actions walk the cells; without it they are left
// to the base class.
constexpr uint16_t kCycleFocus = 0x1;
// Control-state bit: a cell that gets the focus through the grid is selected too.
constexpr uint16_t kFocusSelects = 0x2;

} // namespace

CUISlotGrid::CUISlotGrid()
{
    SetTypeCode(UI_CONTROL_SLOT_GRID);
}

CUISlot* CUISlotGrid::CreateCell()
{
    auto* cell = new (std::nothrow) CUISlot();
    if (cell != nullptr && !cell->Create()) {
        delete cell;
        return nullptr;
    }
    return cell;
}

bool CUISlotGrid::Create(int32_t count, int32_t columns, int32_t dragKind, int32_t firstEntry)
{
    // Rows, layout and key moves divide by the column count.
    if (columns < 1 || count < 0)
        return false;
    m_nCount = count;
    m_nVisibleCount = count;
    m_nColumns = columns;
    // Rounds up: 10 cells in 4 columns give (10 + 3) / 4 = 3 rows. A count that fits in one row
    // gives 1, also when it is 0.
    m_nRows = columns < count ? (count + columns - 1) / columns : 1;
    m_Cells.assign(static_cast<size_t>(count), nullptr);
    for (int32_t i = 0; i < count; ++i) {
        // A cell that fails leaves a null entry, so the other indexes stay true and users of
        // m_Cells have to check for null.
        CUISlot* cell = CreateCell();
        if (cell == nullptr)
            continue;
        m_Cells[static_cast<size_t>(i)] = cell;
        cell->SetSize(m_CellSize);
        for (int j = 1; j < cell->GetNotifyCount(); ++j)
            cell->SetNotifyCommand(j, j, i);
        // The loop above skips 0, because the popup needs a command of its own; HandleMessage
        // turns it back into the grid's notification 0.
        cell->SetNotifyCommand(0, kCellPopupEvent, i);
        cell->AddStyle(UI_STYLE_TAB_STOP | UI_STYLE_MOUSE_TARGET);
        cell->SetDragKind(dragKind);
        cell->SetEntry(firstEntry + i);
        AddChild(cell);
    }
    m_nLayoutPending = 1;
    return true;
}

CUISlot* CUISlotGrid::GetCell(int32_t index) const
{
    return index >= 0 && index < m_nCount ? m_Cells[static_cast<size_t>(index)] : nullptr;
}

CUISlot* CUISlotGrid::GetCellAt(int32_t row, int32_t column) const
{
    if (row < 0 || column < 0 || column >= m_nColumns)
        return nullptr;
    return GetCell(row * m_nColumns + column);
}

void CUISlotGrid::FireWithIndex(int n, int32_t index)
{
    SetNotifyArg(n, 1, index);
    SetNotifyBindingArg(n, 1, index);
    FireNotify(n);
}

void CUISlotGrid::SelectCell(int32_t index)
{
    CUISlot* cell = GetCell(index);
    if (cell == nullptr)
        return;
    // The old cell is cleared first: selecting the selected cell again would otherwise leave it
    // cleared. The notification fires in that case too.
    if (CUISlot* old = GetCell(m_nSelected))
        old->SetSelected(false);
    m_nSelected = index;
    cell->SetSelected(true);
    FireWithIndex(1, index);
}

bool CUISlotGrid::SetFocusCell(int32_t index)
{
    CUISlot* cell = GetCell(index);
    if (cell == nullptr)
        return false;
    // Runs before the new index is stored, as it needs the old one from m_nFocused and resets it
    // to -1.
    if (m_nFocused != index)
        UnfocusCell(m_nFocused);
    m_nFocused = index;
    cell->SetFocused(true, true);
    if (HasControlState(kFocusSelects))
        SelectCell(index);
    return true;
}

void CUISlotGrid::UnfocusCell(int32_t index)
{
    CUISlot* cell = GetCell(index);
    if (cell == nullptr)
        return;
    cell->SetFocused(false, false);
    if (GetTooltipElement() == cell)
        cell->HideTooltipNow();
    if (m_nFocused == index)
        m_nFocused = -1;
}

void CUISlotGrid::MoveFocus(int32_t index)
{
    if (index == m_nFocused || index < 0 || index >= m_nVisibleCount)
        return;
    SetFocusCell(index);
    PlayUISound(UI_SOUND_FOCUS_MOVE, false);
}

void CUISlotGrid::SetVisibleCount(int32_t n)
{
    if (n > m_nCount || n < 0)
        return;
    m_nVisibleCount = n;
    m_nLayoutPending = 1;
    if (m_nFocused >= n && m_nFocused > 0)
        UnfocusCell(m_nFocused);
    LayoutCells();
}

void CUISlotGrid::LayoutCells()
{
    if (m_nColumns < 1)
        return;
    const float cw = m_CellSize.GetPixelX(), ch = m_CellSize.GetPixelY();
    const float sx = m_Spacing.GetPixelX(), sy = m_Spacing.GetPixelY();
    for (int32_t i = 0; i < m_nCount; ++i) {
        CUISlot* cell = m_Cells[static_cast<size_t>(i)];
        if (cell == nullptr)
            continue;
        const int32_t column = i % m_nColumns, row = i / m_nColumns;
        // One spacing precedes each cell: with 4 columns, width 50 and spacing 4, cell 6 is in
        // column 2 at x = 4 * 3 + 50 * 2 = 112.
        cell->SetPosition(CUIPoint(sx * float(column + 1) + cw * float(column), sy * float(row + 1) + ch * float(row)));
        cell->SetSize(m_CellSize);
        cell->SetVisible(i < m_nVisibleCount);
    }
    m_nLayoutPending = 0;
}

CUIPoint CUISlotGrid::GetGridSize() const
{
    const float sx = m_Spacing.GetPixelX(), sy = m_Spacing.GetPixelY();
    // One outer spacing plus a cell and a spacing per column: 4 + (50 + 4) * 4 = 220. The rows
    // come from the full count, so hidden cells still take room.
    return CUIPoint(sx + (m_CellSize.GetPixelX() + sx) * float(m_nColumns),
                    sy + (m_CellSize.GetPixelY() + sy) * float(m_nRows));
}

void CUISlotGrid::SetCellsDragEnabled(bool bEnabled)
{
    for (CUISlot* cell : m_Cells)
        if (cell != nullptr)
            cell->SetDragEnabled(bEnabled);
}

void CUISlotGrid::Draw()
{
    if (m_nLayoutPending) {
        SetSize(GetGridSize());
        LayoutCells();
    }
    if (GetLinkedObject() != 0 || GetFocus() == this)
        DrawGlow();
}

int CUISlotGrid::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind != TASK_KIND_DATA)
        return CUIControl::HandleMessage(msg);
    const int32_t index = static_cast<int32_t>(msg.anParam[0]);
    switch (msg.nSubId) {
    case UI_EVENT_FOCUS_GAINED:
        // Losing the focus resets m_nFocused to -1, so the grid then starts again at cell 0; a
        // cell focused beforehand, as in case 15, is kept.
        if (GetCell(m_nFocused) != nullptr) {
            SetFocusCell(m_nFocused);
        } else if (CUISlot* first = GetCell(0)) {
            m_nFocused = 0;
            first->SetFocused(true, true);
            if (HasControlState(kFocusSelects))
                SelectCell(0);
        }
        return 1;
    case UI_EVENT_FOCUS_LOST:
        UnfocusCell(m_nFocused);
        return 1;
    case UI_EVENT_ESCAPE:
        EscapeToWindow();
        return 1;
    case 1:
        SelectCell(index);
        return 1;
    case 10:
        if (HasNotify(10))
            FireWithIndex(10, index);
        else
            EscapeToWindow();
        return 1;
    case 15:
        SetFocusCell(index);
        SetFocus(this, false);
        return 1;
    case kCellPopupEvent:
        SetNotifyArg(0, 1, index);
        FireNotify(0);
        return 1;
    default:
        if (msg.nSubId >= 0 && msg.nSubId < 20) {
            FireWithIndex(msg.nSubId, index);
            return 1;
        }
        return CUIControl::HandleMessage(msg);
    }
}

int CUISlotGrid::OnKeyInput(S_UI_INPUT_EVENT& ev)
{
    const int32_t v = m_nVisibleCount, c = m_nColumns, f = m_nFocused;
    if (v > 0 && c >= 1) {
        // Marks the event handled at the first match, so one event makes at most one move and f,
        // read before it, stays valid for the later tests.
        auto take = [&](int action) {
            if ((ev.uFlags & uiinput::FLAG_HANDLED) || !CUIInput::IsActionPressed(ev, action))
                return false;
            g_UIInput.MarkHandled(ev);
            return true;
        };
        if (take(kActionDown)) {
            int32_t to = f + c;
            // Past the end wraps to the top of the column: with 10 cells in 4 columns, down from 6
            // gives 10, then 6 % 4 = 2.
            if (to >= v)
                to = f % c;
            if (to != f && SetFocusCell(to))
                PlayUISound(UI_SOUND_FOCUS_MOVE, false);
        }
        if (take(kActionUp)) {
            int32_t to = f - c;
            // Wraps to the lowest visible cell of the column: in the same grid, 2 goes to 2 + 4 *
            // (7 / 4) = 6 and 1 to 1 + 4 * (8 / 4) = 9.
            if (to < 0)
                to = f + c * ((v - f - 1) / c);
            MoveFocus(to);
        }
        // Left and right wrap inside the row, and a short last row ends at v - 1: left from 8
        // gives min(11, 9) = 9, right from 9 gives 8.
        if (take(kActionLeft))
            MoveFocus(f % c != 0 ? f - 1 : std::min(f + c - 1, v - 1));
        if (take(kActionRight))
            MoveFocus(f % c != c - 1 && f != v - 1 ? f + 1 : f - f % c);
        if (HasControlState(kCycleFocus)) {
            if (take(kActionPrevFocus))
                MoveFocus(f < 0 ? 0 : (f + v - 1) % v);
            if (take(kActionNextFocus))
                MoveFocus(f < 0 ? 0 : (f + 1) % v);
        }
        // Only the first press counts, so a held key does not repeat. The cell's notification
        // returns to HandleMessage with its index.
        if (!(ev.uFlags & uiinput::FLAG_HANDLED) && CUIInput::IsActionDown(ev, kActionEnter) &&
            (ev.uFlags & uiinput::FLAG_FIRST_PRESS)) {
            CUISlot* cell = GetCell(f);
            if (cell != nullptr && cell->IsDragEnabled())
                cell->FireNotify(UI_SLOT_NOTIFY_ENTER);
        }
    }
    return CUIControl::OnKeyInput(ev);
}

void CUISlotGrid::OnDestroy()
{
    m_Cells.clear();  // the cells are children and go with the tree
    CUIControl::OnDestroy();
}

void CUISlotGrid::HideAllCells()
{
    for (int32_t i = m_nCount - 1; i >= 0; --i)
        if (CUISlot* cell = GetCell(i))
            if (!cell->IsOwnHidden())
                cell->Hide();
}

// Fills the cells from the front with the entries whose skill kind matches the flag and hides the
// rest: for flag 0 and kinds 1, 2, 1, entries 0 and 2 go to cells 0 and 1. Matches beyond the
// number of cells are not shown.
void CUISlotGrid::ShowItems(const S_UI_EFFECT_LIST& list, int32_t flag, const IUIEffectSkills& skills)
{
    // The count comes from the server: never read past the 30 entries.
    int32_t count = list.nCount;
    count = count < 0 ? 0 : (count > S_UI_EFFECT_LIST::kCapacity ? S_UI_EFFECT_LIST::kCapacity : count);
    const int32_t wanted = flag == 1 ? 2 : 1;
    const S_UI_EFFECT_ENTRY* selected[S_UI_EFFECT_LIST::kCapacity];
    int32_t icons[S_UI_EFFECT_LIST::kCapacity];
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t kind = 0, icon = 0;
        if (skills.GetEffectSkill(list.aEntries[i].nEffectId, &kind, &icon) && kind == wanted) {
            selected[n] = &list.aEntries[i];
            icons[n] = icon;
            ++n;
        }
    }
    for (int32_t i = m_nCount; i >= 0; --i) {
        CUISlot* cell = GetCell(i);
        if (cell == nullptr)
            continue;
        auto* status = dynamic_cast<CUIStatusCell*>(cell);
        // Tested before the arrays are read, since only the first n elements of selected and icons
        // are set.
        if (i >= n) {
            cell->Hide();
            if (status != nullptr)
                status->SetShownValue(0);
            continue;
        }
        if (status != nullptr)
            status->SetEffectId(selected[i]->nEffectId);
        CUIImageButton* button = cell->GetButton();
        if (button == nullptr) {
            cell->Hide();
            continue;
        }
        button->SetIconById(GetIconImageC(icons[i]), 16.0f, 16.0f);
        // Has to come before Show: only a cell that was hidden fades in, so one already on screen
        // does not fade anew on each call.
        if (cell->IsOwnHidden())
            button->StartFade(1.0f, 1.0f, 1.0f, 0.4f, 1.0f);
        cell->Show();
        if (status != nullptr)
            status->SetShownValue(static_cast<int32_t>(selected[i]->fValue));
    }
}
