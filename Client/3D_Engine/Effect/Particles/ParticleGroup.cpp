#include "ParticleGroup.h"

#include "ParticleGroupLocal.h"
#include "ParticleMath.h"
#include "ParticleMotion.h"
#include "ParticleProgram.h"
#include "ParticleSystem.h"

#include "Client/3D_Engine/Effect/EffectCamera.h"
#include "Client/3D_Engine/Effect/EffectEngine.h"
#include "Client/3D_Engine/Effect/EffectFrameSequencer.h"
#include "Client/3D_Engine/Effect/EffectPrimitive.h"
#include "Client/3D_Engine/Effect/EffectPropertyAnimator.h"
#include "Client/3D_Engine/Effect/EffectRef.h"
#include "Client/3D_Engine/Effect/EffectValue.h"
#include "Client/3D_Engine/Effect/ParticleBlockPool.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace qel2 {

namespace {

ParticleMotionCallback g_MotionCallbacks[kParticleMotionCallbackCount] = {};

using ParticleGroup::ForEachLive;
uint16_t& State(uint8_t* p) { return ParticleGroup::StateOf(p); }
S_PARTICLE_LINKS* Links(uint8_t* p) { return reinterpret_cast<S_PARTICLE_LINKS*>(p); }
uint8_t* FirstParticle(S_PARTICLE_SLAB* s) { return reinterpret_cast<uint8_t*>(s) + kSlabHeaderBytes; }

S_PARTICLE_SLAB* Next(S_PARTICLE_SLAB* s) { return ParticleGroup::NextSlab(s); }

S_PARTICLE_SLAB* LastBlock(S_PARTICLE_GROUP* g)
{
    S_PARTICLE_SLAB* s = g->FirstBlock();
    while (s && Next(s))
        s = Next(s);
    return s;
}

// The slab whose records hold p.
S_PARTICLE_SLAB* SlabOf(S_PARTICLE_GROUP* g, uint8_t* p)
{
    const uint32_t stride = g->RecordSize();
    auto holds = [&](S_PARTICLE_SLAB* s) {
        uint8_t* first = FirstParticle(s);
        return p >= first && p < first + uint64_t(s->nCapacity) * stride;
    };
    S_PARTICLE_SLAB* it = RefGet<S_PARTICLE_SLAB>(g->nIterator);
    if (it && holds(it))
        return it;
    for (S_PARTICLE_SLAB* s = g->FirstBlock(); s; s = Next(s))
        if (holds(s))
            return s;
    return nullptr;
}

S_PARTICLE_SLAB* NewPoolBlock(S_PARTICLE_GROUP* g)
{
    S_BUDDY_BLOCK* root = RefGet<S_BUDDY_BLOCK>(g->nPool);
    const uint64_t count = uint64_t(g->nBlockA) * g->nBlockB;
    if (!root || count == 0)
        return nullptr;
    const uint32_t order = BlockOrderFor(count * g->RecordSize() + kSlabHeaderBytes);
    if (order == 0)
        return nullptr;
    EnterPoolLock(root);
    S_BUDDY_BLOCK* block = AllocateBuddyBlock(root, order);
    LeavePoolLock(root);
    if (!block)
        return nullptr;
    auto* slab = reinterpret_cast<S_PARTICLE_SLAB*>(block);
    if (!InitSlab(slab, g, g->Template())) {
        FreeBuddyBlock(block);
        return nullptr;
    }
    return slab;
}

bool AppendBlock(S_PARTICLE_GROUP* g, S_PARTICLE_SLAB* slab)
{
    S_PARTICLE_SLAB* last = LastBlock(g);
    if (last ? LinkSlabs(last, slab) : RefSet(g->nFirstBlock, slab))
        return true;
    FreeSlabChain(slab);
    return false;
}

// The group's spare run-time word keeps the first block that may hold a free particle: every
// block before it is full, so a take starts there and finds the same block as a walk from the
// first would, without visiting the full ones (0 = start at the first block).
S_PARTICLE_SLAB* FreeHint(S_PARTICLE_GROUP* g) { return RefGet<S_PARTICLE_SLAB>(g->nRunTime); }

void SetFreeHint(S_PARTICLE_GROUP* g, S_PARTICLE_SLAB* s)
{
    if (!RefSet(g->nRunTime, s))
        g->nRunTime = 0;
}

uint8_t* Take(S_PARTICLE_GROUP* g)
{
    S_PARTICLE_SLAB* from = nullptr;
    S_PARTICLE_SLAB* start = FreeHint(g);
    uint8_t* p = TakeParticle(start ? start : g->FirstBlock(), &from);
    if (!p) {
        S_PARTICLE_SLAB* block = nullptr;
        if (!g->FirstBlock() && (g->nFlags & kGroupFlagPoolBlocks)) {
            // A pool group whose only block went back to the pool when its last particle died
            // takes a first block again, as at its preparation: without it the group could
            // never emit again after a pause.
            block = NewPoolBlock(g);
        } else if (g->nFlags & kGroupFlagGrowFromPool) {
            block = NewPoolBlock(g);
        } else if (g->nFlags & kGroupFlagGrowFromAllocator) {
            S_PARTICLE_SLAB* first = g->FirstBlock();
            if (first)
                block = CreatePrivateSlab(FindPoolHeader(&first->block)->pAllocator, g, g->Template(),
                                          g->nBlockA * g->nBlockB);
        }
        if (!block || !AppendBlock(g, block))
            return nullptr;
        p = TakeParticle(block, &from);
        if (!p)
            return nullptr;
    }
    RefSet(g->nIterator, from);
    SetFreeHint(g, from);
    return p;
}

void Trim(S_PARTICLE_GROUP* g)
{
    S_PARTICLE_SLAB* last = LastBlock(g);
    if (!last || last->nLiveCount)
        return;
    S_PARTICLE_SLAB* prev = RefGet<S_PARTICLE_SLAB>(last->nPrev);
    if (prev) {
        if (uint32_t(prev->nLiveCount) * 2 >= prev->nCapacity)
            return;
    } else if (last->block.nFlags & kBlockPrivate) {
        return;   // the element's own first block stays
    }
    if (RefGet<S_PARTICLE_SLAB>(g->nIterator) == last)
        g->nIterator = 0;
    if (FreeHint(g) == last)
        g->nRunTime = 0;
    if (!prev)
        g->nFirstBlock = 0;
    FreeSlabChain(last);
}

S_ANIMATOR_ENV AnimatorEnv(S_PARTICLE_GROUP* g)
{
    S_ANIMATOR_ENV env;
    env.targetSize = env.contextSize = g->RecordSize();
    env.bounds = g->MemoryBounds();
    env.linksInTarget = true;
    return env;
}

// Ageing, animators, motion, frames and the event of one particle; positions by kind.
void UpdateQuadParticle(S_PARTICLE_GROUP* g, uint8_t* p, float dt, uint32_t frameState)
{
    S_FRAME_STATE* st = reinterpret_cast<S_FRAME_STATE*>(p + frameState);
    st->fAge += dt;
    if ((g->nLifeFlags & kLifeDiesOfAge) && st->fAge * 1.0000119f >= st->fLife) {
        ParticleGroup::Kill(g, p);
        return;
    }
    ParticleGroup::ApplyAnimators(g, p, dt);
    if ((g->nLifeFlags & kLifeDiesTransparent) && p[kParticleColour + 3] < 2) {
        ParticleGroup::Kill(g, p);
        return;
    }
    if (S_MOTION_INTEGRATOR* mi = g->Integrator())
        mi->Step(g, p, dt);
    if (const S_FRAME_SEQUENCER* seq = g->Sequencer()) {
        seq->Update(st);
        std::memcpy(p + kParticleRect, seq->GetRect(st->nCurrent), 16);
    }
    if (S_PARTICLE_EVENT* ev = g->Event())
        ev->Observe(g, p);
}

constexpr int32_t kMaxHoistedAnimators = 64;
// How many records ahead along the live list the update fetches.
constexpr uintptr_t kPrefetchSteps = 16;

// The quad kinds' update of every live particle: each particle goes through ageing, animators,
// motion, frames and its event in turn, as UpdateQuadParticle does, with the group's animators
// and integrator made ready once for the whole update instead of looked up per particle. The
// frame state's offset is the kind's own.
template <uint32_t frameState> void UpdateQuads(S_PARTICLE_GROUP* g, float dt)
{
    const uint32_t life = g->nLifeFlags;
    S_PROPERTY_ANIMATOR* animators[kMaxHoistedAnimators];
    int32_t count = 0;
    for (int32_t i = 0; i < g->AnimatorCount() && count < kMaxHoistedAnimators; ++i)
        if (S_PROPERTY_ANIMATOR* a = g->Animator(i))
            animators[count++] = a;
    const S_ANIMATOR_ENV env = AnimatorEnv(g);
    S_ANIMATOR_STEP steps[kMaxHoistedAnimators];
    // The ramps read the age the walk has just written from the walk's own copy.
    PrepareAnimatorSteps(animators, count, env, steps, int32_t(frameState + offsetof(S_FRAME_STATE, fAge)));
    S_MOTION_STEP motion;
    PrepareMotionStep(g->Integrator(), g, dt, &motion);
    const S_FRAME_SEQUENCER* seq = g->Sequencer();
    S_PARTICLE_EVENT* ev = g->Event();
    for (S_PARTICLE_SLAB* s = g->FirstBlock(); s; s = Next(s)) {
        RefSet(g->nIterator, s);
        uint8_t* p = RefGet<uint8_t>(s->nLiveHead);
        // At most the block's capacity of particles, as ForEachLive.
        for (uint32_t left = s->nCapacity; p && left; --left) {
            // The next link is read first, so that the walk runs ahead of the particle's work: a
            // particle that dies leaves the list, but the one after it keeps its own link, and
            // particles die only by their own stages.
            uint8_t* q = p;
            p = RefGet<uint8_t>(Links(q)->nNext);
            // Particles taken in turn from a block lie one record apart along the list: the
            // record as far again ahead is fetched early (a hint only; nothing is read there).
            __builtin_prefetch(reinterpret_cast<const void*>(uintptr_t(p) + kPrefetchSteps * (uintptr_t(p) - uintptr_t(q))));
            if (!(State(q) & kParticleAlive)) {
                ParticleGroup::Kill(g, q);
                continue;
            }
            S_FRAME_STATE* st = reinterpret_cast<S_FRAME_STATE*>(q + frameState);
            st->fAge += dt;
            if ((life & kLifeDiesOfAge) && st->fAge * 1.0000119f >= st->fLife) {
                ParticleGroup::Kill(g, q);
                continue;
            }
            const float age = st->fAge;
            float lifeReciprocal = 0.0f, value = 0.0f;
            for (int32_t a = 0; a < count; ++a)
                ApplyAnimatorStep(steps[a], q, dt, env, lifeReciprocal, value, age);
            if ((life & kLifeDiesTransparent) && q[kParticleColour + 3] < 2) {
                ParticleGroup::Kill(g, q);
                continue;
            }
            ApplyMotionStep(motion, g, q, dt);
            if (seq) {
                seq->Update(st);
                std::memcpy(q + kParticleRect, seq->GetRect(st->nCurrent), 16);
            }
            if (ev)
                ev->Observe(g, q);
        }
    }
}

void UpdateQuad(S_PARTICLE_GROUP* g, uint8_t* p, float dt) { UpdateQuadParticle(g, p, dt, kQuadFrameState); }
void UpdateAxisQuad(S_PARTICLE_GROUP* g, uint8_t* p, float dt) { UpdateQuadParticle(g, p, dt, kAxisQuadFrameState); }

void DrawQuads(S_PARTICLE_GROUP* g, IEffectEngine* engine, const CEffectCamera* camera, bool rotated)
{
    const S_MATRIX44& proj = camera->GetDepthProjection();
    const float kx = proj.m[0][0] * 0.5f;
    const float ky = proj.m[1][1] * 0.5f;
    const S_MATRIX44& vp = camera->GetDepthViewProjection();
    ForEachLive(g, [&](uint8_t* p) {
        const S_VECTOR4 c = Transform4(At<S_VECTOR4>(p, kQuadPosition), vp);
        const float W = std::fabs(c.w);
        float w = At<float>(p, kParticleWidth);
        float h = At<float>(p, kParticleHeight);
        if (rotated)
            w = h = w + h;
        const float ex = std::fabs(w * kx);
        const float ey = std::fabs(h * ky);
        const bool visible = -W < c.z && c.z < W && c.x + ex > -W && c.x - ex < W && c.y + ey > -W && c.y - ey < W;
        if (visible) {
            // Fields the data places may overlap the item's opcode: only a billboard is drawn.
            if (At<uint32_t>(p, kParticleItem) <= kLastBillboardOpcode)
                engine->Register(reinterpret_cast<const S_EFFECT_PRIMITIVE*>(p + kParticleItem), W, nullptr);
        } else if (g->nLifeFlags & kLifeDiesCulled) {
            ParticleGroup::Kill(g, p);
        }
    });
}

void DrawQuad(S_PARTICLE_GROUP* g, IEffectEngine* e, const CEffectCamera* c) { DrawQuads(g, e, c, false); }
void DrawRotatedQuad(S_PARTICLE_GROUP* g, IEffectEngine* e, const CEffectCamera* c) { DrawQuads(g, e, c, true); }

S_VECTOR4 Abs4(const S_VECTOR4& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z), std::fabs(v.w)}; }

