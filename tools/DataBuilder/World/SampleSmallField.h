#pragma once
// A small field of the sample data: one terrain patch over a terrain grid, field 1's village
// models named again, a few of field 1's placement kinds and the objects placed from them, all
// listed in one octree node. The start screen's backdrop and the character scene are made so.
#include "tools/DataWriters/World/FieldDataWriters.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tools {

class CDataFolderWriter;

struct S_SMALL_FIELD_DESC {
    std::uint32_t nField = 0; // the field number in the file ids 0x02nn0000 + field
    S_TCF_DESC grid;
    S_TDF_MESH_DESC patch;
    std::vector<std::uint32_t> kinds; // field 1's placement kinds used here
    std::vector<S_ODF_RECORD_DESC> objects;
    std::array<float, 6> box{}; // the octree node's box
    std::int32_t nIdCounter = 0;
};

// Writes the field's seven files; false when one could not be added.
bool AddSmallField(CDataFolderWriter& writer, const S_SMALL_FIELD_DESC& field);
// The zone row naming the field's placement, object list, object types and terrain files.
S_ZONE_DESC SmallFieldZone(std::uint32_t zone, std::uint32_t field);

} // namespace tools
