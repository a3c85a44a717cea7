#pragma once
// The recent list of top-level windows, least to most recently raised, each with the element it
// had focused: when the active window is hidden, the most recent window still usable becomes
// active again with its focus.
#include <cstdint>
#include <vector>

class CTaskNode;
class CUIElement;

class CUIWindowHistory {
public:
    struct S_RECORD {
        int32_t nClassCode;
        int32_t nId;
        int32_t nFocusClassCode;
        int32_t nFocusId;
    };

    CUIWindowHistory();

    // Raises the element's top-level window to the end of the list; false when nothing is kept.
    bool Record(CUIElement* pElement);
    void RememberFocus(CUIElement* pWindow, CUIElement* pFocus);
    // True when the window had a record.
    bool Remove(CUIElement* pWindow);
    // The most recent window below pRoot that exists, takes input and is visible.
    bool PickRecent(CTaskNode* pRoot, S_RECORD* pOut) const;

    const std::vector<S_RECORD>& GetRecords() const { return m_Records; }
    void Clear() { m_Records.clear(); }

private:
    std::vector<S_RECORD>::iterator Find(int32_t classCode, int32_t id);

    std::vector<S_RECORD> m_Records;
};

extern CUIWindowHistory g_UIWindowHistory;
