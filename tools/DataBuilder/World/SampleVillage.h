#pragma once
// What stands on field 1: the placement kinds (keys of the field's placement file, each the
// village models it is built of) and every placed object with its place and facing. Houses line
// the road between the village square and the market and ring both; doors (closed, with an open
// form for state 2), lamp posts of the light group, fences, carts, crates, barrels and market
// stalls stand among them; woods, tree clusters, rocks and bushes fill the land around, and a
// water sheet covers the lake and the river.
#include <array>
#include <cstdint>
#include <vector>

namespace tools {

enum ESampleFieldKey : std::uint32_t {
    kFieldKeyDoor = 1,       // closed; state 2 is kFieldKeyDoorOpen
    kFieldKeyLamp = 2,       // the light group's lamp post, with the extended field node
    kFieldKeyHillRing = 3,   // far scenery: made by the map-object creator, drawn by the far pass
    kFieldKeyDoorOpen = 4,   // state 1 is kFieldKeyDoor
    kFieldKeyCottage = 5,
    kFieldKeyLongHouse = 6,
    kFieldKeyTallHouse = 7,
    kFieldKeyFence = 8,
    kFieldKeyWater = 9,
    kFieldKeyCart = 10,
    kFieldKeyCrates = 11,
    kFieldKeyBarrel = 12,
    kFieldKeyStall = 13,
    kFieldKeyBroadleaf = 14,
    kFieldKeyPine = 15,
    kFieldKeyRockLarge = 16,
    kFieldKeyRockSmall = 17,
    kFieldKeyBush = 18,
    kFieldKeyEnd,
};

struct S_SAMPLE_FIELD_KIND {
    std::uint32_t nKey = 0;
    std::vector<std::uint32_t> models;   // village model ids (0x0207xxxx), one part each
    std::array<float, 3> boxMin{};
    std::array<float, 3> boxMax{};
    std::uint32_t nType = 1;
    std::uint32_t nGroup = 0;
    std::uint32_t nAux = 0;
    std::array<std::uint32_t, 7> stateKeys{};
};
// Every kind but the hill ring's (whose model and box the field file takes from the ring).
std::vector<S_SAMPLE_FIELD_KIND> SampleFieldKinds();

struct S_SAMPLE_FIELD_OBJECT {
    std::uint32_t nKey = 0;
    float fX = 0.0f, fY = 0.0f, fZ = 0.0f;   // units; y on the ground (the water's level for water)
    float fFrontX = 0.0f, fFrontZ = 1.0f;    // where the model's +z faces
    float fScale = 1.0f;
};
// Every placed object of field 1, in a fixed order (the first ones stand around the runs'
// places): none is the hill ring.
std::vector<S_SAMPLE_FIELD_OBJECT> SampleFieldObjects();
// The squares {x0, z0, x1, z1} (units, from the water sheet's place) that the water covers.
std::vector<std::array<float, 4>> SampleWaterSquares();
// The water sheet's place (units): the lake's middle, at the water level.
std::array<float, 3> SampleWaterPlace();
// The ground footprint of an object that people cannot walk through (houses, carts, stalls):
// false for others; else its corners in x, z (units).
bool SampleFieldFootprint(const S_SAMPLE_FIELD_OBJECT& object, std::array<std::array<float, 2>, 4>& corners);

} // namespace tools
