#pragma once
// Property animators: effect-data records that change one property of a target object every
// frame (a float, a colour byte, a 4-vector or a 4x4 matrix) through curves, key sums, parameter
// streams or an inner animator they wrap. A kind word selects one row of five operations.
#include "EffectCurve.h"
#include "EffectExpression.h"

#include <cstdint>

namespace qel2 {

enum EPropertyAnimatorKind : int32_t {
    PA_CURVE, PA_CURVE_LIFE, PA_CURVE_SCALED, PA_CURVE_SCALED_LIFE, PA_EXPR, PA_KEY_SUM, PA_EXPR_RATE,
    PA_TO_BYTE, PA_TO_BYTE_2, PA_CURVE_PERIODIC, PA_CURVE_PERIODIC_LIFE, PA_CURVE_PERIODIC_SCALED,
    PA_CURVE_PERIODIC_SCALED_LIFE, PA_WRAP_ANGLE, PA_KEY_SUM_SCALED, PA_KEY_SUM_PERIODIC,
    PA_KEY_SUM_PERIODIC_SCALED, PA_EXPR_VECTOR, PA_EXPR_VECTOR_RATE, PA_EXPR_MATRIX, PA_EXPR_MATRIX_RATE,
    PA_MOVE_ALONG_X, PA_MOVE_ALONG_Y, PA_MOVE_ALONG_Z, PA_RELATIVE, PA_RELATIVE_VOLUME,
    PA_EXPR_LINEAR_FIELD, PA_FADE_BYTE, PA_POINTER, kPropertyAnimatorKindCount
};

// Record offsets.
constexpr uint32_t kAnimatorSource = 0x10;
constexpr uint32_t kAnimatorLife = 0x14;
constexpr uint32_t kAnimatorScale = 0x18;
constexpr uint32_t kAnimatorPeriod = 0x1C;
constexpr uint32_t kAnimatorCurve = 0x20;
constexpr uint32_t kAnimatorKeyScale = 0x14;
constexpr uint32_t kAnimatorKeyPeriod = 0x18;
constexpr uint32_t kAnimatorKeyCount = 0x1C;
constexpr uint32_t kAnimatorKeys = 0x20;
constexpr uint32_t kAnimatorStream = 0x1C;
constexpr uint32_t kAnimatorInner = 0x10;
constexpr uint32_t kAnimatorGroup = 0x10;
// Particle-group header fields kind 27 reads: the image link and the alpha entry of the
// property offset table; and the image's fade factor.
constexpr uint32_t kGroupImageLink = 24;
constexpr uint32_t kGroupAlphaEntry = 32 + 4 * 36;
constexpr uint32_t kImageFadeFactor = 52;
constexpr uint32_t kAnimatorMaxDepth = 8;

// What an animator may reach while it runs: the target's and the context's sizes (checked at
// load) and the memory records found through run-time offsets must lie in.
struct S_ANIMATOR_ENV {
    uint32_t targetSize = 0;
    uint32_t contextSize = 0;
    const S_EVAL_BOUNDS* bounds = nullptr;
    // Links the relative, volume and pointer kinds follow must stay inside the target itself
    // (its targetSize bytes) instead of reaching anywhere inside bounds: targets whose links the
    // load cannot check (particles, whose neighbours in the pool hold the pool's own links; field
    // records) keep them to themselves.
    bool linksInTarget = false;
};

struct S_PROPERTY_ANIMATOR {
    int32_t nHeader;   // +0x00 header word of the record (not read)
    int32_t nKind;     // +0x04 0..28
    int32_t nTarget;   // +0x08 byte offset of the property inside the target
    int32_t nActive;   // +0x0C 1 after ActivateOnce
    // kind fields from +0x10

    void Apply(uint8_t* p, uint8_t* q, float dt, const S_ANIMATOR_ENV& env);
    bool IsActive(const uint8_t* q, const S_ANIMATOR_ENV& env) const;
    void Activate();
    void Deactivate();
    // Kind 27 keeps a reference to the particle group (the group's header, 280 bytes).
    void Bind(uint8_t* group);

