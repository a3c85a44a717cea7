/*
 * Finds HUD panels by id and switches or queries them. Every operation looks its panel up again
 * through FindPanel and keeps no pointer, so panels may come and go between calls.
 */
#include "Client/App/Services/GameHudPanels.h"

#include "Client/Base/RootTask.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/Base/TaskMessage.h"
#include "Client/UI/UIElement.h"

namespace {

// The HUD root's children that unlock code 7 switches, by their type code.
bool IsSwitchedChildType(int32_t typeCode)
{
    return typeCode == 6 || typeCode == 9 || typeCode == 10;
}

} // namespace

CUIElement* CGameHudPanels::FindPanel(int32_t panelId)
{
    CTaskNode* node = g_RootTask.FindInTree(kTaskClassPanel, panelId);
    if (!node)
        node = g_RootTask.FindRegistered(kTaskClassPanel, panelId);
    // A node that is not a UI element counts as absent, and a null node passes through the cast as
    // null.
    return dynamic_cast<CUIElement*>(node);
}

bool CGameHudPanels::IsPanelShown(int32_t panelId)
{
    const CUIElement* panel = FindPanel(panelId);
    return panel != nullptr && panel->IsVisible();
}

bool CGameHudPanels::IsPanelHidden(int32_t panelId)
{
    const CUIElement* panel = FindPanel(panelId);
    return panel != nullptr && panel->IsHidden();
}

void CGameHudPanels::SetPanelDisabled(int32_t panelId, bool disabled)
{
    if (CUIElement* panel = FindPanel(panelId))
        panel->SetDisabled(disabled);
}

void CGameHudPanels::SetHudChildrenDisabled(bool disabled)
{
    CUIElement* root = FindPanel(kTaskHudRoot.nId);
    if (!root)
        return;
    for (int32_t i = 0; i < root->GetChildCount(); ++i) {
        CUIElement* child = dynamic_cast<CUIElement*>(root->GetChildAt(i));
        // Only direct children of the root are considered, and those that are not UI elements are
        // passed over. A child of type 9 is switched, for example, while one of type 7 keeps its
        // state.
        if (child && IsSwitchedChildType(child->GetTypeCode()))
            child->SetDisabled(disabled);
    }
}

bool CGameHudPanels::NotifyHudRoot()
{
    CUIElement* root = FindPanel(kTaskHudRoot.nId);
    if (!root)
        return false;
    // Through the node's message entry, as a sent task message would arrive.
    static_cast<CTaskNode*>(root)->HandleMessage(
        S_TASK_MESSAGE(kTaskHudRoot, TASK_KIND_DATA, CDeferredNoticeQueue::kHudNoticeCommand));
    // True means the root existed and was given the message; what its handler returned is not
    // looked at.
    return true;
}
