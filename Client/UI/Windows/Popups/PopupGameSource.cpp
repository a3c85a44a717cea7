/*
 * Holds the source that the popups read in one slot, which the two functions below read and
 * replace.
 */
#include "Client/UI/Windows/Popups/PopupGameSource.h"

#include "Client/Base/ServiceSlot.h"

namespace {
IPopupGameSource s_DefaultSource;
CServiceSlot<IPopupGameSource> s_Slot(s_DefaultSource);
} // namespace

IPopupGameSource& GetPopupGameSource()
{
    return s_Slot.Get();
}

IPopupGameSource* SetPopupGameSource(IPopupGameSource* pSource)
{
    return s_Slot.Install(pSource);
}
