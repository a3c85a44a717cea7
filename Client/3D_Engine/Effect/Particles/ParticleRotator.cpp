/*
 * Turns particles: rotator records change a particle's local matrix, and torque records feed the
 * rigid-body kinds with angular load. A validator checks a record in the loaded image against the
 * group's entries, Bind readies it with its nested parts and marks its row, and Apply then runs
 * per particle, doing nothing while the row mark is missing. Records are raw bytes read at fixed
 * offsets, so the validators, Bind, the clearing walk and Apply must agree on where each kind
 * keeps its parts. Composer rotators run an inner rotator and carry the result into the world
 * matrix, while rigid bodies sum their torques into the spin first.
 */
#include "ParticleRotator.h"

#include "ParticleGroup.h"
#include "ParticleMath.h"
#include "ParticleMotion.h"
#include "ParticleProgram.h"
#include "VectorField.h"

#include "Client/3D_Engine/Effect/EffectExpression.h"
#include "Client/3D_Engine/Effect/EffectNoise.h"
#include "Client/3D_Engine/Effect/EffectRecordSpans.h"
#include "Client/3D_Engine/Effect/EffectRef.h"
#include "Client/3D_Engine/Effect/ParticleBlockPool.h"
#include "Client/3D_Engine/Scene/EngineMath.h"

#include <cmath>
#include <initializer_list>

