/*
 * Turns a generator record's rate, or a burst record, into single particles: a point, a spawn
 * frame and an age for each, handed to the emitters the record links. Update applies the
 * animators, works out a fractional count and passes it to Emit, which samples the volume per
 * particle and goes through EmitAll, EmitFrame and EmitFrom. The record is used in place inside
 * its image, and volume, tables, emitters and animators are reached through links, so
 * ValidateParticleGenerator has to accept the image before the other functions follow them.
 * PreUpdate renews the attachment frame whose inverse and velocity the emission reads, so it
 * belongs ahead of Update in a step.
 */
#include "ParticleGenerator.h"

#include "ParticleEmitter.h"
#include "ParticleGroup.h"
#include "ParticleMath.h"
#include "ParticleProgram.h"
#include "ParticleSystem.h"

#include "Client/3D_Engine/Effect/EffectEmitterVolume.h"
#include "Client/3D_Engine/Effect/EffectMath.h"
#include "Client/3D_Engine/Effect/EffectPropertyAnimator.h"
#include "Client/3D_Engine/Effect/EffectRecordSpans.h"
#include "Client/3D_Engine/Effect/EffectRef.h"
#include "Client/3D_Engine/Effect/EffectValue.h"
#include "Client/3D_Engine/Scene/EngineMath.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace qel2 {

