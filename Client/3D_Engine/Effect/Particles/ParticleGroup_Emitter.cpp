// Particle groups of the emitting kind: particles that are not drawn but carry a moving frame
// and spawner states, and emit particles into their child groups every update.
#include "ParticleGroupLocal.h"

#include "AttachFrame.h"
#include "ParticleEmitter.h"
#include "ParticleMotion.h"
#include "ParticleProgram.h"
#include "VectorField.h"

#include "Client/3D_Engine/Effect/EffectEmitterVolume.h"
#include "Client/3D_Engine/Effect/EffectPropertyAnimator.h"
#include "Client/3D_Engine/Effect/EffectValue.h"

#include <cmath>

namespace qel2 {

namespace {

// Compared with squared lengths, so it stands for a distance of about 0.00345 units.
constexpr float kTiny = 1.1920929e-5f;
// The floor below which a spawn rate or the group's intensity counts as zero.
constexpr float kSmall = 0.0011920929f;
// A cosine, about 2.8 degrees of turn. It is squared before use so that one test covers both the
// parallel and the opposed case.
constexpr float kNearlyParallel = 0.9988079f;
// Alpha below 1/128 counts as invisible for kLifeDiesTransparent.
constexpr float kTransparent = 0.0078125f;

using ParticleGroup::ForEachLive;

// The field is a byte offset into the group header, one of the kEg constants, not an index.
int32_t Count(const S_PARTICLE_GROUP* g, uint32_t field) { return *g->Word(field); }

// Bounds-checked access to one of the header's count and table pairs. A missing table or an index
// outside the count gives null, and single entries may be null too, so callers test every result.
template <class T> T* ListItem(S_PARTICLE_GROUP* g, uint32_t countField, uint32_t tableField, int32_t i)
{
    int32_t* table = RefGet<int32_t>(*g->Word(tableField));
    return table && i >= 0 && i < Count(g, countField) ? RefGet<T>(table[i]) : nullptr;
}
uint8_t* Spawner(S_PARTICLE_GROUP* g, int32_t i) { return ListItem<uint8_t>(g, kEgSpawnerCount, kEgSpawners, i); }
S_PARTICLE_EMITTER* OwnEmitter(S_PARTICLE_GROUP* g, int32_t i)
{
    return ListItem<S_PARTICLE_EMITTER>(g, kEgEmitterCount, kEgEmitters, i);
}
S_PARTICLE_GROUP* Child(S_PARTICLE_GROUP* g, int32_t i) { return ListItem<S_PARTICLE_GROUP>(g, kEgChildCount, kEgChildren, i); }
S_VECTOR_FIELD* Field(S_PARTICLE_GROUP* g, int32_t i) { return ListItem<S_VECTOR_FIELD>(g, kEgFieldCount, kEgFields, i); }

template <class F> void ForEachChild(S_PARTICLE_GROUP* g, F f)
{
    for (int32_t i = 0; i < Count(g, kEgChildCount); ++i)
        if (S_PARTICLE_GROUP* c = Child(g, i))
            f(c);
}

S_PARTICLE_EMITTER* Target(uint8_t* spawner, int32_t i)
{
    int32_t* table = RefGet<int32_t>(At<int32_t>(spawner, kSpTargets));
    return table && i >= 0 && i < At<int32_t>(spawner, kSpTargetCount) ? RefGet<S_PARTICLE_EMITTER>(table[i]) : nullptr;
}
S_EMITTER_VOLUME* Sampler(uint8_t* spawner) { return RefGet<S_EMITTER_VOLUME>(At<int32_t>(spawner, kSpSampler)); }

S_ATTACH_FRAME* FrameOf(uint8_t* p) { return reinterpret_cast<S_ATTACH_FRAME*>(p + kEpFrame); }

// The spawner state {start rate, rate, carry} of index i, or null when the particle has no
// such state inside its record.
float* StateOf(S_PARTICLE_GROUP* g, uint8_t* p, int32_t i)
{
    const int32_t n = At<int32_t>(p, kEpStateCount);
    // The count comes from the particle itself, so the record size is checked as well. State 2
    // starts at 316 + 2 * 12 = 340 and needs a record of at least 352 bytes. The sum is done in 64
    // bits so that a huge index cannot wrap.
    if (i < 0 || i >= n || !FitsIn(g->RecordSize(), kEpStates + uint64_t(kEpStateSize) * uint32_t(i), kEpStateSize))
        return nullptr;
    return &At<float>(p, kEpStates + kEpStateSize * uint32_t(i));
}

// Kill returns the particle to the block named by the group's iterator, so p must belong to the
// block being visited.
void Die(S_PARTICLE_GROUP* g, uint8_t* p) { ParticleGroup::Kill(g, p); }

// Ageing, life rules, animators, motion, frame and event, without spawning. False when the
// particle died.
bool Step(S_PARTICLE_GROUP* g, uint8_t* p, float dt)
{
    const uint32_t life = g->LifeFlags();
    float& age = At<float>(p, kEpAge);
    if (ParticleGroup::StateOf(p) & kParticleActive) {
        // Tests the age the particle would reach in this step, so it dies before it is animated or
        // moved past its life. The factor absorbs rounding: with a life of 2.0, an age that sums
        // to 1.9999999 becomes about 2.00002 and still ends on time.
        if ((life & kLifeDiesOfAge) && (age + dt) * 1.0000119f >= At<float>(p, kEpLife)) {
            Die(g, p);
            return false;
        }
        // Runs before the transparency test, so that test sees the alpha of this step and not of
        // the last one.
        ParticleGroup::ApplyAnimators(g, p, dt);
        const int32_t alpha = g->Entry(36);
        if ((life & kLifeDiesTransparent) && alpha >= 0 && At<float>(p, uint32_t(alpha)) < kTransparent) {
            Die(g, p);
            return false;
        }
    } else {
        // An inactive particle neither ages nor animates, but its integrator, frame and event
        // still run with no time passing.
        dt = 0.0f;
    }
    if (S_MOTION_INTEGRATOR* mi = g->Integrator())
        mi->Step(g, p, dt);
    // Follows the integrator so that the frame is advanced after this step's motion has been
    // applied.
    S_ATTACH_FRAME::AdvanceInPlace(FrameOf(p), dt);
    if (S_PARTICLE_EVENT* ev = g->Event()) {
        ev->Observe(g, p);
        // The event may have ended the particle. A zero state word is the sign of it, and p must
        // not be written after that, so the age below stays untouched.
        if (!ParticleGroup::StateOf(p))
            return false;
    }
    age += dt;
    return true;
}

// The frame's velocity (the motion of its origin over the last update) in the frame's own axes,
// where its children are placed.
S_VECTOR4 FrameVelocity(uint8_t* p)
{
    const S_ATTACH_FRAME* f = FrameOf(p);
    // Row 3 of the velocity matrix is the origin's motion. With w = 0 it is transformed as a
    // direction, so the inverse frame's translation does not enter.
    const S_VECTOR4& r = Row(f->velocity, 3);
    S_VECTOR4 v = TransformNormal3({r.x, r.y, r.z, 0.0f}, f->inverse);
    v.w = 0.0f;
    return v;
}

// Normalised a x b with w = 0; the zero vector when a and b are parallel.
S_VECTOR4 UnitCross(const S_VECTOR4& a, const S_VECTOR4& b)
{
    S_VECTOR4 c = Cross3(a, b);
    const float l = Dot3(c, c);
    return l > 0.0f ? Scale4(c, 1.0f / std::sqrt(l)) : c;
}

// The target's emission frame: turned toward the sampled point by its direction mode.
S_MATRIX44 TargetFrame(const S_PARTICLE_EMITTER* t, const S_MATRIX44& frame, const S_VECTOR4& at)
{
    // The low four bits choose the direction: 0 keeps the frame, 1 points the second axis straight
    // at the sample, and any other value uses only the part of the offset perpendicular to the
    // second axis.
    const uint32_t mode = t->nFlags & 0xFu;
    S_VECTOR4 d = Sub4(at, Row(frame, 3));
    d.w = 0.0f;
    const float dd = Dot3(d, d);
    // A sample at the origin gives no direction. The negated comparison also sends a NaN length
    // here.
    if (mode == 0 || !(dd > kTiny))
        return frame;
    S_MATRIX44 m = frame;
    const S_VECTOR4 y = Row(frame, 1);
    const S_VECTOR4 z = Row(frame, 2);
    S_VECTOR4 dir;
    if (mode == 1) {
        dir = Scale4(d, 1.0f / std::sqrt(dd));
        const float c = Dot3(dir, NormalizeXYZ(y));
        // Near parallel, the cross product that serves as the turning axis below almost vanishes
        // and its direction becomes unreliable. For an identity frame and an offset of (0, -2, 0),
        // dir is (0, -1, 0), the first axis becomes (-1, 0, 0) and the third stays (0, 0, 1).
        if (c * c > kNearlyParallel * kNearlyParallel) {
            // Along the current second axis (or against it): built from the direction and the
            // third axis instead of a turn.
            S_VECTOR4 x = UnitCross(dir, z);
            if (!(Dot3(x, x) > 0.0f))
                return frame;
            Row(m, 0) = x;
            Row(m, 1) = dir;
            Row(m, 2) = Cross3(x, dir);
            return m;
        }
    } else {
        const S_VECTOR4 yn = NormalizeXYZ(y);
        // Removes the share of the offset along the second axis. With that axis at (0, 1, 0), an
        // offset of (3, 5, 4) leaves (3, 0, 4), and dir becomes (0.6, 0, 0.8). A sample lying on
        // the axis itself leaves nothing, so the third axis is used instead.
        S_VECTOR4 r = Sub4(d, Scale4(yn, Dot3(yn, d)));
        r.w = 0.0f;
        const float rr = Dot3(r, r);
        dir = rr > kTiny ? Scale4(r, 1.0f / std::sqrt(rr)) : NormalizeXYZ(z);
        dir.w = 0.0f;
    }
    // Turn the frame so that its second axis becomes dir.
    const S_VECTOR4 yn = NormalizeXYZ(y);
    const float c = Dot3(yn, dir);
    const S_VECTOR4 k = UnitCross(yn, dir);
    if (!(Dot3(k, k) > 0.0f))
        return frame;
    S_MATRIX44 rot;
    // c is the cosine of the turn and the root gives its sine. Rounding can push c * c slightly
    // above 1, and fmax keeps the root from becoming NaN.
    MatrixRotationAxis(&rot, k, c, std::sqrt(std::fmax(0.0f, 1.0f - c * c)));
    // Only the three axes are turned. Row 3 keeps the origin copied from the frame.
    for (int i = 0; i < 3; ++i)
        Row(m, i) = TransformNormal3(Row(frame, i), rot);
    return m;
}

// Whether a group has a particle to give without growing.
bool HasFreeParticle(S_PARTICLE_GROUP* g)
{
    for (S_PARTICLE_SLAB* s = g->FirstBlock(); s; s = ParticleGroup::NextSlab(s))
        if (s->nFreeHead)
            return true;
    return false;
}

// True when no target group has room left: further children of this update would be dropped.
bool TargetsFull(uint8_t* spawner)
{
    // Null targets and targets without a group count as full, so a spawner with no usable target
    // also ends after its first round. RunSpawner asks this only after a round that took nothing.
    for (int32_t i = 0; i < At<int32_t>(spawner, kSpTargetCount); ++i)
        if (S_PARTICLE_EMITTER* t = Target(spawner, i))
            if (S_PARTICLE_GROUP* tg = t->Group())
                if (HasFreeParticle(tg))
                    return false;
    return true;
}

// Emits through one target with the frame and the point given in the particle's own axes, and
// returns the number the callers add up as taken. The particle's frame block goes along as the
// source of the new particles.
uint32_t EmitChild(S_PARTICLE_EMITTER* t, S_PARTICLE_GROUP* g, uint8_t* p, const S_MATRIX44& frame,
                   const S_VECTOR4& at, float time)
{
    const S_MATRIX44 m = TargetFrame(t, frame, at);
    const S_PARTICLE_GROUP* tg = t->Group();
    S_VECTOR4 v = {};
    // Velocity is inherited only when the emitter asks for it and the target group lacks flag bit
    // 2, the same bit that exempts a group from back-dated positions in RunSpawner. Otherwise the
    // start velocity is zero.
    if ((t->nFlags & kEmitterFlagInherit) && tg && !(tg->nFlags & 2u)) {
        // The particle's velocity in the emission frame's axes (its rows are unit length).
        const S_VECTOR4 w = FrameVelocity(p);
        v = {Dot3(w, Row(m, 0)), Dot3(w, Row(m, 1)), Dot3(w, Row(m, 2)), 0.0f};
    }
    // Hands the emitter the emitting particle's record as evaluation context, limited to that
    // record's size.
    S_EVAL_CONTEXT context;
    context.base = p;
    context.size = g->RecordSize();
    context.bounds = g->MemoryBounds();
    return S_PARTICLE_EMITTER::Emit(t, m, at, v, context, FrameOf(p), time);
}

// A sampled point in the particle's frame (the sampler's placement included); the origin
// without a sampler.
S_VECTOR4 SamplePoint(uint8_t* spawner)
{
    S_VECTOR4 s = {0.0f, 0.0f, 0.0f, 1.0f};
    if (S_EMITTER_VOLUME* v = Sampler(spawner))
        v->Sample(&s);
    // Sample may have written all four components. w is set back to 1 so that the result stays a
    // point.
    s.w = 1.0f;
    return s;
}

// Turns the spawner's current rate into a whole number of rounds and keeps the remainder in the
// particle's state. Each round samples one point and offers it to every target, so three targets
// can receive up to three times the round count.
void RunSpawner(uint8_t* sp, S_PARTICLE_GROUP* g, uint8_t* p, float dt)
{
    float* state = StateOf(g, p, At<int32_t>(sp, kSpStateIndex));
    if (!state)
        return;
    const uint32_t flags = At<uint32_t>(sp, kSpFlags);
    float n = state[1];
    // Mode 1 is a rate per unit of time and mode 2 a rate per unit of time and of the sampler's
    // measure, which gives nothing without a sampler. Any other mode takes the rate as a count per
    // update, whatever dt is.
    switch (flags & kSpawnRateMode) {
    case 1: n *= dt; break;
    case 2: {
        const S_EMITTER_VOLUME* v = Sampler(sp);
        n = n * dt * (v ? v->GetMeasure() : 0.0f);
        break;
    }
    default: break;
    }
    if (flags & kSpawnIntensity)
        n *= g->Intensity();
    // With a rate of 50 in mode 1, dt 0.05 and a carry of 0.3, n is 2.5 and the total 2.8: two
    // rounds run and 0.8 is carried. The next update reaches 3.3, runs three rounds and carries
    // 0.3 again.
    const float total = state[2] + n;
    // The count is the total truncated toward zero and the carry what is left, so a negative
    // total keeps only its fraction. Counts beyond the per-emission limit, and values that are
    // not numbers, are clamped.
    if (!(total >= 1.0f)) {
        state[2] = std::isfinite(total) ? total - std::trunc(total) : 0.0f;
        return;
    }
    // The limit is tested before the conversion because turning an oversized or infinite float
    // into an integer is undefined. At the limit the carry is dropped too, so no backlog builds up
    // for later updates.
    const uint32_t k = total >= float(kMaxParticlesPerEmission) ? kMaxParticlesPerEmission : uint32_t(total);
    state[2] = total >= float(kMaxParticlesPerEmission) ? 0.0f : total - float(k);
    const float carry = state[2];

    S_MATRIX44 frame = Identity44();
    if (flags & kSpawnOwnMatrix)
        if (const S_EMITTER_VOLUME* v = Sampler(sp))
            for (int i = 0; i < 3; ++i) {
                // The volume's scale is taken out of its axes, because EmitChild projects
                // velocities onto these rows and needs them at unit length. Row 3 stays that of
                // the identity, so the frame's origin remains the particle.
                Row(frame, i) = NormalizeXYZ(Row(v->matrix, i));
                frame.m[i][3] = 0.0f;
            }
    // Children are placed in the particle's frame, whose origin is the particle: the setup
    // program brings them into the world through the frame as their source.
    const int32_t targets = At<int32_t>(sp, kSpTargetCount);
    // Extra time given to every child of this update when the spawner asks for it, on top of any
    // spread time.
    const float aged = (flags & kSpawnAged) ? dt : 0.0f;
    // A round in which nothing was taken because every target group is full ends the
    // spawning of this update: the rest would be dropped anyway.
    if (!(flags & kSpawnSpread) || dt <= 0.0f) {
        for (uint32_t j = 0; j < k; ++j) {
            // One sample per round, shared by all targets, so that the different children of a
            // round start at the same point.
            const S_VECTOR4 at = SamplePoint(sp);
            uint32_t taken = 0;
            for (int32_t i = 0; i < targets; ++i)
                if (S_PARTICLE_EMITTER* t = Target(sp, i))
                    taken += EmitChild(t, g, p, frame, at, aged);
            if (!taken && TargetsFull(sp))
                return;
        }
        return;
    }
    // The time between two rounds, such as 0.05 / 2.5 = 0.02. A positive dt is ensured by the
    // branch above.
    const float step = dt / n;
    const S_VECTOR4 velocity = FrameVelocity(p);
    for (uint32_t j = k; j-- > 0;) {
        // How long before the end of the update this round was due; j counts down so that the
        // oldest comes first. With step 0.02 and carry 0.8, two rounds lie 0.036 and 0.016 back.
        // In the next update the carry is 0.3 and the first of three rounds lies 0.046 back, 0.004
        // after the start, which keeps the gap of 0.02 across the boundary.
        const float t0 = float(j) * step + carry * step;
        const S_VECTOR4 sampled = SamplePoint(sp);
        uint32_t taken = 0;
        for (int32_t i = 0; i < targets; ++i) {
            S_PARTICLE_EMITTER* t = Target(sp, i);
            if (!t)
                continue;
            S_VECTOR4 at = sampled;
            const S_PARTICLE_GROUP* tg = t->Group();
            if (tg && !(tg->nFlags & 2u)) {
                // Moves the point back along the particle's path to where the particle was t0 ago,
                // so that a fast particle leaves an even trail and not one clump per update.
                at.x -= t0 * velocity.x;
                at.y -= t0 * velocity.y;
                at.z -= t0 * velocity.z;
            }
            // The child receives the time since it was due, so that it is as old as its place in
            // the sequence.
            taken += EmitChild(t, g, p, frame, at, t0 + aged);
        }
        if (!taken && TargetsFull(sp))
            return;
    }
}

void RunSpawners(S_PARTICLE_GROUP* g, uint8_t* p, float dt)
{
    for (int32_t i = 0; i < Count(g, kEgSpawnerCount); ++i)
        if (uint8_t* sp = Spawner(g, i))
            RunSpawner(sp, g, p, dt);
}

// Whether an animator of the group still drives one of the particle's spawner rates.
bool RatesAnimated(S_PARTICLE_GROUP* g, uint8_t* p)
{
    const int32_t n = At<int32_t>(p, kEpStateCount);
    // One past the last state, in 64 bits. Two states span the offsets 316 to 340, and an animator
    // whose target lies in that range keeps the emission open while it is active.
    const int64_t end = int64_t(kEpStates) + int64_t(kEpStateSize) * n;
    S_ANIMATOR_ENV env;
    env.targetSize = env.contextSize = g->RecordSize();
    env.bounds = g->MemoryBounds();
    env.linksInTarget = true;
    for (int32_t i = 0; i < g->AnimatorCount(); ++i) {
        const S_PROPERTY_ANIMATOR* a = g->Animator(i);
        if (a && a->nTarget >= int32_t(kEpStates) && a->nTarget < end && a->IsActive(p, env))
            return true;
    }
    return false;
}

bool EmissionOver(S_PARTICLE_GROUP* g, uint8_t* p)
{
    // A count above one means that something besides the particle itself still holds the frame,
    // such as a child using it as its source.
    if (FrameOf(p)->nRefCount > 1)
        return false;
    const int32_t n = At<int32_t>(p, kEpStateCount);
    for (int32_t i = 0; i < n; ++i) {
        const float* s = StateOf(g, p, i);
        if (s && s[1] > kSmall)
            return false;
    }
    // Rates at zero are not enough: an animator that is still active could raise one again.
    return !RatesAnimated(g, p);
}

// Called after emitting particles died, so that child particles which named them as source either
// die or drop the link.
void PurgeChildren(S_PARTICLE_GROUP* g)
{
    ForEachChild(g, [](S_PARTICLE_GROUP* c) { ParticleGroup::PurgeOrphans(c); });
}

} // namespace

namespace ParticleGroup {
namespace Emitting {

// The update of a single particle, which spawns straight after its step. UpdateAll instead steps
// all particles first and spawns at the end.
void UpdateParticle(S_PARTICLE_GROUP* g, uint8_t* p, float dt)
{
    // Age zero means that no time has passed yet. The frame is advanced by nothing first, so that
    // it is worked out at the starting place before the step moves the particle.
    if (At<float>(p, kEpAge) == 0.0f)
        S_ATTACH_FRAME::AdvanceInPlace(FrameOf(p), 0.0f);
    if (!Step(g, p, dt))
        return;
    if (StateOf(p) & kParticleActive)
        RunSpawners(g, p, dt);
}

// The order matters: particles are stepped, orphans purged, fields and child groups updated, and
// only then do the spawners run. New children have had their first update on emission, so spawning
// earlier would update them twice in one pass.
void UpdateAll(S_PARTICLE_GROUP* g, float dt, bool full, const CEffectContainer* attachment)
{
    if (g->LifeFlags() & kLifeEndOfEmission)
        ForEachLive(g, [&](uint8_t* p) {
            // Judged on the rates the previous update left, before this one animates them.
            if (EmissionOver(g, p))
                Die(g, p);
        });
    // Events and fields advance only in a full update. UpdateEvents does the same two jobs as a
    // pass of its own.
    if (full)
        if (S_PARTICLE_EVENT* ev = g->Event())
            ev->Update(attachment, dt);
    // Counted after the end-of-emission pass, so only deaths in the walk below trigger the purge.
    // Particles ended above had no other holder of their frame.
    const uint32_t before = LiveCount(g);
    ForEachLive(g, [&](uint8_t* p) {
        // A particle whose alive bit was cleared since the last update is collected here without
        // another step.
        if (StateOf(p) & kParticleAlive)
            Step(g, p, dt);
        else
            Die(g, p);
    });
    if (LiveCount(g) < before)
        PurgeChildren(g);
    if (full)
        for (int32_t i = 0; i < Count(g, kEgFieldCount); ++i)
            if (S_VECTOR_FIELD* f = Field(g, i))
                S_VECTOR_FIELD::UpdateRoot(f, dt, g->MemoryBounds());
    ForEachChild(g, [&](S_PARTICLE_GROUP* c) { ParticleGroup::Update(c, dt, full, attachment); });
    ForEachLive(g, [&](uint8_t* p) {
        if (StateOf(p) & kParticleActive)
            RunSpawners(g, p, dt);
    });
}

void Draw(S_PARTICLE_GROUP* g, IEffectEngine* engine, const CEffectCamera* camera)
{
    ForEachChild(g, [&](S_PARTICLE_GROUP* c) { ParticleGroup::Draw(c, engine, camera); });
}

void Command(S_PARTICLE_GROUP* g, uint32_t code, S_EFFECT_VALUE* value, const CEffectContainer* attachment)
{
    // The low byte is the operation and the second byte the class of the addressee. The top byte
    // matters only in the inner code of operation 7.
    const uint32_t op = code & 0xFFu;
    const uint32_t cls = (code >> 8) & 0xFFu;
    switch (op) {
    case 0:
        if (value) {
            int32_t on;
            ReadEffectValueInt(value, &on);
            g->nFlags = on ? g->nFlags | kGroupFlagEnabled : g->nFlags & ~kGroupFlagEnabled;
        }
        break;
    case 1: ParticleGroup::Reset(g, attachment); break;
    case 6:
        if (value && cls == 0x95 && value->nId < 30) {
            // Maps a value id to a property entry, whose content is the byte offset of the field
            // to write. Id 5 leads to entry 27, for example. An id mapped to -1, or a property
            // this group's particles lack, leaves the particles unchanged.
            static const int8_t kIdEntries[30] = {9, 7, -1, -1, 4, 27, 28, 29, 10, -1, -1, -1, -1, -1, -1,
                                                  -1, -1, -1, -1, -1, -1, 4, 40, 41, 42, 20, 46, 47, 48, 49};
            const int32_t e = kIdEntries[value->nId] >= 0 ? g->Entry(kIdEntries[value->nId]) : -1;
            if (e < 0)
                return;
            float f;
            ReadEffectValueFloat(value, &f);
            ForEachLive(g, [&](uint8_t* p) { At<float>(p, uint32_t(e)) = f; });
        }
        break;
    case 7: {
        // The value carries the address of an inner {code, value} pair.
        const auto* pair = value ? static_cast<const S_EFFECT_COMMAND_PAIR*>(value->pAddress) : nullptr;
        if (!pair)
            return;
        const uint32_t inner = pair->nCode;
        const uint32_t innerClass = (inner >> 8) & 0xFFu;
        // The top byte of the inner code picks one list index, and 0xFF picks the whole list.
        // 0x02009300 goes to child group 2 only, 0xFF009300 to every child group, and an index
        // beyond the count reaches nothing.
        const bool all = inner >= 0xFF000000u;
        const int32_t index = int32_t(inner >> 24);
        auto route = [&](uint32_t countField, auto each) {
            for (int32_t i = 0; i < Count(g, countField); ++i)
                if (all || i == index)
                    each(i);
        };
        if (innerClass == 0x92)
            route(kEgEmitterCount, [&](int32_t i) {
                if (S_PARTICLE_EMITTER* e = OwnEmitter(g, i))
                    S_PARTICLE_EMITTER::Command(e, inner & 0xFFu, reinterpret_cast<uintptr_t>(pair->pValue));
            });
        else if (innerClass == 0x93 || innerClass == 0x95)
            route(kEgChildCount, [&](int32_t i) {
                if (S_PARTICLE_GROUP* c = Child(g, i))
                    ParticleGroup::Command(c, inner, pair->pValue, attachment);
            });
        else if (innerClass == 0x94)
            route(kEgFieldCount, [&](int32_t i) {
                if (S_VECTOR_FIELD* f = Field(g, i))
                    S_VECTOR_FIELD::Command(f, inner & 0xFFu, pair->pValue);
            });
        break;
    }
    case 8:
        if (value) {
            uint32_t words[2];
            // The first eight bytes of the value are taken as two raw words, with no conversion by
            // value type: the motion callback id and the second activation argument.
            std::memcpy(words, value, sizeof(words));
            SetActivation(g, words[0], words[1]);
        }
        break;
    default: break;
    }
}

void Reset(S_PARTICLE_GROUP* g, const CEffectContainer* attachment)
{
    // The template holds a frame block of its own, which must lie at the same offset as in a
    // particle for FrameOf to find it. Its run-time words are set up before the common reset.
    if (uint8_t* t = g->Template())
        S_ATTACH_FRAME::InitRunTime(FrameOf(t));
    CommonReset(g, attachment);
    for (int32_t i = 0; i < Count(g, kEgSpawnerCount); ++i)
        if (uint8_t* sp = Spawner(g, i)) {
            // Marks the spawner as bound and binds its sampler in the same pass.
            At<uint32_t>(sp, kSpFlags) |= kSpawnBound;
            if (S_EMITTER_VOLUME* v = Sampler(sp))
                S_EMITTER_VOLUME::Bind(v);
        }
    for (int32_t i = 0; i < Count(g, kEgEmitterCount); ++i)
        if (S_PARTICLE_EMITTER* e = OwnEmitter(g, i))
            S_PARTICLE_EMITTER::Reset(e);
    ForEachChild(g, [&](S_PARTICLE_GROUP* c) { ParticleGroup::Reset(c, attachment); });
    for (int32_t i = 0; i < Count(g, kEgFieldCount); ++i)
        if (S_VECTOR_FIELD* f = Field(g, i))
            S_VECTOR_FIELD::ActivateRecord(f);
}

bool Prepare(S_PARTICLE_GROUP* g, IMemoryAllocator* allocator, CParticleBlockPool* pool)
{
    if (!CommonPrepare(g, allocator, pool))
        return false;
    bool ok = true;
    ForEachChild(g, [&](S_PARTICLE_GROUP* c) {
        // The walk cannot be left early, so the flag skips the children after the first failure.
        // Children prepared before it stay prepared.
        if (ok)
            ok = ParticleGroup::Prepare(c, allocator, pool);
    });
    return ok;
}

void Release(S_PARTICLE_GROUP* g)
{
    // The group's own particles go before its child groups, because RunRelease purges those groups
    // and has to find them intact.
    CommonRelease(g);
    ForEachChild(g, [](S_PARTICLE_GROUP* c) {
        ParticleGroup::Release(c);
        // The pool link is cut only after the child's own release, which may still need it.
        c->nPool = 0;
    });
}

void PurgeOrphans(S_PARTICLE_GROUP* g)
{
    // Without a source link field the particles have no emitting particle to lose.
    if (g->Entry(PE_LINK) < 0)
        return;
    bool any = false;
    // PurgeIfOrphan has to stand first: with the operands swapped, the first death would
    // short-circuit the call for every later particle.
    ForEachLive(g, [&](uint8_t* p) { any = PurgeIfOrphan(g, p) || any; });
    if (any)
        PurgeChildren(g);
}

void RunRelease(S_PARTICLE_GROUP* g, uint8_t* p)
{
    // The frame is marked dead only for the length of the purge, so that child particles linked to
    // it see their source as gone. The alive state is back before the release program runs.
    At<int32_t>(p, kEpFrame + 4) = kEmitterDead;
    PurgeChildren(g);
    At<int32_t>(p, kEpFrame + 4) = kEmitterAlive;
    RunReleaseProgram(g->Program(), g, p);
}

bool IsAlive(S_PARTICLE_GROUP* g)
{
    // Own particles keep the group alive only while the effect has not faded out. Child groups are
    // asked in either case and apply their own rule.
    if (g->Intensity() >= kSmall && AnyLive(g))
        return true;
    bool alive = false;
    ForEachChild(g, [&](S_PARTICLE_GROUP* c) { alive = alive || ParticleGroup::IsAlive(c); });
    return alive;
}

// Advances events and fields through the whole tree of child groups without ageing, moving or
// emitting particles here.
void UpdateEvents(S_PARTICLE_GROUP* g, float dt, const CEffectContainer* attachment)
{
    if (S_PARTICLE_EVENT* ev = g->Event())
        ev->Update(attachment, dt);
    for (int32_t i = 0; i < Count(g, kEgFieldCount); ++i)
        if (S_VECTOR_FIELD* f = Field(g, i))
            S_VECTOR_FIELD::UpdateRoot(f, dt, g->MemoryBounds());
    ForEachChild(g, [&](S_PARTICLE_GROUP* c) { ParticleGroup::UpdateEvents(c, dt, attachment); });
}

void ClearRunTime(S_PARTICLE_GROUP* g)
{
    for (int32_t i = 0; i < Count(g, kEgEmitterCount); ++i)
        if (S_PARTICLE_EMITTER* e = OwnEmitter(g, i))
            S_PARTICLE_EMITTER::ClearRunTime(e);
    for (int32_t i = 0; i < Count(g, kEgSpawnerCount); ++i)
        if (uint8_t* sp = Spawner(g, i))
            for (int32_t j = 0; j < At<int32_t>(sp, kSpTargetCount); ++j)
                if (S_PARTICLE_EMITTER* t = Target(sp, j)) {
                    S_PARTICLE_EMITTER::ClearRunTime(t);
                    if (S_PARTICLE_GROUP* tg = t->Group())
                        if (tg != g)
                            ParticleGroup::ClearRunTime(tg);
                }
    ForEachChild(g, [](S_PARTICLE_GROUP* c) { ParticleGroup::ClearRunTime(c); });
    for (int32_t i = 0; i < Count(g, kEgFieldCount); ++i)
        if (S_VECTOR_FIELD* f = Field(g, i))
            ClearVectorFieldRunTime(f);
}

} // namespace Emitting
} // namespace ParticleGroup

} // namespace qel2
