/*
 * Keeps the order in which top-level windows were last raised, with the address of the element
 * each had focused. Record moves a window to the end, RememberFocus fills in its focus, and
 * PickRecent searches backwards for one that can be used again. Records hold class codes and ids,
 * not pointers, so a destroyed window leaves a harmless entry that the tree lookup fails to find.
 */
#include "Client/UI/UIWindowHistory.h"

#include "Client/UI/UIElement.h"

CUIWindowHistory g_UIWindowHistory;

CUIWindowHistory::CUIWindowHistory()
{
    // Room to avoid early reallocation, not a limit.
    m_Records.reserve(200);
}

std::vector<CUIWindowHistory::S_RECORD>::iterator CUIWindowHistory::Find(int32_t classCode, int32_t id)
{
    for (auto it = m_Records.begin(); it != m_Records.end(); ++it)
        if (it->nClassCode == classCode && it->nId == id)
            return it;
    return m_Records.end();
}

bool CUIWindowHistory::Record(CUIElement* pElement)
{
    if (pElement == nullptr)
        return false;
    CUIElement* pWindow = pElement->IsTopLevelWindow() ? pElement : pElement->GetTopLevelWindow();
    if (pWindow == nullptr || (pWindow->GetStyle() & UI_STYLE_NO_HISTORY))
        return false;
    // The one HUD panel that is kept in the list even with nothing to focus.
    const bool bHud = pWindow->GetAddress() == kTaskHudTargetPanel;
    if ((pWindow->GetStyle() & UI_STYLE_ACTIVATE_EMPTY) && pWindow->GetTabCount() == 0 && !bHud)
        return false;
    // A known window keeps its remembered focus; a new one starts with 0, 0, meaning none. Erasing
    // before appending keeps one record per window: A, B, C becomes B, C, A when A is raised.
    S_RECORD record{pWindow->GetClassCode(), pWindow->GetId(), 0, 0};
    auto it = Find(record.nClassCode, record.nId);
    if (it != m_Records.end()) {
        record = *it;
        m_Records.erase(it);
    }
    m_Records.push_back(record);
    return true;
}

void CUIWindowHistory::RememberFocus(CUIElement* pWindow, CUIElement* pFocus)
{
    if (pWindow == nullptr)
        return;
    auto it = Find(pWindow->GetClassCode(), pWindow->GetId());
    if (it == m_Records.end())
        return;
    it->nFocusClassCode = pFocus != nullptr ? pFocus->GetClassCode() : 0;
    it->nFocusId = pFocus != nullptr ? pFocus->GetId() : 0;
}

bool CUIWindowHistory::Remove(CUIElement* pWindow)
{
    if (pWindow == nullptr)
        return false;
    auto it = Find(pWindow->GetClassCode(), pWindow->GetId());
    if (it == m_Records.end())
        return false;
    m_Records.erase(it);
    return true;
}

bool CUIWindowHistory::PickRecent(CTaskNode* pRoot, S_RECORD* pOut) const
{
    if (pRoot == nullptr)
        return false;
    // Skipped windows stay listed and may be picked later. pOut is left untouched when nothing is
    // found.
    for (auto it = m_Records.rbegin(); it != m_Records.rend(); ++it) {
        auto* pWindow = dynamic_cast<CUIElement*>(pRoot->FindInTree(it->nClassCode, it->nId));
        if (pWindow == nullptr || pWindow->GetDisableReason() != 0 || pWindow->IsHidden())
            continue;
        if (pOut)
            *pOut = *it;
        return true;
    }
    return false;
}
