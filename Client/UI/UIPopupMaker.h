#pragma once
// The popup windows that live above the toolkit (the game's skill, status, character and entry
// popups, the HUD panels): the popup host asks the program for each kind it builds, then runs
// the window's own build step. The program installs its maker at game set-up; the default has
// no windows.
class CUIElement;

class IUIPopupMaker {
public:
    virtual ~IUIPopupMaker() = default;

    // The popup window of a kind, freshly constructed (the host runs BuildPopup on it next); null
    // for a kind the program makes no window for.
    virtual CUIElement* CreatePopup(int /*kind*/) { return nullptr; }
    // The window's build step: 1 when built, 0 when it failed (the host then destroys it).
    virtual int BuildPopup(int /*kind*/, CUIElement* /*popup*/) { return 0; }
    // The HUD panels that come with the popups: each is made and built, added to the UI manager
    // when its build succeeds and destroyed when it fails.
    virtual void BuildHudPanels(CUIElement* /*pManager*/) {}
};

// The maker in force; never null.
IUIPopupMaker& GetUIPopupMaker();
// Installs the maker (null restores the default); returns the previous one.
IUIPopupMaker* SetUIPopupMaker(IUIPopupMaker* pMaker);
