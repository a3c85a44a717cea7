/*
 * Runs small records that each change a property of an object, found by byte offset, from a time
 * or other values read from a context. ValidatePropertyAnimator checks a record in its image and
 * gives its size, Activate readies what it needs, and Apply picks the routine for its family of
 * kinds. Wrapper kinds hold another record and convert or redirect what it writes. When the same
 * records run over many objects, PrepareAnimatorSteps reads their fields ahead and
 * ApplyAnimatorStepRecord runs the steps that are not simple ramps.
 */
#include "EffectPropertyAnimator.h"

#include "EffectCurve.h"
#include "EffectEmitterVolume.h"
#include "EffectMath.h"
#include "EffectNoise.h"
#include "EffectRef.h"
#include "EffectStreamWalk.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace qel2 {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;

// Kinds of one family share the record layout behind the common header and the routine that
// applies them.
enum EFamily { kCurve, kKeySum, kStream, kWrapper, kFade };

// Unknown kinds also land in kWrapper, so callers check the kind's range before they touch an
// inner record.
EFamily FamilyOf(int32_t kind)
{
    switch (kind) {
    case 0: case 1: case 2: case 3: case 9: case 10: case 11: case 12: return kCurve;
    case 5: case 14: case 15: case 16: return kKeySum;
    case 4: case 6: case 17: case 18: case 19: case 20: case 26: return kStream;
    case 27: return kFade;
    default: return kWrapper;
    }
}

// Bytes of the property a kind writes at its target offset (wrappers other than the byte and
// move kinds write nothing of their own; 24, 25 and 28 read a 4-byte slot there).
uint32_t TargetWidth(int32_t kind)
{
    switch (kind) {
    case 7: case 8: case 27: return 1;
    case 13: return 0;
    case 17: case 18: case 26: return 16;
    case 19: case 20: case 21: case 22: case 23: return 64;
    case 24: case 25: case 28: return 4;
    default: return 4;
    }
}

// The sum is made in 64 bits, so a large offset cannot wrap back into range. With size 16, four
// bytes fit at offset 12 but not at 13.
inline bool Fits(uint32_t size, int64_t offset, uint32_t bytes)
{
    return offset >= 0 && uint64_t(offset) + bytes <= size;
}
// Copies through memcpy, so the offset need not be aligned.
inline float GetF(const uint8_t* p, uint32_t o)
{
    float f;
    std::memcpy(&f, p + o, 4);
    return f;
}
inline void PutF(uint8_t* p, uint32_t o, float f) { std::memcpy(p + o, &f, 4); }
inline int32_t GetI(const uint8_t* p, uint32_t o)
{
    int32_t v;
    std::memcpy(&v, p + o, 4);
    return v;
}

// Brings t into one period, for negative times too: with period 1, 2.5 gives 0.5 and -0.25 gives
// 0.75.
float Wrap(float t, float period) { return t - std::floor(t / period) * period; }

// A typed view of a record's raw bytes. The curve, inner record, stream and keys are alternative
// contents behind the header, so an accessor is meaningful only for kinds of its family.
struct SRecord {
    S_PROPERTY_ANIMATOR* r;
    uint8_t* Bytes() const { return reinterpret_cast<uint8_t*>(r); }
    float F(uint32_t o) const { return GetF(Bytes(), o); }
    int32_t I(uint32_t o) const { return GetI(Bytes(), o); }
    S_CURVE* Curve() const { return reinterpret_cast<S_CURVE*>(Bytes() + kAnimatorCurve); }
    S_PROPERTY_ANIMATOR* Inner() const { return reinterpret_cast<S_PROPERTY_ANIMATOR*>(Bytes() + kAnimatorInner); }
    const uint32_t* Stream() const { return reinterpret_cast<const uint32_t*>(Bytes() + kAnimatorStream); }
    const float* Keys() const { return reinterpret_cast<const float*>(Bytes() + kAnimatorKeys); }
};

// A float the record reads from an object by offset, 0 when the offset leaves the object.
float ReadFloat(const uint8_t* obj, uint32_t size, int32_t offset)
{
    return Fits(size, offset, 4) ? GetF(obj, uint32_t(offset)) : 0.0f;
}

