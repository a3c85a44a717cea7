/*
 * Keeps the current destination source in one slot, where a default that knows no point and no
 * player stands in.
 */
#include "Client/UI/Windows/Destination/DestinationSource.h"

#include "Client/Base/ServiceSlot.h"

namespace {
IDestinationSource s_Default;
CServiceSlot<IDestinationSource> s_Slot(s_Default);
} // namespace

IDestinationSource& GetDestinationSource()
{
    return s_Slot.Get();
}

IDestinationSource* SetDestinationSource(IDestinationSource* source)
{
    return s_Slot.Install(source);
}
