#include "tools/DataBuilder/Runs/SampleMatchMap.h"

#include "tools/DataWriters/Tables/MatchMapTableWriters.h"

namespace tools {

namespace {

// The third run's entries stand between sides 2 and 3.
constexpr int32_t kSideA = 2, kSideB = 3;
// The mission's list of result rows in the mission list table.
constexpr int32_t kMissionListKey = 1;

} // namespace

DataRow SampleMissionNameRow()
{
    return DataRow{{kSampleMissionId}, {DataCell::MakeText(u"Ridge"), DataCell::MakeText(u"Hold the ridge until the horn sounds.")}};
}

DataRow SampleMissionRow()
{
    // Column 1 the mission key, 6 the list key, 7 and 8 the first number for sides 1 and 2, 9
    // the second number; the columns up to 15 that other windows read are 0.
    std::vector<DataCell> cells(16, DataCell::MakeInt(0));
    cells[1] = DataCell::MakeInt(kSampleMissionKey);
    cells[6] = DataCell::MakeInt(kMissionListKey);
    cells[7] = DataCell::MakeInt(20);
    cells[8] = DataCell::MakeInt(15);
    cells[9] = DataCell::MakeInt(3);
    return DataRow{{kSampleMissionId}, cells};
}

void AddMatchMapTexts(SampleTexts& table3)
{
    const SampleTexts texts3 = {
        // The field map: the drawing right's button, the map title, the sub-area and an editor
        // outside the own group.
        {359, u"Draw"},
        {399, u"%s, channel %d"},
        {463, u"Stop drawing"},
        {1116, u"Area: %s"},
        {1458, u"Someone outside your group"},
        // The category-30 map: the selected entry's summary, kind, values and times.
        {1185, u"No entry is selected."},
        {1190, u"No values."},
        {1191, u"%d / %d / %d / %d"},
        {1193, u"No time set."},
        {1194, u"%d min %d s"},
        {1195, u"%d s"},
        {1197, u"No time set."},
        {1198, u"%d s"},
        {1199, u"%d min %d s"},
        {1210, u"Skirmish"},
        {1211, u"Siege"},
        {1212, u"Unclaimed"},
        {1213, u"Contested"},
        {1214, u"Held"},
        {1215, u"Lost"},
        // The information page: its numbers, captions and the name and code labels.
        {1204, u"Reward: %d"},
        {1206, u"Rounds: %d"},
        {1327, u"Code"},
        {1328, u"Mission"},
        {1331, u"%s"},
        {1332, u"%s"},
    };
    table3.insert(texts3.begin(), texts3.end());
}

bool AddSampleMatchMapTables(std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& tables, std::string& error)
{
    std::vector<uint8_t> t;
    // One marker row per entry kind of the pair; icon codes 1-3 of the first icon table.
    if (!WriteMatchMarkerTable({{1, 1, kSideA, kSideB, 0, 1}, {2, 2, kSideA, kSideB, 0, 2}, {3, 3, kSideA, kSideB, 0, 4}},
                               t, error))
        return false;
    tables.emplace_back(kMatchMarkerTableId, t);
    // Positions 1-3 of the pair on the 268-unit map square: west, centre and east of the river.
    if (!WriteMatchMarkerPositionTable({{1, kSideA, kSideB, 1, 60, 140}, {2, kSideA, kSideB, 2, 134, 120},
                                        {3, kSideB, kSideA, 3, 208, 150}},
                                       t, error))
        return false;
    tables.emplace_back(kMatchMarkerPositionTableId, t);
    if (!WriteMissionListTable({{1, kMissionListKey, 1}, {2, kMissionListKey, 2}}, t, error))
        return false;
    tables.emplace_back(kMissionListTableId, t);
    return true;
}

} // namespace tools
