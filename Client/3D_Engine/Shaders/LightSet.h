#pragma once
// The records the scene hands to the shader state: the fog record and the light set. A light set
// holds the counts and records of the four light kinds, the ambient colour, the fog record, the
// camera and the shadow mapper in use; the scene keeps one for its current view and the shader
// state manager reads it.
#include "Client/3D_Engine/Math/VectorTypes.h"

#include <cstdint>

namespace qel2 {

struct S_CAMERA;
class ISceneShadowMapper;

// Light kinds, in the order of a context's light buffer and of the light set.
enum ELightKind : int {
    LIGHT_DIRECTIONAL = 0,
    LIGHT_POINT = 1,
    LIGHT_SPOT = 2,
    LIGHT_HEMISPHERE = 3,
    LIGHT_KIND_COUNT = 4
};

// Float4 slots per record of each kind.
constexpr uint32_t kDirLightSlots = 2;   // direction, colour
constexpr uint32_t kPointLightSlots = 4; // position, colour, second colour, attenuation
constexpr uint32_t kSpotLightSlots = 6;  // position, direction, colour, second colour, attenuation, cone cosines
constexpr uint32_t kHemiLightSlots = 3;  // axis, upper colour, lower colour
constexpr uint32_t kLightSlots[LIGHT_KIND_COUNT] = {kDirLightSlots, kPointLightSlots, kSpotLightSlots,
                                                    kHemiLightSlots};

// Bytes of one light record of each kind, and of the ambient colour.
constexpr uint32_t kDirectionalLightBytes = kDirLightSlots * sizeof(S_VECTOR4);
constexpr uint32_t kPointLightBytes = kPointLightSlots * sizeof(S_VECTOR4);
constexpr uint32_t kSpotLightBytes = kSpotLightSlots * sizeof(S_VECTOR4);
constexpr uint32_t kHemisphereLightBytes = kHemiLightSlots * sizeof(S_VECTOR4);
constexpr uint32_t kAmbientBytes = sizeof(S_VECTOR4);

// Sixteen words: colour, enable (0 = no fog), start and end distance, and nine words this engine
// only carries along.
struct S_FOG {
    float afColor[4];     // +0  r, g, b, a
    int32_t nEnable;      // +16
    float fStart;         // +20
    float fEnd;           // +24
    uint32_t anMore[9];   // +28
    // Writes the four fields the world renderer changes.
    void Set(int32_t enable, float start, float end, const S_VECTOR4& color)
    {
        nEnable = enable;
        fStart = start;
        fEnd = end;
        afColor[0] = color.x;
        afColor[1] = color.y;
        afColor[2] = color.z;
        afColor[3] = color.w;
    }
};
static_assert(sizeof(S_FOG) == 64, "the fog record is sixteen words");

struct S_LIGHT_SET {
    uint32_t nDirCount;
    uint32_t nPointCount;
    uint32_t nSpotCount;
    uint32_t nHemiCount;
    const S_VECTOR4* pDirLights;   // nDirCount x 2 slots
    const S_VECTOR4* pPointLights; // nPointCount x 4 slots
    const S_VECTOR4* pSpotLights;  // nSpotCount x 6 slots
    const S_VECTOR4* pHemiLights;  // nHemiCount x 3 slots
    S_VECTOR4 vAmbient;            // zero when the context has none set
    S_FOG fog;
    const S_CAMERA* pCamera;
    ISceneShadowMapper* pShadowMapper; // the shadow mapper in use, or null
};

// A kind's count and records, by kind number (0 to 3).
inline uint32_t& LightCount(S_LIGHT_SET& set, int kind)
{
    uint32_t* counts[LIGHT_KIND_COUNT] = {&set.nDirCount, &set.nPointCount, &set.nSpotCount, &set.nHemiCount};
    return *counts[kind];
}
inline uint32_t LightCount(const S_LIGHT_SET& set, int kind)
{
    return LightCount(const_cast<S_LIGHT_SET&>(set), kind);
}
inline const S_VECTOR4*& LightRecords(S_LIGHT_SET& set, int kind)
{
    const S_VECTOR4** records[LIGHT_KIND_COUNT] = {&set.pDirLights, &set.pPointLights, &set.pSpotLights,
                                                   &set.pHemiLights};
    return *records[kind];
}
inline const S_VECTOR4* LightRecords(const S_LIGHT_SET& set, int kind)
{
    return LightRecords(const_cast<S_LIGHT_SET&>(set), kind);
}

} // namespace qel2
