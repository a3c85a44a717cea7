/*
 * Keeps messages in a doubly linked list, each entry allocated on its own. Add puts a new entry at
 * the head and, over the limit, drops the tail; Clear and the destructor empty the list through
 * the same RemoveLast, so unlinking and deleting happen in one place.
 */
#include "Client/UI/RecentMessageList.h"

#include "Client/Base/GameClock.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Draw/TextFormatter.h"

#include <cwchar>
#include <new>

CRecentMessageList::~CRecentMessageList()
{
    Clear();
}

void CRecentMessageList::Add(const wchar_t* text, int kind)
{
    if (text == nullptr)
        return;
    // The parentheses zero the whole entry: the text stays empty when it is not formatted below,
    // and pPrev is null as the head needs.
    auto* pEntry = new (std::nothrow) S_RECENT_MESSAGE();
    if (pEntry == nullptr)
        return;
    pEntry->uColour = kind == 2 ? kInfoColour : kind == 4 ? kErrorColour : 0xFFFFFFFFu;
    // The line format may add to the text: the result is cut to the field, always terminated.
    if (wcslen(text) < S_RECENT_MESSAGE::kTextUnits)
        FormatText(pEntry->awcText, GetText3(kLineText), text);
    pEntry->nTimeMs = GetAppTimeMs();

    pEntry->pNext = m_pFirst;
    if (m_pFirst != nullptr)
        m_pFirst->pPrev = pEntry;
    m_pFirst = pEntry;
    if (m_pLast == nullptr)
        m_pLast = pEntry;
    ++m_nCount;
    if (m_nCount > kMaxEntries)
        RemoveLast();
}

void CRecentMessageList::RemoveLast()
{
    S_RECENT_MESSAGE* pOld = m_pLast;
    if (pOld == nullptr)
        return;
    // Removing the sole entry makes this null, and then m_pFirst must be cleared too or it would
    // point at deleted memory.
    m_pLast = pOld->pPrev;
    if (m_pLast != nullptr)
        m_pLast->pNext = nullptr;
    else
        m_pFirst = nullptr;
    delete pOld;
    --m_nCount;
}

void CRecentMessageList::Clear()
{
    while (m_pLast != nullptr)
        RemoveLast();
}

const S_RECENT_MESSAGE* CRecentMessageList::GetEntry(int i) const
{
    if (i < 0)
        return nullptr;
    const S_RECENT_MESSAGE* p = m_pFirst;
    // An index past the end runs off the list and yields null.
    for (; p != nullptr && i > 0; --i)
        p = p->pNext;
    return p;
}
