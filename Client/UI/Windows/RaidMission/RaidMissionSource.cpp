#include "Client/UI/Windows/RaidMission/RaidMissionSource.h"

#include "Client/Base/ServiceSlot.h"
#include "Client/UI/Windows/Match/Controller50017.h"
#include "Shared/StandIn/StandIn.h"

bool IRaidMissionSource::GetScoreRow(int32_t /*id*/, int32_t& points, const wchar_t*& name) const
{
    CALYXO_STAND_IN("data tables: the score and grade tables of a match result (tables of tables) are not read");
    points = 0;
    name = nullptr;
    return false;
}

int32_t IRaidMissionSource::GetGrade(uint32_t /*value*/) const
{
    return 0;
}

void IRaidMissionSource::QueueMatchMessage(int32_t type, int32_t value)
{
    if (CController50017* match = FindController50017())
        match->QueueMessage(type, value);
}

namespace {
IRaidMissionSource s_Default;
CServiceSlot<IRaidMissionSource> s_Slot(s_Default);
} // namespace

IRaidMissionSource& GetRaidMissionSource()
{
    return s_Slot.Get();
}

IRaidMissionSource* SetRaidMissionSource(IRaidMissionSource* source)
{
    return s_Slot.Install(source);
}
