#pragma once
// Field 3 of the sample data, the character scenes' zone 998: a flat terrace around the select
// scene's two points (A (30445, 315, 20112) and B (30029, 285, 19895)) where the account's
// characters stand, with a ground layer, a terrain grid under it, and a few trees, rocks and a
// lamp post (field 1's models and placement kinds) around the row; west of it, down a slope, the
// make scene's meadow around the preset row and the make point.
#include "tools/DataWriters/World/FieldDataWriters.h"

#include <cstdint>

namespace tools {

class CDataFolderWriter;

constexpr std::uint32_t kSampleCharacterSceneZone = 998;
constexpr std::uint32_t kSampleCharacterSceneField = 3;
// Where the account's sample characters last stood (map 6, area 2): the select screen's info
// panel names the map.
constexpr std::uint32_t kSampleSelectCharacterLocation = (6u << 20) | 2u;
// The terrace's ground height (units), and the make scene's meadow's.
constexpr float kSampleTerraceHeight = 290.0f;
constexpr float kSampleMeadowHeight = 218.0f;

void AddSampleField998(CDataFolderWriter& writer);
S_ZONE_DESC SampleField998Zone();
S_TCF_DESC SampleField998Grid();
std::vector<S_ODF_RECORD_DESC> SampleField998Objects();

} // namespace tools
