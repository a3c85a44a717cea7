// Particle groups of the trail kinds: each particle keeps a ring of samples of where it was,
// fades and ages them, fills new ones along a smoothed curve, cuts the tail at a fixed time, and
// draws the samples through a callback item as a strip, a line strip or a ribbon.
#include "ParticleGroupLocal.h"

#include "ParticleMotion.h"
#include "ParticleProgram.h"

#include "Client/3D_Engine/Effect/EffectCamera.h"
#include "Client/3D_Engine/Effect/EffectEngine.h"
#include "Client/3D_Engine/Effect/EffectFrameSequencer.h"
#include "Client/3D_Engine/Effect/EffectRenderer.h"

#include <cmath>
#include <cstring>

namespace qel2 {

namespace {

// Keeps denominators away from zero and decides when a vector is too short to give a direction.
constexpr float kTiny = 1.1920929e-5f;
constexpr uint32_t kEffectLineStrip = 2;
// Callback fields of a trail particle's item: callback id, a spare word, the group's address.
constexpr uint32_t kItemCallback = 32;
constexpr uint32_t kItemGroup = 40;
constexpr uint32_t kItemSize = 20;
constexpr uint32_t kCallbackOpcode = 6;

const STrailLayout kTrail = {64, 65, 66, 67, 68, 72, 48, 76, 0, 80, 88, 92, {96, 0}, {112, 0}, 128, 32, 112, 1};
const STrailLayout kRibbon = {112, 113, 114, 115, 116, 120, 96, 124, 64, 144, 152, 156, {160, 176}, {192, 208},
                              224, 48, 208, 2};

// The three header readers go by byte offset because the trail fields lie past the fields common
// to all particle groups; Validate checks that a trail kind's longer header fits the image.
uint16_t SampleCount(const S_PARTICLE_GROUP* g) { return At<uint16_t>(reinterpret_cast<const uint8_t*>(g), kTrailCount); }
float HeaderFloat(const S_PARTICLE_GROUP* g, uint32_t at) { return At<float>(reinterpret_cast<const uint8_t*>(g), at); }
uint8_t TrailFlags(const S_PARTICLE_GROUP* g) { return reinterpret_cast<const uint8_t*>(g)[kTrailFlags]; }
// Line trails are drawn without a texture, and Validate checks this link only for the other two
// kinds, so for a line trail the word must not be followed.
const S_FRAME_SEQUENCER* SecondSequencer(S_PARTICLE_GROUP* g)
{
    return g->nKind == PG_LINE_TRAIL ? nullptr : RefGet<const S_FRAME_SEQUENCER>(*g->Word(kTrailSequencer));
}

// A view over the sample ring inside one particle record; it owns no memory, and its accessors
// return references, so assignments go straight into the record. New samples go in at falling
// indexes: the next one takes the slot before the newest, and walking toward older samples means
// counting up with a wrap at n.
struct SRing {
    uint8_t* p;
    const STrailLayout& L;
    uint32_t n;
    uint8_t* Sample(uint32_t i) const { return p + L.first + L.sampleSize * i; }
    S_VECTOR4& Edge(uint32_t i, int e) const { return At<S_VECTOR4>(Sample(i), 16u * uint32_t(e)); }
    // Age in seconds, not a time stamp: 0 is now, and it grows by dt at each update. It follows
    // the edges, so with one edge time, alpha and colour lie at bytes 16, 20 and 24 of the sample,
    // and with two edges at 32, 36 and 40.
    float& Time(uint32_t i) const { return At<float>(Sample(i), 16u * uint32_t(L.edges)); }
    float& Alpha(uint32_t i) const { return At<float>(Sample(i), 16u * uint32_t(L.edges) + 4); }
    uint32_t& Colour(uint32_t i) const { return At<uint32_t>(Sample(i), 16u * uint32_t(L.edges) + 8); }
    uint8_t& Newest() const { return p[L.newest]; }
    uint8_t& Oldest() const { return p[L.oldest]; }
    uint32_t Older(uint32_t i) const { return i + 1 < n ? i + 1 : 0; }
    uint32_t Newer(uint32_t i) const { return i ? i - 1 : n - 1; }
    // Counts both ends, so a ring always reports at least one sample. With n = 8, newest 6 and
    // oldest 1 it gives (1 + 8 - 6) % 8 + 1 = 4, the samples 6, 7, 0 and 1. Adding n first keeps
    // the unsigned subtraction from wrapping.
    uint32_t Stored() const { return (uint32_t(Oldest()) + n - Newest()) % n + 1; }
    // The ring's two index bytes lie in the particle record, where a damaged template or a
    // value written over them can leave an index past the ring: such a ring is not read.
    bool InRange() const { return n > 0 && Newest() < n && Oldest() < n; }
};

// Rounds to the nearest byte and clamps: intensity 1 with alpha 0.5 gives 128, products above 1
// saturate at 255, and negative or NaN products give 0 since they fail both comparisons.
uint8_t AlphaByte(float intensity, float alpha)
{
    const float v = std::trunc(intensity * alpha * 255.0f + 0.5f);
    return v >= 255.0f ? 255 : v > 0.0f ? uint8_t(v) : 0;
}

// The float keeps the faded alpha without the intensity, and only the colour's fourth byte takes
// both. Fading therefore works on the unrounded value, and a changing intensity does not build up
// from update to update.
void SetAlpha(const SRing& r, uint32_t i, float alpha, float intensity)
{
    r.Alpha(i) = alpha;
    reinterpret_cast<uint8_t*>(&r.Colour(i))[3] = AlphaByte(intensity, alpha);
}

// The particle's current points: the position (its fourth component the width) and, for
// ribbons, the position moved along the side axis by the width.
S_VECTOR4 CurrentEdge(uint8_t* p, const STrailLayout& L, int e)
{
    S_VECTOR4 x = At<S_VECTOR4>(p, L.position);
    const float width = At<float>(p, L.width);
    x.w = width;
    if (e == 1) {
        const S_VECTOR4& side = At<S_VECTOR4>(p, L.side);
        x = Add4(x, Scale4(side, width));
        // The addition above also changed the fourth component, so the width is put back.
        x.w = width;
    }
    return x;
}

// Places a sample for every whole interval since the newest one, on a cubic P + Vc s + G s^2 + Fc
// s^3 that leaves the newest sample at s = 0 and reaches the particle at s = f. The width rides in
// the fourth component and is smoothed with the position. The ages must already include dt, as f
// is read from the newest sample.
void AddSamples(S_PARTICLE_GROUP* g, const SRing& r, float dt, float intensity)
{
    const float interval = HeaderFloat(g, kTrailInterval);
    const float fade = HeaderFloat(g, kTrailFade);
    const float smoothing = HeaderFloat(g, kTrailSmoothing);
    const uint32_t newest = r.Newest();
    const float f = r.Time(newest);
    if (!(f > interval))
        return;
    // All floor(f / g) samples lie on the curve, but a ring holds only N: the newest N (the
    // ones nearest the particle) are placed, the older ones would be overwritten at once.
    const float steps = std::floor(f / interval);
    const uint32_t count = steps >= float(r.n) ? r.n : uint32_t(steps);
    const float skipped = steps - float(count);
    const bool single = r.Newest() == r.Oldest();
    S_VECTOR4 P[2], Vc[2], G[2], Fc[2];
    for (int e = 0; e < r.L.edges; ++e) {
        P[e] = r.Edge(newest, e);
        const S_VECTOR4 X = CurrentEdge(r.p, r.L, e);
        // References into the particle record: the velocity and acceleration estimates live on
        // between updates, so that one curve continues from the last.
        S_VECTOR4& V = At<S_VECTOR4>(r.p, r.L.velocity[e]);
        S_VECTOR4& A = At<S_VECTOR4>(r.p, r.L.acceleration[e]);
        const S_VECTOR4 D = Sub4(X, P[e]);
        if (single) {
            // A straight line toward the particle; it becomes the velocity estimate.
            V = Scale4(D, 1.0f / f);
            // With a single sample there is no earlier curve, so any old estimate is dropped and
            // the zero G and Fc reduce the cubic below to a line.
            A = {};
            Vc[e] = V;
            G[e] = Fc[e] = {};
            continue;
        }
        // R is the movement left over once the part predicted for the first f - dt seconds, from
        // the old velocity and acceleration, is taken from D.
        const float half = (f - dt) * 0.5f;
        const S_VECTOR4 R = Add4(D, Scale4(Add4(V, Scale4(A, half)), dt - f));
        const float E = Dot3(R, R) / (f * f);
        const S_VECTOR4 dv = Sub4(V, Scale4(D, 1.0f / f));
        // The weight lies between 0 and 1. A large leftover E pushes it toward 0, which drops the
        // cubic term and leaves a parabola; a large smoothing factor pushes it toward 1, where the
        // curve arrives at the particle with slope D / f.
        const float w = 1.0f - E / (E + smoothing * Dot3(dv, dv) + kTiny);
        Fc[e] = Scale4(dv, w / (f * f));
        // This choice of G makes the curve end at the particle whatever the weight is: at s = f
        // the Fc terms cancel, and P + V f - dv f is P + D, the current point.
        G[e] = Sub4(Scale4(dv, -1.0f / f), Scale4(Fc[e], f));
        // Saved before V is overwritten, because the placing loop still needs the slope at the
        // start of the curve.
        Vc[e] = V;
        const float H = steps * interval;
        // V becomes the curve's slope at the last sample placed, s = H, which is where the next
        // curve will start, so the two join without a kink.
        V = Add4(V, Add4(Scale4(G[e], 2.0f * H), Scale4(Fc[e], 3.0f * H * H)));
        A = Add4(Scale4(G[e], 2.0f), Scale4(Fc[e], 3.0f * H));
    }
    const uint32_t colour = At<uint32_t>(r.p, r.L.colour);
    const float base = At<float>(r.p, r.L.baseAlpha);
    for (uint32_t j = 1; j <= count; ++j) {
        const float s = (skipped + float(j)) * interval;
        const uint32_t i = r.Newer(r.Newest());
        r.Newest() = uint8_t(i);
        // The ring is full when the new slot is the oldest one: that sample is given up and the
        // next newer becomes the tail. With n = 8, newest 0 and oldest 7, the new sample goes into
        // 7 and the oldest becomes 6.
        if (i == r.Oldest())
            r.Oldest() = uint8_t(r.Newer(r.Oldest()));
        for (int e = 0; e < r.L.edges; ++e)
            r.Edge(i, e) = Add4(Add4(P[e], Scale4(Vc[e], s)), Add4(Scale4(G[e], s * s), Scale4(Fc[e], s * s * s)));
        r.Time(i) = f - s;
        // The whole colour word goes in first, since SetAlpha then replaces its fourth byte. The
        // alpha is faded in one step for the age the sample is born with.
        r.Colour(i) = colour;
        SetAlpha(r, i, base / ((f - s) * fade + 1.0f), intensity);
    }
}

void CutTail(S_PARTICLE_GROUP* g, const SRing& r)
{
    const float T = float(r.n - 1) * HeaderFloat(g, kTrailInterval);
    const uint32_t oldest = r.Oldest();
    const float t = r.Time(oldest);
    if (!(t > T) || oldest == r.Newest())
        return;
    const uint32_t nb = r.Newer(oldest);
    const float t1 = r.Time(nb);
    for (int e = 0; e < r.L.edges; ++e) {
        if (t1 < T) {
            const float u = (T - t1) / (t - t1);
            r.Edge(oldest, e) = Add4(r.Edge(nb, e), Scale4(Sub4(r.Edge(oldest, e), r.Edge(nb, e)), u));
        } else {
            // When the neighbour has itself reached the limit there is no point of age T between
            // the two, so the tail takes the neighbour's place.
            r.Edge(oldest, e) = r.Edge(nb, e);
        }
    }
    r.Time(oldest) = T;
}

// Brings one particle's ring up to date: fade and age what is stored, then add samples, then cut
// the tail. The particle must already have moved, as its current position and colour feed the new
// samples.
void History(S_PARTICLE_GROUP* g, uint8_t* p, float dt)
{
    const SRing r = {p, TrailLayout(g->nKind), SampleCount(g)};
    const float intensity = (TrailFlags(g) & kTrailIntensity) ? g->Intensity() : 1.0f;
    const float fade = HeaderFloat(g, kTrailFade);
    const float base = At<float>(p, r.L.baseAlpha);
    if (!r.InRange()) {
        // Start the history again from the current point.
        r.Newest() = r.Oldest() = 0;
        r.Time(0) = 0.0f;
    }
    // Both indexes at 0 with a zero age mark a history that has not begun. This update only gives
    // the first sample its alpha and age; adding samples starts with the next one.
    if (r.Newest() == 0 && r.Oldest() == 0 && r.Time(0) == 0.0f) {
        SetAlpha(r, 0, base / (dt * fade + 1.0f), intensity);
        r.Time(0) = dt;
    } else {
        const float k = 1.0f / (dt * fade + 1.0f);
        // Counts samples down instead of comparing indexes, because the stored run may wrap past
        // the end of the ring. With fade 2 and dt 0.5 each alpha is halved.
        for (uint32_t i = r.Newest(), left = r.Stored(); left; --left, i = r.Older(i)) {
            SetAlpha(r, i, r.Alpha(i) * k, intensity);
            r.Time(i) += dt;
        }
        AddSamples(g, r, dt, intensity);
        CutTail(g, r);
    }
    // The item's size must reach the last slot in use, not just count the samples. With n = 8,
    // newest 6 and oldest 1 the run wraps, so all 8 slots count; with newest 0 and oldest 3 the
    // first 4 do.
    const uint32_t used = r.Oldest() < r.Newest() ? r.n : uint32_t(r.Oldest()) + 1;
    At<uint32_t>(p, kItemSize) = r.L.base + r.L.sampleSize * used;
}

// ---- Drawing -------------------------------------------------------------------------------

S_EFFECT_VERTEX Vertex(const S_VECTOR4& at, uint32_t colour, float u, float v)
{
    S_EFFECT_VERTEX out;
    out.x = at.x;
    out.y = at.y;
    out.z = at.z;
    out.w = 1.0f;
    out.nColor0 = out.nColor1 = colour;
    out.u = u;
    out.v = v;
    return out;
}

// What Begin works out once for a draw and the head quad and strip code share. It borrows the
// item, particle and group and must not outlive the callback.
struct SBuild {
    const S_EFFECT_PRIMITIVE* item;
    CEffectRenderer* renderer;
    uint8_t* p;
    S_PARTICLE_GROUP* g;
    const STrailLayout* L;
    uint32_t n;
    S_MATRIX44 m;
    float rect[4];
};

// The callback receives only the item, so the particle is found by stepping back from it and the
// group through the address StampItem wrote. The item passed in must therefore be the one inside
// the particle record, not a copy.
bool Begin(const S_EFFECT_PRIMITIVE* item, CEffectRenderer* renderer, const S_MATRIX44* matrix, SBuild* b)
{
    uint8_t* p = const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(item)) - kParticleItem;
    uint64_t address;
    std::memcpy(&address, p + kItemGroup, sizeof(address));
    auto* g = reinterpret_cast<S_PARTICLE_GROUP*>(static_cast<uintptr_t>(address));
    // The kind check comes before the layout is chosen, as TrailLayout would return the trail
    // layout for any unrelated kind.
    if (!g || g->nKind < PG_TRAIL || g->nKind > PG_RIBBON)
        return false;
    b->item = item;
    b->renderer = renderer;
    b->p = p;
    b->g = g;
    b->L = &TrailLayout(g->nKind);
    b->n = SampleCount(g);
    b->m = matrix ? *matrix : Identity44();
    renderer->ItemMatrix() = b->m;
    b->rect[0] = b->rect[1] = 0.0f;
    b->rect[2] = b->rect[3] = 1.0f;
    if (const S_FRAME_SEQUENCER* seq = SecondSequencer(g))
        std::memcpy(b->rect, seq->GetRect(p[b->L->frameIndex]), sizeof(b->rect));
    return true;
}

// The texture coordinate along the trail of a point placed t seconds ago.
float AlongU(const SBuild& b, float t)
{
    // The same limit CutTail uses, so a tail cut at that age lands exactly on the rectangle's far
    // edge; with n = 5 and interval 0.1, an age of 0.1 lies a quarter of the way along. Validate
    // demands at least two samples and a positive interval, which keeps the span from being zero.
    const float span = float(b.n - 1) * HeaderFloat(b.g, kTrailInterval);
    return b.rect[0] + t * (b.rect[2] - b.rect[0]) / span;
}

const float* HeadRect(SBuild& b)
{
    static const float kWhole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const S_FRAME_SEQUENCER* seq = b.g->Sequencer();
    return seq ? seq->GetRect(At<S_FRAME_STATE>(b.p, b.L->sequencer).nCurrent) : kWhole;
}

void HeadQuad(SBuild& b)
{
    const float width = At<float>(b.p, b.L->width);
    const uint32_t colour = At<uint32_t>(b.p, b.L->colour);
    const float* rect = HeadRect(b);
    if (b.g->nKind == PG_TRAIL) {
        S_EFFECT_BILLBOARD q = {};
        q.quad.header = *b.item;
        // The copied header carries the callback opcode, so it is replaced by one for the quad
        // built here.
        q.quad.header.nOpcode = 0;
        q.quad.nColor = colour;
        q.quad.fWidth = q.quad.fHeight = 2.0f * width;
        std::memcpy(&q.quad.fLeft, rect, 16);
        q.position = TransformPoint3(CurrentEdge(b.p, *b.L, 0), b.m);
        q.position.w = 1.0f;
        b.renderer->BuildBillboard(&q, q.position);
        return;
    }
    // Ribbons: a quad turning about the side axis, centred between the two edges and as wide as
    // the ribbon.
    S_EFFECT_FRAMED_QUAD q = {};
    q.quad.header = *b.item;
    q.quad.header.nOpcode = 3;
    q.quad.nColor = colour;
    q.quad.fWidth = q.quad.fHeight = std::fabs(width);
    std::memcpy(&q.quad.fLeft, rect, 16);
    const S_VECTOR4 e0 = TransformPoint3(CurrentEdge(b.p, *b.L, 0), b.m);
    const S_VECTOR4 e1 = TransformPoint3(CurrentEdge(b.p, *b.L, 1), b.m);
    S_VECTOR4 axis = Sub4(e1, e0);
    axis.w = 0.0f;
    const float len = Length3(axis);
    // A ribbon of zero width has both edges in one place and no axis, so the y axis stands in.
    axis = len > kTiny ? Scale4(axis, 1.0f / len) : S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f};
    S_VECTOR4 fallback = Cross3(axis, {0.0f, 0.0f, 1.0f, 0.0f});
    // The cross product vanishes when the axis runs along z; the x axis is then used, which is
    // perpendicular to it.
    if (!(Dot3(fallback, fallback) > kTiny))
        fallback = {1.0f, 0.0f, 0.0f, 0.0f};
    Row(q.frame, 0) = NormalizeXYZ(fallback);
    Row(q.frame, 1) = axis;
    Row(q.frame, 2) = Cross3(Row(q.frame, 0), axis);
    Row(q.frame, 3) = Scale4(Add4(e0, e1), 0.5f);
    q.frame.m[3][3] = 1.0f;
    b.renderer->BuildAxisBillboard(&q, q.frame);
}

