#pragma once
// The sample master table's rows for the field map and the search windows: field 1's map-info
// row with its map picture, its map objects with their names and drawing priority, the two rows
// of the entry table, the map names by map number, and the sample mission's short code and map
// row.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

// Field 1's map covers the valley around the village, 24000 x 24000 units from (104000, 26000);
// its picture is UI image 1041 (the image icon code 1 of the mission maps names too).
constexpr int32_t kSampleFieldMapOriginX = 104000, kSampleFieldMapOriginZ = 26000, kSampleFieldMapSize = 24000;
constexpr int32_t kSampleFieldMapImage = 1041;

bool AddSampleMapTables(std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& tables, std::string& error);

} // namespace tools
