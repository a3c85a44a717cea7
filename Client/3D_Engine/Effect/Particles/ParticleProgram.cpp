/*
 * Interprets the small programs of operation and argument pairs that fill in a new particle record
 * and, on release, rewind it to its start. RunSetupProgram walks a program forwards and
 * RunReleaseProgram walks it backwards, both trusting offsets that ValidateParticleProgram has
 * checked against the group's record size. For the quad kinds PrepareSetupProgram turns the
 * program into steps with offsets, streams and clears worked out once, and RunPreparedSetup must
 * then give the same result as Setup for each particle. Velocities may be left waiting in a
 * S_VELOCITY_BATCH until Finish writes them. The particle event at the end tests world positions
 * against a volume and kills, flags, activates or releases particles by the result.
 */
#include "ParticleProgram.h"

#include "ParticleEmitter.h"
#include "ParticleGroup.h"
#include "ParticleGroupLocal.h"
#include "ParticleMath.h"

#include "Client/3D_Engine/Effect/EffectExpression.h"
#include "Client/3D_Engine/Effect/EffectFrameSequencer.h"
#include "Client/3D_Engine/Scene/EngineMath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace qel2 {

// Indexed by property entry, giving the entry a copy operation pairs it with, or -1 for none.
// Pairs need not be mutual: 7 and 18 name each other, but 8 names 7. CheckOperation refuses a copy
// whose partner is -1, so the copies use the value without a test.
const int32_t PropertyPartnerTable[56] = {
    -1, -1, -1, -1, -1, -1, -1, 18, 7, 19, 20, 21, -1, 12,
    22, 23, 24, 25, 7, 9, 10, 11, 14, 15, 16, 17, -1, 40,
    41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 50, -1, 27, 28,
    29, 30, 31, 32, 33, 34, 35, 36, 37, 37, -1, -1, -1, -1,
};

