#pragma once
// What the UI manager asks of game parts that live above the toolkit: the main-menu panel and the
// info popup window it creates, the own player's lock value, the screenshot state, and the
// controllers and actor parts that the Escape cascade and the interaction modes cancel. The
// program installs its own links; the defaults answer "nothing there".
#include <cstdint>

class CUIElement;
class CUIWindow;

class IUIManagerLinks {
public:
    virtual ~IUIManagerLinks() = default;

    // The main-menu panel (8, 0x40000), constructed but not built; null when it cannot be made.
    virtual CUIWindow* CreateMainMenuPanel() { return nullptr; }
    // Builds a panel made above (it sends itself its first command).
    virtual void BuildMainMenuPanel(CUIWindow* /*panel*/) {}
    // The info popup window (6, 9); null when there is none.
    virtual CUIElement* CreateInfoPopup() { return nullptr; }
    virtual void ResetInfoPopup(CUIElement* /*popup*/) {}
    // Returning to the main menu puts the popup's current prompt away.
    virtual void HideInfoPopupPrompt(CUIElement* popup);

    // The own player's lock value (0 = free, also without a player).
    virtual float GetPlayerLockValue();
    // True while a screenshot is being taken.
    virtual bool IsScreenshotPending() const { return false; }
    // A screenshot key was pressed: 1 and 2 take the frame as drawn, 3 without the interface.
    virtual void RequestScreenshot(int32_t /*value*/) {}

    // Escape cascade and mode changes. Each Cancel/Stop returns true when it had something to end.
    virtual bool CancelMapPlacement();
    virtual bool StopShownCast() { return false; }
    // True while the own player is in a match (status bit or the category-30 session's mode 2).
    virtual bool IsInMatch();
    virtual void RequestLeaveMatch() {}
    // The placement markers were shown: the match controller's (0x50017) indicators are reset.
    virtual void ResetMatchIndicators() {}
    // Without a game: no player state to end and no target to clear.
    virtual bool CancelPlayerState() { return false; }
    virtual bool ClearTarget() { return false; }
    virtual void CancelGroupAction() {}
    virtual void CancelPendingSkillAction() {}
};

// The links in force; never null.
IUIManagerLinks& GetUIManagerLinks();
// Installs the links (null restores the defaults); returns the previous ones.
IUIManagerLinks* SetUIManagerLinks(IUIManagerLinks* pLinks);