void DrawAxisQuad(S_PARTICLE_GROUP* g, IEffectEngine* engine, const CEffectCamera* camera)
{
    const S_MATRIX44& vp = camera->GetDepthViewProjection();
    ForEachLive(g, [&](uint8_t* p) {
        const float w = At<float>(p, kParticleWidth) * 0.5f;
        const float h = At<float>(p, kParticleHeight) * 0.5f;
        const S_VECTOR4 s = Add4(Abs4(Transform4(Scale4(At<S_VECTOR4>(p, kAxisQuadFirstAxis), w), vp)),
                                 Scale4(Abs4(Transform4(At<S_VECTOR4>(p, kAxisQuadSecondAxis), vp)), h));
        const S_VECTOR4 c = Transform4(At<S_VECTOR4>(p, kAxisQuadPosition), vp);
        const float T = std::fabs(c.w) + s.w;
        const bool visible = -std::fabs(c.w - s.w) < s.z + c.z && c.z - s.z < T && -(T + s.x) < c.x &&
                             c.x < T + s.x && -(T + s.y) < c.y && c.y < T + s.y;
        if (visible) {
            // Only a self-contained quad item (billboard or framed quad) is drawn.
            if (At<uint32_t>(p, kParticleItem) <= kLastQuadOpcode)
                engine->Register(reinterpret_cast<const S_EFFECT_PRIMITIVE*>(p + kParticleItem),
                                 std::min(T, 0.9999881f), nullptr);
        } else if (g->nLifeFlags & kLifeDiesCulled) {
            ParticleGroup::Kill(g, p);
        }
    });
}