namespace {

// Read in place from the loaded image, so it has to stay two 16-bit words, four bytes in all, the
// size ValidateParticleProgram counts with.
struct SEntry {
    int16_t op;
    int16_t arg;
};

const S_VECTOR4 kOrigin = {0.0f, 0.0f, 0.0f, 1.0f};

// The entry must be present: a negative one would turn into a huge unsigned offset. CheckOperation
// establishes this for each operation, and optional entries are tested with Has first.
template <class T> T& F(const S_PARTICLE_GROUP* g, uint8_t* p, int32_t entry)
{
    return At<T>(p, uint32_t(g->Entry(entry)));
}
bool Has(const S_PARTICLE_GROUP* g, int32_t entry) { return g->Entry(entry) >= 0; }
// The template keeps its values at offsets of its own, so the entry's particle offset goes through
// TemplateOffset before the read.
template <class T> const T& FromTemplate(const S_PARTICLE_GROUP* g, int32_t entry)
{
    return At<T>(g->TemplateBytes(), g->TemplateOffset(uint32_t(g->Entry(entry))));
}

// Takes the matrix by value, so the caller's spawn matrix stays as it was.
S_MATRIX44 WithRow3(S_MATRIX44 m, const S_VECTOR4& r)
{
    Row(m, 3) = r;
    return m;
}
S_MATRIX44 InverseRigid(const S_MATRIX44& m)
{
    S_MATRIX44 r;
    MatrixInverseRigid(&r, m);
    return r;
}
// x O: times the source's world matrix when there is a source.
S_MATRIX44 TimesSource(const S_MATRIX44& m, const S_ATTACH_FRAME* s) { return s ? Mul44(m, s->matrix) : m; }
S_VECTOR4 TimesSource(const S_VECTOR4& v, const S_ATTACH_FRAME* s) { return s ? Transform4(v, s->matrix) : v; }

// Values of the emitter, or neutral ones when a particle is set up without one.
float Scale(S_PARTICLE_EMITTER* e, int channel)
{
    if (!e)
        return 1.0f;
    switch (channel) {
    case 0: return e->GetRedScale();
    case 1: return e->GetGreenScale();
    case 2: return e->GetBlueScale();
    default: return e->GetAlphaScale();
    }
}
// Maps channel 0 to 3 (red, green, blue, alpha) to its byte in the stored colour, which lies blue
// first: red is byte 2, blue byte 0.
const uint32_t kChannelByte[4] = {2, 1, 0, 3};

uint8_t PackByte(float v)
{
    // Written as a negated test so that a NaN also gives 0. Values in range are truncated, not
    // rounded: 127.9 packs to 127.
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : uint8_t(v);
}

// The full form of the quad item step. RunPreparedSetup repeats it as PS_QUAD_ITEM, with the
// texture pick before the frame pick in both, so a change here has to be made there too.
void SetupItem(S_PARTICLE_GROUP* g, uint8_t* p, S_PARTICLE_EMITTER* e, uint32_t frameState, bool quadAngle)
{
    const uint8_t* t = g->TemplateBytes();
    if (!t)
        return;   // the load check refuses a group without a template
    std::memcpy(p + kParticleItem, t + kParticleItem, 16);
    At<uint16_t>(p, kParticleTextureIndex) =
        uint16_t(At<uint16_t>(t, kParticleTextureIndex) + (e ? e->PickTextureIndex() : 0));
    auto* st = reinterpret_cast<S_FRAME_STATE*>(p + frameState);
    st->fAge = 0.0f;
    // Without a sequencer the frame words and the rectangle are not written here and keep what the
    // record held.
    if (const S_FRAME_SEQUENCER* seq = g->Sequencer()) {
        seq->Init(st, uint32_t(e ? e->PickStartFrame() : 0));
        std::memcpy(p + kParticleRect, seq->GetRect(st->nCurrent), 16);
    }
    const bool scaled = e && e->ScalesColour();
    for (int ch = 0; ch < 4; ++ch) {
        const uint32_t b = kParticleColour + kChannelByte[ch];
        p[b] = PackByte(scaled ? float(t[b]) * Scale(e, ch) : float(t[b]));
    }
    // The angle at byte 44 is taken from the template only when the first item word is zero. That
    // word was copied from the template above, so the test has to follow the copy.
    if (quadAngle && At<uint32_t>(p, kParticleItem) == 0)
        At<float>(p, 44) = At<float>(t, 44);
}

// The emitting particle's start: age 0, its spawner states from the template (start rate and
// rate from the template's start rate, carry 0) and a fixed identity frame.
void SetupEmitting(S_PARTICLE_GROUP* g, uint8_t* p)
{
    const uint8_t* t = g->TemplateBytes();
    const uint32_t record = g->RecordSize();
    At<float>(p, kEpAge) = 0.0f;
    const int32_t n = At<int32_t>(t, kEpStateCount);
    // All or nothing: when the template's states do not all fit in the record, the count becomes 0
    // instead of being cut short. The product is taken in 64 bits so that a large count cannot
    // wrap past the test.
    const int32_t fit = n > 0 && FitsIn(record, kEpStates, uint64_t(kEpStateSize) * uint32_t(n)) ? n : 0;
    At<int32_t>(p, kEpStateCount) = fit;
    for (int32_t i = 0; i < fit; ++i) {
        const uint32_t at = kEpStates + kEpStateSize * uint32_t(i);
        // Each state starts with two rates, the start rate at +0 and the running rate at +4.
        // ReleaseEmitting later restores the second from the first.
        At<float>(p, at) = At<float>(p, at + 4) = At<float>(t, at);
        At<float>(p, at + 8) = 0.0f;
    }
    S_ATTACH_FRAME::InitRunTime(reinterpret_cast<S_ATTACH_FRAME*>(p + kEpFrame));
}

// The trail particle's start: the item with its callback fields, texture index, frames and
// colour (a = 3, 5), or without the two sequencers (a = 4).
void SetupTrailItem(S_PARTICLE_GROUP* g, uint8_t* p, S_PARTICLE_EMITTER* e, int a)
{
    const STrailLayout& L = TrailLayout(g->nKind);
    const uint8_t* t = g->TemplateBytes();
    if (!t)
        return;   // the load check refuses a group without a template
    // Copies 32 bytes where the quad item copies 16, because the callback fields follow the item.
    std::memcpy(p + kParticleItem, t + kParticleItem, 32);
    At<uint16_t>(p, kParticleTextureIndex) =
        uint16_t(At<uint16_t>(t, kParticleTextureIndex) + (e ? e->PickTextureIndex() : 0));
    auto* st = reinterpret_cast<S_FRAME_STATE*>(p + L.sequencer);
    st->fAge = 0.0f;
    if (a != 4) {
        const uint32_t start = uint32_t(e ? e->PickStartFrame() : 0);
        if (const S_FRAME_SEQUENCER* seq = g->Sequencer())
            seq->Init(st, start);
        const int32_t second = *g->Word(kTrailSequencer);
        // The second sequencer keeps only a start frame and a current frame, one byte each, and
        // both begin equal. ReleaseTrail rewinds by copying the start byte over the current one.
        if (const S_FRAME_SEQUENCER* seq2 = RefGet<const S_FRAME_SEQUENCER>(second))
            p[L.frameStart] = p[L.frameIndex] = uint8_t(seq2->StartFrame(start));
    }
    for (int ch = 0; ch < 4; ++ch) {
        const uint32_t b = L.colour + kChannelByte[ch];
        p[b] = PackByte(float(t[b]) * Scale(e, ch));
    }
}

// The ring's first sample at the particle's current points, at time 0 with the base alpha.
void StartTrailState(S_PARTICLE_GROUP* g, uint8_t* p)
{
    const STrailLayout& L = TrailLayout(g->nKind);
    // Newest and oldest both at slot 0 make a ring of exactly one sample, which also drops the
    // samples of an earlier life.
    p[L.newest] = p[L.oldest] = 0;
    uint8_t* s = p + L.first;
    const float width = At<float>(p, L.width);
    S_VECTOR4 x = At<S_VECTOR4>(p, L.position);
    x.w = width;
    At<S_VECTOR4>(s, 0) = x;
    // With two edges the sample holds a second point, the position moved along the side vector by
    // the width. The width goes into w after the sum, because Add4 would otherwise leave a mixed w
    // there.
    if (L.edges == 2) {
        S_VECTOR4 e2 = Add4(At<S_VECTOR4>(p, L.position), Scale4(At<S_VECTOR4>(p, L.side), width));
        e2.w = width;
        At<S_VECTOR4>(s, 16) = e2;
    }
    // Time, alpha and colour follow the edge points: with one edge they lie at bytes 16, 20 and 24
    // of the sample, with two at 32, 36 and 40.
    const uint32_t tail = 16u * uint32_t(L.edges);
    At<float>(s, tail) = 0.0f;
    At<float>(s, tail + 4) = At<float>(p, L.baseAlpha);
    At<uint32_t>(s, tail + 8) = At<uint32_t>(p, L.colour);
}

// Arguments 0 to 7 place a point, 8 to 15 a whole matrix. The world value is written in all of
// them; the rest decides which local value and spawn frame are kept for ReleasePlace to rebuild it
// from.
void SetupPlace(S_PARTICLE_GROUP* g, uint8_t* p, const S_SPAWN_FRAME& f, int a)
{
    const S_MATRIX44& M = *f.matrix;
    const S_VECTOR4& P = *f.position;
    const S_ATTACH_FRAME* S = f.source;
    if (a <= 7) {
        F<S_VECTOR4>(g, p, PE_WORLD_POSITION) = TimesSource(P, S);
        // Local position times spawn frame gives back the spawn point. With M a shift by 10 along
        // x and P at x = 12, cases 2 and 5 keep the origin and a frame at 12, cases 3 and 6 keep 2
        // and a frame at 10, and cases 4 and 7 keep 12 and a frame without the shift. Cases 2 to 4
        // multiply the source into the frame; 5 to 7 leave it out, and release applies the link
        // instead.
        switch (a) {
        case 1: F<S_VECTOR4>(g, p, PE_LOCAL_POSITION) = P; break;
        case 2: case 5: {
            const S_MATRIX44 fr = WithRow3(M, P);
            F<S_VECTOR4>(g, p, PE_LOCAL_POSITION) = kOrigin;
            F<S_MATRIX44>(g, p, PE_SPAWN_FRAME) = a == 2 ? TimesSource(fr, S) : fr;
            break;
        }
        case 3: case 6:
            F<S_VECTOR4>(g, p, PE_LOCAL_POSITION) = Transform4(P, InverseRigid(M));
            F<S_MATRIX44>(g, p, PE_SPAWN_FRAME) = a == 3 ? TimesSource(M, S) : M;
            break;
        case 4: case 7: {
            const S_MATRIX44 fr = WithRow3(M, kOrigin);
            F<S_VECTOR4>(g, p, PE_LOCAL_POSITION) = Transform4(P, InverseRigid(fr));
            F<S_MATRIX44>(g, p, PE_SPAWN_FRAME) = a == 4 ? TimesSource(fr, S) : fr;
            break;
        }
        default: break;
        }
        return;
    }
    // Without an emitter the sampled rotation stays the identity, so the particle takes the spawn
    // matrix's orientation.
    S_MATRIX44 R = Identity44();
    if (f.emitter)
        f.emitter->SampleRotation(&R);
    const S_MATRIX44 rm = WithRow3(Mul44(R, M), P);
    if (a == 9) {
        F<S_MATRIX44>(g, p, PE_LOCAL_MATRIX) = rm;
        F<S_MATRIX44>(g, p, PE_WORLD_MATRIX) = TimesSource(rm, S);
        return;
    }
    F<S_MATRIX44>(g, p, PE_WORLD_MATRIX) = TimesSource(rm, S);
    // Case 8 does not require a local matrix, and the local and world entries may be the same
    // bytes. Writing R in that case would overwrite the world matrix just stored.
    if (Has(g, PE_LOCAL_MATRIX) && g->Entry(PE_LOCAL_MATRIX) != g->Entry(PE_WORLD_MATRIX))
        F<S_MATRIX44>(g, p, PE_LOCAL_MATRIX) = R;
    if (a == 8)
        return;
    // Arguments 10 to 12 build the same frames as 13 to 15, so 11 becomes 14. They differ only in
    // the source, which is multiplied into the frame for 10 to 12 and left to the link for 13 to
    // 15.
    const int base = a >= 13 ? a : a + 3;
    S_MATRIX44& fr = F<S_MATRIX44>(g, p, PE_SPAWN_FRAME);
    switch (base) {
    case 13: fr = WithRow3(M, P); break;
    case 14:
        fr = M;
        F<S_VECTOR4>(g, p, PE_LOCAL_POSITION) = Transform4(P, InverseRigid(M));
        break;
    case 15:
        fr = WithRow3(M, kOrigin);
        F<S_VECTOR4>(g, p, PE_LOCAL_POSITION) = Transform4(P, InverseRigid(M));
        break;
    default: break;
    }
    if (a <= 12)
        fr = TimesSource(fr, S);
}

// Argument 0 turns the sample by the spawn matrix and then by the source, 1 by the spawn matrix
// alone, and 2 keeps it as sampled. Only directions are turned, so the matrices' positions play no
// part. Without an emitter the vector is zero.
void SetupVector(S_PARTICLE_GROUP* g, uint8_t* p, const S_SPAWN_FRAME& f, int a, bool spin)
{
    S_VECTOR4 v = {};
    if (f.emitter) {
        if (spin)
            f.emitter->SampleSpin(&v);
        else
            f.emitter->SampleVelocity(&v);
    }
    if (a <= 1)
        v = TransformNormal3(v, *f.matrix);
    if (a == 0 && f.source)
        v = TransformNormal3(v, f.source->matrix);
    F<S_VECTOR4>(g, p, spin ? PE_SPIN : PE_VELOCITY) = v;
}

float EmitterValue(S_PARTICLE_EMITTER* e, int a)
{
    if (!e)
        return 0.0f;
    switch (a) {
    case 0: return e->GetLife();
    case 1: return e->GetMass();
    case 2: return e->GetDrag();
    case 3: return e->GetSpring();
    default: return e->GetAngle();
    }
}
// In the order of EmitterValue's cases and of the emitter links in PrepareSetupProgram; all three
// lists are indexed by the same argument and have to change together.
const int32_t kValueEntries[5] = {PE_VALUE, PE_MASS, PE_DRAG, PE_SPRING, PE_ANGLE};

S_VECTOR4 ScaledXYZ(const S_VECTOR4& v, float s) { return {v.x * s, v.y * s, v.z * s, v.w}; }

// Argument 4 scales the size vector and leaves its w alone. Otherwise the argument is the number
// of scalar sizes, so 2 writes the first two. Scaling starts from the template, never from the
// particle, so a repeated setup does not compound.
void SetupScale(S_PARTICLE_GROUP* g, uint8_t* p, int a, float s)
{
    if (a == 4) {
        F<S_VECTOR4>(g, p, PE_SIZE) = ScaledXYZ(FromTemplate<S_VECTOR4>(g, PE_SIZE), s);
        return;
    }
    for (int i = 0; i < a && i < 3; ++i)
        F<float>(g, p, PE_SCALAR_SIZE + i) = s * FromTemplate<float>(g, PE_SCALAR_SIZE + i);
}

void SetupPivot(S_PARTICLE_GROUP* g, uint8_t* p, float s)
{
    const S_VECTOR4 pivot = ScaledXYZ(FromTemplate<S_VECTOR4>(g, PE_PIVOT), s);
    F<S_VECTOR4>(g, p, PE_PIVOT) = pivot;
    // Moves the world matrix by the scaled pivot turned into world space. This adds to a matrix
    // already in the record, so the place step has to run earlier in the program.
    S_MATRIX44& w = F<S_MATRIX44>(g, p, PE_WORLD_MATRIX);
    const S_VECTOR4 add = TransformNormal3(pivot, w);
    Row(w, 3) = Add4(Row(w, 3), add);
}

// The template's inertia is scaled by size squared times mass: size 2 and mass 3 turn 1 into 12.
// The mass comes from the record when the group keeps one, so that both agree, which requires the
// mass step to come first; otherwise the emitter is asked for one.
void SetupInertia(S_PARTICLE_GROUP* g, uint8_t* p, S_PARTICLE_EMITTER* e, float s)
{
    const float m = Has(g, PE_MASS) ? F<float>(g, p, PE_MASS) : (e ? e->GetMass() : 0.0f);
    F<S_VECTOR4>(g, p, PE_INERTIA) = ScaledXYZ(FromTemplate<S_VECTOR4>(g, PE_INERTIA), s * s * m);
}

void CopyEntry(S_PARTICLE_GROUP* g, uint8_t* p, int32_t to, int32_t from, uint32_t bytes)
{
    // Uses memmove because nothing checks that the two entries lie apart in the record.
    std::memmove(p + g->Entry(to), p + g->Entry(from), bytes);
}

// Carries out one operation without checking its argument or entries; CheckOperation holds those
// rules. An operation added here also needs a case there, and one in Release if it has a start to
// return to.
void Setup(S_PARTICLE_GROUP* g, uint8_t* p, const S_SPAWN_FRAME& f, int op, int a)
{
    S_PARTICLE_EMITTER* e = f.emitter;
    switch (op) {
    case SETUP_ITEM:
        if (a == 0)
            SetupItem(g, p, e, kQuadFrameState, true);
        else if (a == 1)
            SetupItem(g, p, e, kAxisQuadFrameState, false);
        else if (a == 2)
            SetupEmitting(g, p);
        else if (a >= 3 && a <= 5)
            SetupTrailItem(g, p, e, a);
        break;
    case SETUP_PLACE: SetupPlace(g, p, f, a); break;
    case SETUP_VELOCITY: SetupVector(g, p, f, a, false); break;
    case SETUP_SPIN: SetupVector(g, p, f, a, true); break;
    case SETUP_LINK_SOURCE: {
        // The link is stored through a 64-bit word and memcpy, so the entry needs no pointer
        // alignment. The particle holds one reference on the frame from here on, and the release
        // program does not give it back.
        const uint64_t v = reinterpret_cast<uintptr_t>(f.source);
        std::memcpy(p + g->Entry(PE_LINK), &v, kLinkEntryBytes);
        if (f.source)
            ++f.source->nRefCount;
        break;
    }
    case SETUP_EMITTER_VALUE: F<float>(g, p, kValueEntries[a]) = EmitterValue(e, a); break;
    case SETUP_SCALE:
    case SETUP_SCALE_PIVOT:
    case SETUP_SCALE_INERTIA:
    case SETUP_SCALE_PIVOT_INERTIA: {
        // Read once, so that sizes, pivot and inertia of one particle all use the same factor.
        const float s = e ? e->GetSize() : 1.0f;
        SetupScale(g, p, a, s);
        if (op == SETUP_SCALE_PIVOT || op == SETUP_SCALE_PIVOT_INERTIA)
            SetupPivot(g, p, s);
        if (op == SETUP_SCALE_INERTIA || op == SETUP_SCALE_PIVOT_INERTIA)
            SetupInertia(g, p, e, s);
        break;
    }
    case SETUP_COLOUR_FLOATS: {
        // Goes through 4096 steps, rounding up, so that the release gets the same byte back: 255
        // gives 4096 / 4096 = 1.0, and 128 gives 2057 / 4096, about 0.5022, which returns as 128.
        // The colour bytes must have been set by the item step before.
        const uint32_t b = p[g->Entry(PE_COLOUR) + kChannelByte[a]];
        F<float>(g, p, PE_RED + a) = float((b * 4096u + 254u) / 255u) * (1.0f / 4096.0f);
        break;
    }
    case SETUP_EMITTER_COLOUR: F<float>(g, p, PE_RED + a) = Scale(e, a); break;
    case SETUP_COPY_INVERSE:
        F<S_MATRIX44>(g, p, a) = InverseRigid(F<S_MATRIX44>(g, p, PropertyPartnerTable[a]));
        break;
    // Setup copies the partner into entry a, which then serves as the saved start value; the
    // release copies it back the other way.
    case SETUP_COPY_MATRIX: CopyEntry(g, p, a, PropertyPartnerTable[a], 64); break;
    case SETUP_COPY_VECTOR: CopyEntry(g, p, a, PropertyPartnerTable[a], 16); break;
    case SETUP_COPY_WORD: CopyEntry(g, p, a, PropertyPartnerTable[a], 4); break;
    case SETUP_KIND_STATE: StartTrailState(g, p); break;
    default: break;
    }
}

// Goes back to the start frame chosen at setup instead of picking a new one, so a released
// particle repeats the same frames.
void ReleaseFrameState(S_PARTICLE_GROUP* g, uint8_t* p, uint32_t at)
{
    auto* st = reinterpret_cast<S_FRAME_STATE*>(p + at);
    st->fAge = 0.0f;
    st->nCurrent = st->nStart;
    if (const S_FRAME_SEQUENCER* seq = g->Sequencer())
        std::memcpy(p + kParticleRect, seq->GetRect(st->nCurrent), 16);
}

void ReleaseEmitting(S_PARTICLE_GROUP* g, uint8_t* p)
{
    At<float>(p, kEpAge) = 0.0f;
    const int32_t n = At<int32_t>(p, kEpStateCount);
    // The count is read from the particle record, so each state is tested against the record size
    // again before it is touched.
    for (int32_t i = 0; i < n && FitsIn(g->RecordSize(), kEpStates + uint64_t(kEpStateSize) * uint32_t(i), kEpStateSize);
         ++i) {
        const uint32_t at = kEpStates + kEpStateSize * uint32_t(i);
        At<float>(p, at + 4) = At<float>(p, at);
        At<float>(p, at + 8) = 0.0f;
    }
    auto* frame = reinterpret_cast<S_ATTACH_FRAME*>(p + kEpFrame);
    // The frame restarts from the matrix it has now, not from the identity it was given at setup.
    S_ATTACH_FRAME::Restart(frame, frame->matrix);
}

void ReleaseTrail(S_PARTICLE_GROUP* g, uint8_t* p, int a)
{
    const STrailLayout& L = TrailLayout(g->nKind);
    if (a != 4) {
        auto* st = reinterpret_cast<S_FRAME_STATE*>(p + L.sequencer);
        st->fAge = 0.0f;
        st->nCurrent = st->nStart;
        p[L.frameIndex] = p[L.frameStart];
    }
    // Has to come after the frames are rewound only by convention, but it does read the position,
    // so the new first sample lies where the record stands at this moment.
    StartTrailState(g, p);
}

// Rebuilds the world value from the kept local one. Arguments 2 to 4 and 10 to 12 already have the
// source in their frame and skip the link; 5 to 7 and 13 to 15 apply the link as it stands now, so
// the particle follows a source that has moved. Arguments 0 and 8 keep nothing to rebuild from and
// leave the world value alone.
void ReleasePlace(S_PARTICLE_GROUP* g, uint8_t* p, int a)
{
    const S_ATTACH_FRAME* link = ParticleLink(g, p);
    if (a >= 1 && a <= 7) {
        // With neither a frame nor a link there is nothing to apply, so the world value stays as
        // it is.
        if (a == 1 && !link)
            return;
        S_VECTOR4 v = F<S_VECTOR4>(g, p, PE_LOCAL_POSITION);
        if (a >= 2)
            v = Transform4(v, F<S_MATRIX44>(g, p, PE_SPAWN_FRAME));
        if (a == 1 || a >= 5)
            v = TimesSource(v, link);
        F<S_VECTOR4>(g, p, PE_WORLD_POSITION) = v;
    } else if (a >= 9) {
        if (a == 9 && !link)
            return;
        S_MATRIX44 m = F<S_MATRIX44>(g, p, PE_LOCAL_MATRIX);
        if (a >= 10)
            m = Mul44(m, F<S_MATRIX44>(g, p, PE_SPAWN_FRAME));
        if (a == 9 || a >= 13)
            m = TimesSource(m, link);
        F<S_MATRIX44>(g, p, PE_WORLD_MATRIX) = m;
    }
}

// Undoes one operation. Velocity, spin, emitter values, sizes and the link have no case here, so a
// release leaves them unchanged unless a copy operation saved and restores them.
void Release(S_PARTICLE_GROUP* g, uint8_t* p, int op, int a)
{
    switch (op) {
    case SETUP_ITEM:
        if (a == 0)
            ReleaseFrameState(g, p, kQuadFrameState);
        else if (a == 1)
            ReleaseFrameState(g, p, kAxisQuadFrameState);
        else if (a == 2)
            ReleaseEmitting(g, p);
        else if (a >= 3)
            ReleaseTrail(g, p, a);
        break;
    case SETUP_PLACE: ReleasePlace(g, p, a); break;
    case SETUP_COLOUR_FLOATS: {
        const float f = F<float>(g, p, PE_RED + a);
        // Rounds to the nearest byte and clamps; a NaN fails both comparisons and becomes 0.
        const float v = std::trunc(f * 255.0f + 0.5f);
        p[g->Entry(PE_COLOUR) + kChannelByte[a]] = v >= 255.0f ? 255 : v > 0.0f ? uint8_t(v) : 0;
        break;
    }
    case SETUP_COPY_INVERSE:
        // Runs in the same direction as at setup: the inverse is derived from its partner, so it
        // is worked out again and not copied back.
        F<S_MATRIX44>(g, p, a) = InverseRigid(F<S_MATRIX44>(g, p, PropertyPartnerTable[a]));
        break;
    case SETUP_COPY_MATRIX: CopyEntry(g, p, PropertyPartnerTable[a], a, 64); break;
    case SETUP_COPY_VECTOR: CopyEntry(g, p, PropertyPartnerTable[a], a, 16); break;
    case SETUP_COPY_WORD: CopyEntry(g, p, PropertyPartnerTable[a], a, 4); break;
    default: break;
    }
}

int32_t Count(const uint8_t* program) { return program ? At<int32_t>(program, 0) : 0; }
const SEntry* Entries(const uint8_t* program) { return reinterpret_cast<const SEntry*>(program + 4); }

// The prepared steps: the operations the quad kinds' programs mostly hold in short form, and
// any other operation run through Setup.
enum EPreparedStepKind : uint8_t { PS_SETUP, PS_QUAD_ITEM, PS_PLACE_POINT, PS_VECTOR, PS_VALUE, PS_SCALAR_SIZES };
constexpr uint8_t kStepAngle = 1;      // quad item: the angle word follows an empty item
constexpr uint8_t kStepScaled = 2;     // quad item: the colour goes through the emitter's scales
constexpr uint8_t kStepSpin = 1;       // vector: the spin, not the velocity

// A value of the emitter: its record's expression, or the value without one (a constant record
// is read once).
void PrepareValue(S_PREPARED_STEP& step, const uint32_t* stream, float fixed)
{
    step.pStream = stream;
    step.fValue = fixed;
    // A constant record leaves its number in fValue and the stream is dropped, so StepValue reads
    // a float instead of evaluating an expression for each particle.
    if (stream && ConstantFloatStream(stream, &step.fValue))
        step.pStream = nullptr;
}

float StepValue(const S_PREPARED_STEP& step, const S_EVAL_CONTEXT& context)
{
    return step.pStream ? EvaluateFloat(step.pStream, context) : step.fValue;
}

// TransformNormal3 through the upper rows of a matrix kept apart from it.
inline S_VECTOR4 TurnedBy(const S_VECTOR4& v, const float (&m)[3][3])
{
    return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
            v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2], v.w};
}

