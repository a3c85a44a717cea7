/*
 * Both functions go through one service slot, built around a default maker that creates no
 * windows.
 */
#include "Client/UI/UIPopupMaker.h"

#include "Client/Base/ServiceSlot.h"

namespace {
IUIPopupMaker s_DefaultMaker;
CServiceSlot<IUIPopupMaker> s_Slot(s_DefaultMaker);
} // namespace

IUIPopupMaker& GetUIPopupMaker()
{
    return s_Slot.Get();
}

IUIPopupMaker* SetUIPopupMaker(IUIPopupMaker* pMaker)
{
    return s_Slot.Install(pMaker);
}
