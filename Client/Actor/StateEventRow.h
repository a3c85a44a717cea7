#pragma once
// The state-event table (data table 0xD9ACB8A4): one row per sub-area of a map, keyed by the map
// number (the location code >> 20) and the sub-area (the value of a state event of kind 2, 1 to
// 50). Column 1 names the sub-area's music, column 2 its float value (the water level).
#include <cstdint>

#include "Client/Data/Formats/DataTable.h"

constexpr uint32_t kStateEventTable = 0xD9ACB8A4u;

// The row of a sub-area on the map of a location code; invalid without the table or the row.
CTableRowRef FindStateEventRow(uint32_t location, int32_t subArea);
