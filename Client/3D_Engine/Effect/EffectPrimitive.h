#pragma once
// The effect vertex and the display-list item records. Items are written by element code into
// particle records and effect memory, so their layouts stay the same on every build: the one
// reference an item holds (a transform's inner item) is a 4-byte self-relative slot.
#include "Client/3D_Engine/Math/VectorTypes.h"

#include <cstdint>

namespace qel2 {

struct S_EFFECT_VERTEX {
    float x, y, z;     // +0
    float w;           // +12 fourth position component; some draw modes store a size or a key
    uint32_t nColor0;  // +16 D3DCOLOR
    uint32_t nColor1;  // +20 D3DCOLOR
    float u, v;        // +24
};
static_assert(sizeof(S_EFFECT_VERTEX) == 32, "effect vertex is 32 bytes");

struct S_EFFECT_PRIMITIVE {
    uint32_t nOpcode;        // +0  0..7
    int32_t nInner;          // +4  opcode 7: the item the transform applies to
    uint16_t nBlendIndex;    // +8  0..4
    uint16_t nDrawMode;      // +10 0..29
    uint16_t nTextureIndex;  // +12 0..4095
    uint8_t nSecondAlpha;    // +14
    uint8_t nPage;           // +15
};
static_assert(sizeof(S_EFFECT_PRIMITIVE) == 16, "item header is 16 bytes");

// Quad items (opcodes 0 to 3) after the header.
struct S_EFFECT_QUAD {
    S_EFFECT_PRIMITIVE header;  // +0
    uint32_t nColor;            // +16 D3DCOLOR
    float fWidth;               // +20
    float fHeight;              // +24
    float fAngle;               // +28 radians
    float fLeft, fTop;          // +32 texture rectangle
    float fRight, fBottom;      // +40
};
static_assert(sizeof(S_EFFECT_QUAD) == 48, "quad body is 48 bytes");

} // namespace qel2
