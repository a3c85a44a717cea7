/*
 * Works out the row text, list width and page start; SyncPage compares with the stored count and
 * start to find what changed.
 */
#include "Client/UI/Input/UIImeCandidatePages.h"

#include "Client/UI/Input/UIIme.h"

#include <algorithm>

std::wstring CUIImeCandidatePages::FormatRow(const std::wstring& candidate, const wchar_t* cutMark)
{
    if (static_cast<int32_t>(candidate.size()) <= kWholeChars)
        return candidate;
    std::wstring row = candidate.substr(0, kWholeChars);
    if (cutMark != nullptr)
        row += cutMark;
    // A three-character mark makes 15 characters, so only its first one stays.
    if (static_cast<int32_t>(row.size()) > kMaxWidthChars)
        row.resize(kMaxWidthChars);
    return row;
}

int32_t CUIImeCandidatePages::WidthChars(int32_t longest)
{
    return std::clamp(longest, kMinWidthChars, kMaxWidthChars);
}

bool CUIImeCandidatePages::SyncPage(CUIIme& ime, int32_t count, int32_t selection)
{
    bool bRebuild;
    if (count != m_nCount) {
        m_nCount = count;
        bRebuild = true;
    } else {
        bRebuild = m_nPageSize >= count;
    }
    // Integer division finds the page: size 9 and selection 20 give 18. Without a page size the
    // start stays put.
    const int32_t pageStart = m_nPageSize > 0 ? m_nPageSize * (selection / m_nPageSize) : m_nPageStart;
    if (pageStart != m_nPageStart) {
        m_nPageStart = pageStart;
        ime.Notify(CUIIme::kActionSetCandidatePageStart, 0, static_cast<uint32_t>(pageStart));
    }
    return bRebuild;
}