// Marks bytes [at, at + n) of the record as written by a step.
void MarkWritten(uint8_t* written, uint32_t record, int64_t at, uint32_t n)
{
    // Counts in 64 bits and skips bytes outside the record, so an absent entry at -1 cannot write
    // before the array.
    for (int64_t i = at; i < int64_t(at) + n; ++i)
        if (i >= 0 && uint64_t(i) < record)
            written[i] = 1;
}

} // namespace

// Null both for a group without a link entry and for a particle whose link was cleared, so callers
// need only one test.
S_ATTACH_FRAME* ParticleLink(const S_PARTICLE_GROUP* g, const uint8_t* p)
{
    const int32_t e = g->Entry(PE_LINK);
    if (e < 0)
        return nullptr;
    uint64_t v;
    std::memcpy(&v, p + e, kLinkEntryBytes);
    return reinterpret_cast<S_ATTACH_FRAME*>(static_cast<uintptr_t>(v));
}

void RunSetupProgram(const uint8_t* program, S_PARTICLE_GROUP* g, uint8_t* p, const S_SPAWN_FRAME& f)
{
    const int32_t n = Count(program);
    // Order matters, because later steps read what earlier ones wrote: a pivot needs the world
    // matrix and a trail state needs the position.
    for (int32_t i = 0; i < n; ++i)
        Setup(g, p, f, Entries(program)[i].op, Entries(program)[i].arg);
}

