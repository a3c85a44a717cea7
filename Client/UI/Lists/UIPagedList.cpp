/*
 * Shows a window onto an array of entry ids through a fixed set of slot cells, moving the ids
 * between cells instead of creating cells. Configure() must come first, then SetEntries(); both
 * paging and new entries go through ShowPage(), which restores selection and lit mark and sends
 * each cell its id. Selected, lit and first are entry indices, not cell numbers, and
 * GetCellOfEntry() converts them using m_nFirst. Cells off the page have no slot, so marks are
 * kept by index and put back when their page returns.
 */
#include "Client/UI/Lists/UIPagedList.h"

#include "Client/UI/Controls/UINumberLabel.h"
#include "Client/UI/Controls/UIScrollBar.h"
#include "Client/UI/Controls/UISlot.h"

#include <algorithm>

CUIPagedList::CUIPagedList()
{
    SetTypeCode(UI_CONTROL_PAGED_LIST);
}

void CUIPagedList::Configure(std::vector<CUISlot*> cells, int32_t rowsPerPage, int32_t columnsPerRow, bool bSelection,
                             CUIScrollBar* pBar)
{
    m_Cells = std::move(cells);
    m_nRowsPerPage = std::max(rowsPerPage, 0);
    m_nColumns = std::max(columnsPerRow, 0);
    // Limited by the cells really given: 10 cells for 3 rows of 4 yields 10, not 12. Loops up to
    // this count can therefore index m_Cells without a further check.
    m_nCellsPerPage = std::min(static_cast<int32_t>(m_Cells.size()), m_nRowsPerPage * m_nColumns);
    m_nSelection = bSelection ? 1 : 0;
    m_pBar = pBar;
}

// With m_nFirst at 12, entry 14 is cell 2. Returns null for -1, for entries off the page and for
// empty places in the cell array, so callers test the result.
CUISlot* CUIPagedList::GetCellOfEntry(int32_t index) const
{
    const int32_t k = index - m_nFirst;
    if (index < 0 || k < 0 || k >= m_nCellsPerPage)
        return nullptr;
    return m_Cells[static_cast<size_t>(k)];
}

void CUIPagedList::SetEntries(int32_t count, const int32_t* ids, int32_t defaultValue, bool bToFirstPage)
{
    // Read before the ids are overwritten, because the selection is carried over by id and not by
    // index.
    const int32_t kept = GetSelectedEntry();
    // A bad count or a missing array is treated as an empty list, which also keeps the copy inside
    // m_anIds.
    if (count > kMaxEntries || count < 0 || (count > 0 && ids == nullptr))
        count = 0;
    m_nCount = count;
    std::copy(ids, ids + count, m_anIds);
    m_nDefault = defaultValue;
    // Must run while m_nFirst still describes the old page, or the wrong cell would lose its mark.
    ClearSelection();
    if (m_nColumns < 1)
        return;
    // Rounded up: 10 entries in 4 columns take 3 rows.
    const int32_t rows = (count + m_nColumns - 1) / m_nColumns;
    // Keeping the page still limits it to the last full view: 3 rows with 2 per page and 4 columns
    // allow at most index 4. Fewer rows than a page give a negative limit, raised to 0.
    if (bToFirstPage)
        m_nFirst = 0;
    else
        m_nFirst = std::max(0, std::min(m_nFirst, m_nColumns * (rows - m_nRowsPerPage)));
    if (m_pBar != nullptr && m_pBar->GetTrack() != nullptr) {
        // The track counts rows, not entries, so m_nFirst is divided by the column count.
        m_pBar->GetTrack()->SetRange(float(rows));
        m_pBar->GetTrack()->SetPage(float(m_nRowsPerPage));
        m_pBar->GetTrack()->SetScrollPosition(float(m_nFirst / m_nColumns));
        m_pBar->UpdateButtons(true);
    }
    // Forced, because the ids have changed even if the first index has not.
    ShowPage(true, m_nFirst, kept);
}

void CUIPagedList::ShowPage(bool bForce, int32_t firstIndex, int32_t keepEntry)
{
    if (!bForce && firstIndex == m_nFirst)
        return;
    if (m_nSelection)
        for (int32_t k = 0; k < m_nCellsPerPage; ++k)
            if (m_Cells[static_cast<size_t>(k)] != nullptr)
                m_Cells[static_cast<size_t>(k)]->SetSelected(false);
    // ClearLit() takes the mark off the cells but leaves m_nLit, which is then used to light the
    // same index again.
    const int32_t oldLit = m_nLit;
    ClearLit();
    m_nFirst = firstIndex;
    m_nSelected = -1;
    // Searches by id, so the selection follows an entry that moved; among duplicates the first
    // wins. An entry off the page is still selected, just without a cell to mark.
    if (m_nSelection && keepEntry != m_nDefault) {
        for (int32_t i = 0; i < m_nCount; ++i)
            if (m_anIds[i] == keepEntry) {
                m_nSelected = i;
                if (CUISlot* cell = GetCellOfEntry(i))
                    cell->SetSelected(true);
                break;
            }
    }
    // If the list shrank, the last entry is lit instead: index 9 of 5 entries becomes 4.
    if (oldLit >= 0 && m_nCount > 0)
        SetLit(std::min(oldLit, m_nCount - 1), true);
    const int32_t d = std::min(m_nCellsPerPage, m_nCount - m_nFirst);
    if (d <= 0 || m_nColumns < 1) {
        m_nRowsUsed = 0;
        m_nCellsOnLastRow = 0;
    } else {
        // For 6 entries on the page and 4 columns this gives 2 rows with 2 cells on the last one.
        m_nRowsUsed = (d + m_nColumns - 1) / m_nColumns;
        m_nCellsOnLastRow = d - m_nColumns * (m_nRowsUsed - 1);
    }
    RefreshCells();
}

