#include "tools/DataBuilder/SampleMatchMap.h"

#include "tools/DataWriters/Tables/MatchMapTableWriters.h"

namespace tools {

namespace {

// The third run's entries stand between sides 2 and 3.
constexpr int32_t kSideA = 2, kSideB = 3;

} // namespace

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
    if (!WriteMissionListTable({{1, 1, 1}, {2, 1, 2}}, t, error))
        return false;
    tables.emplace_back(kMissionListTableId, t);
    return true;
}

} // namespace tools