namespace qel2 {

namespace {

// Compared both with squared lengths and with single components. As a squared length it stands for
// a vector of about 0.00345.
constexpr float kTiny = 1.1920929e-5f;
constexpr float kSmall = 0.0011920929f;
// This is 1 - kSmall, but it is compared with a squared cosine, so it cuts in at about 2 degrees
// from parallel or opposite.
constexpr float kNearlyParallel = 0.9988079f;
// Providers, and the inner torque of a scaled torque, start here. The bytes from 0x10 up to it
// hold the kind's own parameters, such as an axis, a lever or a scale offset.
constexpr uint32_t kProviderAt = 0x20;
constexpr uint32_t kStreamAt = 0x1C;
constexpr uint32_t kEmbeddedAt = 0x10;

// Looks the entry's offset up and reads there with no check that the entry exists. The validators'
// Need calls for the record's kind are what make this read valid, so a kind that starts using a
// new entry must also ask for it there.
template <class T> T& F(const S_PARTICLE_GROUP* g, uint8_t* p, int32_t entry)
{
    return At<T>(p, uint32_t(g->Entry(entry)));
}

S_VECTOR_PROVIDER* Provider(uint8_t* r) { return reinterpret_cast<S_VECTOR_PROVIDER*>(r + kProviderAt); }
S_PARTICLE_ROTATOR* Embedded(S_PARTICLE_ROTATOR* r)
{
    return reinterpret_cast<S_PARTICLE_ROTATOR*>(r->Bytes() + kEmbeddedAt);
}
S_PARTICLE_TORQUE* EmbeddedTorque(S_PARTICLE_TORQUE* t)
{
    return reinterpret_cast<S_PARTICLE_TORQUE*>(t->Bytes() + kProviderAt);
}
// The links start at 0x14, right after the count at 0x10. A link may give null, and the loops over
// the list skip those.
S_PARTICLE_TORQUE* Torque(S_PARTICLE_ROTATOR* r, int32_t i)
{
    return RefGet<S_PARTICLE_TORQUE>(At<int32_t>(r->Bytes(), 0x14 + 4 * uint32_t(i)));
}
S_PARTICLE_FORCE* LeverForce(S_PARTICLE_TORQUE* t, int32_t i)
{
    return RefGet<S_PARTICLE_FORCE>(At<int32_t>(t->Bytes(), 0x24 + 4 * uint32_t(i)));
}

// The vector is zeroed first, so a provider that leaves it alone yields no turn and no torque.
S_VECTOR4 ProviderValue(uint8_t* r, S_PARTICLE_GROUP* g, uint8_t* p)
{
    S_VECTOR4 v = {};
    Provider(r)->Evaluate(g, p, &v);
    return v;
}

// The particle float at a record's scale offset, 1 when the offset is -1.
float ParticleScale(uint8_t* r, uint8_t* p)
{
    const int32_t at = At<int32_t>(r, 0x10);
    return at < 0 ? 1.0f : At<float>(p, uint32_t(at));
}

// Bind, the clearing walk and CheckRotator must agree on this set: a kind that calls ProviderValue
// in Apply but is left out here would evaluate a provider that was not bound.
bool HasProvider(int32_t kind)
{
    switch (kind) {
    case PR_SPIN_ACCELERATION: case PR_ALIGN_AXIS_WORLD: case PR_SPIN: case PR_ALIGN_AXIS_LOCAL: return true;
    default: return false;
    }
}
// A range test, so it depends on the composer kinds being numbered one after another.
bool IsComposer(int32_t kind) { return kind >= PR_COMPOSE_LOCAL && kind <= PR_PIVOT_OFFSET; }
bool IsRigid(int32_t kind) { return kind == PR_RIGID_BODY || kind == PR_RIGID_BODY_GYRO; }
bool TorqueHasProvider(int32_t kind)
{
    switch (kind) {
    case PT_PROVIDER: case PT_SPRING: case PT_LEVER: case PT_PROVIDER_LOCAL: case PT_LEVER_LOCAL: return true;
    default: return false;
    }
}

// Rot(k, cos, sin) applied to every row 0-2 of R as a direction.
void TurnRows(S_MATRIX44& R, const S_VECTOR4& k, float c, float s)
{
    // Expects k to be of unit length and c, s to be the cosine and sine of one angle. Row 3 is not
    // touched, so the matrix keeps its translation.
    S_MATRIX44 rot;
    MatrixRotationAxis(&rot, k, c, s);
    for (int i = 0; i < 3; ++i)
        Row(R, i) = TransformNormal3(Row(R, i), rot);
}

// The skew pattern of a vector u: rows (0, u.z, -u.y, 0), (-u.z, 0, u.x, 0), (u.y, -u.x, 0, 0), 0.
S_MATRIX44 Skew(const S_VECTOR4& u)
{
    // With row vectors, v times this matrix is the cross product u x v. For u = (0, 0, 1) and v =
    // (1, 0, 0) the product picks row 0, which is (0, 1, 0).
    S_MATRIX44 m = {};
    m.m[0][1] = u.z;
    m.m[0][2] = -u.y;
    m.m[1][0] = -u.z;
    m.m[1][2] = u.x;
    m.m[2][0] = u.y;
    m.m[2][1] = -u.x;
    return m;
}

// Multiplies the upper 3 x 3 parts only. The fourth row and column stay those of the identity,
// whatever a and b hold there.
S_MATRIX44 Mul33(const S_MATRIX44& a, const S_MATRIX44& b)
{
    S_MATRIX44 r = Identity44();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return r;
}

// out = a + s (b - c), all sixteen elements.
S_MATRIX44 AddScaledDifference(const S_MATRIX44& a, float s, const S_MATRIX44& b, const S_MATRIX44& c)
{
    S_MATRIX44 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][j] + s * (b.m[i][j] - c.m[i][j]);
    return r;
}

// Sums the linked torques, builds the inertia tensor in the particle's present orientation, solves
// for the change of spin, and then turns the frame by the new spin. R, Rinv and w are references
// into the particle, so everything derived from the old orientation and spin has to be computed
// before the writes at the end.
void RigidBody(S_PARTICLE_ROTATOR* r, S_PARTICLE_GROUP* g, uint8_t* p, float dt)
{
    S_VECTOR4 tau = {};
    const int32_t n = At<int32_t>(r->Bytes(), 0x10);
    for (int32_t i = 0; i < n; ++i)
        if (S_PARTICLE_TORQUE* t = Torque(r, i))
            t->Apply(g, p, &tau, dt);
    S_MATRIX44& R = F<S_MATRIX44>(g, p, PE_LOCAL_MATRIX);
    S_MATRIX44& Rinv = F<S_MATRIX44>(g, p, PE_LOCAL_INVERSE);
    S_VECTOR4& w = F<S_VECTOR4>(g, p, PE_SPIN);
    S_MATRIX44 scaled;
    MatrixMultiplyScaling(&scaled, Rinv, F<S_VECTOR4>(g, p, PE_INERTIA));
    const bool gyro = r->nKind == PR_RIGID_BODY_GYRO;
    // The inertia entry holds one value per local axis. Placing that scaling between Rinv and R
    // makes the tensor match the turned body.
    const S_MATRIX44 I = gyro ? Mul33(scaled, R) : Mul44(scaled, R);
    const S_MATRIX44 W = Skew(w);
    S_VECTOR4 gv;
    S_MATRIX44 next;
    if (gyro) {
        // The gyroscopic kind takes w x L off the torque, L being the angular momentum. The cross
        // product's fourth component has no meaning here, so the torque's own is put back
        // afterwards.
        const S_VECTOR4 L = TransformNormal3(w, I);
        gv = Sub4(tau, Cross3(w, L));
        gv.w = tau.w;
        next = AddScaledDifference(I, dt, Mul44(I, W), Skew(L));
    } else {
        gv = tau;
        next = AddScaledDifference(I, dt, Mul44(W, I), Mul44(I, W));
    }
    // A singular tensor leaves I' in place of its inverse.
    S_MATRIX44 J = next;
    MatrixInverse3x3(&J, J);
    // The solve uses the inverse of the advanced tensor rather than of the present one.
    const S_VECTOR4 dw = TransformNormal3(gv, J);
    w.x += dt * dw.x;
    w.y += dt * dw.y;
    w.z += dt * dw.z;
    // The fourth component bypasses the tensor and integrates the summed torque's w directly.
    w.w += dt * gv.w;
    // The spin has already been advanced, so the turn uses its new value. The inverse is then
    // rebuilt from the turned R, because the damping and spring torques go into local space
    // through Rinv and back through R on the next update, and need the two to match.
    RotateFrameByVector(&R, w, dt);
    MatrixInverseRigid(&Rinv, R);
}

// Turns the frame by the shortest rotation that brings its primary row onto v. For a row (1, 0, 0)
// and v = (0, 2, 0), norm is 2, h is 0 and k is (0, 0, 1), a quarter turn about z. A velocity too
// short to give a direction leaves the frame alone.
void AlignVelocity(S_MATRIX44& R, const S_VECTOR4& v, int primary, int tertiary)
{
    const float vv = Dot3(v, v);
    if (vv < kTiny)
        return;
    const S_VECTOR4 q = Row(R, primary);
    const float norm = std::sqrt(vv * Dot3(q, q));
    const float h = Dot3(q, v) / norm;
    // h is the cosine between the row and the velocity. This close to 1 the cross product is too
    // short to give a steady axis, and the row is near enough as it is.
    if (1.0f - h < kSmall)
        return;
    // Against the velocity the cross product vanishes as well. Negating two rows is a half turn
    // about the remaining one, so the frame keeps its handedness.
    if (h + 1.0f < kSmall) {
        Row(R, primary) = Scale4(Row(R, primary), -1.0f);
        Row(R, tertiary) = Scale4(Row(R, tertiary), -1.0f);
        return;
    }
    // Divided by norm, the cross product's length is the sine of the angle, so t serves both to
    // make the axis unit length and as the sine. The two tests above keep it at about 0.049 or
    // more.
    S_VECTOR4 k = Scale4(Cross3(q, v), 1.0f / norm);
    const float t = Length3(k);
    k = Scale4(k, 1.0f / t);
    TurnRows(R, k, h, t);
}

// Rebuilds all three rows from the velocity instead of turning the old ones. With primary 2,
// secondary 1, tertiary 0 and v = (0, 0, 3), the rows become a = (0, 0, 1), b = (1, 0, 0) and s =
// (0, 1, 0), the identity.
void FrameFromVelocity(S_MATRIX44& R, const S_VECTOR4& v, int primary, int secondary, int tertiary)
{
    const float* c = &v.x;
    // A velocity along the secondary axis would be parallel to the up vector, and the cross
    // product below would have no length. The shortest turn is used in that case, and a velocity
    // with all three components tiny leaves the frame as it was.
    if (std::fabs(c[tertiary]) < kTiny && std::fabs(c[primary]) < kTiny) {
        if (!(std::fabs(c[secondary]) < kTiny))
            AlignVelocity(R, v, primary, tertiary);
        return;
    }
    // Assumes the secondary axis is the world Y axis.
    const S_VECTOR4 up = {0.0f, 1.0f, 0.0f, 0.0f};
    S_VECTOR4 a = NormalizeXYZ(v);
    a.w = 0.0f;
    S_VECTOR4 b = NormalizeXYZ(Cross3(up, a));
    b.w = 0.0f;
    const S_VECTOR4 s = Cross3(a, b);
    Row(R, primary) = a;
    Row(R, tertiary) = b;
    Row(R, secondary) = s;
}

void AddTranslation(S_MATRIX44& T, const S_VECTOR4& o, float sign)
{
    T.m[3][0] += sign * o.x;
    T.m[3][1] += sign * o.y;
    T.m[3][2] += sign * o.z;
}

// Runs the inner rotator inside the record and then writes the world matrix T. The inner one may
// be a composer too, so a pivot offset can wrap a kind that builds T.
void Compose(S_PARTICLE_ROTATOR* r, S_PARTICLE_GROUP* g, uint8_t* p, float dt)
{
    S_PARTICLE_ROTATOR* inner = Embedded(r);
    if (r->nKind == PR_ABOUT_PIVOT) {
        // Takes the pivot off through T's rows, lets the inner rotator run, and adds it back
        // through the rows as they are then. With a translation of (5, 0, 0), unturned rows and
        // pivot (1, 0, 0), the centre is (4, 0, 0). If the inner rotator turns x onto y, the
        // translation ends at (4, 1, 0).
        const S_VECTOR4& pivot = F<S_VECTOR4>(g, p, PE_PIVOT);
        S_MATRIX44& T = F<S_MATRIX44>(g, p, PE_WORLD_MATRIX);
        AddTranslation(T, TransformNormal3(pivot, T), -1.0f);
        inner->Apply(g, p, dt);
        AddTranslation(T, TransformNormal3(pivot, T), 1.0f);
        return;
    }
    // Must come before the products below, which read the R that the inner rotator has just
    // turned.
    inner->Apply(g, p, dt);
    const S_MATRIX44& R = F<S_MATRIX44>(g, p, PE_LOCAL_MATRIX);
    S_MATRIX44& T = F<S_MATRIX44>(g, p, PE_WORLD_MATRIX);
    const S_ATTACH_FRAME* link = r->nKind == PR_COMPOSE_PARENT || r->nKind == PR_COMPOSE_LOCAL_PARENT
                                     ? ParticleLink(g, p)
                                     : nullptr;
    switch (r->nKind) {
    case PR_COMPOSE_LOCAL: T = Mul44(R, F<S_MATRIX44>(g, p, PE_SPAWN_FRAME)); break;
    // Without a link the parent's matrix counts as the identity.
    case PR_COMPOSE_PARENT: T = link ? Mul44(R, link->matrix) : R; break;
    case PR_COMPOSE_LOCAL_PARENT: {
        // Row vectors make the order read left to right: local turn, then the spawn frame, then
        // the parent. Swapping factors would turn the particle about the wrong origin.
        const S_MATRIX44 local = Mul44(R, F<S_MATRIX44>(g, p, PE_SPAWN_FRAME));
        T = link ? Mul44(local, link->matrix) : local;
        break;
    }
    // Adds to whatever translation T holds after the inner rotator, using T's rows to turn the
    // pivot.
    case PR_PIVOT_OFFSET: AddTranslation(T, TransformNormal3(F<S_VECTOR4>(g, p, PE_PIVOT), T), 1.0f); break;
    default: break;
    }
}

} // namespace