// The strip's side at a point: across the segment and the direction to the eye, or the
// camera's right axis when those are parallel.
S_VECTOR4 Side(const S_EFFECT_DRAW_STATE& ds, const S_VECTOR4& at, const S_VECTOR4& toward, float width)
{
    S_VECTOR4 eye = Sub4(ds.eye, at);
    S_VECTOR4 c = Cross3(toward, eye);
    const float cc = Dot3(c, c);
    // The cross product is also zero when two points coincide, as for a particle standing still;
    // the camera axis then avoids a division by zero.
    if (cc > width * width * kTiny)
        return Scale4(c, 1.0f / std::sqrt(cc));
    S_VECTOR4 r = ds.cameraRight;
    r.w = 0.0f;
    return r;
}

// Reset registers the builder under this id and StampItem writes it into the item, so both must
// take it from here.
uint32_t CallbackId(const S_PARTICLE_GROUP* g)
{
    return g->nKind == PG_TRAIL ? kTrailDrawCallback : g->nKind == PG_LINE_TRAIL ? kLineTrailDrawCallback
                                                                                  : kRibbonDrawCallback;
}

// The callback words of a trail item: the builder's id and the group's address.
void StampItem(S_PARTICLE_GROUP* g, uint8_t* p)
{
    At<uint32_t>(p, kParticleItem) = kCallbackOpcode;
    At<uint32_t>(p, kItemCallback) = CallbackId(g);
    At<uint32_t>(p, kItemCallback + 4) = 0;
    const uint64_t address = reinterpret_cast<uintptr_t>(g);
    std::memcpy(p + kItemGroup, &address, sizeof(address));
}

