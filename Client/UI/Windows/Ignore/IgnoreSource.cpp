/*
 * Copies the ignore list into two vectors filled in step, so that a row number finds the same
 * entry in both, and answers the list view from those copies.
 */
#include "Client/UI/Windows/Ignore/IgnoreSource.h"

void CIgnoreSource::Rebuild()
{
    m_Ids.clear();
    m_Entries.clear();
    IIgnoreControllerSource& source = GetIgnoreControllerSource();
    const int count = source.GetCount();
    for (int i = 0; i < count && i < IIgnoreControllerSource::kCapacity; ++i) {
        S_IGNORE_VIEW entry;
        if (!source.GetEntry(i, entry))
            break;
        // A name filling all 25 units would have no terminator, and GetCell hands it out as a C
        // string.
        entry.szName[S_IGNORE_VIEW::kNameUnits - 1] = 0;
        m_Entries.push_back(entry);
        m_Ids.push_back(entry.nId);
    }
}

intptr_t CIgnoreSource::GetCell(int32_t row, int32_t column, int32_t* pStyle)
{
    if (pStyle != nullptr)
        *pStyle = 0;
    if (row < 0 || row >= GetCount() || column != 0)
        return 0;
    const S_IGNORE_VIEW& entry = m_Entries[static_cast<size_t>(row)];
    if (pStyle != nullptr && entry.nKind == 1)
        *pStyle = kKindStyle;
    // The pointer leads into m_Entries and holds only until the next Rebuild or Clear.
    return reinterpret_cast<intptr_t>(entry.szName);
}

int32_t CIgnoreSource::GetEntryId(int32_t row)
{
    return row >= 0 && row < GetCount() ? m_Ids[static_cast<size_t>(row)] : 0;
}

void CIgnoreSource::Clear()
{
    m_Ids.clear();
    m_Entries.clear();
}
