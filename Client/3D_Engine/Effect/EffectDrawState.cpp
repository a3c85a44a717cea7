/*
 * Turns a light, an ambient colour and the camera axes into packed colours that effect vertices
 * can use directly. The caller runs Init, fills in the light, ambient and axes, and then calls
 * UpdateLighting, which reads all of them. Every packed value passes through PackColorBytes, which
 * does the final clamping to a byte.
 */
#include "Client/3D_Engine/Effect/EffectDrawState.h"

#include "Client/3D_Engine/Effect/EffectMath.h"

#include <cstring>

namespace qel2 {

const uint32_t kEffectShaderStates[kEffectDrawModeCount] = {
    0, 0, 0, 0, 1, 1, 2, 3, 4,          // modes 0-8
    6, 7, 8, 9, 10, 11, 12, 13,         // modes 9-16: mode - 3
    0, 1, 14, 15, 16, 17, 18, 19, 20,   // modes 17-25
    21, 22, 23, 24,                     // modes 26-29: mode - 5
};

namespace {

constexpr float kHalfRoot2 = 0.70710677f;

uint32_t ColorByte(float v)
{
    // The negated test sends NaN to 0 along with zero and negative values.
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<uint32_t>(TruncateToInt(v));
}

uint32_t Pack(float r, float g, float b, float a)
{
    uint32_t c;
    PackColorBytes(&c, r, g, b, a);
    return c;
}

float Min1(float v)
{
    return v < 1.0f ? v : 1.0f;
}

} // namespace

// Byte order from the top is alpha, red, green, blue: red 255, green 127.5, blue 0 and alpha 255
// give 0xFFFF7F00.
uint32_t* PackColorBytes(uint32_t* out, float red, float green, float blue, float alpha)
{
    *out = ColorByte(alpha) << 24 | ColorByte(red) << 16 | ColorByte(green) << 8 | ColorByte(blue);
    return out;
}

S_VECTOR4* Vec4Max(S_VECTOR4* out, const S_VECTOR4& a, const S_VECTOR4& b)
{
    // A NaN on either side fails the comparison, so b is taken.
    const S_VECTOR4 r = {b.x <= a.x ? a.x : b.x, b.y <= a.y ? a.y : b.y, b.z <= a.z ? a.z : b.z,
                         b.w <= a.w ? a.w : b.w};
    *out = r;
    return out;
}

S_VECTOR4* Vec4Min(S_VECTOR4* out, const S_VECTOR4& a, const S_VECTOR4& b)
{
    const S_VECTOR4 r = {b.x >= a.x ? a.x : b.x, b.y >= a.y ? a.y : b.y, b.z >= a.z ? a.z : b.z,
                         b.w >= a.w ? a.w : b.w};
    *out = r;
    return out;
}

S_VECTOR4* Vec4Clamp(S_VECTOR4* out, const S_VECTOR4& in, const S_VECTOR4& low, const S_VECTOR4& high)
{
    // The high limit is tested first, so it wins if the limits cross. NaN fails both tests and
    // passes through unchanged.
    auto one = [](float v, float lo, float hi) { return v >= hi ? hi : (v <= lo ? lo : v); };
    const S_VECTOR4 r = {one(in.x, low.x, high.x), one(in.y, low.y, high.y), one(in.z, low.z, high.z),
                         one(in.w, low.w, high.w)};
    *out = r;
    return out;
}

// Init clears the whole block, camera axes included, so the light is saved around it and the axes
// must be set again.
void S_EFFECT_DRAW_STATE::InitKeepingLight()
{
    const S_VECTOR4 direction = lightDirection;
    const S_VECTOR4 color = lightColor;
    Init();
    lightDirection = direction;
    lightColor = color;
}

void S_EFFECT_DRAW_STATE::Init()
{
    std::memset(this, 0, sizeof(*this));
    ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    nPackedTint = 0xFFFFFFFFu;
    nPackedLight = 0xFFFFFFFFu;
    pShaderStates = kEffectShaderStates;
}

void S_EFFECT_DRAW_STATE::UpdateLighting(const S_MATRIX44& v)
{
    const S_VECTOR4& l = lightDirection;
    // Only the 3x3 part of the view matrix is used: a direction turns with the camera but does not
    // move with it.
    viewLight.x = l.x * v.m[0][0] + l.y * v.m[1][0] + l.z * v.m[2][0];
    viewLight.y = l.x * v.m[0][1] + l.y * v.m[1][1] + l.z * v.m[2][1];
    viewLight.z = l.x * v.m[0][2] + l.y * v.m[1][2] + l.z * v.m[2][2];
    viewLight.w = l.w;

    nPackedAmbient = Pack(ambient.x * 255.0f, ambient.y * 255.0f, ambient.z * 255.0f, ambient.w * 255.0f);
    nPackedLight = Pack(lightColor.x * 255.0f, lightColor.y * 255.0f, lightColor.z * 255.0f, 255.0f);
    // The sum may exceed 1; ambient 1 plus light 0.5 gives 382.5, which the packing clamps to 255.
    nPackedTint = Pack((ambient.x + lightColor.x) * 255.0f, (ambient.y + lightColor.y) * 255.0f,
                       (ambient.z + lightColor.z) * 255.0f, 255.0f);

    // Light factors of the four billboard corners, whose normals bend outward from the view axis.
    const S_VECTOR4& vl = viewLight;
    // Each component is minus the dot product of the light's travel direction with a corner
    // normal; the first normal is (-0.707, 0.707, 0.6). Light travelling along -z gives 0.6 at all
    // four corners.
    S_VECTOR4 d = {kHalfRoot2 * vl.x - kHalfRoot2 * vl.y - 0.6f * vl.z,
                   kHalfRoot2 * vl.x + kHalfRoot2 * vl.y - 0.6f * vl.z,
                   -0.6f * vl.z - (kHalfRoot2 * vl.y + kHalfRoot2 * vl.x),
                   kHalfRoot2 * vl.y - kHalfRoot2 * vl.x - 0.6f * vl.z};
    // Corners turned away from the light get zero instead of darkening the ambient colour.
    Vec4Max(&d, d, S_VECTOR4{0.0f, 0.0f, 0.0f, 0.0f});
    const float dk[4] = {d.x, d.y, d.z, d.w};
    for (int k = 0; k < 4; ++k) {
        const float r = lightColor.x * dk[k], g = lightColor.y * dk[k], b = lightColor.z * dk[k];
        // With white light, ambient 0.5 and a factor of 0.6, the light byte is 153 while the sum
        // 1.1 is capped to 1 and gives 255.
        anCornerLights[k] = Pack(Min1(r) * 255.0f, Min1(g) * 255.0f, Min1(b) * 255.0f, 255.0f);
        anCornerColors[k] =
            Pack(Min1(ambient.x + r) * 255.0f, Min1(ambient.y + g) * 255.0f, Min1(ambient.z + b) * 255.0f, 255.0f);
    }

    const S_VECTOR4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    const S_VECTOR4 full = {255.0f, 255.0f, 255.0f, 255.0f};
    // Maps -1..1 to 0..255, so an axis component of 0 becomes 127.5 and packs as 127. The clamp
    // absorbs axes slightly longer than one.
    S_VECTOR4 right = {(cameraRight.x + 1.0f) * 127.5f, (cameraRight.y + 1.0f) * 127.5f,
                       (cameraRight.z + 1.0f) * 127.5f, 0.0f};
    S_VECTOR4 down = {(1.0f - cameraUp.x) * 127.5f, (1.0f - cameraUp.y) * 127.5f, (1.0f - cameraUp.z) * 127.5f, 0.0f};
    Vec4Clamp(&right, right, zero, full);
    Vec4Clamp(&down, down, zero, full);
    nPackedRight = Pack(right.x, right.y, right.z, 0.0f);
    nPackedDown = Pack(down.x, down.y, down.z, 0.0f);
}

} // namespace qel2
