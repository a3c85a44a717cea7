#pragma once
// Field 2 of the sample data, the start-up backdrop's zone 997: a hillside rising in front of
// viewpoint B (eye (22611, 200, 13975), looking to (21363, 800, 11676)) with a ground layer and a
// path layer, a terrain grid under it, and village houses, trees, rocks and a lamp post (field 1's
// models and placement kinds) standing on the slope in view.
#include "tools/DataWriters/World/FieldDataWriters.h"

#include <cstdint>

namespace tools {

class CDataFolderWriter;

// The zone of the start-up backdrop and the number of its field's resources (0x02GG0000 + n).
constexpr std::uint32_t kSampleBackdropZone = 997;
constexpr std::uint32_t kSampleBackdropField = 2;

// Writes the backdrop field's resources (not the zone table).
void AddSampleField997(CDataFolderWriter& writer);
// The zone table's record for zone 997.
S_ZONE_DESC SampleField997Zone();
// The ground height of the hillside at (x, z) units.
float SampleField997Height(float x, float z);
// The grid of TCF10001 0x020F0002.
S_TCF_DESC SampleField997Grid();
// The placed objects of ODF20001 0x02040002.
std::vector<S_ODF_RECORD_DESC> SampleField997Objects();

} // namespace tools
