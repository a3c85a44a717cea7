/*
 * Puts new particles into an emitter's group and supplies the values their setup asks for. Emit,
 * the explicit-velocity forms and Burst all end in DoEmit, which draws a count from the rate
 * stream and calls the group once per particle. Meanwhile the record points to an emission state
 * on the stack, where the getters and samplers find their context and any velocity override. Reset
 * binds the volumes and readies the noise table, so it belongs before the first emission.
 * ValidateParticleEmitter checks, in the image, the links that the run-time code follows.
 */
#include "ParticleEmitter.h"

#include "ParticleGenerator.h"
#include "ParticleGroup.h"
#include "ParticleGroupLocal.h"
#include "ParticleMath.h"

#include "Client/3D_Engine/Effect/EffectEmitterVolume.h"
#include "Client/3D_Engine/Effect/EffectMath.h"
#include "Client/3D_Engine/Effect/EffectNoise.h"
#include "Client/3D_Engine/Effect/EffectRecordSpans.h"
#include "Client/3D_Engine/Effect/EffectRef.h"
#include "Client/3D_Engine/Effect/EffectStreamWalk.h"
#include "Client/3D_Engine/Effect/EffectValue.h"

#include <cmath>
#include <initializer_list>

namespace qel2 {

namespace {

// Bytes in front of the stream in a value record; StreamOf and the validator must agree on it.
constexpr uint32_t kParamHeader = 12;
constexpr float kTinyAngle = 1.1920929e-5f;

S_EMISSION_STATE* Emission(const S_PARTICLE_EMITTER* e)
{
    return reinterpret_cast<S_EMISSION_STATE*>(static_cast<uintptr_t>(e->nEmission));
}

// Outside an emission the context is empty, so a stream has no owner record to read.
S_EVAL_CONTEXT CurrentContext(const S_PARTICLE_EMITTER* e)
{
    const S_EMISSION_STATE* st = Emission(e);
    return st ? st->context : S_EVAL_CONTEXT{};
}

// A null result means the link has no record, and each caller then picks its own default.
const uint32_t* StreamOf(const int32_t& link)
{
    const uint8_t* record = RefGet<const uint8_t>(link);
    return record ? reinterpret_cast<const uint32_t*>(record + kParamHeader) : nullptr;
}

S_VECTOR4 SampleVolume(const int32_t& link)
{
    S_VECTOR4 v = {};
    if (const S_EMITTER_VOLUME* vol = RefGet<const S_EMITTER_VOLUME>(link))
        vol->Sample(&v);
    return v;
}

// Gives 0 to range - 1. A zero range takes no number from the shared random sequence.
uint32_t Draw(uint32_t range) { return range ? uint32_t(LockedRandom()) % range : 0; }

// The count of one emission: truncated rate, plus one when its fraction beats a random draw.
// The draw is taken for every emission, whatever the rate, so that the shared random sequence
// moves on the same way whether or not this emission makes particles. Rates that are not finite
// or pass the per-emission limit are clamped.
uint32_t CountFor(float r)
{
    const float u = float(LockedRandom()) / 32767.0f;
    // Written as a negated test so that NaN also ends here with no particles; positive infinity
    // passes on to the limit below.
    if (!(r > 0.0f))
        return 0;
    if (r >= float(kMaxParticlesPerEmission))
        return kMaxParticlesPerEmission;
    uint32_t n = uint32_t(TruncateToInt(r));
    // A rate of 2.3 gives 2, and a third particle when the draw is below 0.3, so the average over
    // many emissions comes to about 2.3.
    if (r - float(n) > u)
        ++n;
    return n;
}

// Runs one emission and returns how many particles the group took. The spawn position p is
// separate from m, whose translation row need not match it. The state must outlive the call, since
// the emitter holds its address until the loop is done.
uint32_t DoEmit(S_PARTICLE_EMITTER* e, const S_MATRIX44& m, const S_VECTOR4& p, const S_VECTOR4& v,
                S_EMISSION_STATE& state, S_ATTACH_FRAME* source, float dt, bool* refused,
                const S_PREPARED_SETUP* setup = nullptr)
{
    S_PARTICLE_GROUP* group = e->Group();
    // Set before the loop because the group's setup calls back into the getters, which find the
    // context and the velocity override through this address.
    e->nEmission = reinterpret_cast<uintptr_t>(&state);
    e->inherited = v;
    const uint32_t* rate = StreamOf(e->nRate);
    const uint32_t n = rate && group ? CountFor(EvaluateFloat(rate, state.context)) : 0;
    const uint32_t* orientation = StreamOf(e->nOrientation);
    uint32_t taken = 0;
    bool stop = false;
    // The orientation stream reads the count and the index from the emitter record itself. With 4
    // particles it sees count 4 and index 0 to 3, enough to spread them evenly around a circle.
    if (orientation)
        e->fCount = float(n);
    for (uint32_t i = 0; i < n && !stop; ++i) {
        if (!orientation) {
            ParticleGroup::EmitParticle(group, e, m, p, source, dt, &stop, setup);
        } else {
            e->fIndex = float(i);
            // The orientation evaluates against the emitter, not against the owner's context as
            // the other values do. The size is the one the validator checked this stream with.
            S_EVAL_CONTEXT self;
            self.base = reinterpret_cast<uint8_t*>(e);
            self.size = kParticleEmitterSize;
            self.bounds = group->MemoryBounds();
            S_MATRIX44 buffer;
            const S_MATRIX44 r = *EvaluateMatrix(orientation, self, &buffer);
            // The particle's own orientation applies first, then the spawn matrix.
            const S_MATRIX44 spawn = Mul44(r, m);
            // The orientation's translation is turned by m's axes and added to p, so the particle
            // is placed around p, not around m's own translation.
            const S_VECTOR4 offset = TransformNormal3(Row(r, 3), m);
            const S_VECTOR4 at = {p.x + offset.x, p.y + offset.y, p.z + offset.z, p.w};
            ParticleGroup::EmitParticle(group, e, spawn, at, source, dt, &stop, setup);
        }
        // A refused particle is not counted, and the refusal ends the loop, as the group has no
        // more to give.
        if (!stop)
            ++taken;
    }
    // The state is about to leave the stack, so its address must not stay in the record. The
    // velocity scale returns to 1, so a scale set beforehand lasts for one emission.
    e->nEmission = 0;
    e->fVelocityScale = 1.0f;
    if (refused)
        *refused = stop;
    return taken;
}

// Shared body of the explicit-velocity forms: the given velocity replaces the volume sample, while
// the owner's motion may still be added to it.
uint32_t WithVelocity(S_PARTICLE_EMITTER* e, const S_MATRIX44& m, const S_VECTOR4& velocity,
                      const S_EVAL_CONTEXT& ownerContext, S_ATTACH_FRAME* ownerFrame, bool* refused)
{
    S_VECTOR4 v = {};
    const S_PARTICLE_GROUP* group = e->Group();
    // The spawn position times the frame's velocity matrix gives the velocity of that point,
    // including the part due to turning. A position with w 1 in a frame that slides 4 along X
    // inherits (4,0,0). The emitter's flag, the group's flag 0x2 and a missing frame can each
    // leave this at zero.
    if ((e->nFlags & kEmitterFlagInherit) && group && !(group->nFlags & 0x2) && ownerFrame)
        v = Transform4(Row(m, 3), ownerFrame->velocity);
    S_EMISSION_STATE state;
    state.context = ownerContext;
    // Holding the address is enough, because DoEmit is finished with the state before this call
    // returns.
    state.pVelocityOverride = &velocity;
    return DoEmit(e, m, Row(m, 3), v, state, ownerFrame, 0.0f, refused);
}

} // namespace

const uint32_t* S_PARTICLE_EMITTER::ValueStream(const int32_t& link) { return StreamOf(link); }

float S_PARTICLE_EMITTER::Value(int32_t S_PARTICLE_EMITTER::*link)
{
    const uint32_t* stream = StreamOf(this->*link);
    if (!stream) {
        // Without a record: neutral scales, mass and size; no life, drag, spring or angle.
        const bool neutral = link == &S_PARTICLE_EMITTER::nMass || link == &S_PARTICLE_EMITTER::nSize_ ||
                             link == &S_PARTICLE_EMITTER::nSpinScale || link == &S_PARTICLE_EMITTER::nRate;
        return neutral ? 1.0f : 0.0f;
    }
    // Evaluated anew at each call; nothing is cached between particles.
    return EvaluateFloat(stream, CurrentContext(this));
}

float S_PARTICLE_EMITTER::GetAngle() { return Value(&S_PARTICLE_EMITTER::nAngle); }
float S_PARTICLE_EMITTER::GetMass() { return Value(&S_PARTICLE_EMITTER::nMass); }
float S_PARTICLE_EMITTER::GetLife() { return Value(&S_PARTICLE_EMITTER::nLife); }
float S_PARTICLE_EMITTER::GetDrag() { return Value(&S_PARTICLE_EMITTER::nDrag); }
float S_PARTICLE_EMITTER::GetSize() { return Value(&S_PARTICLE_EMITTER::nSize_); }
float S_PARTICLE_EMITTER::GetSpring() { return Value(&S_PARTICLE_EMITTER::nSpring); }

namespace {
float ColourScale(S_PARTICLE_EMITTER* e, int i)
{
    const uint32_t* stream = StreamOf(e->anColourScale[i]);
    return stream ? EvaluateFloat(stream, CurrentContext(e)) : 1.0f;
}
} // namespace

float S_PARTICLE_EMITTER::GetRedScale() { return ColourScale(this, 0); }
float S_PARTICLE_EMITTER::GetGreenScale() { return ColourScale(this, 1); }
float S_PARTICLE_EMITTER::GetBlueScale() { return ColourScale(this, 2); }
float S_PARTICLE_EMITTER::GetAlphaScale() { return ColourScale(this, 3); }

// Adds the inherited velocity before scaling, so the scale affects both parts. A sample of (1,0,0)
// with (4,0,0) inherited and scale 0.5 gives (2.5,0,0). The w is forced to 0.
void S_PARTICLE_EMITTER::SampleVelocity(S_VECTOR4* out)
{
    const S_EMISSION_STATE* st = Emission(this);
    const S_VECTOR4 s = st && st->pVelocityOverride ? *st->pVelocityOverride : SampleVolume(nVelocityVolume);
    const S_VECTOR4 v = Add4(s, inherited);
    *out = {v.x * fVelocityScale, v.y * fVelocityScale, v.z * fVelocityScale, 0.0f};
}

void S_PARTICLE_EMITTER::SampleRotation(S_MATRIX44* out)
{
    // Each GetAngle call evaluates the stream again, so one result serves the test, the cosine and
    // the sine.
    const float a = GetAngle();
    // A negligible angle or a missing axis volume gives the identity and takes no axis sample.
    if (std::fabs(a) > kTinyAngle && nAxisVolume) {
        const S_VECTOR4 k = SampleVolume(nAxisVolume);
        MatrixRotationAxis(out, k, std::cos(a), std::sin(a));
    } else {
        *out = Identity44();
    }
}

void S_PARTICLE_EMITTER::SampleSpin(S_VECTOR4* out)
{
    *out = Scale4(SampleVolume(nSpinVolume), Value(&S_PARTICLE_EMITTER::nSpinScale));
}

// Base 8 with range 4 gives 8 to 11; range 0 gives the base itself. The sum is unsigned, so it
// wraps instead of overflowing a signed integer.
int32_t S_PARTICLE_EMITTER::PickTextureIndex()
{
    // The container's own texture-index base is 0: nothing in the effect system sets it.
    return int32_t(uint32_t(nTextureBase) + Draw(nTextureRange));
}

int32_t S_PARTICLE_EMITTER::PickStartFrame() { return int32_t(uint32_t(nFrameBase) + Draw(nFrameRange)); }

void S_PARTICLE_EMITTER::Reset(S_PARTICLE_EMITTER* e)
{
    // The flag limits this block to the first reset after ClearRunTime. Later resets still bind
    // the volumes and restore the velocity scale.
    if (!(e->nFlags & kEmitterFlagReset)) {
        e->nEmission = 0;
        e->nFlags |= kEmitterFlagReset;
        e->inherited = {};
    }
    for (int32_t* link : {&e->nVelocityVolume, &e->nAxisVolume, &e->nSpinVolume})
        if (S_EMITTER_VOLUME* v = RefGet<S_EMITTER_VOLUME>(*link))
            S_EMITTER_VOLUME::Bind(v);
    bool anyStream = e->nRate || e->nOrientation || e->nAngle;
    // Walks the ten adjoining links from the spin scale to the alpha scale as if they were one
    // array. A field of another type placed between them would be taken for a link.
    for (const int32_t* link = &e->nSpinScale; link <= &e->anColourScale[3]; ++link)
        anyStream = anyStream || *link;
    // Streams may use noise, so the table is made ready here rather than in the middle of an
    // emission. An emitter without value records skips it.
    if (anyStream)
        EnsureNoiseTable();
    e->fVelocityScale = 1.0f;
}

// Dropping the reset flag makes the next Reset do its first-time work. The emission address must
// go too: a value carried along in a copied record would look like an emission in progress.
void S_PARTICLE_EMITTER::ClearRunTime(S_PARTICLE_EMITTER* e)
{
    e->nFlags &= ~kEmitterFlagReset;
    e->fCount = e->fIndex = 0.0f;
    e->inherited = {};
    e->nEmission = 0;
    e->fVelocityScale = 1.0f;
}

uint32_t S_PARTICLE_EMITTER::Emit(S_PARTICLE_EMITTER* e, const S_MATRIX44& m, const S_VECTOR4& p, const S_VECTOR4& v,
                                  const S_EVAL_CONTEXT& context, S_ATTACH_FRAME* source, float dt, bool* refused,
                                  const S_PREPARED_SETUP* setup)
{
    // No velocity override is set, so velocities come from the emitter's volume.
    S_EMISSION_STATE state;
    state.context = context;
    return DoEmit(e, m, p, v, state, source, dt, refused, setup);
}

uint32_t S_PARTICLE_EMITTER::EmitWithVelocity(S_PARTICLE_EMITTER* e, const S_MATRIX44& m, const S_VECTOR4& velocity,
                                              const S_EVAL_CONTEXT& ownerContext, S_ATTACH_FRAME* ownerFrame,
                                              bool* refused)
{
    return WithVelocity(e, m, velocity, ownerContext, ownerFrame, refused);
}

uint32_t S_PARTICLE_EMITTER::EmitWithVelocityRow(S_PARTICLE_EMITTER* e, const S_MATRIX44& m, const S_MATRIX44& matrix,
                                                 const S_EVAL_CONTEXT& ownerContext, S_ATTACH_FRAME* ownerFrame,
                                                 bool* refused)
{
    // The translation row of the second matrix serves as the velocity; its axes are not used.
    return WithVelocity(e, m, Row(matrix, 3), ownerContext, ownerFrame, refused);
}

// Repeats a whole emission nCount times at one place and returns the total taken. The rate is
// evaluated again in each round, so nCount 10 with a constant rate of 2 asks for 20 particles.
uint32_t S_PARTICLE_EMITTER::Burst(S_PARTICLE_EMITTER* e, const S_PARTICLE_BURST& b, S_PARTICLE_GENERATOR* source)
{
    // Without a place to spawn at there is nothing to do, whatever the other flags say.
    if (!(b.nFlags & (kBurstAtPosition | kBurstAtMatrix)))
        return 0;
    S_MATRIX44 spawn = Identity44();
    // A flag can name an input the caller left null; reading it would dereference null, so such a
    // burst spawns nothing.
    if (b.nFlags & kBurstAtMatrix) {
        if (!b.Matrix())
            return 0;
        spawn = *b.Matrix();
    } else {
        if (!b.Position())
            return 0;
        Row(spawn, 3) = *b.Position();
    }
    const bool withVelocity = (b.nFlags & (kBurstVelocity | kBurstVelocityMatrix)) != 0;
    S_VECTOR4 velocity = {};
    // A plain velocity wins over a velocity matrix when both flags are set.
    if (b.nFlags & kBurstVelocity) {
        if (!b.Velocity())
            return 0;
        velocity = *b.Velocity();
    } else if (withVelocity) {
        if (!b.VelocityMatrix())
            return 0;
        velocity = Row(*b.VelocityMatrix(), 3);
    }
    // Without the effect's default source a neutral record of our own gives the values; it is
    // never handed out as a source, since particles that link to it would outlive it.
    S_PARTICLE_GENERATOR local;
    if (!source)
        S_PARTICLE_GENERATOR::InitDefault(&local);
    S_EVAL_CONTEXT context;
    // The local record is good enough as a context, since the values are read before this call
    // returns.
    context.base = reinterpret_cast<uint8_t*>(source ? source : &local);
    context.size = kParticleGeneratorSize;
    S_ATTACH_FRAME* sourceFrame = source ? &source->frame : nullptr;

    const uint32_t count = b.nCount < kMaxParticlesPerEmission ? b.nCount : kMaxParticlesPerEmission;
    uint32_t taken = 0;
    for (uint32_t i = 0; i < count; ++i) {
        bool refused = false;
        if (!withVelocity) {
            S_EMISSION_STATE state;
            state.context = context;
            // The particles get no source here, and the velocity volume supplies their velocity.
            taken += DoEmit(e, spawn, Row(spawn, 3), {}, state, nullptr, 0.0f, &refused);
        } else {
            taken += WithVelocity(e, spawn, velocity, context, sourceFrame, &refused);
        }
        // Once the group has refused a particle, further rounds would only be refused as well.
        if (refused)
            break;
    }
    return taken;
}

// Operations other than 1, 5 and 6 fall through without effect.
void S_PARTICLE_EMITTER::Command(S_PARTICLE_EMITTER* e, uint32_t operation, uintptr_t argument,
                                 S_PARTICLE_GENERATOR* source)
{
    if (operation == 1) {
        Reset(e);
    } else if (operation == 5 && argument) {
        Burst(e, *reinterpret_cast<const S_PARTICLE_BURST*>(argument), source);
    } else if (operation == 6 && argument) {
        S_EFFECT_VALUE* value = reinterpret_cast<S_EFFECT_VALUE*>(argument);
        // Values with another id are left alone and the texture fields stay unchanged.
        if (value->nId != 14)
            return;
        int32_t base;
        ReadEffectValueInt(value, &base);
        e->nTextureBase = base;
        // With the range at 0, PickTextureIndex returns exactly the base just set.
        e->nTextureRange = 0;
    }
}

// Follows the record's links in field order and refuses at the first one that fails. Each record
// reached is entered in the spans, so that overlaps between them can be found at the end.
uint32_t ValidateParticleEmitter(const uint8_t* image, uint32_t imageSize, uint32_t offset, uint32_t contextSize,
                                 uint32_t depth, CRecordSpans* spans)
{
    if (!image || (offset & 3u) || !FitsIn(imageSize, offset, kParticleEmitterSize))
        return 0;
    CRecordSpans own;
    CRecordSpans& s = spans ? *spans : own;
    // With spans from a caller, the emitter's own record is not added here; that is left to the
    // caller.
    if (!spans)
        own.Add(offset, kParticleEmitterSize, RK_EMITTER);
    const int64_t group = LinkTarget(image, imageSize, offset + 0x20);
    if (group < 0 || !ParticleGroup::ValidateNested(image, imageSize, uint32_t(group), depth, s))
        return 0;
    // A value record: its header and the stream after it.
    auto param = [&](uint32_t field, EEvalType type, uint32_t context, bool required) {
        // A zero link means no record, which is acceptable except for the rate.
        if (ReadI32(image, offset + field) == 0)
            return !required;
        const int64_t at = LinkTarget(image, imageSize, offset + field);
        if (at < 0)
            return false;
        const uint32_t words = ValidateEffectStream(image, imageSize, uint32_t(at) + kParamHeader, type, context);
        // A stream of 5 words makes a record of 12 + 20 = 32 bytes. The 64-bit sum keeps a large
        // word count from wrapping.
        return words != 0 && s.Add(uint64_t(at), kParamHeader + 4ull * words, RK_VALUE) != 0;
    };
    if (!param(0x24, EEvalType::Float, contextSize, true))
        return 0;
    // Checked against the emitter's size because DoEmit evaluates the orientation with the emitter
    // as its context.
    if (!param(0x28, EEvalType::Matrix, kParticleEmitterSize, false))
        return 0;
    // Covers the links from the angle to the alpha scale. Offset 0x38 lies among them but is the
    // spin volume, which is checked with the other volumes below.
    for (uint32_t field = 0x34; field <= 0x60; field += 4)
        if (field != 0x38 && !param(field, EEvalType::Float, contextSize, false))
            return 0;
    for (uint32_t field : {0x2Cu, 0x30u, 0x38u}) {
        if (ReadI32(image, offset + field) == 0)
            continue;
        const int64_t at = LinkTarget(image, imageSize, offset + field);
        if (at < 0 || !s.Add(uint64_t(at), ValidateEmitterVolume(image, imageSize, uint32_t(at)), RK_VOLUME))
            return 0;
    }
    if (ReadI32(image, offset + 0x64) != 0 && LinkTarget(image, imageSize, offset + 0x64) < 0)
        return 0;
    // Overlap is judged once, at the outermost call, when the spans hold the complete set of
    // records.
    if (!spans && !own.Apart())
        return 0;
    return kParticleEmitterSize;
}

} // namespace qel2
