#pragma once
// The game's answers to the UI manager: the main-menu panel it creates on its first 0x40000 and
// the info popup hub it builds with the UI, and the
// skill-slot controller's cast and pick that Escape and mode changes end. The program installs them at game set-up.
#include "Client/UI/UIManagerLinks.h"

class CGameWindowLinks : public IUIManagerLinks {
public:
    CUIWindow* CreateMainMenuPanel() override;
    void BuildMainMenuPanel(CUIWindow* panel) override;
    CUIElement* CreateInfoPopup() override;
    void ResetInfoPopup(CUIElement* popup) override;
    void HideInfoPopupPrompt(CUIElement* popup) override;
    // The skill-slot controller's running cast and pending target pick.
    bool StopShownCast() override;
    void CancelPendingSkillAction() override;
    // The field map controller's marker placement: cancelled while its flag is set.
    bool CancelMapPlacement() override;
    // The match controller's leave request, its indicators and the group leader's placement action.
    bool IsInMatch() override;
    void RequestLeaveMatch() override;
    void ResetMatchIndicators() override;
    void CancelGroupAction() override;
};
