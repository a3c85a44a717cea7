#pragma once
// Field 1 of the sample data: the valley the four runs play in. Its height grid and terrain patch
// (tools/DataBuilder/World/SampleFieldTerrain.h) carry rolling ground, a hill, a lake with a river
// running into it and the roads; a village of houses, fences, carts, crates, lamps and market
// stalls stands on the level ground in the middle, with woods and rocks in clusters around it
// (tools/DataBuilder/World/SampleVillage.h) and a ring of hills on the horizon. The zone table also
// lists the start-up backdrop's zone 997 on field 2 (tools/DataBuilder/World/SampleField997.h).
#include "tools/DataWriters/World/FieldDataWriters.h"

#include <cstdint>

namespace tools {

class CDataFolderWriter;

void AddSampleField(CDataFolderWriter& writer);

// The grid of TCF10001 0x020F0001.
S_TCF_DESC SampleFieldGrid();
// The ground under a point (thousandths) as the game asks the grid for it: one unit beyond the
// point, truncated to whole units.
std::int32_t SampleFieldGroundAt(std::int32_t x, std::int32_t z);
// The zone that the runs enter.
constexpr std::uint32_t kSampleRunZone = 1;
// The level of the village's ground (units).
constexpr float kSampleGroundLevel = 1650.0f;
// The runs' places (units): the village square, the forest path west of the village, the lake's
// shore, and the market at the village's east end, where the last run's scripted people walk.
constexpr float kSampleFirstRunX = 114400.0f, kSampleFirstRunZ = 38600.0f;
constexpr float kSampleSecondRunX = 109400.0f, kSampleSecondRunZ = 42800.0f;
constexpr float kSampleThirdRunX = 111950.0f, kSampleThirdRunZ = 35350.0f;
constexpr float kSampleLastRunX = 116746.0f, kSampleLastRunZ = 37300.0f;
// The village's middle and the radius of its level ground; the open square of the first run and
// the market of the last, both paved with earth.
constexpr float kSampleVillageX = 115600.0f, kSampleVillageZ = 38000.0f, kSampleVillageRadius = 1900.0f;
constexpr float kSampleSquareRadius = 560.0f;
constexpr float kSampleMarketRadius = 640.0f;
// The hill north-east of the village and the lake south-west of it (an ellipse of these radii).
constexpr float kSampleHillX = 118800.0f, kSampleHillZ = 43800.0f;
constexpr float kSampleLakeX = 110600.0f, kSampleLakeZ = 34200.0f;
constexpr float kSampleLakeRadiusX = 1300.0f, kSampleLakeRadiusZ = 1000.0f;
// The middle of the collision deck beside the first run's place (units), 10 units above the
// ground, on open grass behind the square's houses.
constexpr float kSampleDeckX = kSampleFirstRunX - 900.0f, kSampleDeckZ = kSampleFirstRunZ + 1300.0f;
// The water level the zone table gives its zones: the lake and the river lie below it.
constexpr float kSampleWaterLevel = 1640.0f;

} // namespace tools
