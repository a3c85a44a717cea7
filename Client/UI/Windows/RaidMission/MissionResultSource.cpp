/*
 * Stores the result page's rows and serves them as text cells, the name in column 0 and the
 * formatted points in column 1. Setters and getters check against the fixed 20 rows, not against
 * the current row count.
 */
#include "Client/UI/Windows/RaidMission/MissionResultSource.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Draw/TextFormatter.h"

#include <algorithm>
#include <cwchar>

namespace {
constexpr int32_t kTextPoints = 1325;
} // namespace

void CMissionResultSource::SetRowCount(int32_t rows)
{
    m_nRows = std::clamp(rows, 0, static_cast<int32_t>(kRows));
}

bool CMissionResultSource::SetRow(int32_t row, const wchar_t* name, int32_t points)
{
    if (row < 0 || row >= kRows)
        return false;
    const size_t length = name ? std::wcslen(name) : 0;
    // Emptied first, so a name of 21 characters leaves no old text behind; its points are still
    // stored.
    m_szNames[row][0] = 0;
    if (length <= static_cast<size_t>(kNameChars)) {
        std::copy(name, name + length, m_szNames[row]);
        m_szNames[row][length] = 0;
    }
    m_anValues[row] = points;
    return true;
}

void CMissionResultSource::SetRowIdSet(int32_t row, bool set)
{
    if (row >= 0 && row < kRows)
        m_abIdSet[row] = set;
}

intptr_t CMissionResultSource::GetCell(int32_t row, int32_t column, int32_t* /*pStyle*/)
{
    if (row < 0 || row >= kRows)
        return 0;
    if (column == 0)
        return reinterpret_cast<intptr_t>(m_szNames[row]);
    if (column != 1)
        return 0;
    // Column 1 shares one buffer for all rows, so a returned pointer holds only until the next
    // column 1 call.
    m_Cell.clear();
    if (m_abIdSet[row]) {
        wchar_t text[64] = {};
        const wchar_t* format = GetText3(kTextPoints);
        FormatText(text, 64, format ? format : L"", m_anValues[row]);
        m_Cell = text;
    }
    return reinterpret_cast<intptr_t>(m_Cell.c_str());
}
