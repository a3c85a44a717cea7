/*
 * Hands out the installed tracker source through one slot built over s_Default, which is therefore
 * declared before s_Slot.
 */
#include "Client/UI/Windows/EntryTracker/EntryTrackerSource.h"

#include "Client/Base/ServiceSlot.h"

namespace {
IEntryTrackerSource s_Default;
CServiceSlot<IEntryTrackerSource> s_Slot(s_Default);
} // namespace

IEntryTrackerSource& GetEntryTrackerSource()
{
    return s_Slot.Get();
}

IEntryTrackerSource* SetEntryTrackerSource(IEntryTrackerSource* source)
{
    return s_Slot.Install(source);
}
