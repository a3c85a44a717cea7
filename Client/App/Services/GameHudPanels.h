#pragma once
// The HUD panels as the deferred notice queue switches them: each panel is the UI element of
// task (9, id), found in the task tree or else in the root's registry; a panel that does not
// exist is skipped, and without a HUD root the root's notice and its children are skipped too.
#include "Client/GameState/Dialogs/DeferredNoticeQueue.h"

class CUIElement;

class CGameHudPanels : public IHudPanelSwitch {
public:
    void SetPanelDisabled(int32_t panelId, bool disabled) override;
    void SetHudChildrenDisabled(bool disabled) override;
    bool NotifyHudRoot() override;

    // The UI element of task (9, id), or null.
    static CUIElement* FindPanel(int32_t panelId);
    // Whether panel (9, id) exists and is shown, or exists and is hidden (an absent panel is
    // neither).
    static bool IsPanelShown(int32_t panelId);
    static bool IsPanelHidden(int32_t panelId);
};
