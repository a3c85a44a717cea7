/*
 * Gives callers one access point to the match windows, a service slot that starts out with a
 * default object. That object overrides nothing, so calls reach the interface's own bodies, which
 * display nothing and report no selected entry.
 */
#include "Client/Net/Handlers/MatchWindows.h"

#include "Client/Base/ServiceSlot.h"
#include "Shared/StandIn/StandIn.h"

namespace {

void NoMatchWindows()
{
    CALYXO_STAND_IN("match window 0x50017: the members a notice added are shown nowhere");
}

class CNoMatchWindows : public IMatchWindows {
};

CNoMatchWindows s_NoMatchWindows;
CServiceSlot<IMatchWindows> s_MatchWindows(s_NoMatchWindows);

} // namespace

bool IMatchWindows::GetSelectedEntry(int32_t& entryId)
{
    NoMatchWindows();
    // The id is cleared too, so a caller never reads an unset value.
    entryId = 0;
    return false;
}

void IMatchWindows::PostEntryLine(const char*, int32_t, int32_t, int32_t, int32_t)
{
    NoMatchWindows();
}

void IMatchWindows::RefreshEntryMark(int32_t)
{
    NoMatchWindows();
}

void IMatchWindows::OnMemberAdded(int32_t)
{
    NoMatchWindows();
}

IMatchWindows& GetMatchWindows()
{
    return s_MatchWindows.Get();
}

IMatchWindows* InstallMatchWindows(IMatchWindows* windows)
{
    return s_MatchWindows.Install(windows);
}
