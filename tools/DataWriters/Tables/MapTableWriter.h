#pragma once
// Writer of the map table (0x6B09FF94), a data table (DataTableWriter.h) keyed by map number:
// cell 0 the map's class (its kind: the field's kind, the location list's class groups, the area
// music of classes 1 to 3), cells 1 to 5 unused (0), cell 6 the key of the map's row in the
// map-info table.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct S_MAP_ROW_DESC {
    int32_t nMap = 0;
    int32_t nClass = 0;
    int32_t nInfoKey = 0;
};
bool WriteMapTable(const std::vector<S_MAP_ROW_DESC>& rows, std::vector<uint8_t>& out, std::string& error);

} // namespace tools