// Takes cosine 1 / sqrt(1 + aa) and sine a / sqrt(1 + aa), so no trigonometric call is needed. The
// angle turned is atan(|w| h): close to |w| h for small steps and below a quarter turn for large
// ones. With |w| h = 1 both are 0.7071, which is 45 degrees rather than 57.3.
void RotateFrameByVector(S_MATRIX44* R, const S_VECTOR4& w, float h)
{
    const S_VECTOR4 v = Scale4(w, h);
    const float aa = Dot3(v, v);
    // Written as a negated test so that NaN leaves the frame alone too, as a zero vector does.
    if (!(aa > 0.0f))
        return;
    const float a = std::sqrt(aa);
    const float inv = 1.0f / std::sqrt(1.0f + aa);
    TurnRows(*R, Scale4(v, 1.0f / a), inv, a * inv);
}

// Readies the nested parts first and marks this record last. It recurses without a depth limit of
// its own, so it relies on the nesting limit that CheckRotator enforces.
void S_PARTICLE_ROTATOR::Bind(S_PARTICLE_ROTATOR* r)
{
    switch (r->nKind) {
    case PR_RIGID_BODY:
    case PR_RIGID_BODY_GYRO: {
        const int32_t n = At<int32_t>(r->Bytes(), 0x10);
        for (int32_t i = 0; i < n; ++i)
            if (S_PARTICLE_TORQUE* t = Torque(r, i))
                S_PARTICLE_TORQUE::Bind(t);
        break;
    }
    case PR_SPIN_STREAM: case PR_ORIENT_STREAM: EnsureNoiseTable(); break;
    default:
        if (HasProvider(r->nKind))
            S_VECTOR_PROVIDER::BindEmbedded(r->Bytes());
        else if (IsComposer(r->nKind))
            Bind(Embedded(r));
        break;
    }
    // Row 0 means not bound, so a bound kind is stored one higher: kind 3 becomes row 4. A kind
    // outside the table stays at 0 and Apply skips it.
    r->nRow = r->nKind >= 0 && r->nKind < kParticleRotatorKindCount ? r->nKind + 1 : 0;
}

