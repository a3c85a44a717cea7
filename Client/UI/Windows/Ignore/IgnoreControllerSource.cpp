/*
 * Keeps the ignore list's source in a slot built on a default object, which must be declared
 * before the slot.
 */
#include "Client/UI/Windows/Ignore/IgnoreControllerSource.h"

#include "Client/Base/ServiceSlot.h"

namespace {
IIgnoreControllerSource s_DefaultSource;
CServiceSlot<IIgnoreControllerSource> s_Slot(s_DefaultSource);
} // namespace

IIgnoreControllerSource& GetIgnoreControllerSource()
{
    return s_Slot.Get();
}

IIgnoreControllerSource* SetIgnoreControllerSource(IIgnoreControllerSource* pSource)
{
    return s_Slot.Install(pSource);
}
