/*
 * Evaluates, animates and checks vector fields held as linked records inside a particle-system
 * image, and the providers that turn one particle's position into a field value. A provider sums
 * fields in the space its kind asks for; a field is a plain formula, that formula scaled by a
 * weight, or a group that moves the point into its frame and sums its children. Activation must
 * come before evaluation: it restores parameters, prepares noise tables, binds weights and zeroes
 * the clock. Updates then run animators, weight and children before time advances. Evaluation
 * follows links and counts without range checks, so the image must have passed validation first.
 */
#include "VectorField.h"

#include "ParticleGroup.h"
#include "ParticleMath.h"
#include "ParticleProgram.h"
#include "ParticleSystem.h"

#include "Client/3D_Engine/Effect/EffectFieldWeight.h"
#include "Client/3D_Engine/Effect/EffectNoise.h"
#include "Client/3D_Engine/Effect/EffectPropertyAnimator.h"
#include "Client/3D_Engine/Effect/EffectRecordSpans.h"
#include "Client/3D_Engine/Effect/EffectRef.h"
#include "Client/3D_Engine/Effect/EffectValue.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace qel2 {

namespace {

// Nothing writes the process-wide vectors: they stay zero.
const S_VECTOR4 kGlobalVectors[4] = {};

constexpr int32_t kMaxAnimators = 64;

// Finds a particle attribute through the group's entry, which gives its byte offset in the
// particle record, so layouts may differ between groups. ValidateProvider checks beforehand that
// the entries a provider kind needs fit the record.
template <class T> T& F(const S_PARTICLE_GROUP* g, const uint8_t* p, int32_t entry)
{
    return At<T>(const_cast<uint8_t*>(p), uint32_t(g->Entry(entry)));
}

// Takes the link word by reference: a self-relative link loses its meaning once copied away from
// its own address.
S_VECTOR_FIELD* FieldLink(uint8_t* r, uint32_t at) { return RefGet<S_VECTOR_FIELD>(At<int32_t>(r, at)); }

// Applies the link's inverse as a direction transform, since a field value must not pick up the
// frame's translation. A null link leaves the value unchanged.
S_VECTOR4 LinkSpace(const S_VECTOR4& v, const S_ATTACH_FRAME* link)
{
    return link ? TransformNormal3(v, link->inverse) : v;
}
// Uses the inverse matrix stored in the particle itself, so two particles of one group may get
// different results from the same vector.
S_VECTOR4 FrameSpace(const S_PARTICLE_GROUP* g, const uint8_t* p, const S_VECTOR4& v)
{
    return TransformNormal3(v, F<S_MATRIX44>(g, p, PE_SPAWN_INVERSE));
}

// Evaluates F at x with its frame link set to the particle's link for this call only.
S_VECTOR4 WithFrame(S_VECTOR_FIELD* f, S_ATTACH_FRAME* link, const S_VECTOR4& x)
{
    // Only group records have a frame word at this offset, which is why the validator insists on
    // groups wherever a provider kind comes through here. The record is modified during the call,
    // so evaluations of the same field must not overlap in time.
    int32_t& slot = At<int32_t>(f->Bytes(), kFieldGroupFrame);
    // The raw word can be saved and put back as it is because it returns to the address it is
    // relative to.
    const int32_t saved = slot;
    RefSet(slot, link);
    S_VECTOR4 out;
    f->Evaluate(&out, x);
    slot = saved;
    return out;
}

// Adds up the listed fields from index from up to, but not including, to. The list begins at 0x1C,
// after the three count words at 0x10, 0x14 and 0x18. Null links are skipped and an empty range
// gives zero.
S_VECTOR4 Sum(uint8_t* r, int32_t from, int32_t to, const S_VECTOR4& x, S_ATTACH_FRAME* link, bool framed)
{
    S_VECTOR4 sum = {};
    for (int32_t i = from; i < to; ++i) {
        S_VECTOR_FIELD* f = FieldLink(r, 0x1C + 4 * uint32_t(i));
        if (!f)
            continue;
        S_VECTOR4 v;
        if (framed)
            v = WithFrame(f, link, x);
        else
            f->Evaluate(&v, x);
        sum = Add4(sum, v);
    }
    return sum;
}

// The kind decides three things: whether a field sees the local or the world position, whether the
// particle's link replaces the group's frame, and through which inverses the result passes. Count
// words split a list into index ranges that are treated differently.
void EvaluateProvider(S_VECTOR_PROVIDER* pr, S_PARTICLE_GROUP* g, const uint8_t* p, S_VECTOR4* out)
{
    uint8_t* r = pr->Bytes();
    S_ATTACH_FRAME* link = ParticleLink(g, p);
    // Positions are fetched on demand, because validation demands just the position entries that
    // the provider's kind reads.
    auto local = [&] { return F<S_VECTOR4>(g, p, PE_LOCAL_POSITION); };
    auto world = [&] { return F<S_VECTOR4>(g, p, PE_WORLD_POSITION); };
    const int32_t kind = pr->nKind;
    S_VECTOR4 v = {};
    switch (kind) {
    case 0: FieldLink(r, 0x10)->Evaluate(&v, local()); break;
    // Kind 1 applies the link's inverse, kind 2 the spawn inverse, and kind 3 both, link first.
    case 1: case 2: case 3:
        FieldLink(r, 0x10)->Evaluate(&v, world());
        if (kind != 2)
            v = LinkSpace(v, link);
        if (kind != 1)
            v = FrameSpace(g, p, v);
        break;
    // Fields below a take the local position and those from a up to c the world position. With a =
    // 2 and c = 5, fields 0 and 1 are local and 2 to 4 are world. Only the world sum is
    // transformed: by link for kind 4, by spawn frame for kind 5, by both for kind 6.
    case 4: case 5: case 6: {
        const int32_t a = At<int32_t>(r, 0x10), c = At<int32_t>(r, 0x18);
        v = Sum(r, 0, a, local(), nullptr, false);
        // With no world fields the world position must stay unread, as validation does not ask for
        // that entry then.
        if (a < c) {
            S_VECTOR4 w = Sum(r, a, c, world(), nullptr, false);
            if (kind != 5)
                w = LinkSpace(w, link);
            if (kind != 4)
                w = FrameSpace(g, p, w);
            v = Add4(v, w);
        }
        break;
    }
    case 7: v = WithFrame(FieldLink(r, 0x10), link, local()); break;
    case 8: v = FrameSpace(g, p, WithFrame(FieldLink(r, 0x10), link, world())); break;
    // Here the point itself goes through the link's inverse before evaluation, translation
    // included, so the field is sampled in the link's space. Without a link the plain world
    // position is used.
    case 9: {
        S_VECTOR4 x = world();
        if (link)
            x = TransformPoint3(x, link->inverse);
        FieldLink(r, 0x10)->Evaluate(&v, x);
        v = FrameSpace(g, p, v);
        break;
    }
    // Both ranges take the local position; those from a up to b are groups evaluated with the
    // particle's link as their frame.
    case 10: {
        const int32_t a = At<int32_t>(r, 0x10), b = At<int32_t>(r, 0x14);
        v = Add4(Sum(r, 0, a, local(), nullptr, false), Sum(r, a, b, local(), link, true));
        break;
    }
    // Three ranges: with a = 1, b = 3 and c = 4, field 0 takes the local position, fields 1 and 2
    // are groups at the world position framed by the link, and field 3 is at the world position as
    // it stands. The local part is added untransformed.
    case 11: case 12: {
        const int32_t a = At<int32_t>(r, 0x10), b = At<int32_t>(r, 0x14), c = At<int32_t>(r, 0x18);
        v = Sum(r, 0, a, local(), nullptr, false);
        S_VECTOR4 w = Add4(Sum(r, a, b, world(), link, true), Sum(r, b, c, world(), nullptr, false));
        if (kind == 12)
            w = LinkSpace(w, link);
        v = Add4(v, FrameSpace(g, p, w));
        break;
    }
    default: {
        // 13-20: a process-wide vector, brought into link and frame space by kind, plus Q.
        const int32_t base = kind >= 17 ? kind - 4 : kind;
        S_VECTOR4 q = {};
        // The embedded provider goes through the checked Evaluate, so it adds zero unless BindRow
        // has bound it too. Its result is added as it is, after the global vector has been
        // transformed.
        if (kind >= 17)
            reinterpret_cast<S_VECTOR_PROVIDER*>(r + 0x20)->Evaluate(g, p, &q);
        v = *EffectGlobalVector(At<int32_t>(r, 0x10));
        if (base == 14 || base == 16)
            v = LinkSpace(v, link);
        if (base == 15 || base == 16)
            v = FrameSpace(g, p, v);
        if (kind >= 17)
            v = Add4(v, q);
        break;
    }
    }
    *out = v;
}

float Fl(uint8_t* r, uint32_t at) { return At<float>(r, at); }
const S_VECTOR4& V4(uint8_t* r, uint32_t at) { return At<S_VECTOR4>(r, at); }

// Removes from d its part along k, leaving the offset perpendicular to the axis; k must have unit
// length. For d = (3, 4, 0) and k = (0, 1, 0) the dot product is 4 and (3, 0, 0) remains.
S_VECTOR4 Across(const S_VECTOR4& d, const S_VECTOR4& k) { return Sub4(d, {k.x * Dot3(k, d), k.y * Dot3(k, d), k.z * Dot3(k, d), 0.0f}); }

// Takes the plain kind as an argument because weighted fields pass their own kind less 10. It
// reads the live parameters, which animators may have changed since activation.
S_VECTOR4 EvaluatePlain(S_VECTOR_FIELD* f, int32_t kind, const S_VECTOR4& x)
{
    uint8_t* r = f->Bytes();
    const S_VECTOR4& c = V4(r, 0x20);
    // Formed for all kinds, but it is an offset from a centre only in those that keep a centre at
    // 0x20; the noise kinds keep scalars there and ignore it.
    const S_VECTOR4 d = Sub4(x, c);
    switch (kind) {
    case 1: return V4(r, 0x20);
    // Inverse-square pull or push from the centre, with a core of radius big in which strength
    // grows linearly from zero. With big = 2 and s = 8 the length is 1 at distance 1, 2 at
    // distance 2 and 0.5 at distance 4, so the two branches meet at the core's surface.
    case 2: {
        const float big = Fl(r, 0x40), s = Fl(r, 0x44);
        const float r2 = Dot3(d, d);
        const float k = r2 > big * big ? s / (r2 * std::sqrt(r2)) : s / (big * big * big);
        return {k * d.x, k * d.y, k * d.z, k * (x.w - c.w)};
    }
    // A dipole along m outside the core, falling with the cube of the distance.
    case 3: {
        const S_VECTOR4& m = V4(r, 0x30);
        const float big = Fl(r, 0x60), s = Fl(r, 0x64);
        const float r2 = Dot3(d, d);
        const float g = Dot3(d, m);
        if (r2 > big * big) {
            const float h = s / (r2 * std::sqrt(r2));
            const float g2 = 3.0f * g * h / r2;
            S_VECTOR4 out = Sub4(Scale4(d, g2), Scale4(m, h));
            out.w = g2 * (x.w - c.w) - h * m.w;
            return out;
        }
        // Inside, the value points along m. The root's argument cannot go negative, as r2 is at
        // most big * big here. For a unit m both branches agree on the axis at the surface: with
        // big = 2 and s = 8 each gives length 2.
        return Scale4(m, 2.0f * s * std::sqrt(big * big - r2 + g * g) / (big * big * big * big));
    }
    // Radial from an axis instead of a point. The core size e is compared with a squared distance:
    // with e = 4 and s = 8 the length is 2 at distance 1, 4 at distance 2 and 2 at distance 4.
    case 4: {
        const float e = Fl(r, 0x60), s = Fl(r, 0x64);
        const S_VECTOR4 u = Across(d, V4(r, 0x30));
        const float r2 = Dot3(u, u);
        return Scale4(u, r2 > e ? s / r2 : s / e);
    }
    // The dipole measured from an axis, so it falls with the square of the distance. Inside the
    // core r2 is at most e, which keeps the root's argument from going negative.
    case 5: {
        const S_VECTOR4& m = V4(r, 0x40);
        const float e = Fl(r, 0x80), s = Fl(r, 0x84);
        const S_VECTOR4 u = Across(d, V4(r, 0x30));
        const float r2 = Dot3(u, u);
        const float g = Dot3(u, m);
        if (r2 > e) {
            const float h = s / r2;
            return Sub4(Scale4(u, 2.0f * g * h / r2), Scale4(m, h));
        }
        return Scale4(m, 2.0f * s * std::sqrt((g * g - r2) / e + 1.0f) / e);
    }
    // Swirl around the axis. For a unit axis the cross product is as long as the distance from it,
    // so speed falls as s over distance outside the core and grows linearly inside.
    case 6: {
        const float e = Fl(r, 0x60), s = Fl(r, 0x64);
        const S_VECTOR4 cr = Cross3(V4(r, 0x30), d);
        const float r2 = Dot3(cr, cr);
        S_VECTOR4 out = Scale4(cr, r2 > e ? s / r2 : s / e);
        out.w = 0.0f;
        return out;
    }
    // The low four bits of sel pick the noise inputs, packed to the front so that n is also the
    // noise dimension. With sel = 9 the inputs are q * x.x and t * time, and n is 2. With none of
    // these bits set the value stays zero.
    case 7: {
        const float a = Fl(r, 0x20), t = Fl(r, 0x24), q = Fl(r, 0x28);
        const int32_t octaves = At<int32_t>(r, 0x2C);
        const uint8_t sel = r[0x30];
        float in[4] = {};
        int n = 0;
        if (sel & 1) in[n++] = q * x.x;
        if (sel & 2) in[n++] = q * x.y;
        if (sel & 4) in[n++] = q * x.z;
        if (sel & 8) in[n++] = t * f->fTime;
        S_VECTOR4 out = {};
        if (n > 0)
            FractalVectorNoise(&out, {in[0], in[1], in[2], in[3]}, a, octaves, n);
        return out;
    }
    case 8: {
        const float a = Fl(r, 0x20), t = Fl(r, 0x24), q = Fl(r, 0x28);
        S_VECTOR4 out;
        FractalNoiseSlope4(&out, {q * x.x, q * x.y, q * x.z, t * f->fTime}, a, At<int32_t>(r, 0x2C));
        return out;
    }
    // Sums swirl, radial and axial flow, all falling with distance from the axis. At distance 2
    // with e = 1, l is 0.25, so s = 6, rad = 3 and ax = 2 give lengths 3, 1.5 and 1. Inside the
    // core l is held at 1 / e and all three shrink to zero at the axis.
    case 9: {
        const S_VECTOR4& k = V4(r, 0x30);
        const float e = Fl(r, 0x60), s = Fl(r, 0x64), rad = Fl(r, 0x68), ax = Fl(r, 0x6C);
        const S_VECTOR4 u = Across(d, k);
        const float g = Dot3(u, u);
        const float l = 1.0f / std::max(g, e);
        S_VECTOR4 sw = Scale4(Cross3(k, d), s * l);
        sw.w = 0.0f;
        return Add4(Add4(sw, Scale4(u, rad * l)), Scale4(k, ax * l * std::sqrt(g)));
    }
    default: return {};
    }
}

// The weight and the children all see the point in the group's frame, and the children's sum is
// turned back by the frame's matrix at the end. Without a frame everything stays in the caller's
// space.
S_VECTOR4 EvaluateGroup(S_VECTOR_FIELD* f, const S_VECTOR4& x, bool weighted)
{
    uint8_t* r = f->Bytes();
    const S_ATTACH_FRAME* frame = f->Frame();
    const S_VECTOR4 local = frame ? TransformPoint3(x, frame->inverse) : x;
    float w = 1.0f;
    if (weighted) {
        const S_WEIGHT_FIELD* wf = RefGet<S_WEIGHT_FIELD>(f->nWeight);
        // A weighted group without a weight counts as weight zero, and zero weight skips the
        // children altogether.
        w = wf ? wf->Evaluate(local) : 0.0f;
        if (w == 0.0f)
            return {};
    }
    S_VECTOR4 sum = {};
    const int32_t n = At<int32_t>(r, kFieldGroupCount);
    for (int32_t i = 0; i < n; ++i) {
        if (S_VECTOR_FIELD* child = FieldLink(r, kFieldGroupChildren + 4 * uint32_t(i))) {
            S_VECTOR4 v;
            child->Evaluate(&v, local);
            sum = Add4(sum, v);
        }
    }
    if (frame)
        sum = TransformNormal3(sum, frame->matrix);
    return weighted ? Scale4(sum, w) : sum;
}

// Byte offsets from the start of the field record, and the length to copy.
struct SBaseCopy {
    uint16_t to, from, bytes;
};
// The live parameters each base copy restores, by plain kind (1-9).
struct SKindLayout {
    // Smallest record size for the kind, base copies included; ValidateField refuses a plain field
    // that is shorter.
    uint32_t size;
    SBaseCopy copies[2];
};
// Indexed by plain kind, so the order of rows matters. Kind 2, for example, restores 16 bytes at
// 0x20 from 0x30 and 8 bytes at 0x40 from 0x48. A copy with zero bytes is unused.
const SKindLayout kLayouts[10] = {
    {0x30, {}},
    {0x40, {{0x20, 0x30, 16}, {}}},
    {0x50, {{0x20, 0x30, 16}, {0x40, 0x48, 8}}},
    {0x70, {{0x20, 0x40, 32}, {0x60, 0x68, 8}}},
    {0x70, {{0x20, 0x40, 32}, {0x60, 0x68, 8}}},
    {0x90, {{0x20, 0x50, 48}, {0x80, 0x88, 8}}},
    {0x70, {{0x20, 0x40, 32}, {0x60, 0x68, 8}}},
    {0x40, {{0x20, 0x34, 12}, {}}},
    {0x40, {{0x20, 0x34, 12}, {}}},
    {0x80, {{0x20, 0x40, 32}, {0x60, 0x70, 16}}},
};

bool IsGroup(int32_t kind) { return kind == VF_GROUP || kind == VF_GROUP_WEIGHTED; }

// Gives an animator its limits: the field it writes into and the owner it reads as context. The
// owner is itself a field record, which is why its size can be read here.
S_ANIMATOR_ENV FieldEnv(const S_VECTOR_FIELD* field, const uint8_t* owner, const S_EVAL_BOUNDS* bounds)
{
    S_ANIMATOR_ENV env;
    env.bounds = bounds;
    env.linksInTarget = true;
    env.targetSize = uint32_t(field->nSize);
    env.contextSize = uint32_t(reinterpret_cast<const S_VECTOR_FIELD*>(owner)->nSize);
    return env;
}

// Two hops: the field links to a table, and each table slot holds a link relative to that slot,
// hence the indexing in place.
S_PROPERTY_ANIMATOR* FieldAnimator(S_VECTOR_FIELD* f, int32_t i)
{
    int32_t* table = RefGet<int32_t>(f->nAnimators);
    return table ? RefGet<S_PROPERTY_ANIMATOR>(table[i]) : nullptr;
}

const CEffectContainer* ImageAttachment(S_VECTOR_FIELD* f)
{
    const uint8_t* image = RefGet<const uint8_t>(At<int32_t>(f->Bytes(), kFieldGroupImage));
    return image ? ParticleSystemAttachment(image) : nullptr;
}

} // namespace