namespace {

// Mostly compared with squared lengths, so as a distance it is about 0.00345.
constexpr float kTiny = 1.1920929e-5f;
constexpr float kSmall = 0.0011920929f;
// Cosine of about 2.8 degrees: closer to the Y axis than that, a cross product with Y is too short
// to give a dependable direction.
constexpr float kNearlyParallel = 0.9988079f;
constexpr uint32_t kMaxGeneratorAnimators = 64;

// Offsets of the current values of ids 3 .. 12.
constexpr uint32_t kValueOffsets[10] = {24, 16, 12, 20, 28, 32, 36, 40, 44, 48};
// The ten initial values follow the ten current ones, 10 * 4 bytes further on.
constexpr uint32_t kInitialShift = 40;
// Byte offset of the current value with id 8, which EmitFrom copies to each emitter.
constexpr uint32_t kEmissionMultiplier = 32;

uint8_t* Bytes(S_PARTICLE_GENERATOR* g) { return reinterpret_cast<uint8_t*>(g); }

const S_PARTICLE_SYSTEM* Image(S_PARTICLE_GENERATOR* g) { return RefGet<const S_PARTICLE_SYSTEM>(g->nImage); }

// The generator animates itself; links its animators follow reach the owning element's memory
// (none without an image link or an owner).
S_ANIMATOR_ENV Env(S_PARTICLE_GENERATOR* g)
{
    S_ANIMATOR_ENV env;
    env.targetSize = env.contextSize = kParticleGeneratorSize;
    env.bounds = ParticleSystemBounds(Image(g));
    return env;
}

// The context of its emitters' streams, whose references reach the same memory.
S_EVAL_CONTEXT Context(S_PARTICLE_GENERATOR* g)
{
    S_EVAL_CONTEXT c;
    c.base = Bytes(g);
    c.size = kParticleGeneratorSize;
    c.bounds = ParticleSystemBounds(Image(g));
    return c;
}

// Without an image link the factor is 1, which leaves the count as it is.
float FadeFactor(S_PARTICLE_GENERATOR* g)
{
    const S_PARTICLE_SYSTEM* image = Image(g);
    return image ? image->fFadeFactor : 1.0f;
}

// An emitter without a group counts as not keeping its position, so inherited velocity and the
// back step still apply to it.
bool GroupKeepsPosition(S_PARTICLE_EMITTER* e)
{
    const S_PARTICLE_GROUP* group = e->Group();
    return group && (group->nFlags & 0x2u);
}

// Starts from the identity and takes over the volume's translation; its axes come along only with
// the flag, normalised so that a scale in the volume's matrix does not reach the spawn frame.
S_MATRIX44 BaseFrame(S_PARTICLE_GENERATOR* g)
{
    S_MATRIX44 f = Identity44();
    const S_EMITTER_VOLUME* v = g->Volume();
    if (!v)
        return f;
    if (g->nFlags & kGeneratorFlagVolumeAxes)
        for (int i = 0; i < 3; ++i)
            Row(f, i) = NormalizeXYZ(Row(v->matrix, i));
    Row(f, 3) = Row(v->matrix, 3);
    return f;
}

// Without a volume the point is the origin, with w = 1 so that a matrix's translation applies to
// it.
S_VECTOR4 SamplePoint(S_PARTICLE_GENERATOR* g)
{
    S_VECTOR4 p = {0.0f, 0.0f, 0.0f, 1.0f};
    if (const S_EMITTER_VOLUME* v = g->Volume())
        v->Sample(&p);
    return p;
}

S_VECTOR4 WithW(S_VECTOR4 v, float w)
{
    v.w = w;
    return v;
}

// The emission of one particle for one emitter in its spawn frame; false when the emitter's group
// had no room.
bool EmitFrom(S_PARTICLE_GENERATOR* g, S_PARTICLE_EMITTER* e, const S_VECTOR4& p, const S_MATRIX44& frame, float age,
              const S_PREPARED_SETUP* setup)
{
    S_VECTOR4 velocity = {};
    // The velocity is that of the frame's origin, not of the point p, so all particles one emitter
    // gets in a run inherit the same velocity.
    if ((e->nFlags & kEmitterFlagInherit) && !GroupKeepsPosition(e))
        velocity = Transform4(Row(frame, 3), g->frame.velocity);
    // Copied before each emission, so a value that an animator or SetValue has just changed
    // already counts for this particle.
    e->fVelocityScale = At<float>(Bytes(g), kEmissionMultiplier);
    bool refused = false;
    S_PARTICLE_EMITTER::Emit(e, frame, p, velocity, Context(g), &g->frame, age, &refused, setup);
    return !refused;
}

// The spawn frame of one particle for one emitter (the base frame unless the emitter turns it
// towards the particle), then the emission; false when the emitter's group had no room.
bool EmitFrame(S_PARTICLE_GENERATOR* g, S_PARTICLE_EMITTER* e, const S_VECTOR4& p, const S_MATRIX44& base, float age,
               const S_PREPARED_SETUP* setup)
{
    const uint32_t mode = e->nFlags & 0xFu;
    if (mode == 0)
        return EmitFrom(g, e, p, base, age, setup);
    S_MATRIX44 frame = base;
    const S_EMITTER_VOLUME* volume = g->Volume();
    // The direction is measured from the volume's centre even when the base frame carries no
    // volume axes.
    const S_VECTOR4 centre = volume ? Row(volume->matrix, 3) : Row(base, 3);
    const S_VECTOR4 d = Sub4(p, centre);
    // A particle practically at the centre has no direction of its own and keeps the base frame.
    if (!(Dot3(d, d) < kTiny)) {
        const S_VECTOR4 X = Row(base, 0);
        const S_VECTOR4 Y = Row(base, 1);
        const S_VECTOR4 Z = Row(base, 2);
        // Mode 1 points the Z axis straight from the centre to the particle and builds the other
        // two around it. With an identity base and u = (0,0,1), X = Y x u = (1,0,0) and Y = u x X
        // = (0,1,0), the base frame again.
        if (mode == 1) {
            const S_VECTOR4 u = NormalizeXYZ(d);
            Row(frame, 2) = u;
            // Y x u shrinks towards zero here, so the base X axis takes its place. For an identity
            // base and u = (0,1,0) the rows become Y = (0,0,-1) and X = (1,0,0), still at right
            // angles to u.
            if (std::fabs(Dot3(Y, u)) > kNearlyParallel) {
                Row(frame, 1) = WithW(NormalizeXYZ(Dot3(u, Z) < 0.0f ? Cross3(X, u) : Cross3(u, X)), 0.0f);
                Row(frame, 0) = Cross3(Row(frame, 1), u);
            } else {
                Row(frame, 0) = WithW(NormalizeXYZ(Cross3(Y, u)), 0.0f);
                Row(frame, 1) = Cross3(u, Row(frame, 0));
            }
        } else {
            Row(frame, 1) = Y;
            // The other modes keep Y upright and turn only around it: the part of d along Y is
            // removed, which relies on Y having unit length. With Y = (0,1,0) and d = (3,4,0), r =
            // (3,0,0) and the new Z is (1,0,0). A particle straight above or below the centre
            // leaves r near zero and keeps the base Z.
            const S_VECTOR4 r = Sub4(d, Scale4(Y, Dot3(Y, d)));
            Row(frame, 2) = Dot3(r, r) < kTiny ? Z : NormalizeXYZ(r);
            Row(frame, 0) = Cross3(Row(frame, 1), Row(frame, 2));
        }
    }
    return EmitFrom(g, e, p, frame, age, setup);
}

// The group programs of a generator's first emitters, prepared for a run of emissions, and the
// velocities they leave to be worked out, all written when the run ends. A short run is not
// worth preparing: its programs run step by step, to the same particles.
constexpr uint32_t kPreparedEmitters = 4;
// Below this count the constructor prepares nothing, and For still returns the address of the
// untouched setup.
constexpr uint32_t kPreparedRunFrom = 8;
struct SPreparedEmitters {
    S_PREPARED_SETUP setups[kPreparedEmitters];
    S_VELOCITY_BATCH batch;

