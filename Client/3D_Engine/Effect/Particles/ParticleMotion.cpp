/*
 * Moves particles by a time step and adds up the forces acting on them, working directly on
 * records in an effect image and on particle memory. A record is validated first, which checks its
 * links, nested parts and the particle entries its kind needs; binding then sets the row that lets
 * it run. Integrators may wrap one another, and the inner one steps before the outer adds its
 * work. PrepareMotionStep looks up forces and offsets once, so that ApplyMotionStepRecord can
 * reuse them for many particles.
 */
#include "ParticleMotion.h"

#include "ParticleGroup.h"
#include "ParticleMath.h"
#include "ParticleProgram.h"
#include "ParticleRotator.h"
#include "VectorField.h"

#include "Client/3D_Engine/Effect/EffectExpression.h"
#include "Client/3D_Engine/Effect/EffectNoise.h"
#include "Client/3D_Engine/Effect/EffectRecordSpans.h"
#include "Client/3D_Engine/Effect/EffectRef.h"
#include "Client/3D_Engine/Effect/EffectStreamWalk.h"
#include "Client/3D_Engine/Effect/ParticleBlockPool.h"
#include "Client/3D_Engine/Scene/EngineMath.h"

#include <algorithm>
#include <initializer_list>

namespace qel2 {

namespace {

constexpr float kTinyStep = 1.1920929e-5f;
// A row is 0 when unbound and kind + 1 when bound. Bound kinds lie below MI_HOOKED, so their rows
// end at MI_HOOKED and can't collide with this one.
constexpr int32_t kHookedRow = MI_HOOKED + 1;
constexpr uint32_t kStreamAt = 0x1C;

template <class T> T& F(const S_PARTICLE_GROUP* g, uint8_t* p, int32_t entry)
{
    return At<T>(p, uint32_t(g->Entry(entry)));
}

// The wrapped integrator: at +0x10, or at +0x20 behind the rotator link of the rotator kind.
S_MOTION_INTEGRATOR* Inner(S_MOTION_INTEGRATOR* r)
{
    return reinterpret_cast<S_MOTION_INTEGRATOR*>(r->Bytes() + (r->nKind == MI_WITH_ROTATOR ? 0x20 : 0x10));
}
S_PARTICLE_ROTATOR* Rotator(S_MOTION_INTEGRATOR* r) { return RefGet<S_PARTICLE_ROTATOR>(At<int32_t>(r->Bytes(), 0x10)); }
S_VECTOR_PROVIDER* ProviderAt(uint8_t* r, uint32_t at) { return reinterpret_cast<S_VECTOR_PROVIDER*>(r + at); }
S_PARTICLE_FORCE* Force(S_MOTION_INTEGRATOR* r, int32_t i)
{
    return RefGet<S_PARTICLE_FORCE>(At<int32_t>(r->Bytes(), 0x14 + 4 * uint32_t(i)));
}

// The result lands in buffer as well as being returned, so a caller can aim buffer straight at a
// particle entry, as MI_EXPR_POSITION does to set the position outright.
S_VECTOR4 EvaluateStreamVector(uint8_t* record, const S_PARTICLE_GROUP* g, uint8_t* p, S_VECTOR4* buffer)
{
    S_EVAL_CONTEXT ctx;
    ctx.base = p;
    ctx.size = g->RecordSize();
    ctx.bounds = g->MemoryBounds();
    EvaluateVector(reinterpret_cast<const uint32_t*>(record + kStreamAt), ctx, buffer);
    return *buffer;
}

// Runs the record's own kind without looking at nRow. Wrapped integrators go through Step instead,
// so an unbound inner one adds no motion and a hooked one still reaches its callback.
void OwnStep(S_MOTION_INTEGRATOR* r, S_PARTICLE_GROUP* g, uint8_t* p, float dt)
{
    switch (r->nKind) {
    case MI_FORCES: {
        if (dt <= kTinyStep)
            return;
        S_VECTOR4 acc = {};
        const int32_t n = At<int32_t>(r->Bytes(), 0x10);
        for (int32_t i = 0; i < n; ++i)
            if (S_PARTICLE_FORCE* f = Force(r, i))
                f->Accumulate(g, p, &acc, dt);
        // acc is a sum of forces, so mass is divided out once here. The velocity is updated before
        // the position uses it: from rest, a force of 10 on mass 2 over dt 0.1 gives v = 0.5 and
        // moves x by 0.05.
        const float h = dt / F<float>(g, p, PE_MASS);
        S_VECTOR4& v = F<S_VECTOR4>(g, p, PE_VELOCITY);
        v = Add4(v, Scale4(acc, h));
        S_VECTOR4& x = F<S_VECTOR4>(g, p, PE_LOCAL_POSITION);
        x = Add4(x, Scale4(v, dt));
        break;
    }
    case MI_VELOCITY_FIELD: {
        S_VECTOR4 v = {};
        ProviderAt(r->Bytes(), 0x10)->Evaluate(g, p, &v);
        S_VECTOR4& x = F<S_VECTOR4>(g, p, PE_LOCAL_POSITION);
        x = Add4(x, Scale4(v, dt));
        break;
    }
    case MI_EXPR_POSITION: EvaluateStreamVector(r->Bytes(), g, p, &F<S_VECTOR4>(g, p, PE_LOCAL_POSITION)); break;
    case MI_EXPR_VELOCITY: {
        S_VECTOR4 buffer = {};
        const S_VECTOR4 v = EvaluateStreamVector(r->Bytes(), g, p, &buffer);
        S_VECTOR4& x = F<S_VECTOR4>(g, p, PE_LOCAL_POSITION);
        x = Add4(x, Scale4(v, dt));
        break;
    }
    case MI_WORLD_FROM_FRAME:
    case MI_WORLD_FROM_LINK:
    case MI_WORLD_FROM_FRAME_LINK: {
        Inner(r)->Step(g, p, dt);
        S_VECTOR4 w = F<S_VECTOR4>(g, p, PE_LOCAL_POSITION);
        // The spawn frame is applied before the link, and swapping them would change the result.
        // Only the world entry is written; the local position stays as the inner step left it,
        // ready for the next step.
        if (r->nKind != MI_WORLD_FROM_LINK)
            w = Transform4(w, F<S_MATRIX44>(g, p, PE_SPAWN_FRAME));
        if (r->nKind != MI_WORLD_FROM_FRAME)
            if (const S_ATTACH_FRAME* link = ParticleLink(g, p))
                w = Transform4(w, link->matrix);
        F<S_VECTOR4>(g, p, PE_WORLD_POSITION) = w;
        break;
    }
    case MI_DERIVE_VELOCITY:
        // The inner step overwrites the position, so the old one is copied first. Going from 1 to
        // 1.5 in 0.1 stores a velocity of 5; a tiny dt skips the division.
        if (dt > kTinyStep) {
            const S_VECTOR4 before = F<S_VECTOR4>(g, p, PE_LOCAL_POSITION);
            Inner(r)->Step(g, p, dt);
            F<S_VECTOR4>(g, p, PE_VELOCITY) = Scale4(Sub4(F<S_VECTOR4>(g, p, PE_LOCAL_POSITION), before), 1.0f / dt);
        } else {
            Inner(r)->Step(g, p, dt);
        }
        break;
    case MI_WITH_ROTATOR:
        Inner(r)->Step(g, p, dt);
        if (S_PARTICLE_ROTATOR* rot = Rotator(r))
            rot->Apply(g, p, dt);
        break;
    case MI_INVERSE_LOCAL:
        // The inverse is rebuilt last because the inner step may change the local matrix. Axis
        // forces inside that step still read the inverse stored earlier.
        Inner(r)->Step(g, p, dt);
        MatrixInverseRigid(&F<S_MATRIX44>(g, p, PE_LOCAL_INVERSE), F<S_MATRIX44>(g, p, PE_LOCAL_MATRIX));
        break;
    default: break;   // MI_NONE
    }
}

// A zero axis, or a velocity with no part across the axis (a particle at rest, or one moving along
// the axis), has nothing to turn: the swirl adds nothing there instead of the non-finite values a
// division by a zero length would give, which would stay in the particle's velocity and position.
S_VECTOR4 Swirl(const S_VECTOR4& v, const S_VECTOR4& T, float c, float dt)
{
    const float tt = Dot3(T, T);
    if (!(tt > 0.0f))
        return {};
    const float t = Dot3(v, T) / tt;
    S_VECTOR4 q = Scale4(Sub4(v, Scale4(T, t)), dt);
    const S_VECTOR4 r0 = Add4(q, Scale4(Cross3(v, T), dt * c));
    if (!(Dot3(r0, r0) > 0.0f))
        return {};
    // The sideways push lengthens the vector as well as turning it; scaling back to the length of
    // q leaves only the turn.
    const S_VECTOR4 r = Scale4(NormalizeXYZ(r0), Length3(q));
    return Sub4(r, q);
}

// Turns the velocity across the axis and returns the change as a force, scaled by m / dt to cancel
// the integrator's dt / m. With v = (3, 0, 0), T = (0, 0, 1) and h * c = 1, the turned vector is
// (2.12, -2.12, 0), still of length 3. False means there is nothing to turn, and out is left
// untouched.
bool SwirlMass(const S_VECTOR4& v, const S_VECTOR4& T, float m, float c, float dt, S_VECTOR4* out)
{
    const float tt = Dot3(T, T);
    if (tt <= kTinyStep)
        return false;
    const S_VECTOR4 q = Sub4(v, Scale4(T, Dot3(v, T) / tt));
    const float lq = Length3(q);
    if (lq <= kTinyStep)
        return false;
    const float h = dt / m;
    const S_VECTOR4 r = Scale4(NormalizeXYZ(Add4(q, Scale4(Cross3(v, T), h * c))), lq);
    *out = Scale4(Sub4(r, q), m / dt);
    return true;
}

// Scales u separately along each local axis, then returns it as a force. Each factor equals a * k
// * dt / (m + a * k * dt): with m = 1, k = 2 and dt = 0.5, an axis value of 1 gives 0.5 and a
// value of 0 gives no force. For positive inputs it stays below 1, so one step can't remove more
// than u.
S_VECTOR4 AlongAxes(S_PARTICLE_GROUP* g, uint8_t* p, uint8_t* rec, S_VECTOR4 u, float m, float k, float dt)
{
    u = TransformNormal3(u, F<S_MATRIX44>(g, p, PE_LOCAL_INVERSE));
    const float gg = m / (k * dt);
    const float ax = At<float>(rec, 0x10), ay = At<float>(rec, 0x14), az = At<float>(rec, 0x18);
    u.x *= ax / (ax + gg);
    u.y *= ay / (ay + gg);
    u.z *= az / (az + gg);
    u = TransformNormal3(u, F<S_MATRIX44>(g, p, PE_LOCAL_MATRIX));
    return Scale4(u, m / dt);
}

// The provider of a force kind and where it sits, 0 for none.
uint32_t ProviderOffset(int32_t kind)
{
    // 0 can mean none because it lies in the 16-byte record header. Kinds at 0x20 keep their own
    // floats from 0x10 on. Binding, clearing, evaluating and validating all rely on these offsets,
    // so they must change together.
    switch (kind) {
    case FORCE_STEER: case FORCE_FIELD_MASS: case FORCE_FIELD_SCALED: case FORCE_SWIRL: case FORCE_SWIRL_MASS:
    case FORCE_FIELD: case FORCE_STEER_STABLE:
        return 0x10;
    case FORCE_STEER_SPEED: case FORCE_STEER_AXES: return 0x20;
    default: return 0;
    }
}

} // namespace

// Binds the parts before setting the record's own row. Nesting isn't limited here, so the record
// must already have passed ValidateMotionIntegrator, which caps the depth.
void S_MOTION_INTEGRATOR::BindRow(S_MOTION_INTEGRATOR* r)
{
    switch (r->nKind) {
    case MI_FORCES: {
        const int32_t n = At<int32_t>(r->Bytes(), 0x10);
        for (int32_t i = 0; i < n; ++i)
            if (S_PARTICLE_FORCE* f = Force(r, i))
                S_PARTICLE_FORCE::BindRow(f);
        break;
    }
    case MI_VELOCITY_FIELD: S_VECTOR_PROVIDER::BindRow(ProviderAt(r->Bytes(), 0x10)); break;
    case MI_EXPR_POSITION: case MI_EXPR_VELOCITY: EnsureNoiseTable(); break;
    case MI_WORLD_FROM_FRAME: case MI_WORLD_FROM_LINK: case MI_WORLD_FROM_FRAME_LINK: case MI_DERIVE_VELOCITY:
    case MI_INVERSE_LOCAL:
        BindRow(Inner(r));
        break;
    case MI_WITH_ROTATOR:
        BindRow(Inner(r));
        if (S_PARTICLE_ROTATOR* rot = Rotator(r))
            S_PARTICLE_ROTATOR::Bind(rot);
        break;
    default: break;
    }
    r->nRow = r->nKind >= 0 && r->nKind < MI_HOOKED ? r->nKind + 1 : 0;
}

namespace {

void ClearProvider(S_VECTOR_PROVIDER* p, uint32_t depth)
{
    p->nRow = 0;
    if (p->nKind >= 17 && p->nKind <= 20 && depth < kMotionMaxDepth)
        ClearProvider(ProviderAt(p->Bytes(), 0x20), depth + 1);
}

// Sets the rows back to 0 through the forces, providers and wrapped integrators, so Step does
// nothing until a row is set again.
void ClearIntegrator(S_MOTION_INTEGRATOR* r, uint32_t depth)
{
    r->nRow = 0;
    switch (r->nKind) {
    case MI_FORCES: {
        const int32_t n = At<int32_t>(r->Bytes(), 0x10);
        for (int32_t i = 0; i < n; ++i)
            if (S_PARTICLE_FORCE* f = Force(r, i)) {
                f->nRow = 0;
                if (const uint32_t at = ProviderOffset(f->nKind))
                    ClearProvider(ProviderAt(f->Bytes(), at), 0);
            }
        break;
    }
    case MI_VELOCITY_FIELD: ClearProvider(ProviderAt(r->Bytes(), 0x10), 0); break;
    case MI_WORLD_FROM_FRAME: case MI_WORLD_FROM_LINK: case MI_WORLD_FROM_FRAME_LINK: case MI_DERIVE_VELOCITY:
    case MI_INVERSE_LOCAL:
    case MI_WITH_ROTATOR:
        if (depth < kMotionMaxDepth)
            ClearIntegrator(Inner(r), depth + 1);
        if (r->nKind == MI_WITH_ROTATOR)
            if (S_PARTICLE_ROTATOR* rot = Rotator(r))
                S_PARTICLE_ROTATOR::ClearRunTime(rot);
        break;
    default: break;
    }
}

} // namespace

void S_MOTION_INTEGRATOR::ClearRunTime(S_MOTION_INTEGRATOR* r) { ClearIntegrator(r, 0); }

// Affects this record only, not those it wraps. Turning the hook off derives the row from the kind
// without binding any parts, so BindRow must have run before.
void S_MOTION_INTEGRATOR::SetHooked(S_MOTION_INTEGRATOR* r, bool on)
{
    if (on)
        r->nRow = kHookedRow;
    else
        r->nRow = r->nKind >= 0 && r->nKind < MI_HOOKED ? r->nKind + 1 : 0;
}

void S_MOTION_INTEGRATOR::Step(S_PARTICLE_GROUP* g, uint8_t* p, float dt)
{
    if (nRow == kHookedRow)
        HookedStep(g, p, dt);
    else if (nRow != 0 && nRow == nKind + 1)
        OwnStep(this, g, p, dt);
}

// Settles what is the same for a whole group in one step. The result keeps record pointers and
// this group's byte offsets, so prepare it again when dt, the binding or the layout changes.
void PrepareMotionStep(S_MOTION_INTEGRATOR* r, S_PARTICLE_GROUP* g, float dt, S_MOTION_STEP* s)
{
    s->integrator = r;
    s->count = 0;
    if (!r) {
        s->mode = S_MOTION_STEP::kNone;
        return;
    }
    // Tested before dt because a hooked integrator must reach Step even for a tiny step: its
    // callback runs regardless of dt. Unbound records also come here, and Step then ignores them.
    if (r->nRow != r->nKind + 1 || r->nKind != MI_FORCES) {
        s->mode = S_MOTION_STEP::kStep;
        return;
    }
    if (dt <= kTinyStep) {
        s->mode = S_MOTION_STEP::kNone;
        return;
    }
    s->mass = uint32_t(g->Entry(PE_MASS));
    // MI_FORCES doesn't itself require a drag entry, so this offset means something only when a
    // listed force uses drag.
    s->drag = uint32_t(g->Entry(PE_DRAG));
    s->velocity = uint32_t(g->Entry(PE_VELOCITY));
    s->position = uint32_t(g->Entry(PE_LOCAL_POSITION));
    // Unbound forces add nothing and are left out.
    const int32_t n = std::min(At<int32_t>(r->Bytes(), 0x10), kMotionMaxForces);
    // Stays true for an empty list: without forces the mode is kPlain, not kNone, since the
    // velocity still has to move the particle.
    bool plain = true;
    for (int32_t i = 0; i < n; ++i) {
        S_PARTICLE_FORCE* f = Force(r, i);
        if (!f || f->nRow == 0 || f->nRow != f->nKind + 1)
            continue;
        const int32_t kind = f->nKind;
        plain = plain && (kind == FORCE_GRAVITY || kind == FORCE_CONSTANT || kind == FORCE_DRAG ||
                          kind == FORCE_DRAG_STABLE);
        // Only gravity and constant carry a vector at 0x10. The two drag records end after 16
        // bytes, so reading there would run past them.
        s->plain[s->count] = {kind, kind == FORCE_GRAVITY || kind == FORCE_CONSTANT ? At<S_VECTOR4>(f->Bytes(), 0x10)
                                                                                     : S_VECTOR4{}};
        s->forces[s->count++] = f;
    }
    s->mode = plain ? S_MOTION_STEP::kPlain : S_MOTION_STEP::kForces;
}

// Carries out kStep and kForces only. For kPlain it returns with the particle unmoved, so the
// caller has to do that step from the plain list. Pass the same group and dt as to
// PrepareMotionStep.
void ApplyMotionStepRecord(const S_MOTION_STEP& s, S_PARTICLE_GROUP* g, uint8_t* p, float dt)
{
    if (s.mode == S_MOTION_STEP::kStep) {
        s.integrator->Step(g, p, dt);
        return;
    }
    if (s.mode != S_MOTION_STEP::kForces)
        return;
    // The forces step with the forces looked up once.
    S_VECTOR4 acc = {};
    for (int32_t i = 0; i < s.count; ++i)
        s.forces[i]->Accumulate(g, p, &acc, dt);
    // Must keep the order and arithmetic of MI_FORCES in OwnStep, or hooked and unhooked groups
    // would move differently.
    const float h = dt / At<float>(p, s.mass);
    S_VECTOR4& v = At<S_VECTOR4>(p, s.velocity);
    v = Add4(v, Scale4(acc, h));
    S_VECTOR4& x = At<S_VECTOR4>(p, s.position);
    x = Add4(x, Scale4(v, dt));
}

void S_MOTION_INTEGRATOR::HookedStep(S_PARTICLE_GROUP* g, uint8_t* p, float dt)
{
    // Calling Step here would see the hooked row and recurse without end. The callback comes after
    // the move, so it gets the particle's new state, and it may be absent.
    OwnStep(this, g, p, dt);
    if (ParticleMotionCallback callback = GetParticleMotionCallback(g->nActivation1))
        callback(g, p, dt);
}

void S_PARTICLE_FORCE::BindRow(S_PARTICLE_FORCE* r)
{
    if (const uint32_t at = ProviderOffset(r->nKind))
        S_VECTOR_PROVIDER::BindRow(ProviderAt(r->Bytes(), at));
    if (r->nKind == FORCE_NOISE)
        EnsureVectorNoiseTable();
    if (r->nKind == FORCE_EXPR)
        EnsureNoiseTable();
    r->nRow = r->nKind >= 0 && r->nKind < kParticleForceKindCount ? r->nKind + 1 : 0;
}

void S_PARTICLE_FORCE::Accumulate(S_PARTICLE_GROUP* g, uint8_t* p, S_VECTOR4* acc, float dt)
{
    if (nRow == 0 || nRow != nKind + 1)
        return;
    uint8_t* rec = Bytes();
    // These read on demand because a group has to hold only the entries its forces use; fetching
    // them all up front would touch entries the layout may lack.
    auto m = [&] { return F<float>(g, p, PE_MASS); };
    auto k = [&] { return F<float>(g, p, PE_DRAG); };
    auto c = [&] { return F<float>(g, p, PE_SPRING); };
    auto v = [&]() -> const S_VECTOR4& { return F<S_VECTOR4>(g, p, PE_VELOCITY); };
    S_VECTOR4 T = {};
    if (const uint32_t at = ProviderOffset(nKind))
        ProviderAt(rec, at)->Evaluate(g, p, &T);
    S_VECTOR4 add = {};
    switch (nKind) {
    // The mass cancels against the integrator's dt / m, so gravity accelerates light and heavy
    // particles alike. FORCE_CONSTANT leaves it out, so heavier particles gain less speed.
    case FORCE_GRAVITY: add = Scale4(At<S_VECTOR4>(rec, 0x10), m()); break;
    case FORCE_CONSTANT: add = At<S_VECTOR4>(rec, 0x10); break;
    case FORCE_DRAG: add = Scale4(v(), -k()); break;
    case FORCE_STEER: add = Scale4(Sub4(T, v()), k()); break;
    case FORCE_FIELD_MASS: add = Scale4(T, m()); break;
    case FORCE_FIELD_SCALED: add = Scale4(T, c()); break;
    case FORCE_SWIRL: add = Swirl(v(), T, c(), dt); break;
    case FORCE_SWIRL_MASS:
        if (!SwirlMass(v(), T, m(), c(), dt, &add))
            return;
        break;
    case FORCE_FIELD: add = T; break;
    case FORCE_NOISE: {
        const S_PARTICLE_SLAB* first = g->FirstBlock();
        const uint32_t stride = g->RecordSize();
        // The particle's distance from the first block, counted in records, picks its noise seed,
        // so the seed holds while the particle stays in place. With no block or a zero stride the
        // index is 0, which avoids dividing by zero.
        const int64_t i = first && stride ? (p - reinterpret_cast<const uint8_t*>(first)) / int64_t(stride) : 0;
        const uint32_t seed = uint32_t(NoisePermute(int(i)));
        S_VECTOR4 n;
        FractalVectorNoise1D(&n, F<float>(g, p, PE_NOISE_TIME) * At<float>(rec, 0x14), At<int32_t>(rec, 0x10), seed);
        add = Scale4(n, At<float>(rec, 0x18));
        break;
    }
    // The step leaves v * m / (m + k * dt), which keeps its sign for positive inputs. With m = 1,
    // k = 30 and dt = 0.1 a quarter of v remains, where FORCE_DRAG would give v - 3v = -2v.
    case FORCE_DRAG_STABLE: add = Scale4(v(), -(m() * k() / (m() + k() * dt))); break;
    case FORCE_STEER_STABLE: add = Scale4(Sub4(T, v()), m() * k() / (m() + k() * dt)); break;
    case FORCE_DRAG_SPEED: {
        const float f = At<float>(rec, 0x10);
        // e grows with speed, so fast particles are slowed harder. With m, k and f all 1, speed 3
        // and dt = 0.25, e is 4 and the factor is 4 / (1 + 1) = 2; times dt / m that removes half
        // the velocity.
        const float e = k() * (Length3(v()) + f);
        add = Scale4(v(), -(m() * e / (m() * f + e * dt)));
        break;
    }
    case FORCE_STEER_SPEED: {
        const float f = At<float>(rec, 0x10);
        const S_VECTOR4 d = Sub4(T, v());
        const float e = k() * (Length3(d) + f);
        add = Scale4(d, m() * e / (m() * f + e * dt));
        break;
    }
    case FORCE_DRAG_AXES: add = Scale4(AlongAxes(g, p, rec, v(), m(), k(), dt), -1.0f); break;
    case FORCE_EXPR: {
        S_VECTOR4 buffer = {};
        add = EvaluateStreamVector(rec, g, p, &buffer);
        break;
    }
    case FORCE_STEER_AXES: add = AlongAxes(g, p, rec, Sub4(T, v()), m(), k(), dt); break;
    default: return;
    }
    *acc = Add4(*acc, add);
}

namespace {

// Checks each entry at the width the step code reads: 64 bytes for a matrix, 16 for a vector, 4
// for a scalar. A new wide entry must be added here, or only its first 4 bytes are checked.
bool Need(const S_PARTICLE_GROUP& g, uint32_t record, std::initializer_list<int32_t> entries)
{
    for (int32_t e : entries) {
        const uint32_t bytes = e == PE_LOCAL_MATRIX || e == PE_LOCAL_INVERSE || e == PE_SPAWN_FRAME ? 64
                               : e == PE_LOCAL_POSITION || e == PE_WORLD_POSITION || e == PE_VELOCITY ? 16
                               : e == PE_LINK ? kLinkEntryBytes
                                              : 4;
        if (!EntryFits(g, record, e, bytes))
            return false;
    }
    return true;
}

// Returns the size counted from the record's start, so 5 words give 0x1C + 20 = 0x30 bytes; 0
// means refused.
uint32_t ValidateStream(const uint8_t* image, uint32_t imageSize, uint32_t offset, uint32_t record)
{
    const uint32_t words = ValidateEffectStream(image, imageSize, offset + kStreamAt, EEvalType::Vector, record);
    return words ? kStreamAt + 4 * words : 0;
}

// The forces and the rotator the integrator links, with what they reach, join spans; wrapped
// integrators and providers lie inside the record.
uint32_t ValidateIntegrator(const uint8_t* image, uint32_t imageSize, uint32_t offset, const S_PARTICLE_GROUP& g,
                            uint32_t depth, CRecordSpans& spans)
{
    // The result is the record's size with its wrapped parts, or 0 to refuse it. The depth test
    // also bounds the recursion in BindRow and Step.
    if (depth >= kMotionMaxDepth || (offset & 3u) || !FitsIn(imageSize, offset, 16))
        return 0;
    const uint32_t record = g.RecordSize();
    const int32_t kind = ReadI32(image, offset + 4);
    switch (kind) {
    case MI_FORCES: {
        if (!FitsIn(imageSize, offset, 0x14) || !Need(g, record, {PE_MASS, PE_VELOCITY, PE_LOCAL_POSITION}))
            return 0;
        const int32_t n = ReadI32(image, offset + 0x10);
        // The count is bounded before it becomes unsigned, so a negative one can't turn into a
        // huge size. Three links give 0x14 + 12 = 0x20 bytes.
        if (n < 0 || n > kMotionMaxForces || !FitsIn(imageSize, offset, 0x14 + 4ull * uint32_t(n)))
            return 0;
        for (int32_t i = 0; i < n; ++i) {
            const int64_t f = LinkTarget(image, imageSize, offset + 0x14 + 4u * uint32_t(i));
            // A link of 0 is refused here, even though the step code skips null forces.
            if (f < 0 || !spans.Add(uint64_t(f), ValidateParticleForce(image, imageSize, uint32_t(f), g, &spans), RK_FORCE))
                return 0;
        }
        return 0x14 + 4 * uint32_t(n);
    }
    case MI_VELOCITY_FIELD: {
        if (!Need(g, record, {PE_LOCAL_POSITION}))
            return 0;
        const uint32_t p = ValidateVectorProvider(image, imageSize, offset + 0x10, g, &spans);
        return p ? 0x10 + p : 0;
    }
    case MI_EXPR_POSITION:
    case MI_EXPR_VELOCITY:
        return Need(g, record, {PE_LOCAL_POSITION}) ? ValidateStream(image, imageSize, offset, record) : 0;
    case MI_NONE: return 16;
    case MI_WORLD_FROM_FRAME:
    case MI_WORLD_FROM_LINK:
    case MI_WORLD_FROM_FRAME_LINK:
    case MI_DERIVE_VELOCITY:
    case MI_INVERSE_LOCAL: {
        bool ok = true;
        if (kind == MI_WORLD_FROM_FRAME)
            ok = Need(g, record, {PE_WORLD_POSITION, PE_LOCAL_POSITION, PE_SPAWN_FRAME});
        else if (kind == MI_WORLD_FROM_LINK)
            ok = Need(g, record, {PE_WORLD_POSITION, PE_LOCAL_POSITION, PE_LINK});
        else if (kind == MI_WORLD_FROM_FRAME_LINK)
            ok = Need(g, record, {PE_WORLD_POSITION, PE_LOCAL_POSITION, PE_SPAWN_FRAME, PE_LINK});
        else if (kind == MI_DERIVE_VELOCITY)
            ok = Need(g, record, {PE_LOCAL_POSITION, PE_VELOCITY});
        else
            ok = Need(g, record, {PE_LOCAL_MATRIX, PE_LOCAL_INVERSE});
        // The entries tested above are those this kind uses itself; the recursion tests the inner
        // one's. MI_DERIVE_VELOCITY around two forces measures 0x10 + 0x1C = 0x2C bytes.
        const uint32_t inner = ok ? ValidateIntegrator(image, imageSize, offset + 0x10, g, depth + 1, spans) : 0;
        return inner ? 0x10 + inner : 0;
    }
    case MI_WITH_ROTATOR: {
        if (!FitsIn(imageSize, offset, 0x20))
            return 0;
        const int64_t rot = LinkTarget(image, imageSize, offset + 0x10);
        if (rot < 0 ||
            !spans.Add(uint64_t(rot), ValidateParticleRotator(image, imageSize, uint32_t(rot), g, &spans), RK_ROTATOR))
            return 0;
        const uint32_t inner = ValidateIntegrator(image, imageSize, offset + 0x20, g, depth + 1, spans);
        return inner ? 0x20 + inner : 0;
    }
    default: return 0;   // the hooked row is never a record's kind
    }
}

} // namespace

uint32_t ValidateMotionIntegrator(const uint8_t* image, uint32_t imageSize, uint32_t offset,
                                  const S_PARTICLE_GROUP& group, CRecordSpans* spans)
{
    if (!image)
        return 0;
    // With the caller's spans, only the linked parts are added; adding this record and asking
    // Apart are left to the caller. Without them, a local collection does both, and a failure of
    // either gives 0.
    if (spans)
        return ValidateIntegrator(image, imageSize, offset, group, 0, *spans);
    CRecordSpans own;
    const uint32_t size = own.Add(offset, ValidateIntegrator(image, imageSize, offset, group, 0, own), RK_INTEGRATOR);
    return size && own.Apart() ? size : 0;
}

uint32_t ValidateParticleForce(const uint8_t* image, uint32_t imageSize, uint32_t offset,
                               const S_PARTICLE_GROUP& g, CRecordSpans* spans)
{
    if (!spans) {
        CRecordSpans own;
        const uint32_t size = own.Add(offset, ValidateParticleForce(image, imageSize, offset, g, &own), RK_FORCE);
        return size && own.Apart() ? size : 0;
    }
    if (!image || (offset & 3u) || !FitsIn(imageSize, offset, 16))
        return 0;
    const uint32_t record = g.RecordSize();
    const int32_t kind = ReadI32(image, offset + 4);
    if (kind < 0 || kind >= kParticleForceKindCount)
        return 0;
    uint32_t size = 16;
    // A valid provider at 0x20 proves that the floats between 0x10 and 0x20 lie in the image too,
    // so those kinds need no size test of their own below.
    if (const uint32_t at = ProviderOffset(kind)) {
        const uint32_t p = ValidateVectorProvider(image, imageSize, offset + at, g, spans);
        if (!p)
            return 0;
        size = at + p;
    }
    switch (kind) {
    case FORCE_GRAVITY: return FitsIn(imageSize, offset, 0x20) && Need(g, record, {PE_MASS}) ? 0x20 : 0;
    case FORCE_CONSTANT: return FitsIn(imageSize, offset, 0x20) ? 0x20 : 0;
    case FORCE_DRAG: return Need(g, record, {PE_DRAG, PE_VELOCITY}) ? 16 : 0;
    case FORCE_STEER: return Need(g, record, {PE_DRAG, PE_VELOCITY}) ? size : 0;
    case FORCE_FIELD_MASS: return Need(g, record, {PE_MASS}) ? size : 0;
    case FORCE_FIELD_SCALED: return Need(g, record, {PE_SPRING}) ? size : 0;
    case FORCE_SWIRL: return Need(g, record, {PE_SPRING, PE_VELOCITY}) ? size : 0;
    case FORCE_SWIRL_MASS: return Need(g, record, {PE_MASS, PE_SPRING, PE_VELOCITY}) ? size : 0;
    case FORCE_FIELD: return size;
    case FORCE_NOISE: {
        if (!FitsIn(imageSize, offset, 0x1C) || !Need(g, record, {PE_NOISE_TIME}))
            return 0;
        const int32_t octaves = ReadI32(image, offset + 0x10);
        // Accumulate passes this count on without checking it, so its range has to be settled
        // here.
        return octaves >= 0 && uint32_t(octaves) <= kEvalMaxOctaves ? 0x1C : 0;
    }
    case FORCE_DRAG_STABLE: return Need(g, record, {PE_MASS, PE_DRAG, PE_VELOCITY}) ? 16 : 0;
    case FORCE_STEER_STABLE: return Need(g, record, {PE_MASS, PE_DRAG, PE_VELOCITY}) ? size : 0;
    case FORCE_DRAG_SPEED:
        return FitsIn(imageSize, offset, 0x14) && Need(g, record, {PE_MASS, PE_DRAG, PE_VELOCITY}) ? 0x14 : 0;
    case FORCE_STEER_SPEED: return Need(g, record, {PE_MASS, PE_DRAG, PE_VELOCITY}) ? size : 0;
    case FORCE_DRAG_AXES:
        // The three axis floats start at 0x10 and end at 0x1C. Both matrices are needed because
        // AlongAxes goes into local space and back.
        return FitsIn(imageSize, offset, 0x1C) &&
                       Need(g, record, {PE_MASS, PE_DRAG, PE_VELOCITY, PE_LOCAL_MATRIX, PE_LOCAL_INVERSE})
                   ? 0x1C
                   : 0;
    case FORCE_EXPR: return ValidateStream(image, imageSize, offset, record);
    case FORCE_STEER_AXES:
        return Need(g, record, {PE_MASS, PE_DRAG, PE_VELOCITY, PE_LOCAL_MATRIX, PE_LOCAL_INVERSE}) ? size : 0;
    default: return 0;
    }
}

} // namespace qel2
