/*
 * Keeps the rows of one formation list and serves them as three columns through the list source
 * interface. Entries stay in the order they were added, and removal by id or by name takes the
 * first match. GetCell returns an image number or a text pointer through the same integer type, so
 * the column and m_bOffers decide how the result is to be read. Text pointers lead into this
 * object's own storage and last only until it changes.
 */
#include "Client/UI/Windows/Formation/FormationEntryList.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Draw/TextFormatter.h"

#include <algorithm>
#include <cwchar>

namespace {
constexpr int kFirstMarkImage = 239;
constexpr int kFarImage = 246;
constexpr int32_t kTextValue = 379;
} // namespace

void CFormationEntryList::Add(const wchar_t* text, int32_t value, int32_t id)
{
    S_FORMATION_ENTRY entry;
    // A longer name is cut to the entry's eight units; the last unit stays the terminator.
    for (int i = 0; text != nullptr && i < S_FORMATION_ENTRY::kTextUnits && text[i] != 0; ++i)
        entry.szText[i] = text[i];
    entry.nValue = value;
    entry.nId = id;
    m_Entries.push_back(entry);
}

bool CFormationEntryList::Remove(int32_t id, std::wstring* removed)
{
    auto it = std::find_if(m_Entries.begin(), m_Entries.end(), [id](const S_FORMATION_ENTRY& e) { return e.nId == id; });
    if (it == m_Entries.end())
        return false;
    if (removed)
        *removed = it->szText;
    m_Entries.erase(it);
    return true;
}

bool CFormationEntryList::RemoveByName(const wchar_t* name)
{
    if (name == nullptr)
        return false;
    // Comparing at most eight units lets a full name find its cut entry: "Alexandria" matches the
    // stored "Alexandr". Names alike in their first eight units match the same entry.
    auto it = std::find_if(m_Entries.begin(), m_Entries.end(), [name](const S_FORMATION_ENTRY& e) {
        return std::wcsncmp(e.szText, name, S_FORMATION_ENTRY::kTextUnits) == 0;
    });
    if (it == m_Entries.end())
        return false;
    m_Entries.erase(it);
    return true;
}

// The result points into the vector, so a later Add, Remove or Clear can invalidate it.
S_FORMATION_ENTRY* CFormationEntryList::FindByValue(int32_t value)
{
    for (S_FORMATION_ENTRY& e : m_Entries)
        if (e.nValue == value)
            return &e;
    return nullptr;
}

bool CFormationEntryList::HasId(int32_t id) const
{
    return std::any_of(m_Entries.begin(), m_Entries.end(), [id](const S_FORMATION_ENTRY& e) { return e.nId == id; });
}

intptr_t CFormationEntryList::GetCell(int32_t row, int32_t column, int32_t* /*pStyle*/)
{
    if (row < 0 || row >= GetCount())
        return 0;
    const S_FORMATION_ENTRY& e = m_Entries[static_cast<size_t>(row)];
    // Values 1 to 6 give images 240 to 245; any other value gives 246.
    if (column == 0 && m_bOffers)
        return e.nValue >= 1 && e.nValue <= 6 ? kFirstMarkImage + e.nValue : kFarImage;
    if (column == 1 || column == 0) {
        wchar_t text[64] = {};
        const wchar_t* format = GetText3(kTextValue);
        FormatText(text, 64, format ? format : L"", e.nValue);
        // The text has to outlive this call, so it is kept in m_Cell, which the next formatted
        // cell overwrites.
        m_Cell = text;
        return reinterpret_cast<intptr_t>(m_Cell.c_str());
    }
    if (column == 2)
        return reinterpret_cast<intptr_t>(e.szText);
    return 0;
}

float CFormationEntryList::GetCellWidth(int32_t column)
{
    if (m_bOffers)
        return column == 0 ? 25.0f : column == 1 || column == 2 ? 14.0f : 1.0f;
    return 14.0f;
}

int32_t CFormationEntryList::GetEntryId(int32_t row)
{
    return row >= 0 && row < GetCount() ? m_Entries[static_cast<size_t>(row)].nId : 0;
}