    // The setups share one batch, so the object has to outlive every emission of the run it was
    // built for.
    SPreparedEmitters(S_PARTICLE_GENERATOR* g, uint32_t run)
    {
        for (uint32_t k = 0; run >= kPreparedRunFrom && k < kPreparedEmitters && k < g->nEmitterCount; ++k) {
            S_PARTICLE_EMITTER* e = g->Emitter(k);
            S_PARTICLE_GROUP* group = e ? e->Group() : nullptr;
            if (group)
                PrepareSetupProgram(&setups[k], group, e, &batch);
        }
    }
    // Finish must run once per batch, after the last particle. The destructor covers early breaks
    // out of the run too, and copying is deleted because a copy would finish its own batch as
    // well.
    ~SPreparedEmitters() { batch.Finish(); }
    SPreparedEmitters(const SPreparedEmitters&) = delete;
    SPreparedEmitters& operator=(const SPreparedEmitters&) = delete;
    // Emitters from the fifth on get null.
    const S_PREPARED_SETUP* For(uint32_t k) const { return k < kPreparedEmitters ? &setups[k] : nullptr; }
};

// Every emitter once at p; false when every emitter's group refused.
bool EmitAll(S_PARTICLE_GENERATOR* g, const S_VECTOR4& p, const S_MATRIX44& base, float age, float backStep,
             const SPreparedEmitters* prepared = nullptr)
{
    // With no emitters at all the particle counts as emitted, so the caller's loop runs to its end
    // instead of stopping as if every group were full.
    bool any = g->nEmitterCount == 0;
    const S_MATRIX44& emission = g->frame.inverse;
    for (uint32_t k = 0; k < g->nEmitterCount; ++k) {
        S_PARTICLE_EMITTER* e = g->Emitter(k);
        // A missing emitter is skipped and does not count as having taken the particle.
        if (!e)
            continue;
        S_VECTOR4 at = p;
        // The point is moved back to where the generator had it backStep seconds ago: the velocity
        // matrix gives the motion at p, and the inverse brings that motion into emission space.
        // With a motion of (10,0,0) and a back step of 0.02, x drops by 0.2.
        if (backStep > 0.0f && !GroupKeepsPosition(e)) {
            const S_VECTOR4 motion = TransformNormal3(Transform4(p, g->frame.velocity), emission);
            at = {p.x - backStep * motion.x, p.y - backStep * motion.y, p.z - backStep * motion.z, p.w};
        }
        // One emitter with room is enough, and the loop still goes on to the others.
        if (EmitFrame(g, e, at, base, age, prepared ? prepared->For(k) : nullptr))
            any = true;
    }
    return any;
}

// These kinds hold a further animator kAnimatorInner bytes on, which is where LinksKeepToTheVolume
// looks next.
bool IsWrapperKind(int32_t kind)
{
    return kind == PA_TO_BYTE || kind == PA_TO_BYTE_2 || kind == PA_WRAP_ANGLE ||
           (kind >= PA_MOVE_ALONG_X && kind <= PA_RELATIVE_VOLUME) || kind == PA_POINTER;
}

// An animator of the generator that follows one of its links (the relative, volume and pointer
// kinds, wrapped or not) follows a volume link: the generator's other links name tables and the
// image's header, whose words the run follows itself. What it applies there is no further
// wrapper and writes the volume's placement or parameters, inside the volume, never its size,
// kind and row words.
bool LinksKeepToTheVolume(const uint8_t* image, uint32_t imageSize, uint64_t at, uint32_t volumeSize, bool pristine)
{
    bool linked = false;
    // Each turn goes one wrapper deeper. The depth limit bounds the walk, and a chain that has not
    // reached its innermost animator by then is refused.
    for (uint32_t depth = 0; depth < kAnimatorMaxDepth; ++depth, at += kAnimatorInner) {
        if (!FitsIn(imageSize, at, 16))
            return false;
        const int32_t kind = ReadI32(image, at + 4);
        const int32_t target = ReadI32(image, at + 8);
        if (linked) {
            // Bytes the innermost animator writes at its target: a vector 16, a matrix 64,
            // anything else a single 4-byte word.
            const uint32_t width = kind == PA_EXPR_VECTOR || kind == PA_EXPR_VECTOR_RATE || kind == PA_EXPR_LINEAR_FIELD ? 16
                                   : kind == PA_EXPR_MATRIX || kind == PA_EXPR_MATRIX_RATE                          ? 64
                                                                                                                    : 4;
            // The lower bound is tested first, so a negative target never reaches the range check.
            return !IsWrapperKind(kind) && target >= int32_t(offsetof(S_EMITTER_VOLUME, matrix)) &&
                   FitsIn(volumeSize, target, width);
        }
        if (kind == PA_RELATIVE || kind == PA_RELATIVE_VOLUME || kind == PA_POINTER) {
            // 112 is the volume link and 116 the link to the pristine copy, which is accepted only
            // when the record has one.
            if (!(target == 112 || (pristine && target == 116)))
                return false;
            linked = true;
        } else if (!IsWrapperKind(kind)) {
            // The chain ended without following a link, so the target lies in the generator
            // itself, and that range is ValidatePropertyAnimator's to check.
            return true;
        }
    }
    return false;
}

} // namespace