// A curve animator's fields, read once for any number of targets. False when the target offset
// leaves the target: nothing is applied then.
bool PrepareCurve(SRecord rec, const S_ANIMATOR_ENV& env, S_ANIMATOR_STEP* a)
{
    a->record = rec.r;
    a->kind = rec.r->nKind;
    a->target = rec.r->nTarget;
    if (!Fits(env.targetSize, a->target, 4))
        return false;
    a->curve = rec.Curve();
    a->source = rec.I(kAnimatorSource);
    // Life kinds run on the fraction of life passed instead of seconds; scaled kinds multiply the
    // curve's result by a second property of the target.
    a->life = a->kind == 1 || a->kind == 3 || a->kind == 10 || a->kind == 12;
    a->scaled = a->kind == 2 || a->kind == 3 || a->kind == 11 || a->kind == 12;
    a->lifeAt = rec.I(kAnimatorLife);
    a->scaleAt = rec.I(kAnimatorScale);
    a->period = rec.F(kAnimatorPeriod);
    return true;
}

// Time comes from the context q, while life and scale come from the target p. They are all read
// before the result is stored, so a curve may write a field that it also reads.
void ApplyPreparedCurve(const S_ANIMATOR_STEP& a, uint8_t* p, const uint8_t* q, float dt, const S_ANIMATOR_ENV& env)
{
    const int32_t kind = a.kind;
    const int32_t target = a.target;
    const S_CURVE& c = *a.curve;
    float cur = GetF(p, uint32_t(target));
    const float t = ReadFloat(q, env.contextSize, a.source);
    // The reciprocal turns seconds into a fraction of life, for the time and the step alike: with
    // life 2, t = 0.5 becomes 0.25 and dt = 0.01 becomes 0.005.
    const float r = a.life ? 1.0f / ReadFloat(p, env.targetSize, a.lifeAt) : 1.0f;
    const float s = a.scaled ? ReadFloat(p, env.targetSize, a.scaleAt) : 1.0f;
    const float period = a.period;
    switch (kind) {
    case 0: cur = c.Evaluate(cur, t, dt); break;
    case 1: cur = c.Evaluate(cur, t * r, dt * r); break;
    case 2: cur = c.EvaluateScaled(cur, t, s, dt); break;
    case 3: cur = c.EvaluateScaled(cur, t * r, s, dt * r); break;
    case 9: cur = c.Evaluate(cur, Wrap(t, period), dt); break;
    case 10: cur = c.Evaluate(cur, Wrap(t * r, period), dt * r); break;
    // The current value is divided by the scale before the curve sees it and multiplied back
    // afterwards, so the curve works in its own unscaled units.
    case 11: cur = s * c.Evaluate(cur / s, Wrap(t, period), dt); break;
    case 12: cur = s * c.Evaluate(cur / s, Wrap(t * r, period), dt * r); break;
    default: return;
    }
    PutF(p, uint32_t(target), cur);
}

void ApplyCurve(SRecord rec, uint8_t* p, const uint8_t* q, float dt, const S_ANIMATOR_ENV& env)
{
    S_ANIMATOR_STEP a;
    if (PrepareCurve(rec, env, &a))
        ApplyPreparedCurve(a, p, q, dt, env);
}

// Replaces the target with the sum of the keys that fall inside this step; it does not add to the
// old value. A step that passes no key therefore writes 0. Kinds 15 and 16 repeat the keys with a
// period, and 14 and 16 multiply the sum by a property of the target.
void ApplyKeySum(SRecord rec, uint8_t* p, const uint8_t* q, float dt, const S_ANIMATOR_ENV& env)
{
    const int32_t kind = rec.r->nKind;
    const int32_t target = rec.r->nTarget;
    if (!Fits(env.targetSize, target, 4))
        return;
    const float t = ReadFloat(q, env.contextSize, rec.I(kAnimatorSource));
    const int32_t n = rec.I(kAnimatorKeyCount);
    const float period = rec.F(kAnimatorKeyPeriod);
    const float sum = kind == 5 || kind == 14 ? AnimatorKeySum(rec.Keys(), n, t, t + dt)
                                              : AnimatorPeriodicKeySum(rec.Keys(), n, period, t, dt);
    const float s = kind == 14 || kind == 16 ? ReadFloat(p, env.targetSize, rec.I(kAnimatorKeyScale)) : 1.0f;
    PutF(p, uint32_t(target), kind == 14 || kind == 16 ? s * sum : sum);
}

