#pragma once
// Opens the three bag page windows for a while and closes again only those that were closed
// before. The inventory controller tells it which of pages 1 and 2 have cells.
#include "Client/UI/UIControl.h"

#include <cstdint>

class CUIWindow;

class CUIBagPageOpener : public CUIControl {
public:
    void SetPages(CUIWindow* page0, CUIWindow* page1, CUIWindow* page2);
    // Pages 1 and 2 open only when they have cells (their capacity is above 0).
    void ShowPages(int32_t capacity1, int32_t capacity2);
    void RestorePages();
    bool WasHidden(int page) const { return page >= 0 && page < 3 && m_anWasHidden[page] != 0; }

private:
    bool HasAllPages() const { return m_apPages[0] && m_apPages[1] && m_apPages[2]; }

    CUIWindow* m_apPages[3] = {};
    int32_t m_anWasHidden[3] = {};
};
