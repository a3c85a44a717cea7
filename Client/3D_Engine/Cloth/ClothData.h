#pragma once
// The cloth record of a model's "ONUN" data as the cloth code reads it: 21 words in the file,
// then its arrays (rest positions, neighbour table, anchor frames, chain starts, collision
// groups). The model block keeps the arrays by offset; S_CLOTH_RECORD is the record with its
// arrays resolved to pointers.
#include <cstdint>

#include "Client/3D_Engine/Math/VectorTypes.h"

namespace qel2 {

class CModelData;
struct S_MODEL_CLOTH;

struct S_CLOTH_DATA {
    int32_t anchorNode;            // +0  node whose world matrix is the simulation frame
    uint32_t particleCount;        // +4  n
    uint32_t fixedCount;           // +8  particles 0 .. fixedCount-1 are pinned
    uint32_t verticalChainCount;   // +12 chains that follow the down neighbour
    uint32_t horizontalChainCount; // +16 chains that follow the right neighbour
    uint32_t collisionGroupCount;  // +20
    uint32_t unused6;              // +24 not read
    uint32_t unused7;              // +28 not read
    uint32_t paletteIndex;         // +32 palette of the own model that skins the pinned particles
    float gravityScale;            // +36
    float normalDrag;              // +40 drag across the sheet (x 30)
    float drag;                    // +44 drag in every direction (x 30)
    float bendStiffnessH;          // +48 x 4900
    float bendStiffnessV;          // +52 x 4900
    float shearStiffness;          // +56 x 4900
    float stretchLimit;            // +60 largest link length as a multiple of its rest length
    float friction;                // +64 friction factor of the swept collision
    float stepRate;                // +68 substeps per second = stepRate x stepMultiplier
    uint16_t stepMultiplier;       // +72
    uint8_t unused74;              // +74 not read
    uint8_t attachSprings;         // +75 non-zero: attachment springs at the pinned particles
    float warmUpTime;              // +76 seconds simulated after every reset
    float warmUpStep;              // +80 step length of the warm-up
};
static_assert(sizeof(S_CLOTH_DATA) == 84, "21 words");

// One particle's grid links (-1 for none) and the rest distances to its right and down neighbours.
struct S_CLOTH_NEIGHBOUR {
    int32_t left;     // +0
    int32_t right;    // +4
    int32_t up;       // +8
    int32_t down;     // +12
    float restRight;  // +16
    float restDown;   // +20
};
static_assert(sizeof(S_CLOTH_NEIGHBOUR) == 24, "neighbour entry");

// How one pinned particle is skinned.
struct S_CLOTH_ANCHOR_FRAME {
    float normal[3];         // +0  the particle's normal in the rest pose
    float normalW;           // +12 copied as the fourth component of the skinned normal
    float weights[4];        // +16
    uint32_t weightCount;    // +32
    uint8_t paletteSlots[4]; // +36 entry numbers in the palette
    uint8_t unused[8];       // +40 not read
};
static_assert(sizeof(S_CLOTH_ANCHOR_FRAME) == 48, "anchor frame");

struct S_CLOTH_RECORD {
    const S_CLOTH_DATA* data;
    const S_VECTOR4* restPositions;            // n
    const S_CLOTH_NEIGHBOUR* neighbours;       // n
    const S_CLOTH_ANCHOR_FRAME* anchorFrames;  // fixedCount
    const int32_t* chainStarts;                // vertical starts, then horizontal ones
    const int32_t* collisionGroups;            // collisionGroupCount
};

// Resolves a cloth record of a model; false when the record does not carry an array its counts
// need (the model reader sizes the arrays from the same counts).
bool ResolveClothRecord(const CModelData* model, const S_MODEL_CLOTH* cloth, S_CLOTH_RECORD* out);

}  // namespace qel2
