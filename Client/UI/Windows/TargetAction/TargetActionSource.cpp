/*
 * Keeps the process-wide game source in a slot that starts out with a default object giving
 * neutral answers.
 */
#include "Client/UI/Windows/TargetAction/TargetActionSource.h"

#include "Client/Base/ServiceSlot.h"

namespace {
ITargetActionSource s_Default;
CServiceSlot<ITargetActionSource> s_Slot(s_Default);
} // namespace

ITargetActionSource& GetTargetActionSource()
{
    return s_Slot.Get();
}

ITargetActionSource* SetTargetActionSource(ITargetActionSource* pSource)
{
    return s_Slot.Install(pSource);
}
