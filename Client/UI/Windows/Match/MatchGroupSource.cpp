/*
 * Keeps the group window's rows as copies, so the list can redraw without asking the game state.
 * SetRow writes a row and the getters read it back; a row outside the range is ignored or answered
 * with a neutral value.
 */
#include "Client/UI/Windows/Match/MatchGroupSource.h"

#include <cwchar>

namespace {
const std::wstring kNoName;
} // namespace

void CMatchGroupSource::SetRow(int32_t row, int32_t id, const wchar_t* name, bool leader)
{
    if (row < 0 || row >= kRows)
        return;
    S_ROW& r = m_aRows[row];
    r.nId = id;
    r.nImage = leader ? kLeaderImage : -1;
    if (id == 0 || name == nullptr || name[0] == L'\0')
        r.Name = L"-----";
    else if (std::wcslen(name) <= kLongestName)
        r.Name = name;
    else
        r.Name.clear();
}

const std::wstring& CMatchGroupSource::GetName(int32_t row) const
{
    return row >= 0 && row < kRows ? m_aRows[row].Name : kNoName;
}

int32_t CMatchGroupSource::GetImage(int32_t row) const
{
    return row >= 0 && row < kRows ? m_aRows[row].nImage : -1;
}

intptr_t CMatchGroupSource::GetCell(int32_t row, int32_t column, int32_t* pStyle)
{
    if (pStyle != nullptr)
        *pStyle = 0;
    if (row < 0 || row >= kRows)
        return 0;
    if (column == 0)
        return m_aRows[row].nImage;
    // The pointer refers to the row's own string, so it holds only until the next SetRow on that
    // row.
    if (column == 1)
        return reinterpret_cast<intptr_t>(m_aRows[row].Name.c_str());
    return 0;
}

int32_t CMatchGroupSource::GetEntryId(int32_t row)
{
    return row >= 0 && row < kRows ? m_aRows[row].nId : 0;
}