// One row of the operation table: the operations that differ by kind.
struct SGroupRow {
    void (*update)(S_PARTICLE_GROUP*, uint8_t*, float);
    void (*draw)(S_PARTICLE_GROUP*, IEffectEngine*, const CEffectCamera*);
    uint32_t vertices;
    uint32_t colour;
};

// The emitting kind has no colour; the trail kinds count their vertices from the ring.
constexpr uint32_t kNoColour = 0;
const SGroupRow kRows[kParticleGroupKindCount] = {
    {UpdateQuad, DrawQuad, 4, kParticleColour},
    {UpdateQuad, DrawRotatedQuad, 4, kParticleColour},
    {UpdateAxisQuad, DrawAxisQuad, 4, kParticleColour},
    {ParticleGroup::Emitting::UpdateParticle, ParticleGroup::Emitting::Draw, 0, kNoColour},
    {ParticleGroup::Trail::UpdateParticle, ParticleGroup::Trail::Draw, 0, 68},
    {ParticleGroup::Trail::UpdateParticle, ParticleGroup::Trail::Draw, 0, 68},
    {ParticleGroup::Trail::UpdateParticle, ParticleGroup::Trail::Draw, 0, 116},
};

const SGroupRow* RowOf(const S_PARTICLE_GROUP* g)
{
    return g->nKind >= 0 && g->nKind < kParticleGroupKindCount ? &kRows[g->nKind] : nullptr;
}

