/*
 * Answers the UI manager's requests by passing them to the window or controller concerned. The
 * main menu panel is allocated on request, while the info popup is a single object that lives
 * here, and the popup calls compare addresses to recognise it. The other calls look up their
 * controller or match source each time, so no pointer is kept that could go stale. When a
 * controller is not found, the call does nothing or returns false.
 */
#include "Client/UI/Windows/GameWindowLinks.h"

#include "Client/UI/Windows/FieldMap/FieldMapController.h"
#include "Client/UI/Windows/InfoPopup/InfoPopupWindow.h"
#include "Client/UI/Windows/MainMenu/MainMenuPanel.h"
#include "Client/UI/Windows/Match/Controller50017.h"
#include "Client/UI/Windows/Match/MatchControllerSource.h"
#include "Client/UI/Windows/SkillSlots/SkillSlotController.h"

#include <new>

namespace {
// The hub is a static object: the UI manager detaches and destroys it, but never deletes it.
CInfoPopupWindow s_InfoPopup;
} // namespace

CUIWindow* CGameWindowLinks::CreateMainMenuPanel()
{
    return new (std::nothrow) CMainMenuPanel();
}

void CGameWindowLinks::BuildMainMenuPanel(CUIWindow* panel)
{
    // The cast is unchecked, so the panel must be one that CreateMainMenuPanel returned; null, its
    // result when memory runs out, is accepted.
    if (panel != nullptr)
        static_cast<CMainMenuPanel*>(panel)->Build();
}

CUIElement* CGameWindowLinks::CreateInfoPopup()
{
    return &s_InfoPopup;
}

void CGameWindowLinks::ResetInfoPopup(CUIElement* popup)
{
    if (popup == &s_InfoPopup)
        s_InfoPopup.Init();
}

void CGameWindowLinks::HideInfoPopupPrompt(CUIElement* popup)
{
    // Any popup other than the hub gets the base class's handling.
    if (popup == &s_InfoPopup)
        s_InfoPopup.HideCurrent();
    else
        IUIManagerLinks::HideInfoPopupPrompt(popup);
}

bool CGameWindowLinks::StopShownCast()
{
    CSkillSlotController* slots = FindSkillSlotController();
    // True means that a stop was really requested; with no cast shown the caller gets false and
    // nothing changes.
    if (slots == nullptr || !slots->IsCastShown())
        return false;
    slots->RequestStopCast();
    return true;
}

void CGameWindowLinks::CancelPendingSkillAction()
{
    if (CSkillSlotController* slots = FindSkillSlotController())
        slots->CancelPendingAction();
}

bool CGameWindowLinks::CancelMapPlacement()
{
    CFieldMapController* map = FindFieldMapController();
    if (map == nullptr || map->GetPlacementFlag() == 0)
        return false;
    map->CancelPlacement();
    return true;
}

bool CGameWindowLinks::IsInMatch()
{
    // The match's mode 2 (not the open area's mode, which is 2 whenever no area is open).
    const IMatchControllerSource& source = GetMatchControllerSource();
    // Either sign is enough: the leave bit in the own status, or mode 2 even when that bit is
    // clear.
    return (source.GetOwnStatus() & CController50017::kStatusMatchLeave) != 0 || source.GetMode() == 2;
}

void CGameWindowLinks::RequestLeaveMatch()
{
    if (CController50017* match = FindController50017())
        match->RequestLeave();
}

void CGameWindowLinks::ResetMatchIndicators()
{
    if (CController50017* match = FindController50017())
        match->ResetIndicators();
}

void CGameWindowLinks::CancelGroupAction()
{
    if (CController50017* match = FindController50017())
        match->CancelGroupAction();
}