namespace {

void ClearRotator(S_PARTICLE_ROTATOR* r, uint32_t depth);

// Follows the same nested parts and links as Bind and sets their rows to 0. The depth limit ends
// the recursion even when scaled torques nest deeper than the validator accepts.
void ClearTorque(S_PARTICLE_TORQUE* t, uint32_t depth)
{
    t->nRow = 0;
    if (TorqueHasProvider(t->nKind))
        Provider(t->Bytes())->nRow = 0;
    if (t->nKind == PT_SCALED && depth < kRotatorMaxDepth)
        ClearTorque(EmbeddedTorque(t), depth + 1);
    if (t->nKind == PT_LEVER_FORCES) {
        const int32_t n = At<int32_t>(t->Bytes(), 0x20);
        for (int32_t i = 0; i < n; ++i)
            if (S_PARTICLE_FORCE* f = LeverForce(t, i))
                f->nRow = 0;
    }
}

void ClearRotator(S_PARTICLE_ROTATOR* r, uint32_t depth)
{
    r->nRow = 0;
    if (HasProvider(r->nKind))
        Provider(r->Bytes())->nRow = 0;
    if (IsComposer(r->nKind) && depth < kRotatorMaxDepth)
        ClearRotator(Embedded(r), depth + 1);
    if (IsRigid(r->nKind)) {
        const int32_t n = At<int32_t>(r->Bytes(), 0x10);
        // Linked torques count their nesting from 0 again, as CheckRotator does for them.
        for (int32_t i = 0; i < n; ++i)
            if (S_PARTICLE_TORQUE* t = Torque(r, i))
                ClearTorque(t, 0);
    }
}

} // namespace

// After this, Apply on the record does nothing until Bind has run again.
void S_PARTICLE_ROTATOR::ClearRunTime(S_PARTICLE_ROTATOR* r) { ClearRotator(r, 0); }
void S_PARTICLE_TORQUE::ClearRunTime(S_PARTICLE_TORQUE* t) { ClearTorque(t, 0); }