bool IsEmitting(const S_PARTICLE_GROUP* g) { return g->nKind == PG_EMITTER; }
bool IsTrail(const S_PARTICLE_GROUP* g) { return g->nKind >= PG_TRAIL && g->nKind <= PG_RIBBON; }

// Property ids 0..29 to offset-table entries (-1: no field; 9-14 are handled apart).
const int8_t kIdEntries[30] = {9, 7, -1, -1, 4, 27, 28, 29, 10, -1, -1, -1, -1, -1, -1,
                               -1, -1, -1, -1, -1, -1, 4, 40, 41, 42, 20, 46, 47, 48, 49};
// Byte of each channel (red, green, blue, alpha) inside a B, G, R, A colour.
const uint32_t kChannelByte[4] = {2, 1, 0, 3};

void ScaleChannel(S_PARTICLE_GROUP* g, int ch, uint8_t newValue)
{
    uint8_t* t = g->Template();
    const uint32_t oldValue = t[kParticleColour + kChannelByte[ch]];
    t[kParticleColour + kChannelByte[ch]] = newValue;
    const int32_t e1 = g->Entry(PE_RED + ch);
    const int32_t e2 = g->Entry(46 + ch);
    const float k = oldValue ? float(newValue) / float(oldValue) : 0.0f;
    ForEachLive(g, [&](uint8_t* p) {
        uint8_t& b = p[kParticleColour + kChannelByte[ch]];
        // An old value of 0 has no ratio: the byte takes the new value, and its float copies
        // the same value on their 0..1 scale.
        b = oldValue ? uint8_t(std::min<uint32_t>(255u, uint32_t(b) * newValue / oldValue)) : newValue;
        for (int32_t e : {e1, e2}) {
            if (e < 0)
                continue;
            float& f = At<float>(p, uint32_t(e));
            f = oldValue ? f * k : float(newValue) / 255.0f;
        }
    });
}