void RunReleaseProgram(const uint8_t* program, S_PARTICLE_GROUP* g, uint8_t* p)
{
    // Backwards, so that a copy standing after a place step restores the saved local value before
    // that place step rebuilds the world value from it.
    for (int32_t i = Count(program) - 1; i >= 0; --i)
        Release(g, p, Entries(program)[i].op, Entries(program)[i].arg);
}

// Works out everything that is the same for each particle of one group and emitter. It returns
// false, with pGroup null, for kinds outside the quad range, a missing template or too many steps.
// Streams, volume and flags are taken from the emitter as it is now, so the result has to be
// prepared again when those change.
bool PrepareSetupProgram(S_PREPARED_SETUP* s, S_PARTICLE_GROUP* g, S_PARTICLE_EMITTER* e, S_VELOCITY_BATCH* batch)
{
    s->pGroup = nullptr;
    s->pBatch = nullptr;
    const uint8_t* program = g->Program();
    const int32_t n = Count(program);
    const uint8_t* t = g->TemplateBytes();
    if (g->nKind < PG_QUAD || g->nKind > PG_AXIS_QUAD || !t || n > kMaxPreparedSteps)
        return false;
    const uint32_t record = g->RecordSize();
    s->pEmitter = e;
    s->pTemplate = t;
    s->pSequencer = g->Sequencer();
    s->nRecordSize = record;
    s->nLinkEntry = g->Entry(PE_LINK);
    s->nStepCount = n;
    s->nFrameState = g->nKind == PG_AXIS_QUAD ? kAxisQuadFrameState : kQuadFrameState;
    // True when no animator, integrator or event works on the group; only then may a velocity be
    // left unwritten for a while, see below.
    s->bPlainUpdate = g->AnimatorCount() <= 0 && !g->Integrator() && !g->Event();
    // Which bytes the steps write, while every step is one that writes without reading the
    // record; with any other step the whole record is cleared first.
    constexpr uint32_t kMarkedRecord = 1024;
    uint8_t written[kMarkedRecord] = {};
    // Clearing goes by four-byte words, so a record size that is no multiple of four, or one
    // larger than the array, falls back to clearing everything.
    bool marked = record <= kMarkedRecord && record % 4 == 0;
    int32_t velocityStep = -1, velocitySteps = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int op = Entries(program)[i].op;
        const int a = Entries(program)[i].arg;
        S_PREPARED_STEP& step = s->steps[i];
        step = S_PREPARED_STEP{};
        step.nKind = PS_SETUP;
        step.nOp = int16_t(op);
        step.nArg = int16_t(a);
        if (op == SETUP_ITEM && (a == 0 || a == 1)) {
            step.nKind = PS_QUAD_ITEM;
            step.anAt[0] = int32_t(a == 0 ? kQuadFrameState : kAxisQuadFrameState);
            step.nFlags = a == 0 ? kStepAngle : 0;
            if (e && e->ScalesColour()) {
                step.nFlags |= kStepScaled;
                for (int ch = 0; ch < 4; ++ch)
                    step.apColour[ch] = S_PARTICLE_EMITTER::ValueStream(e->anColourScale[ch]);
            }
            MarkWritten(written, record, kParticleItem, 16);
            MarkWritten(written, record, kParticleColour, 4);
            MarkWritten(written, record, int64_t(step.anAt[0]) + offsetof(S_FRAME_STATE, fAge), 4);
            // Only a sequencer writes the frame words and the rectangle; without one they stay
            // unmarked and are cleared. The angle word is also left unmarked, since the step
            // writes it only for an empty item.
            if (s->pSequencer) {
                MarkWritten(written, record, step.anAt[0], 8);
                MarkWritten(written, record, kParticleRect, 16);
            }
        } else if (op == SETUP_PLACE && a == 0) {
            step.nKind = PS_PLACE_POINT;
            step.anAt[0] = g->Entry(PE_WORLD_POSITION);
            MarkWritten(written, record, step.anAt[0], 16);
        } else if ((op == SETUP_VELOCITY || op == SETUP_SPIN) && a >= 0 && a <= 2) {
            step.nKind = PS_VECTOR;
            step.nFlags = op == SETUP_SPIN ? kStepSpin : 0;
            step.anAt[0] = g->Entry(op == SETUP_SPIN ? PE_SPIN : PE_VELOCITY);
            if (op == SETUP_VELOCITY) {
                step.pVolume = e ? RefGet<const S_EMITTER_VOLUME>(e->nVelocityVolume) : nullptr;
                // The velocity bytes are not marked yet. The test further down needs to see only
                // what the other steps write, so they are marked after it.
                velocityStep = i;
                ++velocitySteps;
            } else {
                MarkWritten(written, record, step.anAt[0], 16);
            }
        } else if (op == SETUP_EMITTER_VALUE && a >= 0 && a <= 4) {
            step.nKind = PS_VALUE;
            step.anAt[0] = g->Entry(kValueEntries[a]);
            const uint32_t* stream = nullptr;
            if (e) {
                // Links in the order of kValueEntries, so the argument picks the same value in
                // both.
                const int32_t* links[5] = {&e->nLife, &e->nMass, &e->nDrag, &e->nSpring, &e->nAngle};
                stream = S_PARTICLE_EMITTER::ValueStream(*links[a]);
            }
            // Without a record: a neutral mass; no life, drag, spring or angle (nothing without
            // an emitter).
            PrepareValue(step, stream, e && a == 1 ? 1.0f : 0.0f);
            MarkWritten(written, record, step.anAt[0], 4);
        } else if (op == SETUP_EMITTER_COLOUR && a >= 0 && a <= 3) {
            step.nKind = PS_VALUE;
            step.anAt[0] = g->Entry(PE_RED + a);
            PrepareValue(step, e ? S_PARTICLE_EMITTER::ValueStream(e->anColourScale[a]) : nullptr, 1.0f);
            MarkWritten(written, record, step.anAt[0], 4);
        } else if (op == SETUP_SCALE && a >= 0 && a <= 3) {
            step.nKind = PS_SCALAR_SIZES;
            step.nCount = int16_t(a < 3 ? a : 3);
            for (int j = 0; j < step.nCount; ++j) {
                step.anAt[j] = g->Entry(PE_SCALAR_SIZE + j);
                step.anFrom[j] = int32_t(g->TemplateOffset(uint32_t(step.anAt[j])));
                MarkWritten(written, record, step.anAt[j], 4);
            }
            PrepareValue(step, e ? S_PARTICLE_EMITTER::ValueStream(e->nSize_) : nullptr, 1.0f);
        } else {
            // An operation left to Setup may read the record as well as write it, so the list of
            // written bytes is given up and the whole record is cleared first.
            marked = false;
        }
    }
    // The velocity may wait only in bytes that no other step, the first update, the seed or
    // the link touch.
    if (marked && batch && e && velocitySteps == 1 && s->bPlainUpdate) {
        const int32_t at = s->steps[velocityStep].anAt[0];
        // The vector must lie wholly between the item and the end of the record, and none of its
        // 16 bytes may be written by another step, or Finish would later overwrite that step's
        // value.
        bool alone = at >= int32_t(kParticleItem) && uint32_t(at) + 16 <= record;
        for (int32_t b = at; alone && b < at + 16; ++b)
            alone = !written[b];
        // True when two byte ranges do not meet. For a velocity at 64, four bytes from 60 end
        // exactly there and pass, while four bytes from 62 reach 66 and fail.
        auto apart = [&](int64_t from, uint32_t bytes) { return from + bytes <= at || from >= at + 16; };
        alone = alone && apart(s->nFrameState, 16) && apart(kParticleRect, 16) && apart(kParticleColour, 4) &&
                apart(kParticleItem, 16) && (g->nSeedEntry < 0 || apart(g->nSeedEntry, 4)) &&
                (s->nLinkEntry < 0 || apart(s->nLinkEntry, kLinkEntryBytes));
        if (alone)
            s->pBatch = batch;
    }
    for (int32_t i = 0; i < n; ++i)
        if (s->steps[i].nKind == PS_VECTOR && !(s->steps[i].nFlags & kStepSpin))
            MarkWritten(written, record, s->steps[i].anAt[0], 16);
    // -1 tells RunPreparedSetup to clear the whole record; it stays so when marking was given up
    // or more words need clearing than the list holds.
    s->nClearCount = -1;
    if (marked) {
        int32_t clears = 0;
        // A word with even one unwritten byte is cleared whole, which does no harm because the
        // steps run afterwards. The count goes one past the limit at most, enough to show that the
        // list is too short without storing outside it.
        for (uint32_t w = kParticleItem; w < record && clears <= kMaxPreparedClears; w += 4)
            if (!(written[w] && written[w + 1] && written[w + 2] && written[w + 3]) && clears++ < kMaxPreparedClears)
                s->anClear[clears - 1] = uint16_t(w);
        if (clears <= kMaxPreparedClears)
            s->nClearCount = clears;
    }
    // Set last, so a non-null pGroup means the whole preparation succeeded.
    s->pGroup = g;
    return true;
}