// Id 3 gives 24, and id 20, its initial value, gives 24 + 40 = 64. Zero can stand for no such id
// because offset 0 holds the record's size.
uint32_t GeneratorValueOffset(uint32_t id)
{
    if (id >= 3 && id <= 12)
        return kValueOffsets[id - 3];
    if (id >= 20 && id <= 29)
        return kValueOffsets[id - 20] + kInitialShift;
    return 0;
}

S_EMITTER_VOLUME* S_PARTICLE_GENERATOR::Volume() { return RefGet<S_EMITTER_VOLUME>(nVolume); }

// Null for an index past the count or a missing table; the loops over emitters test for it.
S_PARTICLE_EMITTER* S_PARTICLE_GENERATOR::Emitter(uint32_t i)
{
    int32_t* table = RefGet<int32_t>(nEmitterTable);
    return table && i < nEmitterCount ? RefGet<S_PARTICLE_EMITTER>(table[i]) : nullptr;
}

S_PROPERTY_ANIMATOR* S_PARTICLE_GENERATOR::Animator(uint32_t i)
{
    int32_t* table = RefGet<int32_t>(nAnimatorTable);
    return table && i < nAnimatorCount ? RefGet<S_PROPERTY_ANIMATOR>(table[i]) : nullptr;
}

const CEffectContainer* S_PARTICLE_GENERATOR::Attachment()
{
    const uint8_t* image = RefGet<const uint8_t>(nImage);
    return image ? ParticleSystemAttachment(image) : nullptr;
}

// The default record has rate 0 and no links, so it emits nothing until those are filled in. The
// values start at 1, so the velocity scale taken from them is 1.
void S_PARTICLE_GENERATOR::InitDefault(S_PARTICLE_GENERATOR* r)
{
    std::memset(r, 0, sizeof(*r));
    r->nSize = kParticleGeneratorSize;
    r->nFlags = kGeneratorRatePerSecond | kGeneratorFlagReset | kGeneratorFlagEmitting;
    for (int i = 0; i < 10; ++i)
        r->afValues[i] = r->afInitial[i] = 1.0f;
}

void S_PARTICLE_GENERATOR::ClearRunTime(S_PARTICLE_GENERATOR* g) { S_ATTACH_FRAME::ClearRunTime(&g->frame); }

// Brings the record back to its starting state but leaves the emitting flag alone, so a stopped
// generator stays stopped.
void S_PARTICLE_GENERATOR::Reset(S_PARTICLE_GENERATOR* g)
{
    g->frame.nRefCount = 1;
    g->frame.nA = 0;
    g->frame.nB = 0;
    g->nFlags |= kGeneratorFlagReset;
    S_EMITTER_VOLUME* volume = g->Volume();
    const S_EMITTER_VOLUME* pristine = RefGet<const S_EMITTER_VOLUME>(g->nPristineVolume);
    // The load has checked that the copy is a volume of the same size.
    if (volume && pristine && pristine != volume)
        std::memcpy(volume, pristine, uint32_t(pristine->nSize));
    if (volume)
        S_EMITTER_VOLUME::Bind(volume);
    for (uint32_t i = 0; i < g->nAnimatorCount; ++i)
        if (S_PROPERTY_ANIMATOR* a = g->Animator(i))
            S_PROPERTY_ANIMATOR::ActivateOnce(a);
    g->fTimeEmitted = 0.0f;
    g->fCarry = 0.0f;
    std::memcpy(g->afValues, g->afInitial, sizeof(g->afValues));
    g->fRate = g->fInitialRate;
    if (g->nImage)
        S_ATTACH_FRAME::Refresh(&g->frame, g->Attachment());
}

