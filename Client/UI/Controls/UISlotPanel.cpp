/*
 * Builds a panel from one slot grid and a pager, and turns the grid's notifications into the
 * panel's own. Create makes the children and the cell count that paging and cell styling work on.
 * Grid events reach HandleMessage as data messages with a cell index, change the selection where
 * needed, and leave as notifications 0 to 3. SetItemCount derives the page count, which decides
 * whether the pager is visible; it puts no items into cells.
 */
#include "Client/UI/Controls/UISlotPanel.h"

#include "Client/UI/Controls/UIImageButton.h"
#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UISlot.h"
#include "Client/UI/Controls/UISlotGrid.h"
#include "Client/UI/Controls/UITextButton.h"

#include <new>

namespace {

// The new button becomes a child of the parent, and the returned pointer is kept only for later
// access. It is null when the allocation fails, so users of the pager pointers test them.
CUITextButton* MakePagerButton(CUIElement* parent, int normal, int hover, int pressed, int disabled)
{
    auto* button = new (std::nothrow) CUITextButton();
    if (button == nullptr)
        return nullptr;
    parent->AddChild(button);
    button->SetSize(CUIPoint(20, 20));
    button->SetStateSkins(g_UIImageTable.GetFrameSkin(normal), g_UIImageTable.GetFrameSkin(hover),
                          g_UIImageTable.GetFrameSkin(pressed), g_UIImageTable.GetFrameSkin(disabled));
    return button;
}

} // namespace

CUISlotPanel::CUISlotPanel()
{
    SetTypeCode(UI_CONTROL_SLOT_PANEL);
}

// Succeeds once per grid: with a grid in place a further call returns false. A failed attempt
// leaves m_pGrid null, so Create can be tried again.
bool CUISlotPanel::Create(int32_t rows, int32_t columns, int32_t popupKind)
{
    // One positive count is enough to pass here. Rows 3 and columns 0 get through, and the grid's
    // own Create then refuses them for having fewer than one column.
    if ((rows <= 0 && columns <= 0) || m_pGrid != nullptr)
        return false;
    auto* grid = new (std::nothrow) CUISlotGrid();
    if (grid == nullptr)
        return false;
    AddChild(grid);
    grid->SetPosition(CUIPoint(15, 15));
    grid->AddStyle(UI_STYLE_TAB_STOP | UI_STYLE_MOUSE_TARGET);
    // These values may come from an earlier Configure call, which stores them even while there is
    // no grid.
    grid->SetCellSize(m_CellSize);
    grid->SetSpacing(m_Spacing);
    if (!grid->Create(rows * columns, columns, 0, 0)) {
        // The grid is already a child at this point, so it is detached before being destroyed.
        // m_pGrid has not been set yet and needs no reset.
        RemoveChild(grid);
        grid->Destroy();
        return false;
    }
    m_pGrid = grid;
    m_nRows = rows;
    m_nColumns = columns;
    m_nCellCount = rows * columns;
    for (int32_t i = 0; i < m_nCellCount; ++i)
        if (CUISlot* cell = grid->GetCell(i))
            cell->SetPopupKind(popupKind);
    // The grid's slots 1, 0 and 16 are mapped to this panel's sub-ids, and the panel becomes the
    // listener, so all three arrive in HandleMessage.
    grid->SetNotifyCommand(1, kCellSelected);
    grid->SetNotifyCommand(0, kCellPopup);
    grid->SetNotifyCommand(16, kCellEnter);
    grid->SetListener(this);
    const CUIPoint gridSize = grid->GetGridSize();
    grid->SetSize(gridSize);
    grid->LayoutCells();
    SetSize(CUIPoint(gridSize.GetPixelX() + m_Spacing.GetPixelX(), gridSize.GetPixelY() + m_Spacing.GetPixelY()));

    m_pUpper = MakePagerButton(this, 123, 125, 124, 125);
    m_pPageLabel = new (std::nothrow) CUINumberLabel();
    if (m_pPageLabel != nullptr) {
        AddChild(m_pPageLabel);
        m_pPageLabel->SetTextSize(12.0f);
        m_pPageLabel->SetControlStateBits(UI_LABEL_CENTRE_X | UI_LABEL_CENTRE_Y, true);
        m_pPageLabel->SetValue(1);
        m_pPageLabel->FitToText();
    }
    m_pLower = MakePagerButton(this, 80, 82, 81, 82);
    // Layout needs both buttons, the label and the panel size, so it comes last. The page count is
    // still 1 here, so UpdatePager hides the pager until SetItemCount finds a second page.
    LayoutPager();
    UpdatePager();
    return true;
}