// The mask keeps any slot number inside the four vectors, so 5 reads vector 1; validation accepts
// just 0 to 3.
const S_VECTOR4* EffectGlobalVector(int32_t slot) { return &kGlobalVectors[slot & 3]; }

// Binds the embedded provider first, down the whole chain of kinds 17 to 20. The stored row is the
// kind plus one, which leaves 0 to mean unbound or unknown.
void S_VECTOR_PROVIDER::BindRow(S_VECTOR_PROVIDER* r)
{
    if (r->nKind >= 17 && r->nKind <= 20)
        BindEmbedded(r->Bytes());
    r->nRow = r->nKind >= 0 && r->nKind < kVectorProviderKindCount ? r->nKind + 1 : 0;
}

void S_VECTOR_PROVIDER::BindEmbedded(uint8_t* record) { BindRow(reinterpret_cast<S_VECTOR_PROVIDER*>(record + 0x20)); }

void S_VECTOR_PROVIDER::Evaluate(S_PARTICLE_GROUP* g, const uint8_t* p, S_VECTOR4* out)
{
    // Gives zero for a provider that was not bound or whose kind has changed since: kind 4 must
    // carry row 5.
    if (nRow == 0 || nRow != nKind + 1) {
        *out = {};
        return;
    }
    EvaluateProvider(this, g, p, out);
}