// Draws the stored samples with the particle's current point in front, so the trail stays attached
// between samples. Five stored samples make 6 points: 6 vertices for a line trail, 12 for a strip
// or ribbon. The local arrays rely on Validate keeping the sample count within kTrailMaxSamples.
bool BuildStrip(const S_EFFECT_PRIMITIVE* item, CEffectRenderer* renderer, const S_MATRIX44* matrix)
{
    SBuild b;
    if (!Begin(item, renderer, matrix, &b))
        return false;
    const SRing r = {b.p, *b.L, b.n};
    if (!r.InRange())
        return false;
    const bool ribbon = b.g->nKind == PG_RIBBON;
    const bool line = b.g->nKind == PG_LINE_TRAIL;
    if (!line && (TrailFlags(b.g) & kTrailHeadQuad))
        HeadQuad(b);
    const uint32_t samples = r.Stored();
    const uint32_t points = samples + 1;
    const uint32_t count = line ? points : 2 * points;
    if (count > kEffectMaxBatchVertices)
        return false;
    S_EFFECT_VERTEX v[2 * (kTrailMaxSamples + 1)];
    // Points from the particle to the oldest sample: edge positions, time, colour.
    S_VECTOR4 at[2][kTrailMaxSamples + 1];
    float time[kTrailMaxSamples + 1];
    uint32_t colour[kTrailMaxSamples + 1];
    for (int e = 0; e < b.L->edges; ++e) {
        at[e][0] = TransformPoint3(CurrentEdge(b.p, *b.L, e), b.m);
        // The fourth component is the width, not a coordinate, so it is written back after the
        // transform, here and for each sample.
        at[e][0].w = At<float>(b.p, b.L->width);
    }
    time[0] = 0.0f;
    colour[0] = At<uint32_t>(b.p, b.L->colour);
    for (uint32_t k = 1, i = r.Newest(); k < points; ++k, i = r.Older(i)) {
        for (int e = 0; e < b.L->edges; ++e) {
            at[e][k] = TransformPoint3(r.Edge(i, e), b.m);
            at[e][k].w = r.Edge(i, e).w;
        }
        time[k] = r.Time(i);
        colour[k] = r.Colour(i);
    }
    if (line) {
        for (uint32_t k = 0; k < points; ++k)
            v[k] = Vertex(at[0][k], colour[k], 0.0f, 0.0f);
        return renderer->EmitVertices(item, kEffectLineStrip, v, count, false);
    }
    const S_EFFECT_DRAW_STATE& ds = renderer->GetDrawState();
    for (uint32_t k = 0; k < points; ++k) {
        const float u = AlongU(b, time[k]);
        if (ribbon) {
            v[2 * k] = Vertex(at[0][k], colour[k], u, b.rect[1]);
            v[2 * k + 1] = Vertex(at[1][k], colour[k], u, b.rect[3]);
            continue;
        }
        // The segment toward the next older point (the last point looks back at its newer one).
        S_VECTOR4 toward = k + 1 < points ? Sub4(at[0][k + 1], at[0][k]) : Sub4(at[0][k], at[0][k - 1]);
        toward.w = 0.0f;
        const float width = at[0][k].w;
        // Half the width goes to each side, so the strip is one width across.
        const S_VECTOR4 side = Scale4(Side(ds, at[0][k], toward, width), 0.5f * width);
        v[2 * k] = Vertex(Add4(at[0][k], side), colour[k], u, b.rect[1]);
        v[2 * k + 1] = Vertex(Sub4(at[0][k], side), colour[k], u, b.rect[3]);
    }
    return renderer->EmitVertices(item, kEffectTriangleStrip, v, count, false);
}

} // namespace

