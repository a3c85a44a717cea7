#pragma once
// The sample master table's rows for the field map and the search windows: field 1's map-info
// row, its map objects with their names and drawing priority, and the two rows of the entry
// table.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

bool AddSampleMapTables(std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& tables, std::string& error);

} // namespace tools
