#include "Client/UI/RecentMessageList.h"

#include "Client/Base/GameClock.h"
#include "Client/Data/TextTables.h"
#include "Client/UI/Draw/TextFormatter.h"
#include "Client/UI/Draw/UIFont.h"
#include "Client/UI/Draw/UIRenderer.h"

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
    for (; p != nullptr && i > 0; --i)
        p = p->pNext;
    return p;
}

uint8_t CRecentMessageList::AlphaAt(uint32_t ageMs)
{
    if (ageMs <= kShowMs)
        return 255;
    if (ageMs >= kShowMs + kFadeMs)
        return 0;
    return static_cast<uint8_t>(255u * (kShowMs + kFadeMs - ageMs) / kFadeMs);
}

void CRecentMessageList::Draw(uint32_t nowMs, float screenWidth) const
{
    float y = kTop;
    for (const S_RECENT_MESSAGE* p = m_pFirst; p != nullptr; p = p->pNext, y += kLineHeight) {
        const uint8_t alpha = AlphaAt(nowMs - p->nTimeMs);
        if (alpha == 0 || p->awcText[0] == 0)
            continue;
        CColor32 colour = CColor32::FromArgb(p->uColour);
        colour.a = static_cast<uint8_t>(colour.a * alpha / 255);
        const float width = g_UIFont.GetTextWidth(kTextSize, p->awcText, 0);
        const float x = static_cast<float>(static_cast<int>((screenWidth - width) * 0.5f));
        g_UIRenderer.DrawText(p->awcText, colour, x, y, kTextSize, 0);
    }
}