// Evaluates the record's stream against the context and either stores the result (4, 17, 19) or
// uses it as a rate over dt (6, 18, 20, 26). Vectors and matrices pass through locals, so the
// target needs no particular alignment.
void ApplyStream(SRecord rec, uint8_t* p, uint8_t* q, float dt, const S_ANIMATOR_ENV& env)
{
    const int32_t kind = rec.r->nKind;
    const int32_t target = rec.r->nTarget;
    if (!Fits(env.targetSize, target, TargetWidth(kind)))
        return;
    uint8_t* dst = p + target;
    const S_EVAL_CONTEXT ctx{q, env.contextSize, env.bounds};
    switch (kind) {
    case 4: PutF(dst, 0, EvaluateFloat(rec.Stream(), ctx)); break;
    case 6: PutF(dst, 0, GetF(dst, 0) + EvaluateFloat(rec.Stream(), ctx) * dt); break;
    case 17:
    case 19: {
        // The target is the buffer; a reference result is not copied, so the target keeps its value.
        if (kind == 17) {
            S_VECTOR4 v;
            std::memcpy(&v, dst, 16);
            EvaluateVector(rec.Stream(), ctx, &v);
            std::memcpy(dst, &v, 16);
        } else {
            S_MATRIX44 m;
            std::memcpy(&m, dst, 64);
            EvaluateMatrix(rec.Stream(), ctx, &m);
            std::memcpy(dst, &m, 64);
        }
        break;
    }
    case 18: {
        // Starts at zero so that a stream which leaves the buffer unwritten adds nothing.
        S_VECTOR4 b = {0, 0, 0, 0}, v;
        EvaluateVector(rec.Stream(), ctx, &b);
        std::memcpy(&v, dst, 16);
        v = {v.x + b.x * dt, v.y + b.y * dt, v.z + b.z * dt, v.w + b.w * dt};
        std::memcpy(dst, &v, 16);
        break;
    }
    case 20: {
        S_MATRIX44 m = {}, t;
        EvaluateMatrix(rec.Stream(), ctx, &m);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                m.m[i][j] *= dt;
        // Forms the identity plus dt times the rate matrix, a first-order step. The corner is set
        // to 1, not added to, so whatever the stream gave there is dropped. A zero rate leaves the
        // identity and the target stays as it was.
        m.m[0][0] += 1.0f, m.m[1][1] += 1.0f, m.m[2][2] += 1.0f, m.m[3][3] = 1.0f;
        std::memcpy(&t, dst, 64);
        // target first, then M'.
        MatrixMultiply(&t, m, t);
        std::memcpy(dst, &t, 64);
        break;
    }
    case 26: {
        S_MATRIX44 m = {};
        EvaluateMatrix(rec.Stream(), ctx, &m);
        // With the corner at zero, w does not feed its own rate, though it still carries the
        // fourth row into x, y and z.
        m.m[3][3] = 0.0f;
        S_VECTOR4 v;
        std::memcpy(&v, dst, 16);
        const float a[4] = {v.x, v.y, v.z, v.w};
        float r[4];
        // Row vector times matrix. The whole rate is worked out from the old vector before any
        // component changes.
        for (int j = 0; j < 4; ++j)
            r[j] = a[0] * m.m[0][j] + a[1] * m.m[1][j] + a[2] * m.m[2][j] + a[3] * m.m[3][j];
        v = {v.x + dt * r[0], v.y + dt * r[1], v.z + dt * r[2], v.w + dt * r[3]};
        std::memcpy(dst, &v, 16);
        break;
    }
    default: break;
    }
}