S_ATTACH_FRAME* S_VECTOR_FIELD::Frame()
{
    return IsGroup(nKind) ? RefGet<S_ATTACH_FRAME>(At<int32_t>(Bytes(), kFieldGroupFrame)) : nullptr;
}

void S_VECTOR_FIELD::Evaluate(S_VECTOR4* out, const S_VECTOR4& x)
{
    if (nKind == VF_GROUP || nKind == VF_GROUP_WEIGHTED) {
        *out = EvaluateGroup(this, x, nKind == VF_GROUP_WEIGHTED);
    } else if (nKind >= 1 && nKind <= 9) {
        *out = EvaluatePlain(this, nKind, x);
    } else if (nKind >= 11 && nKind <= 19) {
        // A weighted kind runs the formula of its kind less 10, so 12 evaluates as 2. A missing
        // weight counts as zero, and at zero weight the formula is not run.
        const S_WEIGHT_FIELD* wf = RefGet<S_WEIGHT_FIELD>(nWeight);
        const float w = wf ? wf->Evaluate(x) : 0.0f;
        *out = w == 0.0f ? S_VECTOR4{} : Scale4(EvaluatePlain(this, nKind - 10, x), w);
    } else {
        *out = {};
    }
}

void S_VECTOR_FIELD::Activate()
{
    if (IsGroup(nKind)) {
        ActivateGroup(this);
        return;
    }
    const int32_t plain = nKind > 10 ? nKind - 10 : nKind;
    if (plain < 1 || plain > 9)
        return;
    // The noise tables must exist before the first evaluation, which does not create them.
    if (plain == VF_NOISE)
        EnsureVectorNoiseTable();
    if (plain == VF_NOISE_SLOPE)
        EnsureNoiseTable();
    // Animators overwrite the live parameters, so a restart must bring back the base values.
    // Source and target do not overlap in any row, as memcpy requires.
    for (const SBaseCopy& c : kLayouts[plain].copies)
        if (c.bytes)
            std::memcpy(Bytes() + c.to, Bytes() + c.from, c.bytes);
}

