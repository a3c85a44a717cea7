#pragma once
// Writers of the tables the field map's marker boards read: the map-info table, the map-object
// table, the object-name table, the second-name table and the object-priority table. All are
// data tables (DataTableWriter.h); each row puts its values at the cell the table gives.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// Map-info table (0x6B059D58), keyed by the info key: cell 0 the UI image id of the map, cells 1
// and 2 the world origin x and z, cells 3 and 4 the world width and height, all world values
// in units of 100.
struct S_MAP_INFO_ROW_DESC {
    int32_t nKey = 0;
    int32_t nImageId = 0;
    int32_t nOriginX = 0;
    int32_t nOriginZ = 0;
    int32_t nWorldWidth = 0;
    int32_t nWorldHeight = 0;
};
bool WriteMapInfoTable(const std::vector<S_MAP_INFO_ROW_DESC>& rows, std::vector<uint8_t>& out, std::string& error);

// Map-object table (0x24309DC2), keyed by the object id: cell 0 the object id again, 1 the board
// id, 2 the kind, 3 and 4 the world x and z in thousandths, 5 the skip flag, 6 the second-name
// key.
struct S_MAP_OBJECT_ROW_DESC {
    int32_t nObjectId = 0;
    int32_t nBoardId = 0;
    int32_t nKind = 0;
    int32_t nWorldX = 0;
    int32_t nWorldZ = 0;
    int32_t nSkip = 0;
    int32_t nSecondKey = 0;
};
bool WriteMapObjectTable(const std::vector<S_MAP_OBJECT_ROW_DESC>& rows, std::vector<uint8_t>& out,
                         std::string& error);

// Object-name table (0xEEE48BE5), keyed by the object id: cell 0 the name.
struct S_MAP_OBJECT_NAME_DESC {
    int32_t nObjectId = 0;
    std::u16string name;
};
bool WriteMapObjectNameTable(const std::vector<S_MAP_OBJECT_NAME_DESC>& rows, std::vector<uint8_t>& out,
                             std::string& error);

// Second-name table (0x68B9323A), keyed by the pair (first key, second key): cell 0 the name.
// The boards key it by (object id, second-name key); the field map's sub-area label by (map
// number, sub-area number).
struct S_MAP_SECOND_NAME_DESC {
    int32_t nFirstKey = 0;
    int32_t nSecondKey = 0;
    std::u16string name;
};
bool WriteMapSecondNameTable(const std::vector<S_MAP_SECOND_NAME_DESC>& rows, std::vector<uint8_t>& out,
                             std::string& error);

// Object-priority table (0x8F2E8127), keyed by the object kind: cell 0 the drawing priority.
struct S_MAP_PRIORITY_DESC {
    int32_t nKind = 0;
    int32_t nPriority = 0;
};
bool WriteMapPriorityTable(const std::vector<S_MAP_PRIORITY_DESC>& rows, std::vector<uint8_t>& out,
                           std::string& error);

} // namespace tools