    static void ActivateOnce(S_PROPERTY_ANIMATOR* record);
};
static_assert(sizeof(S_PROPERTY_ANIMATOR) == 16, "common header");

// An animator made ready to run on many objects in turn, each its own target and context
// (particles): the record's fields are read and its offsets checked once, and a single-stage
// ramp over time or life runs inline with the same arithmetic as the curve's own.
// Plain fields without initialisers: an update keeps room for many on its stack and fills only
// those it uses (PrepareAnimatorSteps clears each one it prepares).
struct S_ANIMATOR_STEP {
    enum EMode : int32_t {
        kSkip,    // a curve whose target leaves the object: nothing is applied
        kRamp,    // single-stage ramp (CV_RAMP, CV_SMOOTH) over time (kind 0) or life (kind 1)
        kCurve,   // any other curve kind, from the fields read
        kApply    // every other family, through Apply
    };
    S_PROPERTY_ANIMATOR* record;
    int32_t mode;
    int32_t kind;
    int32_t target;
    int32_t source;
    int32_t lifeAt;
    int32_t scaleAt;
    float period;
    bool life;
    bool scaled;
    // A life ramp right after another life ramp over the same life field that the other does
    // not write: the reciprocal of the life that one computed still holds.
    bool reuseLife;
    // A ramp right after a ramp of the same curve over the same time (and life), neither of
    // which the other writes: its value is the one the other computed (a quad's width and
    // height often follow one curve).
    bool reuseValue;
    // A ramp whose time is the field the caller names when preparing (a particle's age), which
    // no step before it may write: the caller's own copy of that field is used.
    bool timeKnown;
    const S_CURVE* curve;
    S_CURVE ramp;   // kRamp: a copy of the curve's fields
};

// Makes n animators ready for objects described by env, in the order they are applied. timeAt is
// the offset of a field whose value the caller passes to each apply (-1: none).
void PrepareAnimatorSteps(S_PROPERTY_ANIMATOR* const* animators, int32_t n, const S_ANIMATOR_ENV& env,
                          S_ANIMATOR_STEP* steps, int32_t timeAt = -1);
// The kCurve and kApply modes.
void ApplyAnimatorStepRecord(const S_ANIMATOR_STEP& step, uint8_t* p, float dt, const S_ANIMATOR_ENV& env);

// Applies a prepared animator to the object p (its own context). lifeReciprocal and value carry
// the reciprocal of the life and the value of a ramp to the next ramp that may reuse them; time
// is the current value of the field named when preparing.
[[gnu::always_inline]] inline void ApplyAnimatorStep(const S_ANIMATOR_STEP& step, uint8_t* p, float dt,
                                                     const S_ANIMATOR_ENV& env, float& lifeReciprocal, float& value,
                                                     float time = 0.0f)
{
    if (step.mode == S_ANIMATOR_STEP::kRamp) {
        if (!step.reuseValue) {
            // Fields lie at 4-byte offsets inside the object (checked when prepared).
            float t = step.timeKnown ? time : *reinterpret_cast<const float*>(p + step.source);
            if (step.life) {
                if (!step.reuseLife)
                    lifeReciprocal = 1.0f / *reinterpret_cast<const float*>(p + step.lifeAt);
                t = t * lifeReciprocal;
            }
            value = CurveRamp(step.ramp, t);
        }
        *reinterpret_cast<float*>(p + step.target) = value;
    } else if (step.mode != S_ANIMATOR_STEP::kSkip) {
        ApplyAnimatorStepRecord(step, p, dt, env);
    }
}

// Key sums over keys {time, value}: a key counts when a <= time < b.
float AnimatorKeySum(const float* keys, int32_t n, float a, float b);
float AnimatorPeriodicKeySum(const float* keys, int32_t n, float period, float t, float dt);

// The bytes of a target that the run reads as links (a particle's pool links, its link entry,
// the slots kinds 24, 25 and 28 follow): no animator may write there, or a float it wrote would
// later be followed as an address.
struct S_TARGET_LINKS {
    static constexpr int32_t kMax = 16;
    int32_t nCount = 0;
    uint32_t anAt[kMax] = {};
    uint32_t anBytes[kMax] = {};
    // False when the list is full (the caller refuses the record).
    bool Add(int64_t at, uint32_t bytes);
    bool Touches(int64_t at, uint64_t bytes) const;
};

// Checks an animator at image + offset as Apply will use it with a target of targetSize bytes
// and a context of contextSize bytes: known kinds, offsets inside them, key counts and keys,
// streams, embedded curves and inner records (at most kAnimatorMaxDepth deep). With links, the
// slots the animator follows as links in the target join them, and a write that touches one is
// refused (check every animator of a target once to gather the slots, then again). Returns the
// record's size, 0 to refuse it.
uint32_t ValidatePropertyAnimator(const uint8_t* image, uint32_t imageSize, uint32_t offset, uint32_t targetSize,
                                  uint32_t contextSize, S_TARGET_LINKS* links = nullptr);

} // namespace qel2