void S_VECTOR_FIELD::Update(float dt, const S_EVAL_BOUNDS* bounds)
{
    if (IsGroup(nKind))
        UpdateGroup(this, dt, bounds);
}

// Also activates the children of a group, since ActivateGroup calls back here for each linked
// child. Calling it again restarts the field: live parameters return to their base values and time
// to zero.
void S_VECTOR_FIELD::ActivateRecord(S_VECTOR_FIELD* f)
{
    for (int32_t i = 0; i < f->nAnimatorCount; ++i)
        if (S_PROPERTY_ANIMATOR* a = FieldAnimator(f, i))
            S_PROPERTY_ANIMATOR::ActivateOnce(a);
    if (S_WEIGHT_FIELD* w = RefGet<S_WEIGHT_FIELD>(f->nWeight))
        S_WEIGHT_FIELD::Bind(w, f->Bytes());
    f->Activate();
    f->fTime = 0.0f;
    f->nActive = 1;
}

// Animators run first so that the weight and the children work with this frame's parameters. For a
// child the owner is its parent group, for a root field the field itself.
void S_VECTOR_FIELD::UpdateRecord(S_VECTOR_FIELD* f, float dt, uint8_t* owner, const S_EVAL_BOUNDS* bounds)
{
    const S_ANIMATOR_ENV env = FieldEnv(f, owner, bounds);
    for (int32_t i = 0; i < f->nAnimatorCount; ++i)
        if (S_PROPERTY_ANIMATOR* a = FieldAnimator(f, i))
            a->Apply(f->Bytes(), owner, dt, env);
    if (S_WEIGHT_FIELD* w = RefGet<S_WEIGHT_FIELD>(f->nWeight))
        w->Update(f->Bytes());
    f->Update(dt, bounds);
    f->fTime += dt;
}

