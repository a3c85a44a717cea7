/*
 * Turns a popup kind into a window in two steps: CreatePopup allocates the object, and BuildPopup,
 * given the same kind and that object, casts it back and creates its controls. The two switches
 * must pair the same kinds with the same classes, because the kind is the only link between the
 * calls. The HUD panel is instead made, built and attached in a single call.
 */
#include "Client/UI/Windows/Popups/PopupWindowMaker.h"

#include "Client/UI/Windows/PlayerStatus/RequestConfirmPanel.h"
#include "Client/UI/Windows/Popups/CharacterInfoPopup.h"
#include "Client/UI/Windows/Popups/EntryInfoPopup.h"
#include "Client/UI/Windows/Popups/PopupPanel8.h"
#include "Client/UI/Windows/Popups/PopupPanel9.h"
#include "Client/UI/Windows/Popups/SkillInfoCard.h"
#include "Client/UI/Windows/Popups/SkillInfoPopup.h"
#include "Client/UI/Windows/Popups/StatusValuesPopup.h"
#include "Client/UI/Windows/Tooltip/TooltipPopup.h"

#include <new>

CUIElement* CPopupWindowMaker::CreatePopup(int kind)
{
    switch (kind) {
    case CTooltipPopup::kPopupKind: return new (std::nothrow) CTooltipPopup();
    case CSkillInfoCard::kPopupKind: return new (std::nothrow) CSkillInfoCard();
    case 5: return new (std::nothrow) CSkillInfoPopup();
    case 6: return new (std::nothrow) CStatusValuesPopup();
    case 7: return new (std::nothrow) CCharacterInfoPopup();
    case 8: return new (std::nothrow) CPopupPanel8();
    case 9: return new (std::nothrow) CPopupPanel9();
    case 10: return new (std::nothrow) CEntryInfoPopup();
    case 12: return new (std::nothrow) CPopupPanel12();
    default: return nullptr;
    }
}

// The casts are unchecked, so popup must be the non-null object that CreatePopup made for this
// same kind.
int CPopupWindowMaker::BuildPopup(int kind, CUIElement* popup)
{
    switch (kind) {
    case CTooltipPopup::kPopupKind: return static_cast<CTooltipPopup*>(popup)->Create(CTooltipPopup::kTextSize);
    case CSkillInfoCard::kPopupKind: return static_cast<CSkillInfoCard*>(popup)->Build();
    case 5: return static_cast<CSkillInfoPopup*>(popup)->Build();
    case 6: return static_cast<CStatusValuesPopup*>(popup)->Build();
    case 7: return static_cast<CCharacterInfoPopup*>(popup)->Build();
    case 8: return static_cast<CPopupPanel8*>(popup)->Build();
    case 9: return static_cast<CPopupPanel9*>(popup)->Build();
    case 10: return static_cast<CEntryInfoPopup*>(popup)->Build();
    case 12: return static_cast<CPopupPanel12*>(popup)->Build();
    default: return 0;
    }
}

void CPopupWindowMaker::BuildHudPanels(CUIElement* pManager)
{
    auto* panel = new (std::nothrow) CRequestConfirmPanel();
    if (panel == nullptr)
        return;
    // The manager gets the panel only after a successful build; until then nothing else holds it,
    // so a failed build must destroy it here.
    if (panel->Build() == 0) {
        panel->Destroy();
        return;
    }
    pManager->AddChild(panel);
}
