#pragma once
// The game's popup windows for the popup host: the skill (5), status values (6), character (7)
// and table-entry (10) popups and the panels of kinds 8, 9 and 12; and the HUD panel that
// confirms the player-status controller's paid requests.
#include "Client/UI/UIPopupMaker.h"

class CPopupWindowMaker : public IUIPopupMaker {
public:
    CUIElement* CreatePopup(int kind) override;
    int BuildPopup(int kind, CUIElement* popup) override;
    void BuildHudPanels(CUIElement* pManager) override;
};
