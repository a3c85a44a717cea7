/*
 * Stores a table as one byte buffer per row, in which each column owns a fixed slice found by its
 * offset. SetColumns lays out the slices and has to come first: until it accepts a column the row
 * size is 0 and GetCellPointer returns null. Writers reach a cell through GetCellPointer, which
 * can grow the table by one row, while readers use GetCell, which never grows it.
 */
#include "Client/UI/Lists/UITableDataSource.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

void CUITableDataSource::SetColumns(int32_t count, const int32_t* kinds, const int32_t* capacities)
{
    m_Rows.clear();
    m_nColumns = 0;
    m_nRowSize = 0;
    if (kinds == nullptr || capacities == nullptr)
        return;
    for (int32_t i = 0; i < count && i < kMaxColumns; ++i) {
        const int32_t kind = kinds[i], capacity = capacities[i];
        if (kind < 0 || kind > 4 || capacity <= 0)
            break;
        // Worked out in 64 bits so that doubling a huge capacity cannot overflow before the limit
        // is tested. Kinds {0, 1} with capacities {32, 5} give a text slice of 64 bytes at offset
        // 0 and a value of 4 bytes at offset 64, so a row takes 68 bytes.
        const int64_t bytes = IsTextKind(kind) ? 2 * int64_t(capacity) : 4;
        if (bytes <= 0 || bytes > kMaxColumnBytes)
            break;
        m_anKind[i] = kind;
        m_anCapacity[i] = IsTextKind(kind) ? capacity : 1;
        m_anOffset[i] = m_nRowSize;
        m_nRowSize += static_cast<int32_t>(bytes);
        m_nColumns = i + 1;
    }
}

uint8_t* CUITableDataSource::GetCellPointer(int32_t row, int32_t column)
{
    const int32_t count = GetCount();
    if (row < 0 || row > count || column < 0 || column >= m_nColumns || m_nRowSize == 0)
        return nullptr;
    if (row == count)
        m_Rows.emplace_back(static_cast<size_t>(m_nRowSize), 0);
    return m_Rows[static_cast<size_t>(row)].data() + m_anOffset[column];
}

void CUITableDataSource::SetCellText(int32_t row, int32_t column, const wchar_t* text)
{
    if (column < 0 || column >= m_nColumns || !IsTextKind(m_anKind[column]) || text == nullptr)
        return;
    uint8_t* cell = GetCellPointer(row, column);
    if (cell == nullptr)
        return;
    // SetColumns accepts only capacities of at least 1, so the subtraction cannot wrap; a capacity
    // of 1 leaves room for the terminator alone.
    const size_t n = std::min<size_t>(std::wcslen(text), static_cast<size_t>(m_anCapacity[column] - 1));
    std::memcpy(cell, text, n * sizeof(wchar_t));
    std::memset(cell + n * sizeof(wchar_t), 0, sizeof(wchar_t));
}

void CUITableDataSource::SetColumnWidth(int32_t column, float width)
{
    // Tested against the fixed array size, not the column count, so widths may be set before
    // SetColumns, which leaves them as they are.
    if (column >= 0 && column < kMaxColumns)
        m_afWidth[column] = width;
}

int32_t CUITableDataSource::GetColumnKind(int32_t column)
{
    return column >= 0 && column < m_nColumns ? m_anKind[column] : 0;
}

intptr_t CUITableDataSource::GetCell(int32_t row, int32_t column, int32_t* pStyle)
{
    if (pStyle != nullptr)
        *pStyle = 0;
    if (row < 0 || row >= GetCount() || column < 0 || column >= m_nColumns || !IsTextKind(m_anKind[column]))
        return 0;
    return reinterpret_cast<intptr_t>(m_Rows[static_cast<size_t>(row)].data() + m_anOffset[column]);
}

float CUITableDataSource::GetCellWidth(int32_t column)
{
    return column >= 0 && column < kMaxColumns ? m_afWidth[column] : 0.0f;
}
