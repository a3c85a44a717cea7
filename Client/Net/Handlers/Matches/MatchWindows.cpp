#include "Client/Net/Handlers/Matches/MatchWindows.h"

#include "Client/Base/ServiceSlot.h"
#include "Client/Base/TaskAddresses.h"
#include "Client/UI/UIController.h"

namespace {

constexpr int32_t kMatchControllerId = 0x50017;
constexpr int32_t kMemberAddedCommand = 0x6001B;

class CNoMatchWindows : public IMatchWindows {
};

CNoMatchWindows s_NoMatchWindows;
CServiceSlot<IMatchWindows> s_MatchWindows(s_NoMatchWindows);

} // namespace

// Without the game's windows installed no entry is selected and entry lines go nowhere.
bool IMatchWindows::GetSelectedEntry(int32_t& entryId)
{
    entryId = 0;
    return false;
}

void IMatchWindows::PostEntryLine(const char*, int32_t, int32_t, int32_t, int32_t) {}

void IMatchWindows::RefreshEntryMark(int32_t) {}

void IMatchWindows::OnMemberAdded(int32_t id)
{
    // The match controller queues the entry's message line (its command 0x6001B).
    if (CUIController* match = g_UIControllerManager.GetController(kMatchControllerId)) {
        const S_TASK_MESSAGE msg(kTaskNone, TASK_KIND_DATA, kMemberAddedCommand, id);
        match->HandleMessage(msg);
    }
}

IMatchWindows& GetMatchWindows()
{
    return s_MatchWindows.Get();
}

IMatchWindows* InstallMatchWindows(IMatchWindows* windows)
{
    return s_MatchWindows.Install(windows);
}