void SetValue(S_PARTICLE_GROUP* g, uint32_t cls, S_EFFECT_VALUE* value)
{
    const uint32_t id = value->nId;
    uint8_t* t = g->Template();
    const bool live = cls == 0x95;
    if (id >= 9 && id <= 12) {
        uint8_t b;
        ReadEffectValueByte(value, &b);
        if (live)
            ScaleChannel(g, int(id - 9), b);
        else
            t[kParticleColour + kChannelByte[id - 9]] = b;
    } else if (id == 13) {
        uint32_t word;
        ReadEffectValueRaw(value, &word);
        for (int ch = 0; ch < 4; ++ch) {
            const uint8_t b = uint8_t(word >> (8 * kChannelByte[ch]));
            if (live)
                ScaleChannel(g, ch, b);
            else
                t[kParticleColour + kChannelByte[ch]] = b;
        }
    } else if (id == 14) {
        uint16_t v;
        ReadEffectValueShort(value, &v);
        const uint16_t old = At<uint16_t>(t, kParticleTextureIndex);
        At<uint16_t>(t, kParticleTextureIndex) = v;
        if (live) {
            const uint16_t diff = uint16_t(v - old);
            ForEachLive(g, [&](uint8_t* p) { At<uint16_t>(p, kParticleTextureIndex) += diff; });
        }
    } else if (live && id < 30 && kIdEntries[id] >= 0) {
        const int32_t e = g->Entry(kIdEntries[id]);
        if (e < 0)
            return;
        float f;
        ReadEffectValueFloat(value, &f);
        ForEachLive(g, [&](uint8_t* p) { At<float>(p, uint32_t(e)) = f; });
    }
}

bool MotionHooked(const S_PARTICLE_GROUP* g) { return GetParticleMotionCallback(g->nActivation1) != nullptr; }

// EmitParticle with the program prepared (a quad kind): the same particle, cleared and set up by
// the prepared steps; without animators, integrator or event its first update is the age, the
// two deaths and the frame, as UpdateQuadParticle has them.
uint8_t* EmitPrepared(const S_PREPARED_SETUP& s, const S_MATRIX44& m, const S_VECTOR4& pos, S_ATTACH_FRAME* source,
                      float dt, bool* refused)
{
    S_PARTICLE_GROUP* g = s.pGroup;
    uint8_t* p = Take(g);
    if (refused)
        *refused = p == nullptr;
    if (!p)
        return nullptr;
    const S_SPAWN_FRAME frame = {s.pEmitter, &m, &pos, source};
    RunPreparedSetup(s, p, frame);
    if (g->nSeedEntry >= 0)
        At<uint32_t>(p, uint32_t(g->nSeedEntry)) = 0;
    if (!s.bPlainUpdate) {
        ParticleGroup::UpdateParticle(g, p, dt);
        return State(p) ? p : nullptr;
    }
    S_FRAME_STATE* st = reinterpret_cast<S_FRAME_STATE*>(p + s.nFrameState);
    st->fAge += dt;
    const uint32_t life = g->nLifeFlags;
    if (((life & kLifeDiesOfAge) && st->fAge * 1.0000119f >= st->fLife) ||
        ((life & kLifeDiesTransparent) && p[kParticleColour + 3] < 2)) {
        // Its record may be taken again at once: nothing may still be written into it later.
        if (s.pBatch)
            s.pBatch->Finish();
        ParticleGroup::Kill(g, p);
    } else if (const S_FRAME_SEQUENCER* seq = s.pSequencer) {
        seq->Update(st);
        std::memcpy(p + kParticleRect, seq->GetRect(st->nCurrent), 16);
    }
    return State(p) ? p : nullptr;
}

} // namespace

void SetParticleMotionCallback(uint32_t id, ParticleMotionCallback callback)
{
    if (id > 0 && id < kParticleMotionCallbackCount)
        g_MotionCallbacks[id] = callback;
}

ParticleMotionCallback GetParticleMotionCallback(uint32_t id)
{
    return id > 0 && id < kParticleMotionCallbackCount ? g_MotionCallbacks[id] : nullptr;
}

const uint8_t* S_PARTICLE_GROUP::Program() { return RefGet<const uint8_t>(nProgram); }
S_MOTION_INTEGRATOR* S_PARTICLE_GROUP::Integrator()
{
    return RefGet<S_MOTION_INTEGRATOR>(IsEmitting(this) ? *Word(kEgIntegrator) : nIntegrator);
}
S_PARTICLE_EVENT* S_PARTICLE_GROUP::Event() { return RefGet<S_PARTICLE_EVENT>(IsEmitting(this) ? *Word(kEgEvent) : nEvent); }