void S_PARTICLE_GENERATOR::PreUpdate(S_PARTICLE_GENERATOR* g, float dt)
{
    // Advance runs only when Refresh returns false, so one step never does both.
    if (!S_ATTACH_FRAME::Refresh(&g->frame, g->Attachment()))
        S_ATTACH_FRAME::Advance(&g->frame, dt);
}

// While the emitting flag is off nothing moves on: the animators, the carry and fTimeEmitted all
// stand still.
void S_PARTICLE_GENERATOR::Update(S_PARTICLE_GENERATOR* g, float dt)
{
    if (!(g->nFlags & kGeneratorFlagEmitting))
        return;
    const S_ANIMATOR_ENV env = Env(g);
    // The animators go first, so a rate they change already decides this step's count.
    for (uint32_t i = 0; i < g->nAnimatorCount; ++i)
        if (S_PROPERTY_ANIMATOR* a = g->Animator(i))
            a->Apply(Bytes(g), Bytes(g), dt, env);
    float count;
    switch (g->nFlags & kGeneratorRateModeMask) {
    // Usually a fraction: 30 per second over 0.02 s gives 0.6, and Emit saves up the rest.
    case kGeneratorRatePerSecond: count = g->fRate * dt; break;
    case kGeneratorRatePerMeasure: {
        const S_EMITTER_VOLUME* v = g->Volume();
        // Without a volume the measure is 0, and so is the count.
        count = g->fRate * dt * (v ? v->GetMeasure() : 0.0f);
        break;
    }
    // The rate is taken as a count per update here, whatever dt is.
    default: count = g->fRate; break;
    }
    if (g->nFlags & kGeneratorFlagFades)
        count *= FadeFactor(g);
    Emit(g, count, dt);
    // IsAlive reads a zero here as not having started yet.
    g->fTimeEmitted += dt;
}

uint32_t S_PARTICLE_GENERATOR::Emit(S_PARTICLE_GENERATOR* g, float count, float step)
{
    const float c = count + g->fCarry;
    uint32_t n;
    if (!(c < float(kMaxGeneratorEmission))) {
        // Huge, infinite or NaN: at most the limit, and no fraction worth keeping.
        n = c >= float(kMaxGeneratorEmission) ? kMaxGeneratorEmission : 0;
        g->fCarry = 0.0f;
    } else {
        // Truncation is towards zero, so a negative sum emits nothing and leaves its fraction as a
        // negative carry.
        const int32_t whole = TruncateToInt(c);
        g->fCarry = c - float(whole);
        n = whole > 0 ? uint32_t(whole) : 0;
    }
    // The carry is already stored, so the fraction is not lost when nothing is emitted yet.
    if (n < 1)
        return 0;
    const S_MATRIX44 base = BaseFrame(g);
    // With the flag each particle is born one whole step older, on top of its share of a spread.
    const float h = (g->nFlags & kGeneratorFlagAgeByStep) ? step : 0.0f;
    const SPreparedEmitters prepared(g, n);
    uint32_t emitted = 0;
    if (!(g->nFlags & kGeneratorFlagSpread) || step <= 0.0f) {
        for (uint32_t i = 0; i < n; ++i, ++emitted)
            if (!EmitAll(g, SamplePoint(g), base, h, 0.0f, &prepared))
                break;
        return emitted;
    }
    // Reaching this line takes a sum of at least 1 with a carry below 1, so count is above zero
    // and the division is defined.
    const float d = step / count;
    // Spaces the births evenly over the step, oldest first. For count 2.5, step 0.05 and no carry
    // before, d = 0.02, the new carry is 0.5 and the ages are 0.03 and 0.01. The next step makes
    // three at 0.04, 0.02 and 0, so the 0.02 spacing holds across the step boundary.
    for (uint32_t j = n; j-- > 0; ++emitted) {
        const float t = float(j) * d + g->fCarry * d;
        // The time t is both the extra age and the back step, so a particle starts where the
        // generator was when it was due.
        if (!EmitAll(g, SamplePoint(g), base, t + h, t, &prepared))
            break;
    }
    return emitted;
}