// Gives one particle its start from the prepared steps. Clearing comes first because the steps
// leave out bytes they count on being zero; the steps then run in program order, as in
// RunSetupProgram.
void RunPreparedSetup(const S_PREPARED_SETUP& s, uint8_t* p, const S_SPAWN_FRAME& f)
{
    S_PARTICLE_GROUP* g = s.pGroup;
    if (s.nClearCount < 0) {
        std::memset(p + kParticleItem, 0, s.nRecordSize - kParticleItem);
    } else {
        for (int32_t i = 0; i < s.nClearCount; ++i)
            At<uint32_t>(p, s.anClear[i]) = 0;
    }
    // The link is cleared whatever the list covers, because ParticleLink would take leftover bytes
    // for a pointer.
    if (s.nLinkEntry >= 0)
        std::memset(p + s.nLinkEntry, 0, kLinkEntryBytes);
    S_PARTICLE_EMITTER* e = f.emitter;
    // Built once for the particle and shared by the colour, value and size steps.
    const S_EVAL_CONTEXT context = e ? e->EmissionContext() : S_EVAL_CONTEXT{};
    const uint8_t* t = s.pTemplate;
    for (int32_t i = 0; i < s.nStepCount; ++i) {
        const S_PREPARED_STEP& step = s.steps[i];
        switch (step.nKind) {
        case PS_QUAD_ITEM: {
            std::memcpy(p + kParticleItem, t + kParticleItem, 16);
            // The picks draw only with a range; without one each is its base.
            const int32_t texture = !e ? 0 : e->nTextureRange ? e->PickTextureIndex() : e->nTextureBase;
            At<uint16_t>(p, kParticleTextureIndex) = uint16_t(At<uint16_t>(t, kParticleTextureIndex) + texture);
            auto* st = reinterpret_cast<S_FRAME_STATE*>(p + step.anAt[0]);
            st->fAge = 0.0f;
            if (const S_FRAME_SEQUENCER* seq = s.pSequencer) {
                const int32_t start = !e ? 0 : e->nFrameRange ? e->PickStartFrame() : e->nFrameBase;
                seq->Init(st, uint32_t(start));
                std::memcpy(p + kParticleRect, seq->GetRect(st->nCurrent), 16);
            }
            if (step.nFlags & kStepScaled) {
                for (int ch = 0; ch < 4; ++ch) {
                    const uint32_t b = kParticleColour + kChannelByte[ch];
                    const float k = step.apColour[ch] ? EvaluateFloat(step.apColour[ch], context) : 1.0f;
                    p[b] = PackByte(float(t[b]) * k);
                }
            } else {
                // A byte through the float and back is the same byte.
                std::memcpy(p + kParticleColour, t + kParticleColour, 4);
            }
            if ((step.nFlags & kStepAngle) && At<uint32_t>(p, kParticleItem) == 0)
                At<float>(p, 44) = At<float>(t, 44);
            break;
        }
        case PS_PLACE_POINT: At<S_VECTOR4>(p, uint32_t(step.anAt[0])) = TimesSource(*f.position, f.source); break;
        case PS_VECTOR: {
            S_VECTOR4 v = {};
            if (e) {
                if (step.nFlags & kStepSpin) {
                    e->SampleSpin(&v);
                } else {
                    // The emitter's SampleVelocity with its volume looked up once.
                    const auto* st = reinterpret_cast<const S_EMISSION_STATE*>(static_cast<uintptr_t>(e->nEmission));
                    S_VECTOR4 sample = {};
                    // An override on the running emission takes the place of the volume, so it
                    // also bypasses the batch.
                    if (st && st->pVelocityOverride) {
                        sample = *st->pVelocityOverride;
                    } else if (step.pVolume && s.pBatch) {
                        S_VELOCITY_BATCH& batch = *s.pBatch;
                        S_PENDING_VELOCITY& pending = batch.entries[batch.nCount];
                        // When this succeeds, the particle's draws have been taken and only the
                        // arithmetic waits for Finish.
                        if (step.pVolume->DrawSphereSurface(pending.afDraws)) {
                            // Points straight into the particle record, so the record must stay
                            // where it is until Finish has run. The matrices and emitter values
                            // are copied instead, which lets them change for the next particle.
                            pending.pField = p + step.anAt[0];
                            pending.pVolume = step.pVolume;
                            pending.inherited = e->inherited;
                            pending.fScale = e->fVelocityScale;
                            pending.nArg = step.nArg;
                            pending.bSource = f.source != nullptr && step.nArg == 0;
                            // Only the rows the turns will read.
                            for (int r = 0; r < 3 && step.nArg <= 1; ++r)
                                std::memcpy(pending.afSpawn[r], f.matrix->m[r], sizeof(pending.afSpawn[r]));
                            for (int r = 0; r < 3 && pending.bSource; ++r)
                                std::memcpy(pending.afSource[r], f.source->matrix.m[r], sizeof(pending.afSource[r]));
                            // Finishing as soon as the batch is full keeps a free entry for the
                            // next particle, so the index above needs no test.
                            if (++batch.nCount == kVelocityBatch)
                                batch.Finish();
                            // Leaves the switch without storing a velocity; the field is not valid
                            // until Finish writes it.
                            break;
                        }
                        step.pVolume->Sample(&sample);
                    } else if (step.pVolume) {
                        step.pVolume->Sample(&sample);
                    }
                    // The inherited velocity is added before scaling, so it is scaled too: sample
                    // 1, inherited 2 and scale 3 give 9. Finish does the same sum and has to stay
                    // in step.
                    const S_VECTOR4 w = Add4(sample, e->inherited);
                    const float k = e->fVelocityScale;
                    v = {w.x * k, w.y * k, w.z * k, 0.0f};
                }
            }
            if (step.nArg <= 1)
                v = TransformNormal3(v, *f.matrix);
            if (step.nArg == 0 && f.source)
                v = TransformNormal3(v, f.source->matrix);
            At<S_VECTOR4>(p, uint32_t(step.anAt[0])) = v;
            break;
        }
        case PS_VALUE: At<float>(p, uint32_t(step.anAt[0])) = StepValue(step, context); break;
        case PS_SCALAR_SIZES: {
            // One factor for all sizes, read once, so the template's proportions are kept.
            const float k = StepValue(step, context);
            for (int j = 0; j < step.nCount; ++j)
                At<float>(p, uint32_t(step.anAt[j])) = k * At<float>(t, uint32_t(step.anFrom[j]));
            break;
        }
        default: Setup(g, p, f, step.nOp, step.nArg); break;
        }
    }
}

