#include "Client/UI/Windows/InfoPopup/InfoItemTooltip.h"

#include "Client/UI/Windows/Inventory/InventoryController.h"
#include "Client/UI/Windows/Tooltip/TooltipPopup.h"
#include "Client/UI/Windows/Tooltip/TooltipSources.h"

int ShowInfoItemTooltip(int32_t slot, int32_t itemId)
{
    CTooltipPopup* popup = CTooltipPopup::Find();
    if (popup == nullptr)
        return 0;
    if (itemId <= 0) {
        popup->Hide();
        return 0;
    }
    const std::unique_ptr<ITooltipItemRecord> record = GetTooltipSources().CreateRecord(static_cast<uint32_t>(itemId));
    if (!record)
        return 0;
    // The tooltip compares the item with the one worn in its equipment slot: that item's
    // information is asked for when it lacks it.
    if (CInventoryController* inventory = FindInventoryController())
        inventory->RequestEquippedInfo(record->GetEquipmentType());
    return CTooltipPopup::ShowItemTooltip(0, static_cast<uint32_t>(slot), record.get());
}
