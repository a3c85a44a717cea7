#pragma once
// Cloth records and collision shapes for "_M1G" files, laid out field by field: a cloth record's
// 21 words at their offsets, its neighbour table (24 bytes a particle: left, right, up, down,
// rest distance right, rest distance down), its anchor frames (48 bytes a pinned particle:
// normal, its fourth float, four weights, weight count, four palette slots, 8 bytes unused),
// chain starts and collision groups; a collision shape's 96 bytes (kind, node, 24 bytes of which
// the half-extents lie at +16, +20 and +24, the 4 x 4 offset matrix at +32).
//
// ClothGridRecord builds the common case: a rectangular grid of width x height particles in
// rows from the top, with the top row pinned (its particles first), one vertical chain per
// column and, when asked, one horizontal chain per free row.
#include <array>
#include <cstdint>
#include <vector>

#include "tools/DataWriters/Models/ModelFileWriter.h"

namespace tools {

struct S_CLOTH_GRID {
    uint32_t width = 3;
    uint32_t height = 3;
    float spacing = 10.0f;               // rest distance between neighbours
    std::array<float, 3> origin = {0.0f, 0.0f, 0.0f}; // the top left particle; rows go down -y
    float columnDirection = 1.0f;        // +1: "right" runs along +x, -1: along -x
    bool pinTopRow = true;
    bool verticalChains = true;
    bool horizontalChains = false;
    int32_t anchorNode = 0;
    uint32_t paletteIndex = 0;
    float gravityScale = 1.0f;
    float normalDrag = 0.2f;
    float drag = 0.02f;
    float bendStiffnessH = 0.0f;
    float bendStiffnessV = 0.0f;
    float shearStiffness = 0.0f;
    float stretchLimit = 1.1f;
    float friction = 0.5f;
    float stepRate = 60.0f;
    uint16_t stepMultiplier = 1;
    uint8_t attachSprings = 0;
    float warmUpTime = 0.0f;
    float warmUpStep = 0.0f;
    std::vector<uint32_t> collisionGroups;
    // Palette slot of each pinned particle (slot 0 when shorter).
    std::vector<uint8_t> pinSlots;
};

// The 21 words of a cloth record (words 1-5 are the writer's: counts of the arrays).
std::array<uint32_t, 21> ClothRecordWords(int32_t anchorNode, uint32_t paletteIndex, float gravityScale,
                                          float normalDrag, float drag, float bendH, float bendV, float shear,
                                          float stretchLimit, float friction, float stepRate, uint16_t stepMultiplier,
                                          uint8_t attachSprings, float warmUpTime, float warmUpStep);
// One 24-byte neighbour entry.
void AppendClothNeighbour(std::vector<uint8_t>& out, int32_t left, int32_t right, int32_t up, int32_t down,
                          float restRight, float restDown);
// One 48-byte anchor frame.
void AppendClothAnchorFrame(std::vector<uint8_t>& out, const std::array<float, 3>& normal, float normalW,
                            const std::array<float, 4>& weights, uint32_t weightCount,
                            const std::array<uint8_t, 4>& slots);
S_M1G_CLOTH ClothGridRecord(const S_CLOTH_GRID& grid);

// A ponytail chain: the 64-byte record (root node +0, end node +4, segment and group counts +8
// and +12 from the arrays, gravity scale +16, drag +20, swing, twist and the two bend
// stiffnesses +24 to +36, stretch limit +40, friction +44, step rate +48, multiplier +52, keep
// rest shape +53, swing-limit bits +55, warm-up time and step +56 and +60), then 32 bytes per
// segment (node +0, rest length +16, radii along y and z +20 and +24) and the collision-group
// indexes.
struct S_PONYTAIL_SEGMENT_DESC {
    int32_t node = 0;
    float restLength = 10.0f;
    float radiusY = 1.0f;
    float radiusZ = 1.0f;
};

struct S_PONYTAIL_CHAIN {
    int32_t rootNode = 0;
    int32_t endNode = -1;        // -1: free end
    float gravityScale = 1.0f;
    float drag = 0.05f;
    float swingStiffness = 0.0f;
    float twistStiffness = 0.0f;
    float bendStiffnessY = 0.0f;
    float bendStiffnessZ = 0.0f;
    float stretchLimit = 2.0f;
    float friction = 0.5f;
    float stepRate = 60.0f;
    uint8_t stepMultiplier = 1;
    uint8_t keepRestShape = 0;
    uint8_t swingLimits = 0;     // bits 0-3: +y, -y, -z, +z
    float warmUpTime = 0.0f;
    float warmUpStep = 0.0f;
    std::vector<S_PONYTAIL_SEGMENT_DESC> segments;
    std::vector<uint32_t> collisionGroups;
};

S_M1G_PONYTAIL PonytailRecord(const S_PONYTAIL_CHAIN& chain);

// One 96-byte shape (as 24 floats; the two integers are stored by their bits).
std::array<float, 24> CollisionShapeRecord(int32_t kind, int32_t node, const std::array<float, 3>& halfExtents,
                                           const std::array<float, 16>& offset);

}  // namespace tools
