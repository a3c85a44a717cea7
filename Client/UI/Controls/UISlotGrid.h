#pragma once
// Slots in rows and columns: keyboard focus moves between the cells (wrapping within a row and
// a column), and the cells' notifications come out of the grid with the cell index.
#include "Client/UI/UIControl.h"

#include <cstdint>
#include <vector>

class CUISlot;
class IUIEffectSkills;
struct S_UI_EFFECT_LIST;

class CUISlotGrid : public CUIControl {
public:
    static constexpr int kCellPopupEvent = 18;

    CUISlotGrid();

    // False, with no cells, for fewer than one column.
    bool Create(int32_t count, int32_t columns, int32_t dragKind, int32_t firstEntry);
    virtual CUISlot* CreateCell();

    CUISlot* GetCell(int32_t index) const;
    CUISlot* GetCellAt(int32_t row, int32_t column) const;
    void SelectCell(int32_t index);
    bool SetFocusCell(int32_t index);
    void UnfocusCell(int32_t index);
    void MoveFocus(int32_t index);
    void SetVisibleCount(int32_t n);
    void LayoutCells();
    // Hides every visible cell, last first.
    void HideAllCells();
    // Shows the effects whose skill kind is 2 (flag 1) or 1 (flag 0) in the first cells, in list
    // order, and hides the rest; the list's count is limited to its 30 entries.
    void ShowItems(const S_UI_EFFECT_LIST& list, int32_t flag, const IUIEffectSkills& skills);
    void SetCellsDragEnabled(bool bEnabled);
    void SetCellSize(const CUIPoint& size) { m_CellSize = size; m_nLayoutPending = 1; }
    void SetSpacing(const CUIPoint& spacing) { m_Spacing = spacing; m_nLayoutPending = 1; }
    // The size the grid takes for its rows and columns.
    CUIPoint GetGridSize() const;

    int32_t GetCount() const { return m_nCount; }
    int32_t GetRows() const { return m_nRows; }
    int32_t GetColumns() const { return m_nColumns; }
    int32_t GetVisibleCount() const { return m_nVisibleCount; }
    int32_t GetFocusedCell() const { return m_nFocused; }
    int32_t GetSelectedCell() const { return m_nSelected; }

    // ---- Virtual slots ----
    void Draw() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    int OnKeyInput(S_UI_INPUT_EVENT& ev) override;
    void OnDestroy() override;
    int GetNotifyCount() const override { return UI_NOTIFY_COUNT_SLOT_GRID; }

private:
    void FireWithIndex(int n, int32_t index);

    int32_t m_nCount = 0;
    int32_t m_nRows = 0;
    int32_t m_nColumns = 0;
    CUIPoint m_Spacing = CUIPoint(1, 1);
    CUIPoint m_CellSize = CUIPoint(16, 16);
    int32_t m_nFocused = -1;
    int32_t m_nSelected = -1;
    std::vector<CUISlot*> m_Cells;
    int32_t m_nLayoutPending = 1;
    int32_t m_nVisibleCount = 0;
};
