/*
 * Holds the one slot through which clan code reads game state, built over a default source that
 * reports no clan.
 */
#include "Client/UI/Windows/Clan/ClanControllerSource.h"

#include "Client/Base/ServiceSlot.h"

namespace {
IClanControllerSource s_NoClan;
CServiceSlot<IClanControllerSource> s_Slot(s_NoClan);
} // namespace

IClanControllerSource& GetClanControllerSource()
{
    return s_Slot.Get();
}

IClanControllerSource* SetClanControllerSource(IClanControllerSource* source)
{
    return s_Slot.Install(source);
}