// The row must match the present kind, so a record whose kind changed after Bind is skipped
// instead of being read with another kind's layout.
void S_PARTICLE_ROTATOR::Apply(S_PARTICLE_GROUP* g, uint8_t* p, float dt)
{
    if (nRow == 0 || nRow != nKind + 1)
        return;
    uint8_t* rec = Bytes();
    switch (nKind) {
    case PR_RIGID_BODY:
    case PR_RIGID_BODY_GYRO: RigidBody(this, g, p, dt); break;
    case PR_SPIN_ACCELERATION: {
        // The provider's value is applied over dt twice, as the data expects.
        const float s = dt * ParticleScale(rec, p);
        RotateFrameByVector(&F<S_MATRIX44>(g, p, PE_LOCAL_MATRIX), Scale4(ProviderValue(rec, g, p), s), dt);
        break;
    }
    case PR_SPIN: {
        const S_VECTOR4 w = Scale4(ProviderValue(rec, g, p), ParticleScale(rec, p));
        RotateFrameByVector(&F<S_MATRIX44>(g, p, PE_LOCAL_MATRIX), w, dt);
        break;
    }
    case PR_SPIN_STREAM: {
        // The context tells the evaluator which particle record the expression reads, how large it
        // is, and the group's memory bounds.
        S_EVAL_CONTEXT ctx;
        ctx.base = p;
        ctx.size = g->RecordSize();
        ctx.bounds = g->MemoryBounds();
        S_VECTOR4 buffer = {};
        // The result may lie outside the buffer, so the returned pointer is followed. On null the
        // buffer is used, which started as zero.
        const S_VECTOR4* w = EvaluateVector(reinterpret_cast<const uint32_t*>(rec + kStreamAt), ctx, &buffer);
        RotateFrameByVector(&F<S_MATRIX44>(g, p, PE_LOCAL_MATRIX), w ? *w : buffer, dt);
        break;
    }
    case PR_ORIENT_STREAM: {
        S_EVAL_CONTEXT ctx;
        ctx.base = p;
        ctx.size = g->RecordSize();
        ctx.bounds = g->MemoryBounds();
        S_MATRIX44 buffer = {};
        // A result that refers elsewhere leaves the buffer unwritten: nothing is copied then.
        if (EvaluateMatrix(reinterpret_cast<const uint32_t*>(rec + kStreamAt), ctx, &buffer) == &buffer) {
            // Only the three rotation rows are taken, so the local matrix keeps its translation.
            S_MATRIX44& R = F<S_MATRIX44>(g, p, PE_LOCAL_MATRIX);
            for (int i = 0; i < 3; ++i)
                Row(R, i) = Row(buffer, i);
        }
        break;
    }
    case PR_ALIGN_AXIS_WORLD: {
        // Builds the turn from the record's fixed axis to the provider's direction and composes it
        // onto R, without looking at how R stands and without scaling by dt. For axis (0, 1, 0)
        // and direction (1, 0, 0), c is 0 and k is (0, 0, -1), a quarter turn. The axis is used as
        // stored, so it has to be of unit length for c to be a cosine.
        S_VECTOR4 d = ProviderValue(rec, g, p);
        if (!(Dot3(d, d) > kTiny))
            return;
        d = NormalizeXYZ(d);
        const S_VECTOR4 a = {At<float>(rec, 0x10), At<float>(rec, 0x14), At<float>(rec, 0x18), 0.0f};
        const float c = Dot3(a, d);
        const S_VECTOR4 k = Cross3(a, d);
        // A direction along the axis (or against it) gives no axis to turn about: no turn.
        if (!(Dot3(k, k) > kTiny * kTiny))
            return;
        S_MATRIX44 rot;
        // Rounding can push c * c slightly above 1, and the clamp keeps the square root from
        // giving NaN.
        MatrixRotationAxis(&rot, NormalizeXYZ(k), c, std::sqrt(std::fmax(0.0f, 1.0f - c * c)));
        S_MATRIX44& R = F<S_MATRIX44>(g, p, PE_LOCAL_MATRIX);
        R = Mul44(R, rot);
        break;
    }
    case PR_ALIGN_AXIS_LOCAL: {
        S_VECTOR4 d = ProviderValue(rec, g, p);
        if (!(Dot3(d, d) > kTiny))
            return;
        d = NormalizeXYZ(d);
        S_MATRIX44& R = F<S_MATRIX44>(g, p, PE_LOCAL_MATRIX);
        const S_VECTOR4 a = {At<float>(rec, 0x10), At<float>(rec, 0x14), At<float>(rec, 0x18), 0.0f};
        // Here the axis is carried through R first, so the turn closes the gap that remains
        // between the particle's axis and the direction.
        const S_VECTOR4 b = TransformNormal3(a, R);
        const S_VECTOR4 k = Cross3(b, d);
        const float c = Dot3(b, d);
        // The cosine is squared, so an axis pointing almost exactly away from the direction is
        // left in place just like one already on it. Neither gives a usable cross product.
        if (c * c < kNearlyParallel)
            TurnRows(R, NormalizeXYZ(k), c, std::sqrt(std::fmax(0.0f, 1.0f - c * c)));
        break;
    }
    // The bytes at 0x10, 0x11 and 0x12 name the primary, secondary and tertiary rows. This kind
    // has no use for the middle one.
    case PR_ALIGN_VELOCITY:
        AlignVelocity(F<S_MATRIX44>(g, p, PE_LOCAL_MATRIX), F<S_VECTOR4>(g, p, PE_VELOCITY), rec[0x10], rec[0x12]);
        break;
    case PR_FRAME_FROM_VELOCITY:
        FrameFromVelocity(F<S_MATRIX44>(g, p, PE_LOCAL_MATRIX), F<S_VECTOR4>(g, p, PE_VELOCITY), rec[0x10], rec[0x11],
                          rec[0x12]);
        break;
    default:
        if (IsComposer(nKind))
            Compose(this, g, p, dt);
        break;   // PR_NONE
    }
}

// Mirrors the rotator's Bind: the embedded provider, inner torque or linked forces first, this
// record's row last.
void S_PARTICLE_TORQUE::Bind(S_PARTICLE_TORQUE* t)
{
    if (TorqueHasProvider(t->nKind))
        S_VECTOR_PROVIDER::BindEmbedded(t->Bytes());
    switch (t->nKind) {
    case PT_NOISE: EnsureVectorNoiseTable(); break;
    case PT_STREAM: EnsureNoiseTable(); break;
    case PT_SCALED: Bind(EmbeddedTorque(t)); break;
    case PT_LEVER_FORCES: {
        const int32_t n = At<int32_t>(t->Bytes(), 0x20);
        for (int32_t i = 0; i < n; ++i)
            if (S_PARTICLE_FORCE* f = LeverForce(t, i))
                S_PARTICLE_FORCE::BindRow(f);
        break;
    }
    default: break;
    }
    t->nRow = t->nKind >= 0 && t->nKind < kParticleTorqueKindCount ? t->nKind + 1 : 0;
}