// The group slot is written only by Bind, with the group that binds the record (the load refuses
// a record that arrives with one), and that group's image link was checked at load to reach the
// image's fade factor: the group and the image are followed without memory bounds. Bounds, when
// the caller gives them, must still hold both.
void ApplyFade(SRecord rec, uint8_t* p, const S_ANIMATOR_ENV& env)
{
    const int32_t target = rec.r->nTarget;
    const uint8_t* group = RefGet<const uint8_t>(*reinterpret_cast<const int32_t*>(rec.Bytes() + kAnimatorGroup));
    if (!group || !Fits(env.targetSize, target, 1) ||
        (env.bounds && env.bounds->Available(group) < kGroupAlphaEntry + 4))
        return;
    const int32_t alphaAt = GetI(group, kGroupAlphaEntry);
    // The link is relative to its own address, and 0 means no image. The address is formed before
    // that test but read only after it.
    const uint8_t* image = group + kGroupImageLink + GetI(group, kGroupImageLink);
    if (!Fits(env.targetSize, alphaAt, 4) || GetI(group, kGroupImageLink) == 0 ||
        (env.bounds && env.bounds->Available(image) < kImageFadeFactor + 4))
        return;
    // The group names the offset of the object's alpha, which is multiplied by the image's fade
    // factor. Alpha 0.5 and fade 0.5 give 63.75, stored as 63.
    const float ag = GetF(p, uint32_t(alphaAt)) * GetF(image, kImageFadeFactor);
    p[target] = static_cast<uint8_t>(static_cast<uint32_t>(TruncateToInt(255.0f * ag)));
}

// Runs the inner record and then works on its result, or runs it on another object. Kinds 7 and 8
// copy the inner float into a byte, 13 wraps it as an angle, 21 to 23 move a matrix by its change,
// and 24, 25 and 28 follow a link in the target first.
void ApplyWrapper(SRecord rec, uint8_t* p, uint8_t* q, float dt, const S_ANIMATOR_ENV& env)
{
    const int32_t kind = rec.r->nKind;
    const int32_t target = rec.r->nTarget;
    S_PROPERTY_ANIMATOR* inner = rec.Inner();
    const int32_t innerTarget = inner->nTarget;
    switch (kind) {
    case 7:
    case 8:
        inner->Apply(p, q, dt, env);
        // The inner float in 0..1 becomes 0..255, truncated: 0.5 gives 127. The float keeps its
        // value, so the inner record can continue from it in the next step.
        if (Fits(env.targetSize, target, 1) && Fits(env.targetSize, innerTarget, 4))
            p[target] = static_cast<uint8_t>(static_cast<uint32_t>(TruncateToInt(GetF(p, uint32_t(innerTarget)) * 255.0f)));
        break;
    case 13: {
        inner->Apply(p, q, dt, env);
        if (!Fits(env.targetSize, innerTarget, 4))
            break;
        // Adding half a turn before taking the fraction and removing pi afterwards brings the
        // angle into -pi..pi. An angle of 4 gives a = 1.1366, fraction 0.1366 and a result of
        // -2.283, which is 4 - 2 pi.
        const float a = GetF(p, uint32_t(innerTarget)) / kTwoPi + 0.5f;
        PutF(p, uint32_t(innerTarget), (a - std::floor(a)) * kTwoPi - kPi);
        break;
    }
    case 21:
    case 22:
    case 23: {
        // The inner record still runs when the matrix or its float cannot be reached; only the
        // move is left out.
        if (!Fits(env.targetSize, target, 64) || !Fits(env.targetSize, innerTarget, 4)) {
            inner->Apply(p, q, dt, env);
            break;
        }
        // Only the change made by the inner record moves the matrix, so translation set by others
        // is kept.
        const float before = GetF(p, uint32_t(innerTarget));
        inner->Apply(p, q, dt, env);
        const float d = GetF(p, uint32_t(innerTarget)) - before;
        float* m = reinterpret_cast<float*>(p + target);
        float row[4], trans[4];
        // Kind 21, 22 or 23 picks row 0, 1 or 2, the matrix's own axis, and the fourth row is the
        // translation. With kind 22 and a float going from 1.0 to 1.5, half of row 1 is added.
        std::memcpy(row, m + 4 * (kind - 21), 16);
        std::memcpy(trans, m + 12, 16);
        for (int i = 0; i < 4; ++i)
            trans[i] += d * row[i];
        std::memcpy(m + 12, trans, 16);
        break;
    }
    case 24:
    case 25:
    case 28: {
        // A link can be followed only when there is a way to bound the object behind it: the
        // caller's memory bounds, or its word that links stay inside the target.
        if (!Fits(env.targetSize, target, 4) || (!env.bounds && !env.linksInTarget))
            break;
        const int32_t slot = GetI(p, uint32_t(target));
        if (slot == 0)
            break;
        // The slot holds a distance from its own position, with 0 for no object. Target 64 and
        // slot 32 lead to offset 96.
        const int64_t at = int64_t(target) + slot;
        if (env.linksInTarget && (at < 0 || at >= int64_t(env.targetSize)))
            break;
        uint8_t* b = p + at;
        S_ANIMATOR_ENV inEnv = env;
        // The inner record's offsets count from the linked object, so it gets the size that is
        // left from there: 160 when the target has 256 bytes and the object starts at 96. The
        // context q stays the same.
        inEnv.targetSize = env.linksInTarget ? env.targetSize - uint32_t(at) : env.bounds->Available(b);
        if (inEnv.targetSize == 0)
            break;
        if (kind != 25) {
            inner->Apply(b, q, dt, inEnv);
            break;
        }
        // A volume: the inner animator changes its placement or its parameters (never the size,
        // kind and row words before them), and the derived values are worked out again.
        if (inEnv.targetSize < kEmitterVolumeHeaderSize || (reinterpret_cast<uintptr_t>(b) & 3u) != 0)
            break;
        S_EMITTER_VOLUME* v = reinterpret_cast<S_EMITTER_VOLUME*>(b);
        // The header plus one float for each parameter of this volume kind.
        const uint32_t end = kEmitterVolumeHeaderSize + 4u * uint32_t(EmitterVolumeParamCount(v->nKind));
        // Wrapper kinds are refused inside a volume because they write through a further inner
        // record, whose target the test on inner->nTarget does not cover.
        if (v->nKind < 0 || v->nKind >= kEmitterVolumeKindCount || inEnv.targetSize < end ||
            inner->nTarget < int32_t(offsetof(S_EMITTER_VOLUME, matrix)) || FamilyOf(inner->nKind) == kWrapper)
            break;
        // Narrowed to the volume itself, so the inner record's range checks stop it at the last
        // parameter.
        inEnv.targetSize = end;
        inner->Apply(b, q, dt, inEnv);
        v->Precompute();
        break;
    }
    default: break;
    }
}

} // namespace

