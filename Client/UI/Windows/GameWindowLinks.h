#pragma once
// The game's answers to the UI manager: the main-menu panel it creates on its first 0x40000 and
// the info popup hub it builds with the UI. The program installs them at game set-up.
#include "Client/UI/UIManagerLinks.h"

class CGameWindowLinks : public IUIManagerLinks {
public:
    CUIWindow* CreateMainMenuPanel() override;
    void BuildMainMenuPanel(CUIWindow* panel) override;
    CUIElement* CreateInfoPopup() override;
    void ResetInfoPopup(CUIElement* popup) override;
    void HideInfoPopupPrompt(CUIElement* popup) override;
};