void S_VECTOR_FIELD::UpdateRoot(S_VECTOR_FIELD* f, float dt, const S_EVAL_BOUNDS* bounds)
{
    UpdateRecord(f, dt, f->Bytes(), bounds);
}

void S_VECTOR_FIELD::Command(S_VECTOR_FIELD* f, uint32_t operation, S_EFFECT_VALUE* value)
{
    // Operation 1 restarts the field. Operation 6 changes the frame's node, and needs a value, a
    // frame and a lock word of zero. Other operations are ignored.
    if (operation == 1)
        ActivateRecord(f);
    else if (operation == 6 && value && f->Frame() && At<int32_t>(f->Bytes(), kFieldGroupNodeLock) == 0)
        SetFrameNode(f, value);
}

void S_VECTOR_FIELD::SetFrameNode(S_VECTOR_FIELD* f, S_EFFECT_VALUE* value)
{
    S_ATTACH_FRAME* frame = f->Frame();
    // Ids 15 to 18 address four consecutive integers starting at nSlotA, so id 17 writes the
    // third. Ids outside that range must be refused, as the index is taken directly from them.
    if (!frame || value->nId < 15 || value->nId > 18)
        return;
    int32_t v;
    ReadEffectValueInt(value, &v);
    (&frame->nSlotA)[value->nId - 15] = v;
    RefreshFrame(f);
}