// Sums the values of (time, value) pairs with a <= time < b. The half-open range counts a key once
// when one step ends where the next begins. Keys must be in ascending time, since the loop stops
// at the first one at or past b.
float AnimatorKeySum(const float* keys, int32_t n, float a, float b)
{
    float sum = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        const float time = keys[2 * i];
        if (!(time < b))
            break;
        if (time >= a)
            sum += keys[2 * i + 1];
    }
    return sum;
}

// A step that crosses the end of the period is split in two. With period 1, t = 2.95 and dt = 0.1,
// u is 0.95 and e is 1.05, so the keys from 0.95 onward and those from 0 up to 0.05 are summed.
float AnimatorPeriodicKeySum(const float* keys, int32_t n, float period, float t, float dt)
{
    const float u = Wrap(t, period);
    const float e = u + dt;
    float sum = AnimatorKeySum(keys, n, u, e);
    if (e > period)
        sum += AnimatorKeySum(keys, n, 0.0f, e - period);
    return sum;
}

// p is the object written and q the one the time and stream inputs come from; they may be the
// same. A kind outside the known range does nothing.
void S_PROPERTY_ANIMATOR::Apply(uint8_t* p, uint8_t* q, float dt, const S_ANIMATOR_ENV& env)
{
    SRecord rec{this};
    switch (FamilyOf(nKind)) {
    case kCurve: ApplyCurve(rec, p, q, dt, env); break;
    case kKeySum: ApplyKeySum(rec, p, q, dt, env); break;
    case kStream: ApplyStream(rec, p, q, dt, env); break;
    case kFade: ApplyFade(rec, p, env); break;
    case kWrapper:
        if (nKind >= 0 && nKind < kPropertyAnimatorKindCount)
            ApplyWrapper(rec, p, q, dt, env);
        break;
    }
}

