/*
 * Backs the table prompt with rows whose two texts sit in the base class's cells and whose value
 * sits in a parallel vector. Setup sets the list kind and columns, AddRow fills a row, and GetCell
 * derives the cell's style from the stored value. The vector index must equal the row number, so a
 * row's value is appended only along with its texts.
 */
#include "Client/UI/Windows/InfoPopup/InfoListSource.h"

void CInfoListSource::Setup(int32_t listKind, const int32_t (&kinds)[2], const int32_t (&capacities)[2])
{
    m_nListKind = listKind;
    m_Values.clear();
    SetColumns(2, kinds, capacities);
}

void CInfoListSource::AddRow(const wchar_t* first, const wchar_t* second, int32_t value)
{
    const int32_t row = GetCount();
    // A row that gets no cell is dropped before its value is stored, which keeps both sides in
    // step.
    if (GetCellPointer(row, 0) == nullptr)
        return;
    SetCellText(row, 0, first != nullptr ? first : L"");
    SetCellText(row, 1, second != nullptr ? second : L"");
    m_Values.push_back(value);
}

int32_t CInfoListSource::GetRowValue(int32_t row) const
{
    return row >= 0 && row < static_cast<int32_t>(m_Values.size()) ? m_Values[static_cast<size_t>(row)] : -1;
}

int32_t CInfoListSource::StyleFor(int32_t listKind, int32_t value)
{
    if (listKind != 3)
        return -1;
    switch (value) {
    case 3:
    case 9:
        return 1;
    case 4:
    case 5:
    case 6:
    case 10:
        return 5;
    case 7:
    case 11:
        return 6;
    default:
        return -1;
    }
}

intptr_t CInfoListSource::GetCell(int32_t row, int32_t column, int32_t* pStyle)
{
    const intptr_t cell = CUITableDataSource::GetCell(row, column, pStyle);
    const int32_t style = StyleFor(m_nListKind, GetRowValue(row));
    // A style of -1 or an empty cell leaves the base class's style alone.
    if (style >= 0 && pStyle != nullptr && cell != 0)
        *pStyle = style;
    return cell;
}

void CInfoListSource::Clear()
{
    CUITableDataSource::Clear();
    m_Values.clear();
}
