#pragma once
// The newest important system messages (information and error messages of the second display
// type), the short list a system-message window keeps beside itself: at most three, newest first,
// each with its colour and the time it came. This program attaches no such window, so nothing
// adds to a list or draws one.
#include <cstddef>
#include <cstdint>

struct S_RECENT_MESSAGE {
    static constexpr size_t kTextUnits = 60;

    wchar_t awcText[kTextUnits];  // zero-terminated, zero-filled
    uint32_t uColour;             // ARGB
    uint32_t nTimeMs;             // GetAppTimeMs when added
    S_RECENT_MESSAGE* pPrev;
    S_RECENT_MESSAGE* pNext;
};

class CRecentMessageList {
public:
    static constexpr int kMaxEntries = 3;
    // Text table 3: the line a message is shown with.
    static constexpr int kLineText = 535;
    // The colours of the chat log's channels 18 (information) and 16 (errors).
    static constexpr uint32_t kInfoColour = 0xFFFF6464u;
    static constexpr uint32_t kErrorColour = 0xFFFF1E1Eu;

    CRecentMessageList() = default;
    ~CRecentMessageList();
    CRecentMessageList(const CRecentMessageList&) = delete;
    CRecentMessageList& operator=(const CRecentMessageList&) = delete;

    // Adds a message in front (a null text does nothing): display kind 2 takes the information
    // colour, kind 4 the error colour, any other kind white. A text of 60 or more characters
    // leaves the entry's text empty. When more than three are held, the oldest goes.
    void Add(const wchar_t* text, int kind);
    void Clear();

    int GetCount() const { return m_nCount; }
    // Entry i, newest first; null outside 0..count-1.
    const S_RECENT_MESSAGE* GetEntry(int i) const;

private:
    void RemoveLast();

    S_RECENT_MESSAGE* m_pFirst = nullptr;
    S_RECENT_MESSAGE* m_pLast = nullptr;
    int m_nCount = 0;
};
