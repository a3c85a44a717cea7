/*
 * Holds the one source that the match controller reads, answering with an empty default until
 * another is installed.
 */
#include "Client/UI/Windows/Match/MatchControllerSource.h"

#include "Client/Base/ServiceSlot.h"

namespace {
IMatchControllerSource s_Default;
CServiceSlot<IMatchControllerSource> s_Slot(s_Default);
} // namespace

IMatchControllerSource& GetMatchControllerSource()
{
    return s_Slot.Get();
}

IMatchControllerSource* SetMatchControllerSource(IMatchControllerSource* source)
{
    return s_Slot.Install(source);
}
