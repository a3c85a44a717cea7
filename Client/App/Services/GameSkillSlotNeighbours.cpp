/*
 * Passes the skill controllers' bag requests on to the inventory controller and reads bag items
 * for them. The controller is looked up again on every forwarded call and no pointer is kept, so
 * it may come and go between calls; while the lookup gives null, the request is dropped without a
 * report. GetBagItem takes another path, through the inventory source, and so answers without a
 * controller.
 */
#include "Client/App/Services/GameSkillSlotNeighbours.h"

#include "Client/UI/Windows/Inventory/InventoryController.h"
#include "Client/UI/Windows/Inventory/InventoryControllerSource.h"

void CGameSkillSlotNeighbours::MarkSlotInUse(int32_t bagSlot)
{
    if (CInventoryController* inventory = FindInventoryController())
        inventory->MarkSlotInUse(bagSlot);
}

void CGameSkillSlotNeighbours::ClearSlotInUse(int32_t bagSlot)
{
    if (CInventoryController* inventory = FindInventoryController())
        inventory->ClearSlotInUse(bagSlot);
}

void CGameSkillSlotNeighbours::SetPendingSlot(int32_t bagSlot)
{
    if (CInventoryController* inventory = FindInventoryController())
        inventory->SetPendingSlot(bagSlot);
}

void CGameSkillSlotNeighbours::ClearPendingSlot(bool recount)
{
    if (CInventoryController* inventory = FindInventoryController())
        inventory->ClearPendingSlot(recount);
}

void CGameSkillSlotNeighbours::RefreshSlot(int32_t bagSlot)
{
    if (CInventoryController* inventory = FindInventoryController())
        inventory->RefreshSlot(bagSlot);
}

void CGameSkillSlotNeighbours::RecountQuickItems()
{
    if (CInventoryController* inventory = FindInventoryController())
        inventory->RecountQuickItems();
}

void CGameSkillSlotNeighbours::ShowResultError(int32_t code)
{
    if (CInventoryController* inventory = FindInventoryController())
        inventory->ShowResultError(code);
}

// The kind word is cleared first, so a caller that ignores the result reads 0 for an empty or
// failed cell.
bool CGameSkillSlotNeighbours::GetBagItem(int32_t bagSlot, int32_t& kindWord)
{
    // An empty cell or one outside the bag holds nothing; the kind word is the item's kind id.
    S_INVENTORY_SLOT_VIEW view;
    kindWord = 0;
    // The order matters: view is filled by GetSlot, so bHasItem is read only after that call has
    // succeeded.
    if (!GetInventoryControllerSource().GetSlot(bagSlot, view) || !view.bHasItem)
        return false;
    kindWord = view.item.nKindCode;
    return true;
}

// One flag is split into the controller's two separate calls.
void CGameSkillSlotNeighbours::MarkAllSlotsBusy(bool busy)
{
    CInventoryController* inventory = FindInventoryController();
    if (inventory == nullptr)
        return;
    if (busy)
        inventory->MarkAllSlotsBusy();
    else
        inventory->ClearAllSlotsBusy();
}

void CGameSkillSlotNeighbours::RefreshMoney()
{
    if (CInventoryController* inventory = FindInventoryController())
        inventory->RefreshMoney();
}