// Sorts records into four modes: kSkip for a curve whose target does not fit, kRamp for simple
// ramps the caller can work out itself, kCurve for other curves and kApply for the rest. Overlap
// tests compare target and source offsets directly, so the steps are meant for one object serving
// as both target and context, as in ApplyAnimatorStepRecord. The order of the steps matters to the
// reuse flags.
void PrepareAnimatorSteps(S_PROPERTY_ANIMATOR* const* animators, int32_t n, const S_ANIMATOR_ENV& env,
                          S_ANIMATOR_STEP* steps, int32_t timeAt)
{
    // Whether the caller's copy of the field at timeAt still holds: no step so far may write it.
    bool timeHolds = timeAt >= 0;
    for (int32_t i = 0; i < n; ++i) {
        S_ANIMATOR_STEP& a = steps[i];
        a = S_ANIMATOR_STEP();
        a.record = animators[i];
        if (FamilyOf(a.record->nKind) != kCurve) {
            a.mode = S_ANIMATOR_STEP::kApply;
            // Other families can write more than four bytes or elsewhere than their own target, so
            // the time field is taken as changed from here on.
            timeHolds = false;
            continue;
        }
        if (!PrepareCurve(SRecord{a.record}, env, &a)) {
            a.mode = S_ANIMATOR_STEP::kSkip;
            continue;
        }
        // A single-stage ramp over time or life is a pure function of the object's time: its
        // fields are copied and its offsets checked here.
        const int32_t curve = a.curve->nKind;
        auto aligned = [](int32_t at) { return (at & 3) == 0; };
        // With the offsets checked for range and alignment here, a ramp's fields can be read
        // directly for each object.
        if ((a.kind == 0 || a.kind == 1) && (curve == CV_RAMP || curve == CV_SMOOTH) &&
            Fits(env.contextSize, a.source, 4) && (!a.life || Fits(env.targetSize, a.lifeAt, 4)) &&
            aligned(a.target) && aligned(a.source) && (!a.life || aligned(a.lifeAt))) {
            a.mode = S_ANIMATOR_STEP::kRamp;
            a.ramp = *a.curve;
            const S_ANIMATOR_STEP* before = i > 0 ? &steps[i - 1] : nullptr;
            if (before && before->mode == S_ANIMATOR_STEP::kRamp) {
                // The step before wrote 4 bytes at its target: what it read must lie apart.
                auto written = [&](int32_t at) {
                    // Two 4-byte ranges overlap when each starts before the other ends: a write at
                    // 8 touches a read at 8 or 11 but not at 12.
                    return int64_t(before->target) < int64_t(at) + 4 && int64_t(at) < int64_t(before->target) + 4;
                };
                const bool sameLife = a.life && before->life && before->lifeAt == a.lifeAt && !written(a.lifeAt);
                a.reuseLife = sameLife;
                // The curve result can be taken over when the previous ramp had the same time
                // source, life and shape and did not overwrite the source. Only the targets then
                // differ.
                a.reuseValue = before->life == a.life && (!a.life || sameLife) && before->source == a.source &&
                               !written(a.source) && std::memcmp(a.curve->p, before->ramp.p, sizeof(a.curve->p)) == 0 &&
                               a.curve->nKind == before->ramp.nKind;
            }
            // Decided before this step's own write is counted, because a step reads its time
            // before it stores its result.
            a.timeKnown = timeHolds && a.source == timeAt;
            timeHolds = timeHolds && !(int64_t(a.target) < int64_t(timeAt) + 4 && int64_t(timeAt) < int64_t(a.target) + 4);
        } else {
            a.mode = S_ANIMATOR_STEP::kCurve;
        }
        // Any other curve writes only its 4-byte target.
        if (a.mode == S_ANIMATOR_STEP::kCurve)
            timeHolds = timeHolds && !(int64_t(a.target) < int64_t(timeAt) + 4 && int64_t(timeAt) < int64_t(a.target) + 4);
    }
}

// Ramp and skip steps do nothing here; the caller has to evaluate the ramps.
void ApplyAnimatorStepRecord(const S_ANIMATOR_STEP& step, uint8_t* p, float dt, const S_ANIMATOR_ENV& env)
{
    if (step.mode == S_ANIMATOR_STEP::kCurve)
        ApplyPreparedCurve(step, p, p, dt, env);
    else if (step.mode == S_ANIMATOR_STEP::kApply)
        step.record->Apply(p, p, dt, env);
}