// Centres the stack vertically by the parts' real heights but places them at fixed steps of 19 and
// 13. In a 200 x 100 panel with 20 x 20 buttons and a label 12 high, the stack is 52: the upper
// button lands at (178, 24), the label at (182, 43) and the lower button at (178, 56).
void CUISlotPanel::LayoutPager()
{
    if (m_pUpper == nullptr || m_pLower == nullptr || m_pPageLabel == nullptr)
        return;
    const float w = GetSize().GetPixelX(), h = GetSize().GetPixelY();
    const float stack = m_pUpper->GetSize().GetPixelY() + m_pPageLabel->GetSize().GetPixelY() +
                        m_pLower->GetSize().GetPixelY();
    const float bx = w - m_pUpper->GetSize().GetPixelX() - 2.0f;
    const float by = (h - stack) / 2.0f;
    m_pUpper->SetPosition(CUIPoint(bx, by));
    m_pPageLabel->SetPosition(CUIPoint(bx + 4.0f, by + 19.0f));
    m_pLower->SetPosition(CUIPoint(bx, by + 19.0f + 13.0f));
}

void CUISlotPanel::SetItemCount(int32_t n)
{
    if (m_nCellCount <= 0)
        return;
    m_nItemCount = n;
    // Rounds up: with 12 cells, 24 items give 35 / 12 = 2 pages and 25 items give 36 / 12 = 3.
    // Zero or a negative count gives no pages.
    m_nPageCount = n > 0 ? (n + m_nCellCount - 1) / m_nCellCount : 0;
    if (m_nPageCount > m_nLargestPageCount)
        m_nLargestPageCount = m_nPageCount;
    UpdatePager();
}

void CUISlotPanel::UpdatePager()
{
    const bool bShown = m_nPageCount > 1;
    for (CUIElement* part : {static_cast<CUIElement*>(m_pUpper), static_cast<CUIElement*>(m_pLower),
                             static_cast<CUIElement*>(m_pPageLabel)})
        if (part != nullptr)
            part->SetVisible(bShown);
}

// Before Create only the cell size and spacing are kept; the skins and button position go straight
// to existing cells and are otherwise dropped. Call it after Create when those matter.
void CUISlotPanel::Configure(const CUIPoint& cellSize, float spacingX, float spacingY, const S_UI_FRAME_SKIN& highlight,
                             const S_UI_FRAME_SKIN& selection, const S_UI_FRAME_SKIN& third, const CUIPoint& buttonPos,
                             const CUIPoint& skinSize, const CUIPoint& skinOffset)
{
    m_CellSize = cellSize;
    m_Spacing = CUIPoint(spacingX, spacingY);
    if (m_pGrid == nullptr)
        return;
    m_pGrid->SetCellSize(cellSize);
    m_pGrid->SetSpacing(m_Spacing);
    for (int32_t i = 0; i < m_pGrid->GetCount(); ++i) {
        CUISlot* cell = m_pGrid->GetCell(i);
        if (cell == nullptr)
            continue;
        cell->SetHighlightSkin(highlight, skinSize, skinOffset);
        cell->SetSelectionSkin(selection, skinSize, skinOffset);
        cell->SetThirdSkin(third, skinSize, skinOffset);
        if (cell->GetButton() != nullptr)
            cell->GetButton()->SetPosition(buttonPos);
    }
    m_pGrid->LayoutCells();
}