void S_VECTOR_FIELD::RefreshFrame(S_VECTOR_FIELD* f)
{
    S_ATTACH_FRAME* frame = f->Frame();
    // A frame in a group that names no image is left as it is, since there is no container to
    // refresh it from.
    if (frame && At<int32_t>(f->Bytes(), kFieldGroupImage) != 0)
        S_ATTACH_FRAME::Refresh(frame, ImageAttachment(f));
}

void S_VECTOR_FIELD::ActivateGroup(S_VECTOR_FIELD* f)
{
    if (S_ATTACH_FRAME* frame = f->Frame()) {
        S_ATTACH_FRAME::ClearRunTime(frame);
        frame->nRefCount = 1;
    }
    const int32_t n = At<int32_t>(f->Bytes(), kFieldGroupCount);
    for (int32_t i = 0; i < n; ++i)
        if (S_VECTOR_FIELD* child = FieldLink(f->Bytes(), kFieldGroupChildren + 4 * uint32_t(i)))
            ActivateRecord(child);
    RefreshFrame(f);
}

void S_VECTOR_FIELD::UpdateGroup(S_VECTOR_FIELD* f, float dt, const S_EVAL_BOUNDS* bounds)
{
    // The frame is brought up to date before the children update. Advance runs just when Refresh
    // returns false, so a refreshed frame is not stepped as well.
    if (S_ATTACH_FRAME* frame = f->Frame())
        if (!S_ATTACH_FRAME::Refresh(frame, ImageAttachment(f)))
            S_ATTACH_FRAME::Advance(frame, dt);
    const int32_t n = At<int32_t>(f->Bytes(), kFieldGroupCount);
    for (int32_t i = 0; i < n; ++i)
        if (S_VECTOR_FIELD* child = FieldLink(f->Bytes(), kFieldGroupChildren + 4 * uint32_t(i)))
            UpdateRecord(child, dt, f->Bytes(), bounds);
}

// Descends through nested groups with no depth count of its own, relying on the nesting limit that
// ValidateField enforces.
void ClearVectorFieldRunTime(S_VECTOR_FIELD* f)
{
    f->nActive = 0;
    if (S_ATTACH_FRAME* frame = f->Frame())
        S_ATTACH_FRAME::ClearRunTime(frame);
    if (!IsGroup(f->nKind))
        return;
    const int32_t n = At<int32_t>(f->Bytes(), kFieldGroupCount);
    for (int32_t i = 0; i < n; ++i)
        if (S_VECTOR_FIELD* child = FieldLink(f->Bytes(), kFieldGroupChildren + 4 * uint32_t(i)))
            ClearVectorFieldRunTime(child);
}

