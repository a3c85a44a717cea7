/*
 * Shows up to three windows and remembers which were hidden, so that a later restore closes just
 * those. SetPages must supply all three first; with one missing, neither step does anything.
 */
#include "Client/UI/UIBagPageOpener.h"

#include "Client/UI/UIWindow.h"

void CUIBagPageOpener::SetPages(CUIWindow* page0, CUIWindow* page1, CUIWindow* page2)
{
    m_apPages[0] = page0;
    m_apPages[1] = page1;
    m_apPages[2] = page2;
}

void CUIBagPageOpener::ShowPages(int32_t capacity1, int32_t capacity2)
{
    if (!HasAllPages())
        return;
    // A page skipped below must read as not hidden, or RestorePages would close it.
    for (int32_t& flag : m_anWasHidden)
        flag = 0;
    // The fixed 1 lets page 0 open whatever the capacities are.
    const int32_t capacities[3] = {1, capacity1, capacity2};
    for (int i = 0; i < 3; ++i) {
        if (capacities[i] <= 0)
            continue;
        m_anWasHidden[i] = m_apPages[i]->IsHidden() ? 1 : 0;
        m_apPages[i]->RequestShow();
    }
}

void CUIBagPageOpener::RestorePages()
{
    if (!HasAllPages())
        return;
    for (int i = 0; i < 3; ++i) {
        if (m_anWasHidden[i] != 0)
            m_apPages[i]->RequestClose();
        m_anWasHidden[i] = 0;
    }
}
