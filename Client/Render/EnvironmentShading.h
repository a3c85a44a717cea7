#pragma once
// The lights, fog and colour terms of the current scene: one record in the graphics task,
// written every frame by the environment task and read by the shaders, light presets, sky and
// water.
#include <cstdint>

#include "Client/3D_Engine/VectorTypes.h"

struct S_SHADING_DIR_LIGHT {
    S_VECTOR4 vDirection; // +0
    S_VECTOR4 vColour;    // +16
};
static_assert(sizeof(S_SHADING_DIR_LIGHT) == 32, "direction and colour");

// A hemisphere light: its axis and the difference and sum of its upper and lower colours.
struct S_HEMI_LIGHT {
    S_VECTOR4 vAxis;       // +0
    S_VECTOR4 vDifference; // +16
    S_VECTOR4 vSum;        // +32
};
static_assert(sizeof(S_HEMI_LIGHT) == 48, "three vectors");

struct S_SHADING_FOG {
    S_VECTOR4 vColour;  // +0
    int32_t nMode;      // +16
    float fStart;       // +20
    float fEnd;         // +24
    int32_t anRest[9];  // +28
};
static_assert(sizeof(S_SHADING_FOG) == 64, "sixteen words");

struct S_ENVIRONMENT_SHADING {
    S_SHADING_DIR_LIGHT aDirLights[8]; // +0
    S_HEMI_LIGHT HemiLight0;           // +256
    S_VECTOR4 vPointOffset0;           // +304
    S_VECTOR4 vPointOffset1;           // +320
    S_VECTOR4 vSunColour;              // +336
    S_VECTOR4 vCloudColour;            // +352
    float fFogDensity;                 // +368
    float fInScatterStrength;          // +372
    S_VECTOR4 vInScatterColour;        // +376
    S_VECTOR4 vAmbientColour0;         // +392
    S_VECTOR4 vAmbientColour1;         // +408
    S_HEMI_LIGHT HemiLight1;           // +424
    S_SHADING_FOG Fog;                 // +472
    S_VECTOR4 vScatterFogColour;       // +536
    S_VECTOR4 vWavingCycle;            // +552
    float fWavingWind;                 // +568
    S_VECTOR4 vWaterColourScale;       // +572
    float fWaterAnimPeriod;            // +588
    float fWaterLevel;                 // +592
    float afFar[4];                    // +596
    int32_t nScattering;               // +612
    int32_t nLastFlag;                 // +616
};
static_assert(sizeof(S_ENVIRONMENT_SHADING) == 620, "shading record size");

// The start-up values, before the environment task writes its first frame.
void SetEnvironmentShadingDefaults(S_ENVIRONMENT_SHADING& shading);