const STrailLayout& TrailLayout(int32_t kind) { return kind == PG_RIBBON ? kRibbon : kTrail; }

namespace ParticleGroup {
namespace Trail {

void UpdateParticle(S_PARTICLE_GROUP* g, uint8_t* p, float dt)
{
    const STrailLayout& L = TrailLayout(g->nKind);
    auto* st = reinterpret_cast<S_FRAME_STATE*>(p + L.sequencer);
    st->fAge += dt;
    // The factor just above 1 absorbs rounding in the summed age: with life 1, an age of 0.99999
    // already counts as reached.
    if ((g->nLifeFlags & kLifeDiesOfAge) && st->fAge * 1.0000119f >= st->fLife) {
        Kill(g, p);
        return;
    }
    // Runs before the transparency test, so an alpha changed by an animator in this update counts
    // at once; alpha bytes 0 and 1 count as transparent.
    ApplyAnimators(g, p, dt);
    if ((g->nLifeFlags & kLifeDiesTransparent) && p[L.colour + 3] < 2) {
        Kill(g, p);
        return;
    }
    if (S_MOTION_INTEGRATOR* mi = g->Integrator())
        mi->Step(g, p, dt);
    if (g->nKind != PG_LINE_TRAIL) {
        if (const S_FRAME_SEQUENCER* seq = g->Sequencer())
            seq->Update(st);
        if (const S_FRAME_SEQUENCER* second = SecondSequencer(g))
            p[L.frameIndex] = uint8_t(second->Step(p[L.frameIndex], p[L.frameStart], st->fAge, st->fLife));
    }
    // Comes after the animators and the integrator, so new samples lead to this update's position
    // and carry its colour.
    History(g, p, dt);
    if (S_PARTICLE_EVENT* ev = g->Event())
        ev->Observe(g, p);
}

void Draw(S_PARTICLE_GROUP* g, IEffectEngine* engine, const CEffectCamera* camera)
{
    const S_MATRIX44& proj = camera->GetDepthProjection();
    const float kx = proj.m[0][0] * 0.5f;
    const float ky = proj.m[1][1] * 0.5f;
    const S_MATRIX44& vp = camera->GetDepthViewProjection();
    const STrailLayout& L = TrailLayout(g->nKind);
    const uint32_t n = SampleCount(g);
    ForEachLive(g, [&](uint8_t* p) {
        const SRing r = {p, L, n};
        S_VECTOR4 x = At<S_VECTOR4>(p, L.position);
        x.w = 1.0f;
        const S_VECTOR4 c = Transform4(x, vp);
        const float W = std::fabs(c.w);
        // The culling box spans the projected particle and its oldest sample; the samples between
        // them are not projected.
        float lox = c.x, hix = c.x, loy = c.y, hiy = c.y;
        for (int e = 0; r.InRange() && e < L.edges; ++e) {
            S_VECTOR4 o = r.Edge(r.Oldest(), e);
            o.w = 1.0f;
            const S_VECTOR4 oc = Transform4(o, vp);
            lox = std::fmin(lox, oc.x);
            hix = std::fmax(hix, oc.x);
            loy = std::fmin(loy, oc.y);
            hiy = std::fmax(hiy, oc.y);
        }
        if (g->nKind != PG_LINE_TRAIL) {
            const float width = At<float>(p, L.width);
            const float ex = std::fabs(width * kx), ey = std::fabs(width * ky);
            lox -= ex;
            hix += ex;
            loy -= ey;
            hiy += ey;
        }
        // Overlap is enough: with W = 0.5, a box from 0.4 to 0.9 in x is kept and one from 0.6 to
        // 0.9 is not. A particle that fails is skipped, or killed if its group asks for that.
        const bool visible = W <= 1.0f && -W < c.z && c.z < W && hix > -W && lox < W && hiy > -W && loy < W;
        if (visible) {
            // The builder finds its group through the item: those words are laid again here, as
            // fields the data places may overlap them.
            StampItem(g, p);
            engine->Register(reinterpret_cast<const S_EFFECT_PRIMITIVE*>(p + kParticleItem), W, nullptr);
        } else if (g->nLifeFlags & kLifeDiesCulled) {
            Kill(g, p);
        }
    });
}

// Stamping the template lets particles that start from it carry the callback words from the
// outset.
void Reset(S_PARTICLE_GROUP* g)
{
    SetEffectDrawCallback(CallbackId(g), BuildStrip);
    if (uint8_t* t = g->Template())
        StampItem(g, t);
}

// The upper bound for a full ring plus the current point, matching what BuildStrip emits: with n =
// 8, 9 for a line trail, 18 for a strip or ribbon, and 22 with the head quad.
uint32_t VerticesPerParticle(const S_PARTICLE_GROUP* g)
{
    const uint32_t n = SampleCount(g);
    if (g->nKind == PG_LINE_TRAIL)
        return n + 1;
    return 2 * n + 2 + ((TrailFlags(g) & kTrailHeadQuad) ? 4 : 0);
}

} // namespace Trail
} // namespace ParticleGroup

} // namespace qel2