int32_t S_PARTICLE_GROUP::AnimatorCount() const { return IsEmitting(this) ? *Word(kEgAnimatorCount) : nAnimatorCount; }
uint32_t S_PARTICLE_GROUP::LifeFlags() const { return IsEmitting(this) ? uint32_t(*Word(kEgLifeFlags)) : nLifeFlags; }

S_PROPERTY_ANIMATOR* S_PARTICLE_GROUP::Animator(int32_t i)
{
    int32_t* table = RefGet<int32_t>(IsEmitting(this) ? *Word(kEgAnimatorTable) : nAnimatorTable);
    return table && i >= 0 && i < AnimatorCount() ? RefGet<S_PROPERTY_ANIMATOR>(table[i]) : nullptr;
}

float S_PARTICLE_GROUP::Intensity() const
{
    const uint8_t* image = RefGet<const uint8_t>(nImage);
    return image ? At<float>(image, kImageFadeFactor) : 1.0f;
}

const S_EVAL_BOUNDS* S_PARTICLE_GROUP::MemoryBounds() const
{
    // The load checked that the link names the image's start.
    return ParticleSystemBounds(RefGet<const S_PARTICLE_SYSTEM>(nImage));
}



namespace ParticleGroup {

void ClearRunTime(S_PARTICLE_GROUP* g)
{
    if (IsEmitting(g))
        Emitting::ClearRunTime(g);
    g->nPool = g->nFirstBlock = g->nIterator = g->nRunTime = 0;
    g->nActivation1 = g->nActivation2 = 0;
    if (S_PARTICLE_EVENT* ev = g->Event())
        S_ATTACH_FRAME::ClearRunTime(&ev->frame);
    if (S_MOTION_INTEGRATOR* mi = g->Integrator())
        S_MOTION_INTEGRATOR::ClearRunTime(mi);
}

bool Prepare(S_PARTICLE_GROUP* g, IMemoryAllocator* allocator, CParticleBlockPool* pool)
{
    return IsEmitting(g) ? Emitting::Prepare(g, allocator, pool) : CommonPrepare(g, allocator, pool);
}

bool CommonPrepare(S_PARTICLE_GROUP* g, IMemoryAllocator* allocator, CParticleBlockPool* pool)
{
    if (pool && !RefSet(g->nPool, FromParticlePoolHandle(pool)))
        return false;
    const uint32_t count = g->nBlockA * g->nBlockB;
    if (g->FirstBlock() || count == 0)
        return true;
    if (!(g->nFlags & kGroupFlagPoolBlocks)) {
        S_PARTICLE_SLAB* slab = CreatePrivateSlab(allocator, g, g->Template(), count);
        if (!slab)
            return false;
        if (!RefSet(g->nFirstBlock, slab)) {
            FreeSlabChain(slab);
            return false;
        }
        return true;
    }
    if (g->nFlags & kGroupFlagGrowFromPool)
        return true;
    S_PARTICLE_SLAB* slab = NewPoolBlock(g);
    return slab && AppendBlock(g, slab);
}

void Reset(S_PARTICLE_GROUP* g, const CEffectContainer* attachment)
{
    if (IsEmitting(g)) {
        Emitting::Reset(g, attachment);
        return;
    }
    CommonReset(g, attachment);
    if (IsTrail(g))
        Trail::Reset(g);
}

void CommonReset(S_PARTICLE_GROUP* g, const CEffectContainer* attachment)
{
    ResetSlabs(g->FirstBlock());
    g->nRunTime = 0;
    if (S_MOTION_INTEGRATOR* mi = g->Integrator()) {
        S_MOTION_INTEGRATOR::BindRow(mi);
        S_MOTION_INTEGRATOR::SetHooked(mi, MotionHooked(g));
    }
    if (S_PARTICLE_EVENT* ev = g->Event())
        ev->Reset(attachment);
    for (int32_t i = 0; i < g->AnimatorCount(); ++i) {
        if (S_PROPERTY_ANIMATOR* a = g->Animator(i)) {
            S_PROPERTY_ANIMATOR::ActivateOnce(a);
            a->Bind(reinterpret_cast<uint8_t*>(g));
        }
    }
    g->nFlags |= kGroupFlagPrepared;
}

void Release(S_PARTICLE_GROUP* g)
{
    if (IsEmitting(g))
        Emitting::Release(g);
    else
        CommonRelease(g);
}

void CommonRelease(S_PARTICLE_GROUP* g)
{
    FreeSlabChain(g->FirstBlock());
    g->nFirstBlock = 0;
    g->nIterator = 0;
    g->nRunTime = 0;
}

void UpdateParticle(S_PARTICLE_GROUP* g, uint8_t* p, float dt)
{
    if (const SGroupRow* row = RowOf(g))
        row->update(g, p, dt);
}

void UpdateEvents(S_PARTICLE_GROUP* g, float dt, const CEffectContainer* attachment)
{
    if (IsEmitting(g)) {
        Emitting::UpdateEvents(g, dt, attachment);
        return;
    }
    if (S_PARTICLE_EVENT* ev = g->Event())
        ev->Update(attachment, dt);
}

void UpdateAll(S_PARTICLE_GROUP* g, float dt, bool full, const CEffectContainer* attachment)
{
    const SGroupRow* row = RowOf(g);
    if (!row)
        return;
    if (IsEmitting(g)) {
        Emitting::UpdateAll(g, dt, full, attachment);
        return;
    }
    if (full)
        if (S_PARTICLE_EVENT* ev = g->Event())
            ev->Update(attachment, dt);
    if (g->nKind <= PG_AXIS_QUAD) {
        if (g->nKind == PG_AXIS_QUAD)
            UpdateQuads<kAxisQuadFrameState>(g, dt);
        else
            UpdateQuads<kQuadFrameState>(g, dt);
        return;
    }
    ForEachLive(g, [&](uint8_t* p) {
        if (State(p) & kParticleAlive)
            row->update(g, p, dt);
        else
            Kill(g, p);
    });
}

void Update(S_PARTICLE_GROUP* g, float dt, bool full, const CEffectContainer* attachment)
{
    if (g->nFlags & kGroupFlagEnabled)
        UpdateAll(g, dt, full, attachment);
    Trim(g);
}

void Draw(S_PARTICLE_GROUP* g, IEffectEngine* engine, const CEffectCamera* camera)
{
    if (const SGroupRow* row = RowOf(g))
        if (engine && camera)
            row->draw(g, engine, camera);
}

void Command(S_PARTICLE_GROUP* g, uint32_t code, S_EFFECT_VALUE* value, const CEffectContainer* attachment)
{
    if (IsEmitting(g)) {
        Emitting::Command(g, code, value, attachment);
        return;
    }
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
    case 1: Reset(g, attachment); break;
    case 6:
        if (value && (cls == 0x93 || cls == 0x95))
            SetValue(g, cls, value);
        break;
    case 8:
        // The record's first two words are the two activation arguments; the first names a
        // motion callback by id.
        if (value) {
            uint32_t words[2];
            std::memcpy(words, value, sizeof(words));
            SetActivation(g, words[0], words[1]);
        }
        break;
    default: break;
    }
}

