/*
 * Implements the source's table lookups and match messages, and keeps the slot through which
 * callers reach the installed source. A source that overrides only the state getters still gets
 * these lookups.
 */
#include "Client/UI/Windows/RaidMission/RaidMissionSource.h"

#include "Client/Base/ServiceSlot.h"
#include "Client/Data/DataTableRegistry.h"
#include "Client/Data/MissionTableIds.h"
#include "Client/UI/Windows/KeyedTableRow.h"
#include "Client/UI/Windows/Match/Controller50017.h"

namespace {

constexpr uint32_t kGradeTable = 0x099E176Cu;

} // namespace

bool IRaidMissionSource::GetScoreRow(int32_t id, int32_t& points, std::wstring& name) const
{
    points = 0;
    name.clear();
    // Both tables are held in the registry's table of tables like every other table.
    const CTableRowRef row = FindKeyedTableRow(kScoreTableId, id);
    if (!row.IsValid())
        return false;
    points = row.GetInt(0);
    name = row.GetText(1);
    return true;
}

int32_t IRaidMissionSource::GetGrade(uint32_t value) const
{
    const CDataTable* table = g_DataTableRegistry.GetTable(kGradeTable);
    int32_t grade = 0;
    if (table == nullptr)
        return grade;
    // The last matching row wins, so the result depends on row order: thresholds 0, 50, 80 with
    // keys 1, 2, 3 and value 60 give grade 2.
    for (uint32_t row = 0; row < table->GetRowCount(); ++row)
        if (static_cast<uint32_t>(CTableRowRef{table, static_cast<int32_t>(row)}.GetInt(1)) <= value)
            grade = table->GetKey(row, 0);
    return grade;
}

void IRaidMissionSource::QueueMatchMessage(int32_t type, int32_t value)
{
    // Without a match controller the message is dropped.
    if (CController50017* match = FindController50017())
        match->QueueMessage(type, value);
}

namespace {
// Must stay above the slot, which is constructed with a reference to it.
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