// Writes the velocities that are still waiting and empties the batch. It must also be called after
// the last particle, for a batch that never filled up, and before anything reads those velocities;
// on an empty batch it does nothing.
void S_VELOCITY_BATCH::Finish()
{
    // The points first, one after the other, then the arithmetic that waits on them.
    S_VECTOR4 samples[kVelocityBatch];
    for (int32_t i = 0; i < nCount; ++i)
        entries[i].pVolume->SphereSurfacePoint(entries[i].afDraws, &samples[i]);
    for (int32_t i = 0; i < nCount; ++i) {
        const S_PENDING_VELOCITY& q = entries[i];
        // As the velocity step has it: the sample, inherited and scaled, then turned.
        const S_VECTOR4 w = Add4(samples[i], q.inherited);
        S_VECTOR4 v = {w.x * q.fScale, w.y * q.fScale, w.z * q.fScale, 0.0f};
        // The same conditions under which the matrix rows were copied into the entry; rows that
        // were not copied are not read.
        if (q.nArg <= 1)
            v = TurnedBy(v, q.afSpawn);
        if (q.bSource)
            v = TurnedBy(v, q.afSource);
        std::memcpy(q.pField, &v, sizeof(v));
    }
    nCount = 0;
}

bool EntryFits(const S_PARTICLE_GROUP& g, uint32_t recordSize, int32_t n, uint32_t bytes)
{
    const int32_t e = g.Entry(n);
    return e >= 0 && FitsIn(recordSize, e, bytes);
}

