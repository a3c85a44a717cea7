/*
 * Keeps one process-wide slot for the windows object, starting with a do-nothing instance, and
 * passes reads and installs through to it.
 */
#include "Client/Actor/LocalPlayer/OwnPlayerWindows.h"

#include "Client/Base/ServiceSlot.h"

namespace {
IOwnPlayerWindows s_NoOwnPlayerWindows;
CServiceSlot<IOwnPlayerWindows> s_OwnPlayerWindowsSlot(s_NoOwnPlayerWindows);
} // namespace

IOwnPlayerWindows& GetOwnPlayerWindows()
{
    return s_OwnPlayerWindowsSlot.Get();
}

IOwnPlayerWindows* SetOwnPlayerWindows(IOwnPlayerWindows* pWindows)
{
    return s_OwnPlayerWindowsSlot.Install(pWindows);
}
