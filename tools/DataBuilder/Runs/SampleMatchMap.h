#pragma once
// The sample master table's rows for the category-30 map: the three markers of the third run's
// entries (pair {2, 3}, kinds 1, 2 and 4) and their positions on the map image, and the mission
// list table of the information page; the rows of the sample mission that other tables hold.
#include "tools/DataBuilder/UI/SamplePopupTexts.h"
#include "tools/DataWriters/Tables/DataTableWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

// The sample mission (the fight for the ridge) and its key: the key of its short code (table
// 0xCDA78613) and of its map row (table 0x6B059D58), which gives its map picture by icon code;
// no map has that number, so the map-name rows of the same table stay apart.
constexpr int32_t kSampleMissionId = 11;
constexpr int32_t kSampleMissionKey = 40;
constexpr int32_t kSampleMissionMapIconCode = 1;
// The mission's row of the mission name table (0x3099A864): its name and its description.
DataRow SampleMissionNameRow();
// The mission's row of the mission table (0x5A1D3C79): its key, its list key and its numbers.
DataRow SampleMissionRow();

// The texts of table 3 the category-30 map and the field map fill their labels with; ids already
// there are kept.
void AddMatchMapTexts(SampleTexts& table3);

bool AddSampleMatchMapTables(std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& tables, std::string& error);

} // namespace tools
