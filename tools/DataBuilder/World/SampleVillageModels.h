#pragma once
// The village's field models (group 0x0207, from 0x02070010 on) and their textures (group 0x0203,
// from 0x02030013 on, drawn from the sample materials). Buildings come in three kinds, each of a
// few modular parts placed together: plastered or planked walls, a timber frame with its shutters,
// a tiled roof and a stone footing; doors come closed and swung open. Then fences, carts, crate
// stacks, barrels, lamp posts, market stalls with cloth awnings, two kinds of tree (a trunk in the
// "TRUNK" pass and a crown in the "LEAF" pass), rocks and bushes. Trees, rocks and bushes carry a
// second, plainer level of detail on a second copy of their skeleton.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace tools {

class CDataFolderWriter;
struct S_M1G_MODEL;

enum ESampleVillageModel : std::uint32_t {
    kVillageCottageWalls = 0x02070010,
    kVillageCottageFrame,
    kVillageCottageRoof,
    kVillageCottageFooting,
    kVillageLongWalls,
    kVillageLongRoof,
    kVillageLongFooting,
    kVillageTallWalls,
    kVillageTallFrame,
    kVillageTallRoof,
    kVillageTallFooting,
    kVillageDoorClosed,
    kVillageDoorOpen,
    kVillageFence,
    kVillageCart,
    kVillageCrates,
    kVillageBarrel,
    kVillageLampPost,
    kVillageStallFrame,
    kVillageStallAwning,
    kVillageBroadleafTrunk,
    kVillageBroadleafCrown,
    kVillagePineTrunk,
    kVillagePineCrown,
    kVillageRockLarge,
    kVillageRockSmall,
    kVillageBush,
    kVillageWaterSheet,
    kVillageModelEnd,
};

// The texture file of each village model.
std::uint32_t SampleVillageTextureOf(std::uint32_t modelId);

// Building sizes (units): width along the model's x, depth along z (the front faces +z), wall
// height; the door of each stands in its front wall at kVillageDoorOffsetX from the middle.
struct S_SAMPLE_BUILDING_SIZE {
    float fWidth, fDepth, fHeight;
};
constexpr S_SAMPLE_BUILDING_SIZE kSampleCottageSize = {520.0f, 380.0f, 250.0f};
constexpr S_SAMPLE_BUILDING_SIZE kSampleLongHouseSize = {820.0f, 420.0f, 230.0f};
constexpr S_SAMPLE_BUILDING_SIZE kSampleTallHouseSize = {440.0f, 440.0f, 470.0f};
constexpr float kVillageDoorWidth = 100.0f;
constexpr float kVillageDoorHeight = 190.0f;
// The lantern of a lamp post hangs this far out along x and this high.
constexpr float kVillageLanternX = 55.0f, kVillageLanternY = 235.0f;

// Every village model as written, by file id, except the water sheet (which follows the ground:
// SampleWaterSheetModel).
std::vector<std::pair<std::uint32_t, S_M1G_MODEL>> SampleVillageModelSources();
// A flat water surface in the animated water pass over the given squares {x0, z0, x1, z1}
// (units, relative to the object's place), at the object's height.
S_M1G_MODEL SampleWaterSheetModel(const std::vector<std::array<float, 4>>& squares);
// Adds the village models (the water sheet over `waterSquares`) and their textures; false, with
// a message on the error output, when one cannot be added.
bool AddSampleVillageModels(CDataFolderWriter& writer, const std::vector<std::array<float, 4>>& waterSquares);

} // namespace tools