namespace {

// The entries (and widths) an operation writes or reads, template reads included.
bool CheckEntry(const S_PARTICLE_GROUP& g, uint32_t record, int32_t n, uint32_t bytes, bool fromTemplate = false)
{
    if (!EntryFits(g, record, n, bytes))
        return false;
    // The template is read at a different offset from the particle's, so that range has to fit as
    // well.
    return !fromTemplate || FitsIn(record, int64_t(g.TemplateOffset(uint32_t(g.Entry(n)))), bytes);
}

// The only place where an operation's argument, the group's kind and the entries it touches are
// checked; Setup and Release use them untested. An unknown operation is refused.
bool CheckOperation(const S_PARTICLE_GROUP& g, uint32_t r, int op, int a)
{
    auto need = [&](int32_t n, uint32_t bytes) { return CheckEntry(g, r, n, bytes); };
    switch (op) {
    case SETUP_ITEM:
        // The argument selects a fixed record layout, so each is accepted only for the kinds that
        // have that layout.
        return (a == 0 && g.nKind <= PG_ROTATED_QUAD) || (a == 1 && g.nKind == PG_AXIS_QUAD) ||
               (a == 2 && g.nKind == PG_EMITTER) || ((a == 3 || a == 4) && (g.nKind == PG_TRAIL || g.nKind == PG_LINE_TRAIL)) ||
               (a == 5 && g.nKind == PG_RIBBON);
    case SETUP_KIND_STATE:
        return (a == 0 && (g.nKind == PG_TRAIL || g.nKind == PG_LINE_TRAIL)) || (a == 1 && g.nKind == PG_RIBBON);
    case SETUP_PLACE:
        if (a < 0 || a > 15)
            return false;
        if (a <= 7)
            return need(PE_WORLD_POSITION, 16) && (a == 0 || need(PE_LOCAL_POSITION, 16)) &&
                   (a <= 1 || need(PE_SPAWN_FRAME, 64));
        // Argument 8 needs the world matrix alone and 9 also the local one; from 10 on a spawn
        // frame is needed, and 11, 12, 14 and 15 keep a local position besides.
        return need(PE_WORLD_MATRIX, 64) && (a == 8 || need(PE_LOCAL_MATRIX, 64)) &&
               (a <= 9 || need(PE_SPAWN_FRAME, 64)) && (a == 10 || a == 13 || a <= 9 || need(PE_LOCAL_POSITION, 16));
    case SETUP_VELOCITY: return a >= 0 && a <= 2 && need(PE_VELOCITY, 16);
    case SETUP_SPIN: return a >= 0 && a <= 2 && need(PE_SPIN, 16);
    case SETUP_LINK_SOURCE: return a == 0 && need(PE_LINK, kLinkEntryBytes);
    case SETUP_EMITTER_VALUE: return a >= 0 && a <= 4 && need(kValueEntries[a], 4);
    case SETUP_SCALE:
    case SETUP_SCALE_PIVOT:
    case SETUP_SCALE_INERTIA:
    case SETUP_SCALE_PIVOT_INERTIA: {
        if (a < 0 || a > 4)
            return false;
        if (a == 4 && !CheckEntry(g, r, PE_SIZE, 16, true))
            return false;
        for (int i = 0; i < a && a < 4; ++i)
            if (!CheckEntry(g, r, PE_SCALAR_SIZE + i, 4, true))
                return false;
        if ((op == SETUP_SCALE_PIVOT || op == SETUP_SCALE_PIVOT_INERTIA) &&
            !(CheckEntry(g, r, PE_PIVOT, 16, true) && need(PE_WORLD_MATRIX, 64)))
            return false;
        // A mass entry is not demanded, because SetupInertia asks the emitter when the group has
        // none.
        if ((op == SETUP_SCALE_INERTIA || op == SETUP_SCALE_PIVOT_INERTIA) && !CheckEntry(g, r, PE_INERTIA, 16, true))
            return false;
        return true;
    }
    case SETUP_COLOUR_FLOATS: return a >= 0 && a <= 3 && need(PE_COLOUR, 4) && need(PE_RED + a, 4);
    case SETUP_EMITTER_COLOUR: return a >= 0 && a <= 3 && need(PE_RED + a, 4);
    case SETUP_COPY_INVERSE:
    case SETUP_COPY_MATRIX:
    case SETUP_COPY_VECTOR:
    case SETUP_COPY_WORD: {
        // The argument indexes the partner table, so its range is checked before the lookup. A
        // partner of -1, as for entry 12, is then refused.
        if (a < 0 || a >= kPropertyEntryCount)
            return false;
        const int32_t c = PropertyPartnerTable[a];
        const uint32_t bytes = op == SETUP_COPY_VECTOR ? 16 : op == SETUP_COPY_WORD ? 4 : 64;
        return c >= 0 && c < kPropertyEntryCount && need(a, bytes) && need(c, bytes);
    }
    default: return false;
    }
}

} // namespace

