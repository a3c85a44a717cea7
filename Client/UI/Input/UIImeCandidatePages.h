#pragma once
// What the candidate list shows of the input method's candidates: each row's text (long
// candidates cut with a mark) and the page the selection lies on, the input method being told
// once whenever the page start moves.
#include <cstdint>
#include <string>

class CUIIme;

class CUIImeCandidatePages {
public:
    static constexpr int32_t kWholeChars = 12;
    static constexpr int32_t kMinWidthChars = 4;
    static constexpr int32_t kMaxWidthChars = 13;

    // The row text: up to 12 characters whole, a longer one cut to 12 with the cut mark
    // appended and the whole cut to 13 characters.
    static std::wstring FormatRow(const std::wstring& candidate, const wchar_t* cutMark);
    // The list's width in characters for a longest candidate of `longest` characters.
    static int32_t WidthChars(int32_t longest);

    // True when the rows are to be rebuilt: the count changed (rows cleared), or every
    // candidate fits one page. Moves the page start to the selection's page and tells the
    // input method when it changed.
    bool SyncPage(CUIIme& ime, int32_t count, int32_t selection);
    void SetPageSize(int32_t pageSize) { m_nPageSize = pageSize; }
    void Reset() { m_nCount = 0; m_nPageStart = 0; m_nPageSize = 0; }
    // A newly opened list: no count and the first page, the page size kept.
    void Restart() { m_nCount = 0; m_nPageStart = 0; }

    int32_t GetCount() const { return m_nCount; }
    int32_t GetPageStart() const { return m_nPageStart; }
    int32_t GetPageSize() const { return m_nPageSize; }

private:
    int32_t m_nCount = 0;
    int32_t m_nPageStart = 0;
    int32_t m_nPageSize = 0;
};
