#pragma once
// Plain records the scene hands to the shader state: the fog record and the light set of a light
// context.
#include <cstdint>

#include "Client/3D_Engine/VectorTypes.h"

namespace qel2 {

// Light kinds, in the order of the light buffer and the light set.
enum ELightKind : int {
    LIGHT_DIRECTIONAL = 0,
    LIGHT_POINT = 1,
    LIGHT_SPOT = 2,
    LIGHT_HEMISPHERE = 3,
    LIGHT_KIND_COUNT = 4
};

// Bytes of one light record of each kind.
constexpr uint32_t kDirectionalLightBytes = 32; // direction, colour
constexpr uint32_t kPointLightBytes = 64;
constexpr uint32_t kSpotLightBytes = 96;
constexpr uint32_t kHemisphereLightBytes = 48;  // axis, upper colour, lower colour
constexpr uint32_t kAmbientBytes = 16;

// Sixteen words: colour, enable (0 = no fog), start and end distance, and nine words this engine
// only carries along.
struct S_FOG {
    float afColor[4];     // +0  r, g, b, a
    int32_t nEnable;      // +16
    float fStart;         // +20
    float fEnd;           // +24
    uint32_t anMore[9];   // +28
    // Writes the four fields the world renderer changes.
    void Set(int32_t enable, float start, float end, const S_VECTOR4& color);
};
static_assert(sizeof(S_FOG) == 64, "the fog record is sixteen words");

// The lights of a context as the shader state reads them: counts and sections by kind, then the
// ambient colour (zero when the context has none set).
struct S_LIGHT_SET {
    int32_t anCount[LIGHT_KIND_COUNT];
    const void* apLights[LIGHT_KIND_COUNT];
    S_VECTOR4 vAmbient;
};

}  // namespace qel2
