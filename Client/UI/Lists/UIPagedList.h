#pragma once
// A paged selection over slot cells: a table of up to 499 entry ids shown one page of cells at
// a time, with a selected and a lit entry and a page scroll bar. The game windows call it on
// controls of its type code; the program itself makes none, so its cells, page shape and bar
// are given at creation.
#include "Client/UI/UIControl.h"

#include <cstdint>
#include <vector>

class CUIScrollBar;
class CUISlot;

class CUIPagedList : public CUIControl {
public:
    static constexpr int32_t kMaxEntries = 499;
    static constexpr int32_t kRefreshEvent = 0x20001;

    CUIPagedList();

    // The page's cells (not owned), its shape and the page scroll bar (may be null).
    void Configure(std::vector<CUISlot*> cells, int32_t rowsPerPage, int32_t columnsPerRow, bool bSelection,
                   CUIScrollBar* pBar);

    void SetEntries(int32_t count, const int32_t* ids, int32_t defaultValue, bool bToFirstPage);
    void ShowPage(bool bForce, int32_t firstIndex, int32_t keepEntry);
    void RefreshCells();
    void Select(int32_t index, bool bNotify);
    void ClearSelection();
    int32_t GetSelectedIndex() const { return m_nSelected; }
    int32_t GetSelectedEntry() const;
    CUISlot* GetCellOfEntry(int32_t index) const;
    bool HasSelection() const { return GetSelectedEntry() != -1; }
    // The selected entry's cell; null without a selection or when it is not on this page.
    CUISlot* GetSelectedCell() const;
    // Colours each cell's cost label on the page white when the money after the fee covers it,
    // else red; nothing without the own character.
    void RefreshCostColours(bool bHasCharacter, int64_t money, int64_t fee);
    bool SetLit(int32_t index, bool bTooltip);
    void ClearLit();
    void ScrollToPage(int32_t firstIndex);

    int32_t GetEntryCount() const { return m_nCount; }
    int32_t GetFirstIndex() const { return m_nFirst; }
    int32_t GetRowsUsed() const { return m_nRowsUsed; }
    int32_t GetCellsOnLastRow() const { return m_nCellsOnLastRow; }
    int32_t GetLitIndex() const { return m_nLit; }

private:
    std::vector<CUISlot*> m_Cells;
    int32_t m_anIds[kMaxEntries + 1] = {};
    int32_t m_nDefault = 0;
    int32_t m_nCount = 0;
    int32_t m_nRowsPerPage = 0;
    int32_t m_nColumns = 0;
    int32_t m_nRowsUsed = 0;
    int32_t m_nCellsOnLastRow = 0;
    int32_t m_nSelected = -1;
    int32_t m_nLit = -1;
    int32_t m_nCellsPerPage = 0;
    int32_t m_nFirst = 0;
    int32_t m_nSelection = 1;
    CUIScrollBar* m_pBar = nullptr;
};