// Makes the particles at once, at the place the record gives. With a velocity or a matrix the
// result adds up what every emitter took, so 5 particles for two emitters can return 10; the other
// paths count each particle once.
uint32_t S_PARTICLE_GENERATOR::Burst(S_PARTICLE_GENERATOR* g, const S_PARTICLE_BURST& b)
{
    const uint32_t count = b.nCount < kMaxGeneratorEmission ? b.nCount : kMaxGeneratorEmission;
    const uint32_t flags = b.nFlags;
    // No place or velocity given: an ordinary emission from the volume. The step of 0 rules out
    // spreading.
    if (!(flags & 0xFu))
        return Emit(g, float(count), 0.0f);
    // The record's place is given in the world; the emission frame matrix takes it into the
    // generator's frame.
    const S_MATRIX44& emission = g->frame.inverse;
    S_MATRIX44 m = Identity44();
    S_VECTOR4 q = {0.0f, 0.0f, 0.0f, 1.0f};
    // A matrix wins over a position when both flags are set, and a flag whose data is missing ends
    // the burst with nothing emitted.
    if (flags & kBurstAtMatrix) {
        if (!b.Matrix())
            return 0;
        m = Mul44(*b.Matrix(), emission);
        // The particles start where the matrix stands: the position is its translation row (left
        // at the origin, a matrix burst would put every particle at the generator's origin).
        q = Row(m, 3);
    } else if (flags & kBurstAtPosition) {
        if (!b.Position())
            return 0;
        q = Transform4(*b.Position(), emission);
    }
    uint32_t emitted = 0;
    if (flags & (kBurstVelocity | kBurstVelocityMatrix)) {
        // A plain velocity wins over a velocity matrix when both flags are set.
        if ((flags & kBurstVelocity) ? !b.Velocity() : !b.VelocityMatrix())
            return 0;
        S_MATRIX44 n;
        // The inverse expresses the velocity in the axes of the spawn matrix. Without a matrix
        // burst m is still the identity here, so the velocity goes through unchanged.
        MatrixInverseAffine(&n, m);
        // A position burst with a velocity spawns at the position too, as an emitter's own burst
        // of the same record does; the velocity is still taken through the unmoved frame.
        if (!(flags & kBurstAtMatrix))
            Row(m, 3) = q;
        S_VECTOR4 v = {};
        S_MATRIX44 nv = {};
        if (flags & kBurstVelocity)
            v = TransformNormal3(*b.Velocity(), n);
        else
            nv = Mul44(*b.VelocityMatrix(), n);
        for (uint32_t k = 0; k < g->nEmitterCount; ++k) {
            S_PARTICLE_EMITTER* e = g->Emitter(k);
            if (!e)
                continue;
            for (uint32_t i = 0; i < count; ++i) {
                bool refused = false;
                emitted += (flags & kBurstVelocity)
                               ? S_PARTICLE_EMITTER::EmitWithVelocity(e, m, v, Context(g), &g->frame, &refused)
                               : S_PARTICLE_EMITTER::EmitWithVelocityRow(e, m, nv, Context(g), &g->frame, &refused);
                // Ends this emitter's share only; the next one may still have room in its own
                // group.
                if (refused)
                    break;
            }
        }
        return emitted;
    }
    // These particles take the given matrix as their frame directly, so an emitter's mode does not
    // turn it towards the particle.
    if (flags & kBurstAtMatrix) {
        for (uint32_t k = 0; k < g->nEmitterCount; ++k) {
            S_PARTICLE_EMITTER* e = g->Emitter(k);
            if (!e)
                continue;
            // Narrower than the emission frame's rule: zero only when both say so.
            S_VECTOR4 v = Transform4(q, g->frame.velocity);
            if (GroupKeepsPosition(e) && !(e->nFlags & kEmitterFlagInherit))
                v = {};
            for (uint32_t i = 0; i < count; ++i) {
                bool refused = false;
                emitted += S_PARTICLE_EMITTER::Emit(e, m, q, v, Context(g), &g->frame, 0.0f, &refused);
                if (refused)
                    break;
            }
        }
        return emitted;
    }
    // Only a position was given: the frame stays the identity, and all particles start at the same
    // point q.
    for (uint32_t i = 0; i < count; ++i, ++emitted)
        if (!EmitAll(g, q, m, 0.0f, 0.0f))
            break;
    return emitted;
}

