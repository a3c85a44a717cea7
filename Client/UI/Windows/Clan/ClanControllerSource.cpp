#include "Client/UI/Windows/Clan/ClanControllerSource.h"

#include "Client/Base/ServiceSlot.h"
#include "Shared/StandIn/StandIn.h"

void IClanControllerSource::TellClanPanel()
{
    CALYXO_STAND_IN("clan HUD panel: not built, the clan controller's clan-changed command goes nowhere");
}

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
