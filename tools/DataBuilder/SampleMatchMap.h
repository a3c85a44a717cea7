#pragma once
// The sample master table's rows for the category-30 map: the three markers of the third run's
// entries (pair {2, 3}, kinds 1, 2 and 4) and their positions on the map image, and the mission
// list table of the information page.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

bool AddSampleMatchMapTables(std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& tables, std::string& error);

} // namespace tools