void CUIPagedList::RefreshCells()
{
    for (int32_t k = 0; k < m_nCellsPerPage; ++k) {
        CUISlot* cell = m_Cells[static_cast<size_t>(k)];
        if (cell == nullptr)
            continue;
        const int32_t i = m_nFirst + k;
        // Cells past the last entry get the default value, so they do not keep showing ids from an
        // earlier page.
        const int32_t entry = i < m_nCount ? m_anIds[i] : m_nDefault;
        S_TASK_MESSAGE msg(cell->GetClassCode(), cell->GetId(), TASK_KIND_DATA, kRefreshEvent, entry);
        cell->HandleMessage(msg);
    }
}

void CUIPagedList::Select(int32_t index, bool bNotify)
{
    if (!m_nSelection || index == m_nSelected)
        return;
    if (CUISlot* old = GetCellOfEntry(m_nSelected))
        old->SetSelected(false);
    if (index < 0 || index >= m_nCount)
        return;
    m_nSelected = index;
    if (CUISlot* cell = GetCellOfEntry(index))
        cell->SetSelected(true);
    if (bNotify) {
        // Index and id go into both argument sets before firing, so that the handler finds them
        // ready.
        SetNotifyArg(3, 0, index);
        SetNotifyArg(3, 1, m_anIds[index]);
        SetNotifyBindingArg(3, 0, index);
        SetNotifyBindingArg(3, 1, m_anIds[index]);
        FireNotify(3);
    }
}

void CUIPagedList::ClearSelection()
{
    if (CUISlot* cell = GetCellOfEntry(m_nSelected))
        cell->SetSelected(false);
    m_nSelected = -1;
}

int32_t CUIPagedList::GetSelectedEntry() const
{
    return m_nSelected >= 0 && m_nSelected < m_nCount ? m_anIds[m_nSelected] : m_nDefault;
}

bool CUIPagedList::SetLit(int32_t index, bool bTooltip)
{
    if (index < 0 || index >= m_nCount)
        return false;
    ClearLit();
    // Works because ClearLit() does not touch m_nLit. Lighting the same index again after a page
    // change therefore does not select it anew.
    const bool bChanged = index != m_nLit;
    m_nLit = index;
    if (CUISlot* cell = GetCellOfEntry(index))
        cell->SetFocused(true, bTooltip);
    if (bChanged && HasControlState(0x1))
        Select(index, true);
    return true;
}

void CUIPagedList::ClearLit()
{
    for (int32_t k = 0; k < m_nCellsPerPage; ++k)
        if (m_Cells[static_cast<size_t>(k)] != nullptr)
            m_Cells[static_cast<size_t>(k)]->SetFocused(false, true);
}

void CUIPagedList::ScrollToPage(int32_t firstIndex)
{
    if (m_pBar == nullptr || m_nColumns < 1)
        return;
    if (m_pBar->GetTrack() != nullptr) {
        // Whole-number division gives the row: index 10 with 4 columns is row 2.
        m_pBar->GetTrack()->SetScrollPosition(float(firstIndex / m_nColumns));
        m_pBar->UpdateButtons(true);
    }
    // Passing the selected id keeps the selection across pages. Notify 2 fires even if the page
    // was already shown.
    ShowPage(false, firstIndex, GetSelectedEntry());
    FireNotify(2);
}

CUISlot* CUIPagedList::GetSelectedCell() const
{
    return m_nSelected < 0 ? nullptr : GetCellOfEntry(m_nSelected);
}

void CUIPagedList::RefreshCostColours(bool bHasCharacter, int64_t money, int64_t fee)
{
    if (!bHasCharacter)
        return;
    const int32_t end = std::min(m_nCount, m_nFirst + m_nCellsPerPage);
    for (int32_t i = m_nFirst; i < end; ++i) {
        CUISlot* cell = GetCellOfEntry(i);
        if (cell == nullptr)
            continue;
        CUINumberLabel* cost = nullptr;
        // The first number label among the cell's children is taken as its cost; cells without one
        // are left alone.
        for (int32_t c = 0; c < cell->GetChildCount() && cost == nullptr; ++c)
            cost = dynamic_cast<CUINumberLabel*>(cell->GetChildAt(c));
        if (cost == nullptr)
            continue;
        // The fee is set aside first: money 100 and fee 10 cover a cost of 90 but not 91. Testing
        // money against fee beforehand keeps a negative remainder from being compared.
        const bool affordable = money >= fee && double(money - fee) >= cost->GetNumber();
        cost->SetControlColour(affordable ? 0xFFFFFFFFu : 0xFFFF6C6Cu);
    }
}