void PurgeOrphans(S_PARTICLE_GROUP* g)
{
    if (IsEmitting(g)) {
        Emitting::PurgeOrphans(g);
        return;
    }
    if (g->Entry(PE_LINK) < 0)
        return;   // nothing to look at, whatever the life flags say
    ForEachLive(g, [&](uint8_t* p) { PurgeIfOrphan(g, p); });
}

bool PurgeIfOrphan(S_PARTICLE_GROUP* g, uint8_t* p)
{
    const S_ATTACH_FRAME* s = ParticleLink(g, p);
    if (!s || (s->nKind >= 0 && s->nKind <= AF_FIXED))
        return false;
    if (g->LifeFlags() & kLifeOrphanPurge) {
        Kill(g, p);
        return true;
    }
    // Without orphan purge the particle finishes its life; its link goes, so that nothing is
    // later counted down in a frame block that a new particle may have taken.
    std::memset(p + g->Entry(PE_LINK), 0, kLinkEntryBytes);
    return false;
}

void ApplyAnimators(S_PARTICLE_GROUP* g, uint8_t* p, float dt)
{
    const int32_t n = g->AnimatorCount();
    if (n <= 0)
        return;
    const S_ANIMATOR_ENV env = AnimatorEnv(g);
    for (int32_t i = 0; i < n; ++i)
        if (S_PROPERTY_ANIMATOR* a = g->Animator(i))
            a->Apply(p, p, dt, env);
}

void SetActivation(S_PARTICLE_GROUP* g, uint32_t a, uint32_t b)
{
    g->nActivation1 = a;
    g->nActivation2 = b;
    ApplyActivation(g);
}

void ApplyActivation(S_PARTICLE_GROUP* g)
{
    if (!(g->nFlags & kGroupFlagPrepared))
        return;
    if (S_MOTION_INTEGRATOR* mi = g->Integrator())
        S_MOTION_INTEGRATOR::SetHooked(mi, MotionHooked(g));
}

void RunRelease(S_PARTICLE_GROUP* g, uint8_t* p)
{
    if (IsEmitting(g))
        Emitting::RunRelease(g, p);
    else
        RunReleaseProgram(g->Program(), g, p);
}
void ActivateParticle(S_PARTICLE_GROUP* g, uint8_t* p)
{
    State(p) |= kParticleActive;
    if (IsEmitting(g))
        At<int32_t>(p, kEpFrame + 4) = kEmitterAlive;
}