void CUISlotPanel::SetCellsBackground(const S_UI_FRAME_SKIN& skin)
{
    if (m_pGrid == nullptr)
        return;
    for (int32_t i = 0; i < m_pGrid->GetCount(); ++i)
        if (CUISlot* cell = m_pGrid->GetCell(i))
            cell->SetBackgroundSkin(skin);
}

// Moves the selection in two steps: notification 3 for the cell that loses it, then 1 for the new
// one. An index without a cell just clears it: with cell 4 selected, SelectCell(-1) fires 3 with
// argument 4 and no 1.
void CUISlotPanel::SelectCell(int32_t index)
{
    if (index == m_nSelected)
        return;
    const int32_t old = m_nSelected;
    if (CUISlot* cell = GetCell(old))
        cell->SetSelected(false);
    // Fired before m_nSelected changes, so a listener asking for the selected cell during 3 still
    // gets the old index. With nothing selected before, the argument is -1.
    SetNotifyArg(3, 0, old);
    FireNotify(3);
    m_nSelected = -1;
    if (CUISlot* cell = GetCell(index)) {
        m_nSelected = index;
        cell->SetSelected(true);
        FireNotify(1);
    }
}

CUISlot* CUISlotPanel::GetCell(int32_t index) const
{
    return m_pGrid != nullptr ? m_pGrid->GetCell(index) : nullptr;
}

void CUISlotPanel::SetCellsDragEnabled(bool bEnabled)
{
    if (m_pGrid != nullptr)
        m_pGrid->SetCellsDragEnabled(bEnabled);
}

// Focus is handed to the grid, which moves it between cells; this is why Draw tests the grid, not
// the panel, for the glow.
CUIElement* CUISlotPanel::GetFocusTarget()
{
    return m_pGrid != nullptr ? static_cast<CUIElement*>(m_pGrid) : this;
}

void CUISlotPanel::Draw()
{
    if (m_OverlaySkin.IsValid())
        DrawFrameSkin(m_OverlaySkin, CUIPoint(0, 0), m_Size, CColor32(255, 255, 255, 255));
    if (m_pGrid != nullptr && GetFocus() == m_pGrid)
        DrawGlow();
}

int CUISlotPanel::HandleMessage(const S_TASK_MESSAGE& msg)
{
    if (msg.nKind == TASK_KIND_DATA) {
        const int32_t index = static_cast<int32_t>(msg.anParam[1]);
        switch (msg.nSubId) {
        case kCellSelected:
            SelectCell(index);
            return 1;
        case kCellEnter:
        case kCellPopup: {
            // Enter leaves as notification 2 and popup as 0. Both carry the cell index and then
            // the cell's entry, or -1 when there is no such cell.
            const int n = msg.nSubId == kCellEnter ? 2 : 0;
            CUISlot* cell = GetCell(index);
            SetNotifyArg(n, 0, index);
            SetNotifyArg(n, 1, cell != nullptr ? cell->GetEntry() : -1);
            // With state bit 0x1 set, entering a cell also selects it, so a change of selection
            // sends 3 and 1 before the 2 below.
            if (n == 2 && HasControlState(0x1) && cell != nullptr)
                SelectCell(index);
            FireNotify(n);
            return 1;
        }
        default:
            break;
        }
    }
    return CUIControl::HandleMessage(msg);
}

void CUISlotPanel::OnDestroy()
{
    // Cleared before the base teardown, so later calls to GetCell return null and the pager and
    // styling methods skip their work.
    m_pGrid = nullptr;
    m_pUpper = m_pLower = nullptr;
    m_pPageLabel = nullptr;
    CUIControl::OnDestroy();
}
