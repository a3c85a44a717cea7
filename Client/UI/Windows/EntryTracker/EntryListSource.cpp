/*
 * Supplies a list view with the entries of one group. Refill takes the ids from the entry tracker
 * source, and each cell's text is then looked up in the entry table when the view asks for it.
 */
#include "Client/UI/Windows/EntryTracker/EntryListSource.h"

#include "Client/UI/Windows/KeyedTableRow.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Windows/EntryTracker/EntryTrackerSource.h"

namespace {
constexpr uint32_t kEntryTable = 0x395E9CA6u;
constexpr int32_t kEntryIdBase = 0xC000;
constexpr int kLevelText = 1284;
constexpr int kCellUnits = 256;
} // namespace

int32_t CEntryListSource::GetEntryId(int32_t row)
{
    return row >= 0 && row < GetCount() ? m_Ids[static_cast<size_t>(row)] : 0;
}

std::wstring CEntryListSource::GetText(int32_t row, int32_t column) const
{
    if (row < 0 || row >= static_cast<int32_t>(m_Ids.size()))
        return std::wstring();
    const int32_t id = m_Ids[static_cast<size_t>(row)];
    // The table is keyed by the id less 0xC000, so id 0xC005 reads row key 5; an id at or below
    // the base has no row.
    if (id <= kEntryIdBase)
        return std::wstring();
    const CTableRowRef entry = FindKeyedTableRow(kEntryTable, id - kEntryIdBase);
    if (!entry.IsValid())
        return std::wstring();
    if (column == 0)
        return entry.GetText(2);
    if (column == 1) {
        const wchar_t* format = GetText3(kLevelText);
        if (format == nullptr)
            return std::wstring();
        wchar_t line[kCellUnits];
        FormatText(line, format, entry.GetInt(0));
        return line;
    }
    return std::wstring();
}

intptr_t CEntryListSource::GetCell(int32_t row, int32_t column, int32_t* pStyle)
{
    if (pStyle != nullptr)
        *pStyle = 0;
    // The returned pointer refers to this member, which keeps the text alive after the call. The
    // next GetCell overwrites it, so a caller must use or copy the text first.
    m_strCell = GetText(row, column);
    return reinterpret_cast<intptr_t>(m_strCell.c_str());
}

void CEntryListSource::Refill(int32_t groupKey)
{
    m_Ids.clear();
    GetEntryTrackerSource().GetGroupList(groupKey, m_Ids);
}
