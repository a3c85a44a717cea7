/*
 * Stores what the notices report in plain fields and answers from them: flags indexed by id, with
 * a table lookup that combines the current id with a given value, and a separate set of four
 * words.
 */
#include "Client/GameState/Dialogs/Category139States.h"

#include "Client/Data/DataTableRegistry.h"

#include <algorithm>
#include <iterator>

void CCategory139Flags::Clear()
{
    m_nCurrent = 0;
    std::fill(std::begin(m_anFlags), std::end(m_anFlags), uint8_t{0});
}

void CCategory139Flags::SetFromPlayerInfo(const int32_t* ids, int count)
{
    // The current id stays as it was, unlike in Clear; a null list therefore just leaves all flags
    // at 0.
    std::fill(std::begin(m_anFlags), std::end(m_anFlags), uint8_t{0});
    for (int i = 0; ids && i < kFlagCount && i < count; ++i)
        SetFlag(ids[i]);
}

void CCategory139Flags::SetFlag(int32_t id)
{
    // The array has 51 bytes, so ids 1 to 50 index it directly and byte 0 stays unused.
    if (id >= 1 && id <= kFlagCount)
        m_anFlags[id] = 1;
}

bool CCategory139Flags::IsSet(int32_t id) const
{
    return id >= 1 && id <= kFlagCount && m_anFlags[id] != 0;
}

std::wstring CCategory139Flags::GetName(int32_t id, const CDataTable* table) const
{
    if (!table || !table->IsRelocated())
        return std::wstring();
    return table->FindRow(&id).GetText(0);
}

int32_t CCategory139Flags::GetTableValue(int32_t value, const CDataTable* table) const
{
    if (!table || !table->IsRelocated())
        return -1;
    for (uint32_t row = 0; row < table->GetRowCount(); ++row) {
        const CTableRowRef ref{table, static_cast<int32_t>(row)};
        if (ref.GetInt(0) == m_nCurrent && ref.GetInt(2) == value)
            return ref.GetInt(4);
    }
    return -1;
}

void CCategory139Values::Clear()
{
    m_nFirst = m_nIndex = m_nCounter = m_nValue = 0;
}

void CCategory139Values::SetFirstOnce(int32_t value)
{
    // A 0 counts as not yet set, so passing 0 leaves the field open for a later call.
    if (m_nFirst == 0)
        m_nFirst = value;
}

void CCategory139Values::ApplyNotice51(uint8_t value)
{
    m_nIndex = value;
    m_nCounter = 0;
}
