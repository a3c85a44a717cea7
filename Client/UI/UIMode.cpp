/*
 * Holds a single current interaction mode and, when asked, ends the interaction being left. Set
 * does the switching; Cancel and HandleEscape go through it, so the choice of what to cancel
 * stands in one switch, while Clear and Reset drop the mode without cancelling anything. The work
 * itself is stopped through the UI manager or its links.
 */
#include "Client/UI/UIMode.h"

#include "Client/UI/UIManager.h"
#include "Client/UI/UIManagerLinks.h"

CUIMode& CUIMode::Get()
{
    static CUIMode s_Mode;
    return s_Mode;
}

void CUIMode::Set(uint16_t mode, bool cancel)
{
    const uint16_t old = m_uMode;
    // Setting the mode already in force cancels nothing: Set(3, true) during mode 3 leaves the
    // placement running.
    if (cancel && old != mode) {
        IUIManagerLinks& links = GetUIManagerLinks();
        switch (old) {
        case UI_MODE_GROUP_PLACEMENT:
            links.CancelGroupAction();
            break;
        case UI_MODE_DRAG:
            // The drag's own end clears mode 5; the new mode is stored afterwards.
            CUIManager::GetBuilt().CancelDrag();
            break;
        case UI_MODE_TARGET_1:
        case UI_MODE_TARGET_2:
        case UI_MODE_TARGET_4:
            links.CancelPendingSkillAction();
            break;
        default:
            break;
        }
    }
    m_uMode = mode;
}

void CUIMode::SetArgs(int32_t n, float f0, float f1, float f2)
{
    m_nArg = n;
    m_afArgs[0] = f0;
    m_afArgs[1] = f1;
    m_afArgs[2] = f2;
}

void CUIMode::Clear(uint16_t mode)
{
    if (m_uMode == mode)
        m_uMode = UI_MODE_NONE;
}

bool CUIMode::Cancel()
{
    // A drag is refused here and stays in progress; HandleEscape is the path that ends it.
    if (m_uMode == UI_MODE_NONE || m_uMode == UI_MODE_DRAG)
        return false;
    Set(UI_MODE_NONE, true);
    return true;
}

bool CUIMode::HandleEscape(bool rightClick)
{
    if (m_uMode == UI_MODE_DRAG) {
        Set(UI_MODE_NONE, true);
        return true;
    }
    if (rightClick)
        return false;
    // From here the order is the priority: each step returns once it has ended something, so one
    // key press ends one thing and the target is cleared last.
    IUIManagerLinks& links = GetUIManagerLinks();
    if (links.CancelMapPlacement())
        return true;
    if (m_uMode != UI_MODE_NONE) {
        Set(UI_MODE_NONE, true);
        return true;
    }
    if (links.StopShownCast())
        return true;
    if (links.IsInMatch()) {
        // Counted as taken whether or not a leave could be asked for.
        links.RequestLeaveMatch();
        return true;
    }
    if (links.CancelPlayerState())
        return true;
    return links.ClearTarget();
}

void CUIMode::Reset()
{
    m_uMode = UI_MODE_NONE;
    m_nDragWord = 0;
    m_nArg = 0;
    m_afArgs[0] = m_afArgs[1] = m_afArgs[2] = 0.0f;
}