namespace {

// The records the field reaches through links (weight, animator table and animators, a group's
// frame and children, the image header a group names) join spans.
uint32_t ValidateField(const uint8_t* image, uint32_t imageSize, uint32_t offset, uint32_t ownerSize, uint32_t depth,
                       CRecordSpans& spans)
{
    // The depth limit also ends link cycles: a group that links back to itself is refused once the
    // limit is reached.
    if (depth >= kVectorFieldMaxDepth || (offset & 3u) || !FitsIn(imageSize, offset, sizeof(S_VECTOR_FIELD)))
        return 0;
    const int32_t size = ReadI32(image, offset);
    const int32_t kind = ReadI32(image, offset + 4);
    if (kind < 0 || kind >= kVectorFieldKindCount)
        return 0;
    const int32_t plain = kind >= 10 ? kind - 10 : kind;
    const bool group = IsGroup(kind);
    // Worked out in 64 bits, so the sum cannot wrap. A group with three children needs its fixed
    // part plus 12 bytes of links.
    uint64_t need = group ? kFieldGroupChildren : kLayouts[plain].size;
    if (group) {
        if (!FitsIn(imageSize, offset, kFieldGroupChildren))
            return 0;
        const int32_t n = ReadI32(image, offset + kFieldGroupCount);
        if (n < 0 || n > kVectorFieldMaxChildren)
            return 0;
        need += 4ull * uint32_t(n);
    }
    // The sign is tested first because the size is treated as unsigned from here on.
    if (size < 0 || uint64_t(size) < need || !FitsIn(imageSize, offset, uint32_t(size)))
        return 0;
    const uint32_t own = uint32_t(size);
    // Weighted kinds need their weight; a weight is checked wherever it is given.
    const bool weighted = kind >= 10;
    if (ReadI32(image, offset + 0x1C) != 0) {
        const int64_t w = LinkTarget(image, imageSize, offset + 0x1C);
        if (w < 0 || !spans.Add(uint64_t(w), ValidateWeightField(image, imageSize, uint32_t(w), own, &spans), RK_WEIGHT))
            return 0;
    } else if (weighted) {
        return 0;
    }
    const int32_t animators = ReadI32(image, offset + 0x14);
    if (animators < 0 || animators > kMaxAnimators)
        return 0;
    if (animators > 0) {
        const int64_t table = LinkTarget(image, imageSize, offset + 0x18);
        if (table < 0 || !FitsIn(imageSize, table, 4ull * uint32_t(animators)))
            return 0;
        spans.Add(uint64_t(table), 4ull * uint32_t(animators), RK_TABLE);
        // The animators write the field's parameters; the run follows its size and kind, its
        // animator count and links, a group's frame, image, count and children, and a noise
        // field's octave count: no animator writes those. The slots relative animators follow
        // join them first.
        S_TARGET_LINKS links;
        links.Add(0, 8);
        // These 12 bytes are the animator count, the link to the animator table and the link to
        // the weight.
        links.Add(0x14, 12);
        if (group)
            links.Add(kFieldGroupFrame, uint32_t(need - kFieldGroupFrame));
        if (plain == VF_NOISE || plain == VF_NOISE_SLOPE)
            links.Add(0x2C, 4);
        // The first pass collects the slots that relative animators follow, the second checks all
        // animators against the full set. Otherwise an early animator could write a slot that a
        // later one follows. Records join the spans on the second pass, so none is added twice by
        // this loop.
        for (int pass = 0; pass < 2; ++pass)
            for (int32_t i = 0; i < animators; ++i) {
                const int64_t a = LinkTarget(image, imageSize, uint64_t(table) + 4u * uint32_t(i));
                const uint32_t size = a < 0 ? 0
                                            : ValidatePropertyAnimator(image, imageSize, uint32_t(a), own,
                                                                       ownerSize ? ownerSize : own, &links);
                if (!size)
                    return 0;
                if (pass == 1)
                    spans.Add(uint64_t(a), size, RK_ANIMATOR);
            }
    }
    if (plain == VF_NOISE || plain == VF_NOISE_SLOPE) {
        const int32_t octaves = ReadI32(image, offset + 0x2C);
        if (octaves < 0 || uint32_t(octaves) > kEvalMaxOctaves)
            return 0;
    }
    if (group) {
        if (ReadI32(image, offset + kFieldGroupFrame) != 0) {
            const int64_t fr = LinkTarget(image, imageSize, offset + kFieldGroupFrame);
            if (fr < 0 || !spans.Add(uint64_t(fr), ValidateAttachFrame(image, imageSize, uint32_t(fr)), RK_FRAME))
                return 0;
        }
        // The image link names the particle-system image itself (its start), whose owner word
        // gives the attachment.
        if (ReadI32(image, offset + kFieldGroupImage) != 0) {
            if (LinkTarget(image, imageSize, offset + kFieldGroupImage) != 0 ||
                !FitsIn(imageSize, 0, kParticleSystemHeaderSize))
                return 0;
            spans.Add(0, kParticleSystemHeaderSize, RK_SYSTEM_HEADER);
        }
        const int32_t n = ReadI32(image, offset + kFieldGroupCount);
        for (int32_t i = 0; i < n; ++i) {
            const int64_t c = LinkTarget(image, imageSize, offset + kFieldGroupChildren + 4u * uint32_t(i));
            // A child is checked with this field's size as its owner size, matching UpdateGroup,
            // which passes the group as the owner.
            if (c < 0 ||
                !spans.Add(uint64_t(c), ValidateField(image, imageSize, uint32_t(c), own, depth + 1, spans), RK_FIELD))
                return 0;
        }
    }
    return own;
}

// Field links of a provider: count words and the list at +0x1C; groupFrom..groupTo must be groups.
bool ValidateList(const uint8_t* image, uint32_t imageSize, uint32_t offset, int32_t count, int32_t groupFrom,
                  int32_t groupTo, CRecordSpans& spans)
{
    if (count < 0 || count > kVectorFieldMaxChildren || !FitsIn(imageSize, offset, 0x1C + 4ull * uint32_t(count)))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        const int64_t f = LinkTarget(image, imageSize, offset + 0x1C + 4u * uint32_t(i));
        if (f < 0 || !spans.Add(uint64_t(f), ValidateField(image, imageSize, uint32_t(f), 0, 0, spans), RK_FIELD))
            return false;
        // Fields in this range have their frame word replaced during evaluation, and a plain field
        // has no such word.
        if (i >= groupFrom && i < groupTo && !IsGroup(ReadI32(image, uint64_t(f) + 4)))
            return false;
    }
    return true;
}

