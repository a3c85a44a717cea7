/*
 * Keeps the program's one target source in a service slot that starts with a do-nothing default.
 */
#include "Client/UI/Windows/Target/TargetSource.h"

#include "Client/Base/ServiceSlot.h"

namespace {
ITargetSource s_DefaultSource;
CServiceSlot<ITargetSource> s_Slot(s_DefaultSource);
} // namespace

ITargetSource& GetTargetSource()
{
    return s_Slot.Get();
}

ITargetSource* SetTargetSource(ITargetSource* pSource)
{
    return s_Slot.Install(pSource);
}
