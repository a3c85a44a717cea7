#pragma once
// Field 1 of the sample data: the terrain grid under the four runs (with slopes, both
// diagonals and a hole), a textured terrain patch, the object models' set, placements and
// object list, a small motion tree, link and group blocks, and the zone table (which also lists
// the start-up backdrop's zone 997 on field 2, tools/DataBuilder/SampleField997.h).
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
// The first run's place (units); the field's objects stand around it.
constexpr float kSampleFirstRunX = 4000.0f, kSampleFirstRunZ = 4000.0f;
// The other runs' places (units).
constexpr float kSampleSecondRunX = 8000.0f, kSampleSecondRunZ = 4400.0f;
constexpr float kSampleThirdRunX = 8800.0f, kSampleThirdRunZ = 8400.0f;
constexpr float kSampleLastRunX = 4400.0f, kSampleLastRunZ = 8800.0f;
// The middle of the collision deck beside it (units), 10 units above the ground.
constexpr float kSampleDeckX = kSampleFirstRunX + 1400.0f, kSampleDeckZ = kSampleFirstRunZ - 1000.0f;
// The water level the zone table gives its zones, 22 units above the field's lowest ground: the
// dips where the ridges of the run field meet lie below it.
constexpr float kSampleWaterLevel = 1662.0f;
// The two dips (x, z in units) that hold water, beside the first run's start and the last run's.
constexpr float kSampleWaterDips[2][2] = {{3200.0f, 4800.0f}, {3200.0f, 9600.0f}};
// Where the two walls stand in the first pond (units from its middle).
constexpr float kSamplePondWalls[2][2] = {{0.0f, 0.0f}, {-150.0f, 150.0f}};

} // namespace tools
