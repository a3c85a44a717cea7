/*
 * Supplies a three-column list (image, name, number text) from entries found by a linear search
 * for their key. Row calls add the key base to the row, and so do AddEntry, HasKey and RemoveEntry
 * for their argument; SetEntry, ClearEntry and SetEntryValue expect the full key. nCustom decides
 * whether an entry shows its own content or its game item. Item records are only pointed to, so
 * they must outlive the entries.
 */
#include "Client/UI/Lists/UIKeyedEntrySource.h"

#include "Client/Data/TextTables.h"
#include "Client/UI/Draw/TextFormatter.h"

#include <cwchar>

CUIKeyedEntrySource::S_ENTRY* CUIKeyedEntrySource::FindByKey(int32_t key)
{
    for (S_ENTRY& e : m_Entries)
        if (e.nKey == key)
            return &e;
    return nullptr;
}

const CUIKeyedEntrySource::S_ENTRY* CUIKeyedEntrySource::FindEntryByKey(int32_t key) const
{
    for (const S_ENTRY& e : m_Entries)
        if (e.nKey == key)
            return &e;
    return nullptr;
}

// The meaning of the result depends on the column: an image id or -1 for column 0, a text pointer
// for 1 and 2. Column 2 text sits in one shared buffer that the next column 2 call overwrites, so
// use it before asking for another row.
intptr_t CUIKeyedEntrySource::GetCell(int32_t row, int32_t column, int32_t* pStyle)
{
    const S_ENTRY* e = FindRow(row);
    if (e == nullptr)
        return 0;
    // An entry with its own content and an own number of 0 is shown blank in all three columns.
    const bool hiddenCustom = e->nCustom != 0 && e->nOwnNumber == 0;
    switch (column) {
    case 0:
        if (pStyle != nullptr)
            *pStyle = 1;
        // An own image 10 becomes 10 + 414 = 424; own image 0 means none.
        if (e->nCustom != 0)
            return hiddenCustom || e->nOwnImage == 0 ? -1 : e->nOwnImage + kIconBase;
        return e->pItem != nullptr ? e->pItem->nItemId + kIconBase : -1;
    case 1:
        if (hiddenCustom)
            return 0;
        // Without a text of its own, such an entry falls through to the item's name.
        if (e->nCustom != 0 && e->awcText[0] != L'\0')
            return reinterpret_cast<intptr_t>(e->awcText);
        return e->pItem != nullptr ? reinterpret_cast<intptr_t>(e->pItem->pszName) : 0;
    case 2: {
        m_awcBuffer[0] = L'\0';
        const bool ownText = e->nCustom != 0 && e->awcText[0] != L'\0';
        if (hiddenCustom || (!ownText && e->pItem == nullptr))
            return reinterpret_cast<intptr_t>(m_awcBuffer);
        const int32_t n = e->nCustom != 0 ? e->nOwnNumber : e->nNumber;
        if (n < 0) {
            const wchar_t* text = GetText3(kNegativeText);
            std::wcsncpy(m_awcBuffer, text != nullptr ? text : L"", kBufferChars - 1);
            // wcsncpy adds no terminator when the source fills the whole count.
            m_awcBuffer[kBufferChars - 1] = L'\0';
        } else {
            FormatText(m_awcBuffer, GetText3(kCountText), n);
        }
        return reinterpret_cast<intptr_t>(m_awcBuffer);
    }
    default:
        return 0;
    }
}

int32_t CUIKeyedEntrySource::GetEntryId(int32_t row)
{
    const S_ENTRY* e = FindRow(row);
    return e != nullptr ? e->nKey : 0;
}

bool CUIKeyedEntrySource::IsRowEnabled(int32_t row)
{
    const S_ENTRY* e = FindRow(row);
    return e != nullptr && e->nEnabled != 0;
}

// The key base returns to 0 as well, so set it again before adding entries that need another one.
void CUIKeyedEntrySource::Clear()
{
    m_Entries.clear();
    m_nKeyBase = 0;
    m_nDragValue = 0;
}

int32_t CUIKeyedEntrySource::GetDragImage(int32_t row)
{
    const S_ENTRY* e = FindRow(row);
    return e != nullptr && e->pItem != nullptr ? e->pItem->nItemId + kIconBase : -1;
}

bool CUIKeyedEntrySource::CanDrag(int32_t row)
{
    const S_ENTRY* e = FindRow(row);
    return e != nullptr && e->pItem != nullptr && e->nEnabled != 0;
}

// With key base 100, k = 3 gives key 103, which is row 3. Keys are not checked for duplicates, and
// lookups return the first match; test with HasKey beforehand.
void CUIKeyedEntrySource::AddEntry(int32_t spare, int32_t k)
{
    S_ENTRY e;
    e.nSpare = spare;
    e.nKey = k + m_nKeyBase;
    m_Entries.push_back(e);
}

bool CUIKeyedEntrySource::HasKey(int32_t k) const
{
    return FindEntryByKey(k + m_nKeyBase) != nullptr;
}

void CUIKeyedEntrySource::RemoveEntry(int32_t k)
{
    const int32_t key = k + m_nKeyBase;
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it)
        if (it->nKey == key) {
            m_Entries.erase(it);
            // The erased iterator is invalid, so the loop must not continue.
            return;
        }
}

// Leaves pItem in place, because an empty text falls back to the item's name.
void CUIKeyedEntrySource::SetEntry(int32_t key, int32_t ownImage, int32_t ownNumber, const wchar_t* text)
{
    S_ENTRY* e = FindByKey(key);
    if (e == nullptr)
        return;
    e->nOwnImage = ownImage;
    e->nOwnNumber = ownNumber;
    size_t n = 0;
    if (text != nullptr)
        while (n < static_cast<size_t>(kTextChars) && text[n] != L'\0') {
            e->awcText[n] = text[n];
            ++n;
        }
    // n is at most 32 here, and the array has 33 elements.
    e->awcText[n] = L'\0';
    e->nCustom = 1;
}

// Returns the entry to showing a game item and binds that item; nEnabled keeps its value.
void CUIKeyedEntrySource::ClearEntry(int32_t key, const S_UI_ITEM_RECORD* item, int32_t number)
{
    S_ENTRY* e = FindByKey(key);
    if (e == nullptr)
        return;
    e->pItem = item;
    e->nNumber = number;
    e->nOwnImage = 0;
    e->nOwnNumber = 0;
    e->awcText[0] = L'\0';
    e->nCustom = 0;
}

void CUIKeyedEntrySource::SetEntryValue(int32_t key, int32_t value)
{
    if (S_ENTRY* e = FindByKey(key))
        e->nEnabled = value;
}