// Tells whether the record can still have an effect at the context's time. Unperiodic key sums end
// after their last key: with that key at 1.0 they are active at t = 1.0 but not at 1.01. Wrappers
// answer for their inner record, the fade kind is never active, and the remaining known kinds
// always are.
bool S_PROPERTY_ANIMATOR::IsActive(const uint8_t* q, const S_ANIMATOR_ENV& env) const
{
    SRecord rec{const_cast<S_PROPERTY_ANIMATOR*>(this)};
    const float t = ReadFloat(q, env.contextSize, rec.I(kAnimatorSource));
    switch (nKind) {
    case 0: case 1: case 2: case 3: return rec.Curve()->IsActive(t);
    case 5:
    case 14: {
        const int32_t n = rec.I(kAnimatorKeyCount);
        return n >= 1 && !(rec.Keys()[2 * (n - 1)] < t);
    }
    case 27: return false;
    case 7: case 8: case 13: case 21: case 22: case 23: case 24: case 25: case 28: return rec.Inner()->IsActive(q, env);
    default: return nKind >= 0 && nKind < kPropertyAnimatorKindCount;
    }
}

void S_PROPERTY_ANIMATOR::Activate()
{
    SRecord rec{this};
    switch (FamilyOf(nKind)) {
    case kCurve: S_CURVE::Activate(rec.Curve()); break;
    // The noise functions read their table unchecked, so it is filled before a stream is first
    // evaluated.
    case kStream: EnsureNoiseTable(); break;
    case kWrapper:
        if (nKind >= 0 && nKind < kPropertyAnimatorKindCount)
            ActivateOnce(rec.Inner());
        break;
    default: break;
    }
}

// Leaves the record's own nActive to the caller, just as the wrapper case clears the flag of its
// inner record here.
void S_PROPERTY_ANIMATOR::Deactivate()
{
    SRecord rec{this};
    switch (FamilyOf(nKind)) {
    case kCurve: S_CURVE::Deactivate(rec.Curve()); break;
    case kWrapper:
        if (nKind >= 0 && nKind < kPropertyAnimatorKindCount && rec.Inner()->nActive != 0) {
            rec.Inner()->Deactivate();
            rec.Inner()->nActive = 0;
        }
        break;
    default: break;
    }
}

// Stores the group as a self-relative reference for ApplyFade to follow; other kinds ignore the
// call.
void S_PROPERTY_ANIMATOR::Bind(uint8_t* group)
{
    if (nKind == PA_FADE_BYTE)
        RefSet(*reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(this) + kAnimatorGroup), group);
}

// nActive is a flag and not a count, so repeated activations are undone by one deactivation.
void S_PROPERTY_ANIMATOR::ActivateOnce(S_PROPERTY_ANIMATOR* record)
{
    if (record->nActive != 0)
        return;
    record->nActive = 1;
    record->Activate();
}

