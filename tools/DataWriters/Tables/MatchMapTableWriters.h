#pragma once
// Writers of the tables behind the category-30 map's markers and its information page: the marker
// table (0x71D2A595), the marker position table (0x8B72E8E0) and the mission list table
// (0x8AEBC593). Each row is keyed by a row number of its own; the readers scan every row.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

constexpr uint32_t kMatchMarkerTableId = 0x71D2A595u;
constexpr uint32_t kMatchMarkerPositionTableId = 0x8B72E8E0u;
constexpr uint32_t kMissionListTableId = 0x8AEBC593u;

// Marker table: cell 0 the icon code of the marker image, 1 side A, 2 side B, 3 a flag (rows with
// 0 are markers), 4 the entry kind.
struct S_MATCH_MARKER_ROW_DESC {
    int32_t nKey = 0;
    int32_t nIconCode = 0;
    int32_t nSideA = 0;
    int32_t nSideB = 0;
    int32_t nFlag = 0;
    int32_t nKind = 0;
};
bool WriteMatchMarkerTable(const std::vector<S_MATCH_MARKER_ROW_DESC>& rows, std::vector<uint8_t>& out,
                           std::string& error);

// Marker position table: cells 0 and 1 the pair of sides, 2 the running number within the pair,
// 3 and 4 x and y in map pixels.
struct S_MATCH_MARKER_POSITION_DESC {
    int32_t nKey = 0;
    int32_t nSide1 = 0;
    int32_t nSide2 = 0;
    int32_t nNumber = 0;
    int32_t nX = 0;
    int32_t nY = 0;
};
bool WriteMatchMarkerPositionTable(const std::vector<S_MATCH_MARKER_POSITION_DESC>& rows, std::vector<uint8_t>& out,
                                   std::string& error);

// Mission list table: cell 0 the list key, 1 the key of a row of the mission text table.
struct S_MISSION_LIST_DESC {
    int32_t nKey = 0;
    int32_t nListKey = 0;
    int32_t nTextRow = 0;
};
bool WriteMissionListTable(const std::vector<S_MISSION_LIST_DESC>& rows, std::vector<uint8_t>& out, std::string& error);

} // namespace tools