// True while the generator may still produce something: its rate is above the threshold, it has
// not emitted for any time yet, or an animator aimed at the rate is still active and could raise
// it again.
bool S_PARTICLE_GENERATOR::IsAlive(S_PARTICLE_GENERATOR* g)
{
    // For a rate per second the limit is higher, about one particle in 839 seconds.
    const float threshold = (g->nFlags & kGeneratorRateModeMask) == kGeneratorRatePerSecond ? kSmall : kTiny;
    if (g->fRate > threshold)
        return true;
    if (g->fTimeEmitted == 0.0f)
        return true;
    const S_ANIMATOR_ENV env = Env(g);
    for (uint32_t i = 0; i < g->nAnimatorCount; ++i) {
        const S_PROPERTY_ANIMATOR* a = g->Animator(i);
        if (a && a->nTarget == int32_t(kGeneratorRate) && a->IsActive(Bytes(g), env))
            return true;
    }
    return false;
}

void S_PARTICLE_GENERATOR::Command(S_PARTICLE_GENERATOR* g, uint32_t operation, uintptr_t argument)
{
    switch (operation) {
    case 0:
        // The flag gates Update only; operations 4 and 5 emit whether it is set or not.
        g->nFlags = argument ? g->nFlags | kGeneratorFlagEmitting : g->nFlags & ~kGeneratorFlagEmitting;
        break;
    case 1: Reset(g); break;
    case 2:
        if (argument)
            SetVolumePosition(g, *reinterpret_cast<const S_VECTOR4*>(argument));
        break;
    case 3:
        if (argument)
            SetVolumePlacement(g, *reinterpret_cast<const S_MATRIX44*>(argument));
        break;
    case 4: {
        // The argument's low 32 bits are reinterpreted, not converted: 0x40400000 means 3.0
        // particles. A fraction joins the carry.
        const uint32_t bits = uint32_t(argument);
        float count;
        std::memcpy(&count, &bits, 4);
        Emit(g, count, 0.0f);
        break;
    }
    case 5:
        if (argument)
            Burst(g, *reinterpret_cast<const S_PARTICLE_BURST*>(argument));
        break;
    case 6:
        if (argument)
            SetValue(g, reinterpret_cast<S_EFFECT_VALUE*>(argument));
        break;
    default: break;
    }
}

void S_PARTICLE_GENERATOR::SetVolumePosition(S_PARTICLE_GENERATOR* g, const S_VECTOR4& position)
{
    if (S_EMITTER_VOLUME* v = g->Volume())
        Row(v->matrix, 3) = position;
}

void S_PARTICLE_GENERATOR::SetVolumePlacement(S_PARTICLE_GENERATOR* g, const S_MATRIX44& placement)
{
    if (S_EMITTER_VOLUME* v = g->Volume())
        v->matrix = placement;
}

// Ids outside the ranges tested here, such as 13 and 14, change nothing. A new initial value or
// initial rate shows only after the next Reset.
void S_PARTICLE_GENERATOR::SetValue(S_PARTICLE_GENERATOR* g, S_EFFECT_VALUE* value)
{
    const uint32_t id = value->nId;
    if (id == 0) {
        S_VECTOR4 v;
        ReadEffectValueVector(value, &v);
        SetVolumePosition(g, v);
    } else if (id == 1) {
        S_MATRIX44 m;
        ReadEffectValueMatrix(value, &m);
        SetVolumePlacement(g, m);
    } else if (id == 2 || id == 19) {
        ReadEffectValueFloat(value, id == 2 ? &g->fRate : &g->fInitialRate);
    } else if (const uint32_t at = GeneratorValueOffset(id)) {
        ReadEffectValueFloat(value, &At<float>(Bytes(g), at));
    } else if (id >= 15 && id <= 18) {
        // Ids 15 to 18 address four consecutive integers starting at nSlotA. The frame is
        // refreshed at once, so it does not wait for the next PreUpdate.
        int32_t* settings = &g->frame.nSlotA;
        ReadEffectValueInt(value, &settings[id - 15]);
        S_ATTACH_FRAME::Refresh(&g->frame, g->Attachment());
    }
}

