/*
 * Holds the link answers that are not inline in the class, and the slot through which the links in
 * force are read and exchanged.
 */
#include "Client/UI/UIManagerLinks.h"

#include "Client/Base/ServiceSlot.h"
#include "Client/UI/UIElement.h"
#include "Shared/StandIn/StandIn.h"

void IUIManagerLinks::HideInfoPopupPrompt(CUIElement* popup)
{
    if (popup != nullptr)
        popup->Hide();
}

float IUIManagerLinks::GetPlayerLockValue()
{
    return 0.0f;
}

bool IUIManagerLinks::CancelMapPlacement()
{
    // Without the field map there is no placement to cancel.
    return false;
}

bool IUIManagerLinks::IsInMatch()
{
    return false;
}


namespace {
IUIManagerLinks s_DefaultLinks;
// Declared after the defaults it refers to, so they are constructed before it.
CServiceSlot<IUIManagerLinks> s_Slot(s_DefaultLinks);
} // namespace

IUIManagerLinks& GetUIManagerLinks()
{
    return s_Slot.Get();
}

IUIManagerLinks* SetUIManagerLinks(IUIManagerLinks* pLinks)
{
    return s_Slot.Install(pLinks);
}
