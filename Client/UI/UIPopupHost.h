#pragma once
// The popup windows by kind: kinds 1, 2, 11 and 13 share the text popup (tooltips); kinds 3 to 10
// and 12 have one window each; other kinds have none. One popup is the current one.
#include "Client/UI/UIPoint.h"

#include <cstdint>

class CUIElement;
class CUITextPopup;

class CUIPopupHost {
public:
    static constexpr int kSlotCount = 10;
    // The kinds whose windows come from the program's popup maker, in the order they are built
    // (after the text popup of kind 1).
    static constexpr int kBuildOrder[] = {3, 4, 5, 6, 7, 8, 9, 10, 12};

    // Creates the popup windows as children of the UI manager (once per UI build): the text
    // popup, then each kind of kBuildOrder that the popup maker makes and builds; a window whose
    // build fails is destroyed and its kind stays without a window. Then the maker's HUD panels.
    void Build(CUIElement* pManager);
    // Forgets every window (the UI manager destroys them with its children).
    void Forget();

    CUIElement* GetPopup(int kind) const;
    CUITextPopup* GetTextPopup() const;
    int Show(int kind, const CUIPoint& pos);
    void Hide(int kind);
    bool IsShown(int kind) const;
    void HideCurrent();
    // The popup panels of kinds 5 (skill), 6 (status values), 7 (character) and 10 (table entry)
    // stand at their tooltip element's top-right corner (CUIPanel::PlaceAtTooltipElement); other
    // kinds are left alone.
    void PlaceAtTooltipElement(int kind);
    CUIElement* GetCurrent() const { return m_pCurrent; }

    // Installs a window for a kind (tests and popups built later); returns the previous one.
    CUIElement* SetPopup(int kind, CUIElement* pWindow);

private:
    static int SlotOf(int kind);

    CUIElement* m_pCurrent = nullptr;
    CUIElement* m_apWindows[kSlotCount] = {};
};

extern CUIPopupHost g_UIPopupHost;