// Every count and link is checked before it is used, since Emitter, Animator and Volume later
// follow them without a range check against the image.
uint32_t ValidateParticleGenerator(const uint8_t* image, uint32_t imageSize, uint32_t offset,
                                   const uint32_t* emitterOffsets, uint32_t emitterCount, CRecordSpans* spans)
{
    if (!image || (offset & 3u) || !FitsIn(imageSize, offset, kParticleGeneratorSize))
        return 0;
    CRecordSpans own;
    CRecordSpans& s = spans ? *spans : own;
    // With a caller's list the generator's own span is not added here.
    if (!spans)
        own.Add(offset, kParticleGeneratorSize, RK_GENERATOR);
    const auto& g = *reinterpret_cast<const S_PARTICLE_GENERATOR*>(image + offset);
    if (g.nSize < kParticleGeneratorSize)
        return 0;
    if (!ValidateAttachFrame(image, imageSize, offset + kGeneratorFrame))
        return 0;
    // The volume is required: every emission samples it.
    const int64_t volume = LinkTarget(image, imageSize, offset + 112);
    if (volume < 0)
        return 0;
    const uint32_t volumeSize = ValidateEmitterVolume(image, imageSize, uint32_t(volume));
    if (!s.Add(uint64_t(volume), volumeSize, RK_VOLUME))
        return 0;
    if (g.nPristineVolume != 0) {
        const int64_t pristine = LinkTarget(image, imageSize, offset + 116);
        // Reset copies the pristine record over the volume using the copy's size, so a different
        // size would run past the volume. The word at +4 has to match as well.
        if (pristine < 0 || ValidateEmitterVolume(image, imageSize, uint32_t(pristine)) != volumeSize ||
            ReadI32(image, uint64_t(pristine) + 4) != ReadI32(image, uint64_t(volume) + 4))
            return 0;
        s.Add(uint64_t(pristine), volumeSize, RK_VOLUME);
    }
    // The link must lead to the start of the image, because the fade factor, the bounds and the
    // attachment are read there as the system's header.
    if (g.nImage != 0 && LinkTarget(image, imageSize, offset + 132) != 0)
        return 0;
    // Bounds the tables and the loops below before anything is read through them.
    if (g.nEmitterCount > kParticleSystemMaxObjects || g.nAnimatorCount > kMaxGeneratorAnimators)
        return 0;
    if (g.nEmitterCount > 0) {
        const int64_t table = LinkTarget(image, imageSize, offset + 120);
        if (table < 0 || !FitsIn(imageSize, table, 4ull * g.nEmitterCount))
            return 0;
        s.Add(uint64_t(table), 4ull * g.nEmitterCount, RK_TABLE);
        for (uint32_t i = 0; i < g.nEmitterCount; ++i) {
            const int64_t e = LinkTarget(image, imageSize, uint64_t(table) + 4u * i);
            bool listed = false;
            // An emitter has to be one from the image's own list; a link to other bytes is refused
            // even if they would pass as an emitter.
            for (uint32_t k = 0; k < emitterCount && !listed; ++k)
                listed = int64_t(emitterOffsets[k]) == e;
            if (e < 0 || !listed ||
                !s.Add(uint64_t(e),
                       ValidateParticleEmitter(image, imageSize, uint32_t(e), kParticleGeneratorSize, 0, &s),
                       RK_EMITTER))
                return 0;
        }
    }
    if (g.nAnimatorCount > 0) {
        const int64_t table = LinkTarget(image, imageSize, offset + 128);
        if (table < 0 || !FitsIn(imageSize, table, 4ull * g.nAnimatorCount))
            return 0;
        s.Add(uint64_t(table), 4ull * g.nAnimatorCount, RK_TABLE);
        // The animators write the record's values; the run follows its counts and links (+104 ..
        // +143), its frame's kind and reference count and the frame's cached attachments: no
        // animator writes those. The slots relative animators follow join them first.
        S_TARGET_LINKS links;
        links.Add(104, 40);
        links.Add(144, 12);
        links.Add(144 + 0xD0, 32);
        // The first pass gathers the link slots of all animators, the second checks each against
        // the full set. One pass would miss an early animator that writes a slot only a later one
        // follows.
        for (int pass = 0; pass < 2; ++pass)
            for (uint32_t i = 0; i < g.nAnimatorCount; ++i) {
                const int64_t a = LinkTarget(image, imageSize, uint64_t(table) + 4u * i);
                const uint32_t size = a < 0 ? 0
                                            : ValidatePropertyAnimator(image, imageSize, uint32_t(a),
                                                                       kParticleGeneratorSize, kParticleGeneratorSize,
                                                                       &links);
                if (!size || !LinksKeepToTheVolume(image, imageSize, uint64_t(a), volumeSize, g.nPristineVolume != 0))
                    return 0;
                // Only the second pass records spans, otherwise each animator would be listed
                // twice and overlap itself.
                if (pass == 1)
                    s.Add(uint64_t(a), size, RK_ANIMATOR);
            }
    }
    // A caller that passed its own list makes this check itself, once all its records have joined.
    if (!spans && !own.Apart())
        return 0;
    return kParticleGeneratorSize;
}

} // namespace qel2
