#pragma once
// The per-buffer lighting block of the effect renderer: one directional light, the ambient
// colour, the camera axes and eye, and the packed colours derived from them once a frame; the
// draw modes' shader states; and the small colour and vector helpers the engine shares.
#include "Client/3D_Engine/Math/VectorTypes.h"

#include <cstdint>

namespace qel2 {

constexpr int kEffectDrawModeCount = 30;
// Shader state of each draw mode: 0-4 drawn by the built-in shader, 6-24 by an external one.
extern const uint32_t kEffectShaderStates[kEffectDrawModeCount];

struct S_EFFECT_DRAW_STATE {
    S_VECTOR4 lightDirection;   // world-space direction the light travels
    S_VECTOR4 lightColor;
    S_VECTOR4 viewLight;        // light direction in view space; w keeps the light's fourth word
    S_VECTOR4 ambient;
    S_VECTOR4 cameraRight;      // rows 0-3 of the inverse view matrix
    S_VECTOR4 cameraUp;
    S_VECTOR4 cameraBack;       // from the target toward the eye
    S_VECTOR4 eye;
    uint32_t nPackedTint;       // ambient + light, alpha 255
    uint32_t nPackedLight;      // light, alpha 255
    uint32_t nPackedAmbient;    // ambient with its alpha
    uint32_t anCornerColors[4]; // min(ambient + light x d_k, 1), alpha 255
    uint32_t anCornerLights[4]; // min(light x d_k, 1), alpha 255
    uint32_t nPackedRight;      // camera right as (v + 1) x 127.5, alpha 0
    uint32_t nPackedDown;       // camera up as (1 - v) x 127.5, alpha 0
    const uint32_t* pShaderStates;

    // Defaults: no light, white ambient, white packed tint and light, the tables set.
    void Init();
    // The same for a display-list buffer: the light direction and colour stay as they are.
    void InitKeepingLight();
    // Derives the view light and the packed colours from the light, ambient and camera axes.
    void UpdateLighting(const S_MATRIX44& view);
};

// A D3DCOLOR from four floats already scaled to 0..255: each clamped and truncated.
uint32_t* PackColorBytes(uint32_t* out, float red, float green, float blue, float alpha);
// Per component: a when b <= a (Max) or b >= a (Min), else b; out may alias either input.
S_VECTOR4* Vec4Max(S_VECTOR4* out, const S_VECTOR4& a, const S_VECTOR4& b);
S_VECTOR4* Vec4Min(S_VECTOR4* out, const S_VECTOR4& a, const S_VECTOR4& b);
// Per component: high when in >= high, else low when in <= low, else in.
S_VECTOR4* Vec4Clamp(S_VECTOR4* out, const S_VECTOR4& in, const S_VECTOR4& low, const S_VECTOR4& high);

} // namespace qel2
