#pragma once
// The light set that a scene's light context owns and the shader state manager reads: the counts
// and records of the four light kinds, the ambient colour, the fog block and the camera.
#include "Client/3D_Engine/VectorTypes.h"

#include <cstdint>

namespace qel2 {

struct S_CAMERA;
class CShadowMapper;

// Float4 slots per record of each kind.
constexpr uint32_t kDirLightSlots = 2;   // direction, colour
constexpr uint32_t kPointLightSlots = 4; // position, colour, second colour, attenuation
constexpr uint32_t kSpotLightSlots = 6;  // position, direction, colour, second colour, attenuation, cone cosines
constexpr uint32_t kHemiLightSlots = 3;  // axis, upper colour, lower colour

// The 64-byte fog block; its start is read.
struct S_FOG_BLOCK {
    float aColour[4];   // +0
    int32_t nEnabled;   // +16
    float fStart;       // +20
    float fEnd;         // +24
    uint8_t aRest[36];  // +28
};
static_assert(sizeof(S_FOG_BLOCK) == 64, "fog block is 64 bytes");

struct S_LIGHT_SET {
    uint32_t nDirCount;
    uint32_t nPointCount;
    uint32_t nSpotCount;
    uint32_t nHemiCount;
    const S_VECTOR4* pDirLights;   // nDirCount x 2 slots
    const S_VECTOR4* pPointLights; // nPointCount x 4 slots
    const S_VECTOR4* pSpotLights;  // nSpotCount x 6 slots
    const S_VECTOR4* pHemiLights;  // nHemiCount x 3 slots
    S_VECTOR4 vAmbient;
    S_FOG_BLOCK fog;
    const S_CAMERA* pCamera;
    CShadowMapper* pShadowMapper;  // the shadow mapper in use, or null
};

} // namespace qel2
