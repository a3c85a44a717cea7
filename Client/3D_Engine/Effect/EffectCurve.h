#pragma once
// Curves of effect data: a time value turned into a float by at most two stages of a clamped
// linear ramp, a clamped smoothstep ramp and an exponential approach (12 kinds). Ramp kinds are
// pure functions of time; approach kinds step the property's current value towards a target.
#include <cstdint>

namespace qel2 {

enum ECurveKind : int32_t {
    CV_RAMP,
    CV_APPROACH,
    CV_SMOOTH,
    CV_RAMP_RAMP,
    CV_RAMP_THEN_APPROACH,
    CV_RAMP_SMOOTH,
    CV_APPROACH_THEN_RAMP,
    CV_APPROACH_THEN_APPROACH,
    CV_APPROACH_THEN_SMOOTH,
    CV_SMOOTH_RAMP,
    CV_SMOOTH_THEN_APPROACH,
    CV_SMOOTH_SMOOTH,
    kCurveKindCount
};

struct S_CURVE {
    int32_t nHeader;    // +0x00 header word of the record (not read)
    int32_t nKind;      // +0x04 0..11
    int32_t nUnused;    // +0x08
    int32_t nActive;    // +0x0C 1 after Activate
    float p[7];         // +0x10 .. +0x28 parameters

    float Evaluate(float cur, float t, float dt) const;
    float EvaluateScaled(float cur, float t, float s, float dt) const;
    bool IsActive(float t) const;
    static void Activate(S_CURVE* record);
    static void Deactivate(S_CURVE* record);
};
static_assert(sizeof(S_CURVE) == 0x2C, "header and seven parameters");

// The two stage shapes of the ramp kinds, on a ramp position clamped to 0..1 (a NaN stays NaN).
inline float CurveClamp01(float r) { return r <= 0.0f ? 0.0f : (r >= 1.0f ? 1.0f : r); }
inline float CurveSmooth(float r) { return (3.0f - 2.0f * r) * r * r; }
// The single-stage ramp kinds (CV_RAMP, CV_SMOOTH) unscaled: base + amplitude x stage.
inline float CurveRamp(const S_CURVE& c, float t)
{
    const float x = CurveClamp01(c.p[1] * t + c.p[0]);
    return c.p[2] + c.p[3] * (c.nKind == CV_SMOOTH ? CurveSmooth(x) : x);
}

// Checks a curve record at image + offset: inside the image with a known kind.
bool ValidateCurve(const uint8_t* image, uint32_t imageSize, uint32_t offset);

} // namespace qel2
