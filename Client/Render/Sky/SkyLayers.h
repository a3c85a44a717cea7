#pragma once
// The cloud layer's dome parameters and scrolling, the star field's visibility, and the 32 x 32
// sky gradient texels built from the environment table.
#include <cstdint>

#include "Client/Render/Environment/EnvironmentTable.h"
#include "Client/Render/Sky/SkyMeshes.h"

struct S_CLOUD_LAYER {
    float fRadius = 1.0f;
    float fCentreOffset = 0.9255405f;
    int32_t nSegments = 20;
    float fCapAngle = 0.39285713f;
    float fFrameDelta = 0.0f;
    float fCover = 0.98f;
    float fDensity = 0.94f;
    float fScrollSpeed = 0.0040305f;
    float fWindAngle = 0.0f;
    float fWindCos = 0.0f;
    float fWindSin = 0.0f;
    S_SKY_MESH Mesh;
    float fTwilight = 0.0f;
    int32_t nTexture = 0;
    int32_t nPendingTexture = -1;
    float fCrossFade = 0.0f;

    // Ignored unless 0 <= capAngle <= 0.776983976 and segments >= 1.
    void SetGeometry(float capAngle, int32_t segments, float radius);
    // Ignored unless radius > 0.
    void SetRadius(float radius);
    void SetWind(float angle);
    bool SetCover(float value);   // stored when 0 <= value <= 1
    bool SetDensity(float value); // stored when 0 <= value < 1
    // One renderer's scroll step of its offsets (fractional parts, sign kept).
    void Scroll(float& u, float& v) const;
    int BuildMesh() { return BuildCloudMesh(Mesh, nSegments, fCapAngle); }
};

struct S_STAR_FIELD {
    float fTime = 0.0f;
    float fClearFactor = 1.0f;
    float fVisibility = 1.0f;

    // The clock of the twinkle and the clear factor, which moves towards 1 under weather kind 1
    // and towards 0 under any other kind over fifteen seconds.
    void Advance(float dt, int32_t weatherKind);
    // Visibility at day fraction t: full from 20:00 to 04:00, ramps over the two hours either side.
    void SetVisibility(float t);
};

// 32 x 32 colour words of weather index w (0..6), row by row.
void BuildGradientTexels(const S_ENVIRONMENT_TABLE& table, uint32_t* out, int weatherIndex);
// Per byte (alpha, red, green, blue): trunc((1 - s) a + s b).
uint32_t MixColour(uint32_t a, uint32_t b, float s);
