/*
 * Hands out the installed map source through one slot, which starts with a default that reports no
 * entries.
 */
#include "Client/UI/Windows/MatchMap/MatchMapSource.h"

#include "Client/Base/ServiceSlot.h"

namespace {
IMatchMapSource s_Default;
CServiceSlot<IMatchMapSource> s_Slot(s_Default);
} // namespace

IMatchMapSource& GetMatchMapSource()
{
    return s_Slot.Get();
}

IMatchMapSource* SetMatchMapSource(IMatchMapSource* source)
{
    return s_Slot.Install(source);
}