// Adds this torque to *tau and keeps what is already there, so a rigid body can run its list over
// one sum. The lever kinds add to x, y and z only.
void S_PARTICLE_TORQUE::Apply(S_PARTICLE_GROUP* g, uint8_t* p, S_VECTOR4* tau, float dt)
{
    if (nRow == 0 || nRow != nKind + 1)
        return;
    uint8_t* rec = Bytes();
    // Entries are looked up only when a kind asks for them. The validator requires the spin entry
    // of damping and spring alone, so fetching it up front would use an offset that other kinds'
    // groups may lack.
    auto R = [&]() -> const S_MATRIX44& { return F<S_MATRIX44>(g, p, PE_LOCAL_MATRIX); };
    auto Rinv = [&]() -> const S_MATRIX44& { return F<S_MATRIX44>(g, p, PE_LOCAL_INVERSE); };
    auto w = [&]() -> const S_VECTOR4& { return F<S_VECTOR4>(g, p, PE_SPIN); };
    auto vec = [&](uint32_t at) { return At<S_VECTOR4>(rec, at); };
    auto times = [](const S_VECTOR4& a, const S_VECTOR4& b) {
        return S_VECTOR4{a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
    };
    auto addCross = [&](const S_VECTOR4& r, const S_VECTOR4& f) {
        const S_VECTOR4 c = Cross3(r, f);
        tau->x += c.x;
        tau->y += c.y;
        tau->z += c.z;
    };
    switch (nKind) {
    case PT_CONSTANT: *tau = Add4(*tau, vec(0x10)); break;
    case PT_CONSTANT_LOCAL: *tau = Add4(*tau, TransformNormal3(vec(0x10), R())); break;
    // Takes the spin into local space, multiplies it by one coefficient per axis, and turns the
    // result back. Coefficients (2, 0, 0) and a local spin of (3, 1, 0) give a local torque of
    // (-6, 0, 0).
    case PT_DAMPING:
        *tau = Sub4(*tau, TransformNormal3(times(TransformNormal3(w(), Rinv()), vec(0x10)), R()));
        break;
    case PT_PROVIDER: *tau = Add4(*tau, ProviderValue(rec, g, p)); break;
    case PT_SPRING: {
        // Damping towards the provider's spin instead of towards rest. On an axis with target 5,
        // spin 3 and coefficient 2 it adds 4.
        const S_VECTOR4 d = Sub4(ProviderValue(rec, g, p), w());
        *tau = Add4(*tau, TransformNormal3(times(TransformNormal3(d, Rinv()), vec(0x10)), R()));
        break;
    }
    case PT_LEVER: addCross(vec(0x10), ProviderValue(rec, g, p)); break;
    case PT_PROVIDER_LOCAL: *tau = Add4(*tau, TransformNormal3(ProviderValue(rec, g, p), R())); break;
    case PT_NOISE: {
        const S_PARTICLE_SLAB* first = g->FirstBlock();
        const uint32_t stride = g->RecordSize();
        // The particle's place in memory, in whole records from the first block, seeds the noise
        // so that neighbours differ. A particle 640 bytes on with a stride of 64 gets 10, and
        // keeps it while it stays at that address. Without a block or a stride the index is 0.
        const int64_t i = first && stride ? (p - reinterpret_cast<const uint8_t*>(first)) / int64_t(stride) : 0;
        S_VECTOR4 n;
        // The record holds the octave count at 0x10, the factor on the particle's noise time at
        // 0x14 and the strength at 0x18.
        FractalVectorNoise1D(&n, F<float>(g, p, PE_NOISE_TIME) * At<float>(rec, 0x14), At<int32_t>(rec, 0x10),
                             uint32_t(NoisePermute(int(i))));
        *tau = Add4(*tau, Scale4(n, At<float>(rec, 0x18)));
        break;
    }
    case PT_STREAM: {
        S_EVAL_CONTEXT ctx;
        ctx.base = p;
        ctx.size = g->RecordSize();
        ctx.bounds = g->MemoryBounds();
        S_VECTOR4 buffer = {};
        EvaluateVector(reinterpret_cast<const uint32_t*>(rec + kStreamAt), ctx, &buffer);
        *tau = Add4(*tau, buffer);
        break;
    }
    case PT_LEVER_FORCES: {
        // The forces are summed on their own first, then crossed once with the lever, which is
        // turned from local space by R.
        S_VECTOR4 f = {};
        const int32_t n = At<int32_t>(rec, 0x20);
        for (int32_t i = 0; i < n; ++i)
            if (S_PARTICLE_FORCE* force = LeverForce(this, i))
                force->Accumulate(g, p, &f, dt);
        addCross(TransformNormal3(vec(0x10), R()), f);
        break;
    }
    case PT_SCALED: {
        // The inner torque gathers into its own zeroed vector, so the particle's scale applies to
        // it alone and not to the torques already in *tau.
        S_VECTOR4 t = {};
        EmbeddedTorque(this)->Apply(g, p, &t, dt);
        *tau = Add4(*tau, Scale4(t, At<float>(p, uint32_t(At<int32_t>(rec, 0x10)))));
        break;
    }
    // Only the lever is local here. The provider's force is used as it comes.
    case PT_LEVER_LOCAL: addCross(TransformNormal3(vec(0x10), R()), ProviderValue(rec, g, p)); break;
    default: break;
    }
}

namespace {

// The default covers entries that are a single float. A larger entry passed to Need without a case
// here would have only its first 4 bytes checked.
uint32_t FieldBytes(int32_t e)
{
    switch (e) {
    case PE_WORLD_MATRIX: case PE_LOCAL_MATRIX: case PE_LOCAL_INVERSE: case PE_SPAWN_FRAME: return 64;
    case PE_VELOCITY: case PE_SPIN: case PE_PIVOT: case PE_INERTIA: return 16;
    case PE_LINK: return kLinkEntryBytes;
    default: return 4;
    }
}

bool Need(const S_PARTICLE_GROUP& g, std::initializer_list<int32_t> entries)
{
    const uint32_t record = g.RecordSize();
    for (int32_t e : entries)
        if (!EntryFits(g, record, e, FieldBytes(e)))
            return false;
    return true;
}

// A scale offset: -1, or a 4-byte float inside the particle after its links.
bool ScaleOffsetFits(const S_PARTICLE_GROUP& g, int32_t at)
{
    return at == -1 || (at >= 16 && (at & 3) == 0 && FitsIn(g.RecordSize(), at, 4));
}

// Returns the size from the start of the outer record, or 0 to refuse. A provider of 0x30 bytes
// makes a record of 0x50, and one that passes also shows that the parameters in front of it lie
// inside the image.
uint32_t WithProvider(const uint8_t* image, uint32_t imageSize, uint32_t offset, const S_PARTICLE_GROUP& g,
                      CRecordSpans& spans)
{
    const uint32_t size = ValidateVectorProvider(image, imageSize, offset + kProviderAt, g, &spans);
    return size ? kProviderAt + size : 0;
}

uint32_t WithStream(const uint8_t* image, uint32_t imageSize, uint32_t offset, EEvalType type,
                    const S_PARTICLE_GROUP& g)
{
    // The stream's length comes back in 4-byte words: 7 words give 0x1C + 28 = 56 bytes.
    const uint32_t words = ValidateEffectStream(image, imageSize, offset + kStreamAt, type, g.RecordSize());
    return words ? kStreamAt + 4 * words : 0;
}

// The forces a torque links, with what they reach, join spans; providers and the scaled torque's
// inner torque lie inside the record.
uint32_t CheckTorque(const uint8_t* image, uint32_t imageSize, uint32_t offset, const S_PARTICLE_GROUP& g,
                     uint32_t depth, CRecordSpans& spans)
{
    // Limits nesting, requires 4-byte alignment and makes sure the header can be read before the
    // kind is.
    if (depth >= kRotatorMaxDepth || (offset & 3u) || !FitsIn(imageSize, offset, 16))
        return 0;
    const int32_t kind = ReadI32(image, offset + 4);
    switch (kind) {
    case PT_CONSTANT: return FitsIn(imageSize, offset, 0x20) ? 0x20 : 0;
    case PT_CONSTANT_LOCAL: return FitsIn(imageSize, offset, 0x20) && Need(g, {PE_LOCAL_MATRIX}) ? 0x20 : 0;
    case PT_DAMPING:
        return FitsIn(imageSize, offset, 0x20) && Need(g, {PE_LOCAL_MATRIX, PE_LOCAL_INVERSE, PE_SPIN}) ? 0x20 : 0;
    case PT_PROVIDER:
    case PT_LEVER: return WithProvider(image, imageSize, offset, g, spans);
    case PT_SPRING:
        return Need(g, {PE_LOCAL_MATRIX, PE_LOCAL_INVERSE, PE_SPIN}) ? WithProvider(image, imageSize, offset, g, spans) : 0;
    case PT_PROVIDER_LOCAL:
    case PT_LEVER_LOCAL: return Need(g, {PE_LOCAL_MATRIX}) ? WithProvider(image, imageSize, offset, g, spans) : 0;
    case PT_NOISE: {
        if (!FitsIn(imageSize, offset, 0x1C) || !Need(g, {PE_NOISE_TIME}))
            return 0;
        // The count drives the noise evaluation for each particle on each update, so it is bounded
        // here.
        const int32_t octaves = ReadI32(image, offset + 0x10);
        return octaves >= 0 && uint32_t(octaves) <= kEvalMaxOctaves ? 0x1C : 0;
    }
    case PT_STREAM: return WithStream(image, imageSize, offset, EEvalType::Vector, g);
    case PT_LEVER_FORCES: {
        if (!FitsIn(imageSize, offset, 0x24) || !Need(g, {PE_LOCAL_MATRIX}))
            return 0;
        const int32_t n = ReadI32(image, offset + 0x20);
        // The count is bounded before it is used in the size, which is worked out in 64 bits so
        // that it cannot wrap.
        if (n < 0 || n > kRotatorMaxList || !FitsIn(imageSize, offset, 0x24 + 4ull * uint32_t(n)))
            return 0;
        for (int32_t i = 0; i < n; ++i) {
            const int64_t f = LinkTarget(image, imageSize, offset + 0x24 + 4u * uint32_t(i));
            if (f < 0 || !spans.Add(uint64_t(f), ValidateParticleForce(image, imageSize, uint32_t(f), g, &spans), RK_FORCE))
                return 0;
        }
        return 0x24 + 4 * uint32_t(n);
    }
    case PT_SCALED: {
        if (!FitsIn(imageSize, offset, 0x20))
            return 0;
        const int32_t at = ReadI32(image, offset + 0x10);
        // Apply reads this offset without the default of 1 that ParticleScale has, so -1 is
        // refused.
        if (at == -1 || !ScaleOffsetFits(g, at))
            return 0;
        const uint32_t inner = CheckTorque(image, imageSize, offset + kProviderAt, g, depth + 1, spans);
        return inner ? kProviderAt + inner : 0;
    }
    default: return 0;
    }
}

// The torques a rigid body links, with what they reach, join spans; providers and a composer's
// inner rotator lie inside the record.
uint32_t CheckRotator(const uint8_t* image, uint32_t imageSize, uint32_t offset, const S_PARTICLE_GROUP& g,
                      uint32_t depth, CRecordSpans& spans)
{
    if (depth >= kRotatorMaxDepth || (offset & 3u) || !FitsIn(imageSize, offset, 16))
        return 0;
    const int32_t kind = ReadI32(image, offset + 4);
    if (kind < 0 || kind >= kParticleRotatorKindCount)
        return 0;
    // Apply and Compose take the local matrix for granted in the other kinds, so it is required
    // once here.
    if (kind != PR_NONE && !Need(g, {PE_LOCAL_MATRIX}))
        return 0;
    switch (kind) {
    case PR_NONE: return 16;
    case PR_RIGID_BODY:
    case PR_RIGID_BODY_GYRO: {
        if (!FitsIn(imageSize, offset, 0x14) || !Need(g, {PE_LOCAL_INVERSE, PE_SPIN, PE_INERTIA}))
            return 0;
        const int32_t n = ReadI32(image, offset + 0x10);
        if (n < 0 || n > kRotatorMaxList || !FitsIn(imageSize, offset, 0x14 + 4ull * uint32_t(n)))
            return 0;
        for (int32_t i = 0; i < n; ++i) {
            const int64_t t = LinkTarget(image, imageSize, offset + 0x14 + 4u * uint32_t(i));
            // The torque is checked with its own nesting count from 0, and its bytes are recorded
            // so that overlaps between linked records can be found at the end.
            if (t < 0 || !spans.Add(uint64_t(t), CheckTorque(image, imageSize, uint32_t(t), g, 0, spans), RK_TORQUE))
                return 0;
        }
        return 0x14 + 4 * uint32_t(n);
    }
    case PR_SPIN_ACCELERATION:
    case PR_SPIN:
        if (!FitsIn(imageSize, offset, 0x14) || !ScaleOffsetFits(g, ReadI32(image, offset + 0x10)))
            return 0;
        return WithProvider(image, imageSize, offset, g, spans);
    // The axis at 0x10 to 0x1B lies ahead of the provider, so the provider's check covers its
    // bytes too.
    case PR_ALIGN_AXIS_WORLD:
    case PR_ALIGN_AXIS_LOCAL: return WithProvider(image, imageSize, offset, g, spans);
    case PR_SPIN_STREAM: return WithStream(image, imageSize, offset, EEvalType::Vector, g);
    case PR_ORIENT_STREAM: return WithStream(image, imageSize, offset, EEvalType::Matrix, g);
    case PR_ALIGN_VELOCITY:
    case PR_FRAME_FROM_VELOCITY: {
        // The three bytes pick rows of a 4 x 4 matrix and components of a vector: 0..2 only.
        if (!FitsIn(imageSize, offset, 0x14) || !Need(g, {PE_VELOCITY}))
            return 0;
        for (uint32_t i = 0; i < 3; ++i)
            if (image[offset + 0x10 + i] > 2)
                return 0;
        return 0x14;
    }
    default: {   // composers
        bool ok = Need(g, {PE_WORLD_MATRIX});
        if (kind == PR_COMPOSE_LOCAL)
            ok = ok && Need(g, {PE_SPAWN_FRAME});
        else if (kind == PR_COMPOSE_PARENT)
            ok = ok && Need(g, {PE_LINK});
        else if (kind == PR_COMPOSE_LOCAL_PARENT)
            ok = ok && Need(g, {PE_SPAWN_FRAME, PE_LINK});
        else
            ok = ok && Need(g, {PE_PIVOT});
        // The inner rotator is checked only when the composer's own entries are present. An inner
        // rigid body with two torques takes 0x14 + 8 = 0x1C bytes, which makes the composer 0x2C.
        const uint32_t inner = ok ? CheckRotator(image, imageSize, offset + kEmbeddedAt, g, depth + 1, spans) : 0;
        return inner ? kEmbeddedAt + inner : 0;
    }
    }
}

} // namespace

uint32_t ValidateParticleRotator(const uint8_t* image, uint32_t imageSize, uint32_t offset,
                                 const S_PARTICLE_GROUP& group, CRecordSpans* spans)
{
    if (!image)
        return 0;
    // With a caller's spans, only the linked records are added, and recording this one and testing
    // for overlap is left to the caller. Without them, both happen here on a local set.
    if (spans)
        return CheckRotator(image, imageSize, offset, group, 0, *spans);
    CRecordSpans own;
    const uint32_t size = own.Add(offset, CheckRotator(image, imageSize, offset, group, 0, own), RK_ROTATOR);
    return size && own.Apart() ? size : 0;
}

uint32_t ValidateParticleTorque(const uint8_t* image, uint32_t imageSize, uint32_t offset,
                                const S_PARTICLE_GROUP& group, CRecordSpans* spans)
{
    if (!image)
        return 0;
    if (spans)
        return CheckTorque(image, imageSize, offset, group, 0, *spans);
    CRecordSpans own;
    const uint32_t size = own.Add(offset, CheckTorque(image, imageSize, offset, group, 0, own), RK_TORQUE);
    return size && own.Apart() ? size : 0;
}

} // namespace qel2
