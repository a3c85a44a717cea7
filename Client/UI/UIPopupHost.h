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

    // Creates the popup windows as children of the UI manager (once per UI build).
    void Build(CUIElement* pManager);
    // Forgets every window (the UI manager destroys them with its children).
    void Forget();

    CUIElement* GetPopup(int kind) const;
    CUITextPopup* GetTextPopup() const;
    int Show(int kind, const CUIPoint& pos);
    void Hide(int kind);
    bool IsShown(int kind) const;
    void HideCurrent();
    CUIElement* GetCurrent() const { return m_pCurrent; }

    // Installs a window for a kind (tests and popups built later); returns the previous one.
    CUIElement* SetPopup(int kind, CUIElement* pWindow);
    // The maker of a kind's window that lives above the UI (the tooltip popup of kind 3), run by
    // Build; a maker that answers null leaves the kind empty. Installed at game set-up.
    using PopupFactory = CUIElement* (*)();
    void SetPopupFactory(int kind, PopupFactory pfnFactory);

private:
    static int SlotOf(int kind);

    CUIElement* m_pCurrent = nullptr;
    CUIElement* m_apWindows[kSlotCount] = {};
    PopupFactory m_apfnFactories[kSlotCount] = {};
};

extern CUIPopupHost g_UIPopupHost;
