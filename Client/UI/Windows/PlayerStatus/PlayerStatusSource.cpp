/*
 * Keeps the process-wide player-status source in one slot, which lookups read and installs
 * replace.
 */
#include "Client/UI/Windows/PlayerStatus/PlayerStatusSource.h"

#include "Client/Base/ServiceSlot.h"

namespace {
// Must stay declared above the slot, whose initializer uses it.
IPlayerStatusSource s_DefaultSource;
CServiceSlot<IPlayerStatusSource> s_Slot(s_DefaultSource);
} // namespace

IPlayerStatusSource& GetPlayerStatusSource()
{
    return s_Slot.Get();
}

IPlayerStatusSource* SetPlayerStatusSource(IPlayerStatusSource* pSource)
{
    return s_Slot.Install(pSource);
}
