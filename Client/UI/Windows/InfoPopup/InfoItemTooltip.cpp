#include "Client/UI/Windows/InfoPopup/InfoItemTooltip.h"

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
    return CTooltipPopup::ShowItemTooltip(0, static_cast<uint32_t>(slot), record.get());
}