namespace {

// Checks one record and, for wrappers, the records nested in it. Returns the bytes the record
// takes including its nested part, or 0 to refuse it. The depth limit bounds the recursion.
uint32_t Validate(const uint8_t* image, uint32_t imageSize, uint32_t offset, uint32_t target, uint32_t context,
                  uint32_t depth, S_TARGET_LINKS* links)
{
    if (depth >= kAnimatorMaxDepth || (offset & 3u) || uint64_t(offset) + 16 > imageSize)
        return 0;
    const uint8_t* r = image + offset;
    const int32_t kind = GetI(r, 4);
    if (kind < 0 || kind >= kPropertyAnimatorKindCount)
        return 0;
    const int32_t t = GetI(r, 8);
    // Behind a link the object's size is not known at load, so target offsets pass here and are
    // left to the range checks in Apply.
    const bool unknownTarget = target == kEvalUnknownContext;
    auto targetOk = [&](int32_t o, uint32_t bytes) { return unknownTarget || Fits(target, o, bytes); };
    // A property the animator writes: inside the target and on no byte the run follows as a link.
    auto writable = [&](int32_t o, uint32_t bytes) {
        // A write over a followed link would change which object another record reaches, so such a
        // target is refused.
        return targetOk(o, bytes) && (unknownTarget || !links || !links->Touches(o, bytes));
    };
    auto has = [&](uint64_t bytes) { return uint64_t(offset) + bytes <= imageSize; };
    // Kinds 24, 25 and 28 follow their target slot as a link; the others write their width there.
    const bool slot = kind == 24 || kind == 25 || kind == 28;
    const uint32_t width = TargetWidth(kind);
    if (width && kind != 13 && !(slot ? targetOk(t, width) : writable(t, width)))
        return 0;
    if (slot && !unknownTarget && links && !links->Add(t, width))
        return 0;
    switch (FamilyOf(kind)) {
    case kCurve: {
        if (!has(kAnimatorCurve + sizeof(S_CURVE)) || !Fits(context, GetI(r, kAnimatorSource), 4))
            return 0;
        if ((kind == 1 || kind == 3 || kind == 10 || kind == 12) && !targetOk(GetI(r, kAnimatorLife), 4))
            return 0;
        if ((kind == 2 || kind == 3 || kind == 11 || kind == 12) && !targetOk(GetI(r, kAnimatorScale), 4))
            return 0;
        if (!ValidateCurve(image, imageSize, offset + kAnimatorCurve))
            return 0;
        return kAnimatorCurve + sizeof(S_CURVE);
    }
    case kKeySum: {
        if (!has(kAnimatorKeys) || !Fits(context, GetI(r, kAnimatorSource), 4))
            return 0;
        if ((kind == 14 || kind == 16) && !targetOk(GetI(r, kAnimatorKeyScale), 4))
            return 0;
        const int32_t n = GetI(r, kAnimatorKeyCount);
        // A key takes 8 bytes, time and value, so three keys need 24 behind the key offset. The
        // 64-bit product keeps a huge count from wrapping past the test.
        if (n < 1 || !has(kAnimatorKeys + 8ull * uint32_t(n)))
            return 0;
        return kAnimatorKeys + 8 * uint32_t(n);
    }
    case kStream: {
        const EEvalType type = kind == 4 || kind == 6 ? EEvalType::Float
                               : kind == 17 || kind == 18 ? EEvalType::Vector : EEvalType::Matrix;
        const uint32_t words = ValidateEffectStream(image, imageSize, offset + kAnimatorStream, type, context);
        return words ? kAnimatorStream + 4 * words : 0;
    }
    // The group slot is a run-time word that only Bind writes: it must arrive empty.
    case kFade: return has(kAnimatorGroup + 4) && GetI(r, kAnimatorGroup) == 0 ? kAnimatorGroup + 4 : 0;
    case kWrapper: {
        const bool elsewhere = kind == 24 || kind == 25 || kind == 28;
        // An inner record of a plain wrapper writes into the same target, while one behind a link
        // writes into another object of unknown size.
        const uint32_t inner = Validate(image, imageSize, offset + kAnimatorInner,
                                        elsewhere ? kEvalUnknownContext : target, context, depth + 1, links);
        if (!inner)
            return 0;
        const int32_t innerTarget = GetI(r, kAnimatorInner + 8);
        // The inner check covered only the width that the inner kind writes, which can be one
        // byte. These wrappers read a whole float there, and kind 13 writes it back, so all four
        // bytes are checked.
        if ((kind == 7 || kind == 8 || kind == 13 || (kind >= 21 && kind <= 23)) && !writable(innerTarget, 4))
            return 0;
        return kAnimatorInner + inner;
    }
    }
    return 0;
}

} // namespace

uint32_t ValidatePropertyAnimator(const uint8_t* image, uint32_t imageSize, uint32_t offset, uint32_t targetSize,
                                  uint32_t contextSize, S_TARGET_LINKS* links)
{
    if (!image)
        return 0;
    return Validate(image, imageSize, offset, targetSize, contextSize, 0, links);
}

// A link that is already listed succeeds without taking another entry, so several records may
// share one. A negative offset or a full list fails, and Validate then refuses the record.
bool S_TARGET_LINKS::Add(int64_t at, uint32_t bytes)
{
    for (int32_t i = 0; i < nCount; ++i)
        if (int64_t(anAt[i]) == at && anBytes[i] == bytes)
            return true;
    if (at < 0 || nCount >= kMax)
        return false;
    anAt[nCount] = uint32_t(at);
    anBytes[nCount] = bytes;
    ++nCount;
    return true;
}

// With a link at 16..19, a write of 8 bytes at 12 touches it and a write of 4 bytes at 12 does
// not.
bool S_TARGET_LINKS::Touches(int64_t at, uint64_t bytes) const
{
    for (int32_t i = 0; i < nCount; ++i)
        if (at < int64_t(anAt[i]) + int64_t(anBytes[i]) && int64_t(anAt[i]) < at + int64_t(bytes))
            return true;
    return false;
}

} // namespace qel2