// The provider lies inside its owner's record; the fields it links join spans.
uint32_t ValidateProvider(const uint8_t* image, uint32_t imageSize, uint32_t offset, const S_PARTICLE_GROUP& g,
                          uint32_t depth, CRecordSpans& spans)
{
    // 0x14 bytes cover the header and the first word after it, the least that any kind uses.
    if (depth >= kVectorFieldMaxDepth || (offset & 3u) || !FitsIn(imageSize, offset, 0x14))
        return 0;
    const uint32_t record = g.RecordSize();
    const int32_t kind = ReadI32(image, offset + 4);
    // Checks that the particle record holds the listed entries at full width: 64 bytes for the
    // spawn matrix, the link's own size, and 16 for a position.
    auto need = [&](std::initializer_list<int32_t> entries) {
        for (int32_t e : entries)
            if (!EntryFits(g, record, e, e == PE_SPAWN_INVERSE ? 64 : e == PE_LINK ? kLinkEntryBytes : 16))
                return false;
        return true;
    };
    auto single = [&](bool mustBeGroup) {
        const int64_t f = LinkTarget(image, imageSize, offset + 0x10);
        return f >= 0 &&
               spans.Add(uint64_t(f), ValidateField(image, imageSize, uint32_t(f), 0, 0, spans), RK_FIELD) != 0 &&
               (!mustBeGroup || IsGroup(ReadI32(image, uint64_t(f) + 4)));
    };
    // A provider too short for three count words gets -1, which the list kinds refuse. The
    // single-field kinds are just 0x14 bytes long and do not look at these.
    const int32_t a = FitsIn(imageSize, offset, 0x1C) ? ReadI32(image, offset + 0x10) : -1;
    const int32_t b = FitsIn(imageSize, offset, 0x1C) ? ReadI32(image, offset + 0x14) : -1;
    const int32_t c = FitsIn(imageSize, offset, 0x1C) ? ReadI32(image, offset + 0x18) : -1;
    switch (kind) {
    case 0: return need({PE_LOCAL_POSITION}) && single(false) ? 0x14 : 0;
    case 1: return need({PE_WORLD_POSITION, PE_LINK}) && single(false) ? 0x14 : 0;
    case 2: return need({PE_WORLD_POSITION, PE_SPAWN_INVERSE}) && single(false) ? 0x14 : 0;
    case 3: return need({PE_WORLD_POSITION, PE_LINK, PE_SPAWN_INVERSE}) && single(false) ? 0x14 : 0;
    case 4: case 5: case 6: {
        // Here c is the total number of fields, not the size of the last range. With a = 2 and c =
        // 5 the record takes 0x1C + 20 = 0x30 bytes. The entries for world fields are demanded
        // only if there are such fields.
        if (a < 0 || a > c || !ValidateList(image, imageSize, offset, c, 0, 0, spans) || !need({PE_LOCAL_POSITION}))
            return 0;
        if (a < c && !need({PE_WORLD_POSITION}))
            return 0;
        if (a < c && kind != 5 && !need({PE_LINK}))
            return 0;
        if (a < c && kind != 4 && !need({PE_SPAWN_INVERSE}))
            return 0;
        return 0x1C + 4 * uint32_t(c);
    }
    case 7: return need({PE_LOCAL_POSITION, PE_LINK}) && single(true) ? 0x14 : 0;
    case 8: return need({PE_WORLD_POSITION, PE_LINK, PE_SPAWN_INVERSE}) && single(true) ? 0x14 : 0;
    case 9: return need({PE_WORLD_POSITION, PE_LINK, PE_SPAWN_INVERSE}) && single(false) ? 0x14 : 0;
    case 10:
        if (a < 0 || a > b || !ValidateList(image, imageSize, offset, b, a, b, spans) || !need({PE_LOCAL_POSITION, PE_LINK}))
            return 0;
        return 0x1C + 4 * uint32_t(b);
    case 11: case 12:
        if (a < 0 || a > b || b > c || !ValidateList(image, imageSize, offset, c, a, b, spans) ||
            !need({PE_LOCAL_POSITION, PE_WORLD_POSITION, PE_LINK, PE_SPAWN_INVERSE}))
            return 0;
        return 0x1C + 4 * uint32_t(c);
    default: break;
    }
    if (kind < 13 || kind > 20)
        return 0;
    const int32_t slot = ReadI32(image, offset + 0x10);
    if (slot < 0 || slot > 3)
        return 0;
    const int32_t base = kind >= 17 ? kind - 4 : kind;
    if ((base == 14 || base == 16) && !need({PE_LINK}))
        return 0;
    if ((base == 15 || base == 16) && !need({PE_SPAWN_INVERSE}))
        return 0;
    if (kind < 17)
        return 0x14;
    // The embedded provider counts towards this one's size: kind 17 holding kind 13 takes 0x20 +
    // 0x14 = 0x34 bytes. The depth limit bounds such chains.
    const uint32_t q = ValidateProvider(image, imageSize, offset + 0x20, g, depth + 1, spans);
    return q ? 0x20 + q : 0;
}

} // namespace

uint32_t ValidateVectorField(const uint8_t* image, uint32_t imageSize, uint32_t offset, CRecordSpans* spans)
{
    if (!image)
        return 0;
    // A caller that passes spans gets the records added to them and must test for overlaps itself,
    // once all its records are in. Without spans the test is made here, with the field's own
    // record included.
    if (spans)
        return ValidateField(image, imageSize, offset, 0, 0, *spans);
    CRecordSpans own;
    const uint32_t size = own.Add(offset, ValidateField(image, imageSize, offset, 0, 0, own), RK_FIELD);
    return size && own.Apart() ? size : 0;
}

uint32_t ValidateVectorProvider(const uint8_t* image, uint32_t imageSize, uint32_t offset,
                                const S_PARTICLE_GROUP& group, CRecordSpans* spans)
{
    if (!image)
        return 0;
    // Follows the same rule as ValidateVectorField: overlaps are tested here only when the caller
    // supplies no spans.
    if (spans)
        return ValidateProvider(image, imageSize, offset, group, 0, *spans);
    CRecordSpans own;
    const uint32_t size = own.Add(offset, ValidateProvider(image, imageSize, offset, group, 0, own), RK_PROVIDER);
    return size && own.Apart() ? size : 0;
}

} // namespace qel2
