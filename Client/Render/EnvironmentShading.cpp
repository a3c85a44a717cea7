/*
 * Gives a shading record its fixed start values. The record is cleared as a whole first and chosen
 * fields are then written over the zeros, so a field not set here starts at zero.
 */
#include "Client/Render/EnvironmentShading.h"

#include <cstring>
#include <initializer_list>

void SetEnvironmentShadingDefaults(S_ENVIRONMENT_SHADING& e)
{
    // Has to come before the assignments below, or it would wipe them; it also clears Fog.anRest,
    // which nothing here sets.
    std::memset(&e, 0, sizeof(e));
    const S_VECTOR4 white = {1.0f, 1.0f, 1.0f, 1.0f};
    const S_VECTOR4 down = {0.0f, -1.0f, 0.0f, 0.0f};
    const S_VECTOR4 up = {0.0f, 1.0f, 0.0f, 0.0f};
    // Light straight down and straight up, twice; then two slanted pairs.
    for (int i : {0, 2})
        e.aDirLights[i] = {down, white};
    for (int i : {1, 3})
        e.aDirLights[i] = {up, white};
    for (int i : {4, 6})
        e.aDirLights[i] = {{0.707f, -0.707f, 0.0f, 0.0f}, white};
    for (int i : {5, 7})
        e.aDirLights[i] = {{-0.707f, -0.707f, 0.0f, 0.0f}, white};
    // With the difference taken as upper minus lower, upper is (sum + difference) / 2 = (0.5, 0,
    // 0, 1) and lower is (0, 0, 0.5, 0).
    const S_HEMI_LIGHT hemi = {up, {0.5f, 0.0f, -0.5f, 1.0f}, {0.5f, 0.0f, 0.5f, 1.0f}};
    e.HemiLight0 = hemi;
    e.HemiLight1 = hemi;
    e.vPointOffset0 = {0.0f, 0.0f, 0.0f, 1.0f};
    e.vPointOffset1 = {0.0f, 0.0f, 0.0f, 1.0f};
    e.vSunColour = white;
    e.vCloudColour = white;
    e.fFogDensity = 0.5f;
    e.fInScatterStrength = 1.0f;
    e.vInScatterColour = {0.8f, 0.8f, 0.8f, 0.5f};
    e.vAmbientColour0 = white;
    e.vAmbientColour1 = {0.0f, 0.0f, 0.0f, 0.0f};
    e.Fog.vColour = {0.0f, 0.0f, 0.0f, 1.0f};
    e.Fog.nMode = 1;
    e.Fog.fStart = 0.0f;
    e.Fog.fEnd = 100000.0f;
    e.vScatterFogColour = {0.0f, 0.0f, 0.0f, 1.0f};
    e.vWavingCycle = {1500.0f, 0.0f, 1600.0f, 0.0f};
    e.fWavingWind = 0.0f;
    e.vWaterColourScale = {0.002f, 0.002f, 0.001334f, 0.001334f};
    e.fWaterAnimPeriod = 6.0f;
    e.fWaterLevel = 0.0f;
    for (float& f : e.afFar)
        f = 10000.0f;
    e.nScattering = 1;
    e.nLastFlag = 1;
}
