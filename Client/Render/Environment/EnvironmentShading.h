#pragma once
// The lights, fog and colour terms of the current scene: one record in the graphics task,
// written every frame by the environment task and read by the shaders, light presets, sky and
// water.
#include <cstdint>

#include "Client/3D_Engine/Math/VectorTypes.h"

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

struct S_ENVIRONMENT_KEYS;

// What one frame's evaluation of the environment keys starts from: the current and previous key
// sets with the blend between them, the day fraction, the sun's position on its path with the
// path indices and fraction, and the two light-path tables (96 direction triples each).
struct S_ENVIRONMENT_EVAL_INPUT {
    const S_ENVIRONMENT_KEYS* pKeys = nullptr;
    const S_ENVIRONMENT_KEYS* pPrevious = nullptr; // null: no previous set
    float fBlend = 1.0f;
    float fDayFraction = 0.0f;
    S_VECTOR4 vSun = {0.0f, 1.0f, 0.0f, 1.0f};
    int32_t nPathIndex0 = 0;
    int32_t nPathIndex1 = 1;
    float fPathFraction = 0.0f;
    const float (*pLightPath1)[3] = nullptr;
    const float (*pLightPath2)[3] = nullptr;
};

// What the evaluation produces besides the shading record.
struct S_ENVIRONMENT_EVAL_OUTPUT {
    float fTwilight = 0.0f;            // the cloud layer's twilight, 0..1
    float fSkyBrightness = 1.0f;       // 0..1
    float fSecondaryBrightness = 1.0f; // 0..1
    float afTone[4] = {0.7f, 0.15f, 0.15f, 3.0f}; // tone A, B, C for the tone setter, D for the HDR one
};

// Evaluates the keys at the day fraction (hourly interpolation, blended with the previous set)
// into the shading record. Fields without keys take their fixed fallbacks; the water colour
// scale keeps its previous value when its rows are near zero.
void EvaluateEnvironmentShading(S_ENVIRONMENT_SHADING& shading, const S_ENVIRONMENT_EVAL_INPUT& in,
                                S_ENVIRONMENT_EVAL_OUTPUT& out);
