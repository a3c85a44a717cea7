/*
 * Keeps a slot grid, its pager parts and the paging and selection state together behind one
 * control. Create comes before SetItemCount, which needs the cell count, while Configure also
 * works earlier to replace the default cell size and spacing. The pointers to the parts are null
 * until Create and again after OnDestroy, so callers of the getters have to test them.
 */
#pragma once
// A grid of 38 x 38 item slots with a pager at its right edge (two buttons and the page
// number), shown only while the items fill more than one page.
#include "Client/UI/UIControl.h"
#include "Client/UI/Draw/UIImageTable.h"

#include <cstdint>

class CUINumberLabel;
class CUISlot;
class CUISlotGrid;
class CUITextButton;

class CUISlotPanel : public CUIControl {
public:
    // Sub-ids under which the grid reports to this panel; HandleMessage consumes them and fires
    // the panel's own notifications instead.
    static constexpr int32_t kCellSelected = 0x20006;
    static constexpr int32_t kCellEnter = 0x20007;
    static constexpr int32_t kCellPopup = 0x20008;

    CUISlotPanel();

    bool Create(int32_t rows, int32_t columns, int32_t popupKind);
    void LayoutPager();
    void SetItemCount(int32_t n);
    void UpdatePager();
    void Configure(const CUIPoint& cellSize, float spacingX, float spacingY, const S_UI_FRAME_SKIN& highlight,
                   const S_UI_FRAME_SKIN& selection, const S_UI_FRAME_SKIN& third, const CUIPoint& buttonPos,
                   const CUIPoint& skinSize, const CUIPoint& skinOffset);
    void SetCellsBackground(const S_UI_FRAME_SKIN& skin);
    void SelectCell(int32_t index);
    CUISlot* GetCell(int32_t index) const;
    void SetCellsDragEnabled(bool bEnabled);

    CUISlotGrid* GetGrid() const { return m_pGrid; }
    CUITextButton* GetUpperButton() const { return m_pUpper; }
    CUITextButton* GetLowerButton() const { return m_pLower; }
    CUINumberLabel* GetPageLabel() const { return m_pPageLabel; }
    int32_t GetPageCount() const { return m_nPageCount; }
    int32_t GetSelectedCell() const { return m_nSelected; }

    // ---- Virtual slots ----
    void Draw() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    CUIElement* GetFocusTarget() override;
    void OnDestroy() override;
    // Slots: 0 popup, 1 cell selected, 2 cell entered, 3 cell deselected.
    int GetNotifyCount() const override { return 4; }

private:
    // Zero until Create succeeds; SetItemCount tests it before dividing by it.
    int32_t m_nCellCount = 0;
    int32_t m_nRows = 0;
    int32_t m_nColumns = 0;
    int32_t m_nItemCount = 0;
    int32_t m_nPageCount = 1;
    // Highest page count reached so far; it does not fall when the item count shrinks.
    int32_t m_nLargestPageCount = 1;
    // -1 while no cell is selected.
    int32_t m_nSelected = -1;
    CUIPoint m_CellSize = CUIPoint(38, 38);
    CUIPoint m_Spacing = CUIPoint(5, 5);
    CUINumberLabel* m_pPageLabel = nullptr;
    CUITextButton* m_pLower = nullptr;
    CUITextButton* m_pUpper = nullptr;
    CUISlotGrid* m_pGrid = nullptr;
};