bool IsAlive(S_PARTICLE_GROUP* g) { return IsEmitting(g) ? Emitting::IsAlive(g) : AnyLive(g); }

bool AnyLive(S_PARTICLE_GROUP* g)
{
    for (S_PARTICLE_SLAB* s = g->FirstBlock(); s; s = Next(s))
        if (s->nLiveCount)
            return true;
    return false;
}

uint32_t VerticesPerParticle(const S_PARTICLE_GROUP* g)
{
    if (IsTrail(g))
        return Trail::VerticesPerParticle(g);
    const SGroupRow* row = RowOf(g);
    return row ? row->vertices : 0;
}

uint8_t* GetParticleColour(S_PARTICLE_GROUP* g, uint8_t* p)
{
    const SGroupRow* row = RowOf(g);
    return row && row->colour != kNoColour ? p + row->colour : nullptr;
}

S_PARTICLE_EVENT* GetEventObject(S_PARTICLE_GROUP* g) { return g->Event(); }

void Kill(S_PARTICLE_GROUP* g, uint8_t* p)
{
    // An emitting particle's frame tells its children that it died.
    if (IsEmitting(g))
        At<int32_t>(p, kEpFrame + 4) = kEmitterDead;
    if (S_ATTACH_FRAME* s = ParticleLink(g, p)) {
        --s->nRefCount;
        std::memset(p + g->Entry(PE_LINK), 0, kLinkEntryBytes);
    }
    if (S_PARTICLE_SLAB* slab = SlabOf(g, p)) {
        FreeParticle(slab, p);
        // A free particle before the hinted block moves the first candidate back.
        if (slab != FreeHint(g))
            g->nRunTime = 0;
    }
}

uint8_t* EmitParticle(S_PARTICLE_GROUP* g, S_PARTICLE_EMITTER* emitter, const S_MATRIX44& m, const S_VECTOR4& pos,
                      S_ATTACH_FRAME* source, float dt, bool* refused, const S_PREPARED_SETUP* setup)
{
    if (setup && setup->pGroup == g && setup->pEmitter == emitter)
        return EmitPrepared(*setup, m, pos, source, dt, refused);
    uint8_t* p = RowOf(g) ? Take(g) : nullptr;
    if (refused)
        *refused = p == nullptr;
    if (!p)
        return nullptr;
    // A new particle starts from zeros, never from what an earlier particle left in its block:
    // fields its program does not set (a trail's ring, an item's callback words) read as empty.
    std::memset(p + kParticleItem, 0, g->RecordSize() - kParticleItem);
    // A link is only ever what this particle's own program wrote.
    if (g->Entry(PE_LINK) >= 0)
        std::memset(p + g->Entry(PE_LINK), 0, kLinkEntryBytes);
    // An emitting particle's frame block starts as the fixed identity frame even when its program
    // does not lay it, so that nothing left in the block from an earlier particle is read.
    if (IsEmitting(g))
        S_ATTACH_FRAME::InitRunTime(reinterpret_cast<S_ATTACH_FRAME*>(p + kEpFrame));
    const S_SPAWN_FRAME frame = {emitter, &m, &pos, source};
    RunSetupProgram(g->Program(), g, p, frame);
    if (g->nSeedEntry >= 0)
        At<uint32_t>(p, uint32_t(g->nSeedEntry)) = 0;
    UpdateParticle(g, p, dt);
    return State(p) ? p : nullptr;
}

uint32_t LiveParticles(S_PARTICLE_GROUP* g, uint8_t** out, uint32_t max)
{
    uint32_t n = 0;
    for (S_PARTICLE_SLAB* s = g->FirstBlock(); s; s = Next(s)) {
        uint32_t left = s->nCapacity;
        for (uint8_t* p = RefGet<uint8_t>(s->nLiveHead); p && left; p = RefGet<uint8_t>(Links(p)->nNext), --left) {
            if (out && n < max)
                out[n] = p;
            ++n;
        }
    }
    return n;
}

uint32_t LiveCount(S_PARTICLE_GROUP* g)
{
    uint32_t n = 0;
    for (S_PARTICLE_SLAB* s = g->FirstBlock(); s; s = Next(s))
        n += s->nLiveCount;
    return n;
}

uint32_t BlockCount(S_PARTICLE_GROUP* g)
{
    uint32_t n = 0;
    for (S_PARTICLE_SLAB* s = g->FirstBlock(); s; s = Next(s))
        ++n;
    return n;
}

} // namespace ParticleGroup

} // namespace qel2
