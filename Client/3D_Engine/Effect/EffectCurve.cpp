/*
 * Evaluates curve records and checks them before use. Evaluate and EvaluateScaled both go through
 * Eval, which picks the formula by the record's kind. For approach kinds the caller has to pass
 * the previous result back as cur, along with the time step that led to t, because the record
 * keeps no running value. IsActive tells from the time alone whether a curve still has some way to
 * go.
 */
#include "EffectCurve.h"

#include <cstring>

namespace qel2 {

namespace {

float Clamp01(float r) { return CurveClamp01(r); }
float Lin(float r) { return r; }
float Smooth(float r) { return CurveSmooth(r); }
// The division keeps the step from overshooting for any rate and step that are not negative. From
// 0 towards 10 with rate 2 and h 0.5, the result is 10 - 10 / 2 = 5.
float Approach(float cur, float target, float rate, float h) { return target + (cur - target) / (rate * h + 1.0f); }

bool IsSmoothFirst(int32_t kind) { return kind == CV_SMOOTH || kind == CV_SMOOTH_RAMP || kind == CV_SMOOTH_THEN_APPROACH || kind == CV_SMOOTH_SMOOTH; }
bool IsSmoothSecond(int32_t kind) { return kind == CV_RAMP_SMOOTH || kind == CV_SMOOTH_SMOOTH || kind == CV_APPROACH_THEN_SMOOTH; }

// The curve with its stored values (bases, amplitudes, start values, targets) times s.
float Eval(const S_CURVE& c, float cur, float t, float s, float dt)
{
    // The scale is not applied to cur, so cur must already be a scaled value.
    const float* p = c.p;
    const int32_t k = c.nKind;
    auto stage1 = [&](float r) { return IsSmoothFirst(k) ? Smooth(r) : Lin(r); };
    auto stage2 = [&](float r) { return IsSmoothSecond(k) ? Smooth(r) : Lin(r); };
    switch (k) {
    case CV_RAMP:
    // The stage runs while p[1] * t + p[0] goes from 0 to 1: with p[0] = -1 and p[1] = 0.5, from t
    // = 2 to t = 4.
    case CV_SMOOTH: return s * p[2] + s * p[3] * stage1(Clamp01(p[1] * t + p[0]));
    case CV_RAMP_RAMP:
    case CV_RAMP_SMOOTH:
    case CV_SMOOTH_RAMP:
    case CV_SMOOTH_SMOOTH:
        return s * p[4] + s * p[5] * stage1(Clamp01(p[1] * t + p[0])) + s * p[6] * stage2(Clamp01(p[3] * t + p[2]));
    default: break;
    }
    // Staged approaches.
    float a = cur;
    float h = dt;
    if (k == CV_APPROACH || k == CV_APPROACH_THEN_RAMP || k == CV_APPROACH_THEN_APPROACH || k == CV_APPROACH_THEN_SMOOTH) {
        // u is the time since the approach began. If the step reaches back to that moment, the
        // curve takes its start value and approaches only for u: with p[0] = 1, t = 1.1 and dt =
        // 0.25, h becomes 0.1.
        const float u = t - p[0];
        if (dt >= u) {
            a = s * (k == CV_APPROACH ? p[2] : p[4]);
            if (u <= 0.0f)
                return a;
            h = u;
        }
    }
    if (k == CV_RAMP_THEN_APPROACH || k == CV_SMOOTH_THEN_APPROACH) {
        // Up to p[2] the ramp value is returned. The step that crosses p[2] takes the ramp value
        // as the approach's starting point, and later steps go on from cur.
        const float u = t - p[2];
        if (dt >= u) {
            a = s * p[4] + s * p[5] * stage1(Clamp01(p[1] * t + p[0]));
            if (u <= 0.0f)
                return a;
            h = u;
        }
    }
    if (k == CV_APPROACH_THEN_APPROACH) {
        // Up to p[2] the value heads for p[5] at rate p[1]. After that the final switch steers it
        // to p[6] at rate p[3].
        const float w = t - p[2];
        if (h >= w) {
            a = Approach(a, s * p[5], p[1], h);
            if (w <= 0.0f)
                return a;
            h = w;
        }
    }
    switch (k) {
    case CV_APPROACH: return Approach(a, s * p[3], p[1], h);
    case CV_RAMP_THEN_APPROACH:
    case CV_SMOOTH_THEN_APPROACH:
    case CV_APPROACH_THEN_APPROACH: return Approach(a, s * p[6], p[3], h);
    case CV_APPROACH_THEN_RAMP:
    case CV_APPROACH_THEN_SMOOTH: {
        const float r = p[3] * t + p[2];
        // Until the ramp position rises above 0 the approach to p[5] goes on; from then on cur no
        // longer matters and the ramp starts at p[5] itself.
        if (r <= 0.0f)
            return Approach(a, s * p[5], p[1], h);
        const float m = r < 1.0f ? r : 1.0f;
        return s * p[5] + s * p[6] * (k == CV_APPROACH_THEN_RAMP ? Lin(m) : Smooth(m));
    }
    default: return cur;
    }
}

} // namespace

float S_CURVE::Evaluate(float cur, float t, float dt) const { return Eval(*this, cur, t, 1.0f, dt); }

float S_CURVE::EvaluateScaled(float cur, float t, float s, float dt) const { return Eval(*this, cur, t, s, dt); }

bool S_CURVE::IsActive(float t) const
{
    switch (nKind) {
    case CV_RAMP:
    case CV_SMOOTH: return p[1] * t + p[0] < 1.0f;
    // An approach has no exact end, so it counts as active for 8 / rate after its start: with p[0]
    // = 1 and p[1] = 2, until t = 5.
    case CV_APPROACH: return p[0] + 8.0f / p[1] > t;
    case CV_RAMP_THEN_APPROACH:
    case CV_APPROACH_THEN_APPROACH:
    case CV_SMOOTH_THEN_APPROACH: return p[2] + 8.0f / p[3] > t;
    case CV_RAMP_RAMP:
    case CV_RAMP_SMOOTH:
    case CV_APPROACH_THEN_RAMP:
    case CV_APPROACH_THEN_SMOOTH:
    case CV_SMOOTH_RAMP:
    case CV_SMOOTH_SMOOTH: return p[3] * t + p[2] < 1.0f;
    default: return false;
    }
}

// The kinds' own activate and deactivate do nothing; only the flag changes.
void S_CURVE::Activate(S_CURVE* record)
{
    if (record->nActive == 0)
        record->nActive = 1;
}

void S_CURVE::Deactivate(S_CURVE* record)
{
    if (record->nActive == 1)
        record->nActive = 0;
}

bool ValidateCurve(const uint8_t* image, uint32_t imageSize, uint32_t offset)
{
    // The sum is made in 64 bits so that a large offset cannot wrap round and pass.
    if (!image || (offset & 3u) || uint64_t(offset) + sizeof(S_CURVE) > imageSize)
        return false;
    int32_t kind;
    std::memcpy(&kind, image + offset + 4, 4);
    return kind >= 0 && kind < kCurveKindCount;
}

} // namespace qel2