// Returns the program's size in bytes, or 0 to refuse it. A program of three operations takes 4 +
// 3 * 4 = 16 bytes, and an empty one is valid and takes 4.
uint32_t ValidateParticleProgram(const uint8_t* image, uint32_t imageSize, uint32_t offset,
                                 const S_PARTICLE_GROUP& g)
{
    if (!image || (offset & 3u) || !FitsIn(imageSize, offset, 4))
        return 0;
    const int32_t n = ReadI32(image, offset);
    // The size is computed in 64 bits, so a huge count cannot wrap to a small one and pass.
    if (n < 0 || !FitsIn(imageSize, offset, 4 + 4ull * uint32_t(n)))
        return 0;
    const uint32_t record = g.RecordSize();
    const SEntry* e = Entries(image + offset);
    for (int32_t i = 0; i < n; ++i)
        if (!CheckOperation(g, record, e[i].op, e[i].arg))
            return 0;
    return 4 + 4 * uint32_t(n);
}

void S_PARTICLE_EVENT::Reset(const CEffectContainer* attachment)
{
    S_EMITTER_VOLUME::Bind(Volume());
    // The frame starts with one reference, held by the event itself.
    frame.nRefCount = 1;
    S_ATTACH_FRAME::Refresh(&frame, attachment);
    // Vectors multiply from the left, so a world point first goes through the frame's inverse and
    // then into the volume's own space.
    worldToVolume = Mul44(frame.inverse, toVolume);
}

void S_PARTICLE_EVENT::Update(const CEffectContainer* attachment, float dt)
{
    S_ATTACH_FRAME::Refresh(&frame, attachment);
    S_ATTACH_FRAME::Advance(&frame, dt);
    // Taken after the frame has been refreshed and advanced, so that Observe tests against where
    // the volume is now.
    worldToVolume = Mul44(frame.inverse, toVolume);
}

void S_PARTICLE_EVENT::Observe(S_PARTICLE_GROUP* g, uint8_t* p)
{
    if (nCounterMask) {
        uint32_t& counter = At<uint32_t>(p, uint32_t(g->nSeedEntry));
        // The counter goes up on each call but the test runs only when its old value has no mask
        // bit set: with mask 3 the values 0, 4 and 8 are tested, one call in four. The counter is
        // the particle's seed field, so the seed changes along with it.
        const uint32_t old = counter++;
        if (old & nCounterMask)
            return;
    }
    const S_VECTOR4 q = Transform4(F<S_VECTOR4>(g, p, PE_WORLD_POSITION), worldToVolume);
    const bool inside = Volume()->Contains(q);
    uint16_t& state = At<uint16_t>(p, 6);
    switch (nKind) {
    case EVENT_KILL_OUTSIDE:
        if (!inside)
            ParticleGroup::Kill(g, p);
        break;
    // The two flag kinds only set or clear a bit; unlike the activating kind they run no
    // activation or release.
    case EVENT_FLAG0_INSIDE: state = inside ? state | kParticleActive : state & ~kParticleActive; break;
    case EVENT_FLAG1_INSIDE: state = inside ? state | kParticleFlag1 : state & ~kParticleFlag1; break;
    case EVENT_ACTIVATE_INSIDE:
        if (inside) {
            ParticleGroup::ActivateParticle(g, p);
        } else if (state & kParticleActive) {
            ParticleGroup::RunRelease(g, p);
            state &= ~kParticleActive;
        }
        break;
    default: break;
    }
}

uint32_t ValidateParticleEvent(const uint8_t* image, uint32_t imageSize, uint32_t offset, const S_PARTICLE_GROUP& g)
{
    if (!image || (offset & 3u) || !FitsIn(imageSize, offset, sizeof(S_PARTICLE_EVENT)))
        return 0;
    const int32_t kind = ReadI32(image, offset + 4);
    if (kind < 0 || kind >= kParticleEventKindCount)
        return 0;
    if (!ValidateAttachFrame(image, imageSize, offset + 0x10))
        return 0;
    // The volume lies inside the event record at 0x180 and varies in length, so its checked size
    // is added to give the size returned.
    const uint32_t volume = ValidateEmitterVolume(image, imageSize, offset + 0x180);
    if (!volume)
        return 0;
    const uint32_t record = g.RecordSize();
    // Observe reads the world position for every event kind, so a group without one is refused
    // here.
    if (!EntryFits(g, record, PE_WORLD_POSITION, 16))
        return 0;
    // A counter mask counts in the particle's seed field.
    if (ReadI32(image, offset + 8) != 0 && (g.nSeedEntry < 0 || !FitsIn(record, g.nSeedEntry, 4)))
        return 0;
    return 0x180 + volume;
}

} // namespace qel2
