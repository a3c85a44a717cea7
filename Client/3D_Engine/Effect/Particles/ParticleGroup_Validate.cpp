// The load-time check of a particle group and of everything it reaches.
#include "ParticleGroup.h"

#include "ParticleEmitter.h"
#include "ParticleGroupLocal.h"
#include "ParticleMath.h"
#include "ParticleMotion.h"
#include "ParticleProgram.h"
#include "ParticleSystem.h"

#include "VectorField.h"

#include "Client/3D_Engine/Effect/EffectEmitterVolume.h"
#include "Client/3D_Engine/Effect/EffectFrameSequencer.h"
#include "Client/3D_Engine/Effect/EffectRenderer.h"
#include "Client/3D_Engine/Effect/EffectPropertyAnimator.h"
#include "Client/3D_Engine/Effect/EffectRecordSpans.h"
#include "Client/3D_Engine/Effect/ParticleBlockPool.h"
#include "Client/3D_Engine/MemoryAllocator.h"

#include <algorithm>

namespace qel2 {

namespace {

constexpr int32_t kMaxAnimators = 64;
// Largest particle record: a block of one particle still fits the pool's largest block.
constexpr uint32_t kMaxRecordSize = 0x10000;

// The particle's first 16 bytes are its block's links and state: no field may lie there.
constexpr int32_t kFirstFieldOffset = 16;

// The smallest record that holds a kind's fixed fields (the trail kinds add their ring).
uint32_t MinRecordSize(int32_t kind)
{
    switch (kind) {
    case PG_AXIS_QUAD: return 144;
    case PG_EMITTER: return kEpMinRecord;
    case PG_TRAIL: case PG_LINE_TRAIL: case PG_RIBBON: return TrailLayout(kind).first;
    default: return 96;
    }
}

uint32_t HeaderSize(int32_t kind)
{
    return kind == PG_EMITTER ? kEmitterGroupSize : kind >= PG_TRAIL ? kTrailGroupSize : kParticleGroupSize;
}

bool Finite(float f) { return f == f && f - f == 0.0f; }

// The layout rule of a particle record. The run follows as links: the pool's words at +0..15
// (stride, state, previous and next particle), the link entry (a full address of the frame of
// the particle's source) and the slots that animators of kinds 24, 25 and 28 read. It writes as
// data every other property-table entry at its width, the seed field, the kind's fixed fields
// and the animator targets. No write may touch a link byte, so that no float the run wrote is
// ever followed as an address; the link entry lies past the fixed fields, apart from every entry.
constexpr uint32_t kPoolLinkBytes = 16;

// Bytes an operation writes or reads at an entry: matrices, 4-vectors, the link, else a word.
uint32_t EntryWidth(int32_t n)
{
    switch (n) {
    case PE_WORLD_MATRIX: case PE_LOCAL_MATRIX: case PE_LOCAL_INVERSE: case PE_SPAWN_FRAME: case PE_SPAWN_INVERSE:
        return 64;
    case PE_WORLD_POSITION: case PE_LOCAL_POSITION: case PE_VELOCITY: case PE_SPIN: case PE_SIZE: case PE_PIVOT:
    case PE_INERTIA:
        return 16;
    case PE_LINK: return kLinkEntryBytes;
    default: return 4;
    }
}

// Where the fixed fields the kind's own code writes end (quads: item, colour, size, frame and
// place; the emitting kind: frame block, age, life and spawner states; trails: the ring).
uint64_t FixedFieldsEnd(const uint8_t* image, uint32_t offset, uint32_t tmpl, int32_t kind)
{
    switch (kind) {
    case PG_AXIS_QUAD: return 144;
    case PG_EMITTER:
        return kEpStates + uint64_t(kEpStateSize) * uint32_t(std::max(0, At<int32_t>(image, tmpl + kEpStateCount)));
    case PG_TRAIL: case PG_LINE_TRAIL: case PG_RIBBON: {
        const STrailLayout& L = TrailLayout(kind);
        return L.first + uint64_t(L.sampleSize) * At<uint16_t>(image, offset + kTrailCount);
    }
    default: return 96;
    }
}

// A count and a table of links to records that each pass check; the table joins spans.
template <class C>
bool CheckList(const uint8_t* image, uint32_t imageSize, uint32_t offset, uint32_t countField, uint32_t tableField,
               CRecordSpans& spans, C check)
{
    const int32_t n = ReadI32(image, offset + countField);
    if (n < 0 || n > kEmitterListMax)
        return false;
    if (n == 0)
        return true;
    const int64_t table = LinkTarget(image, imageSize, offset + tableField);
    if (table < 0 || !FitsIn(imageSize, table, 4ull * uint32_t(n)))
        return false;
    spans.Add(uint64_t(table), 4ull * uint32_t(n), RK_TABLE);
    for (int32_t i = 0; i < n; ++i) {
        const int64_t at = LinkTarget(image, imageSize, uint64_t(table) + 4u * uint32_t(i));
        if (at < 0 || !check(uint32_t(at)))
            return false;
    }
    return true;
}

} // namespace

namespace ParticleGroup {

uint32_t Trail::Validate(const uint8_t* image, uint32_t imageSize, uint32_t offset, uint32_t record,
                         CRecordSpans& spans)
{
    const STrailLayout& L = TrailLayout(ReadI32(image, offset + 4));
    const uint32_t n = At<uint16_t>(image, offset + kTrailCount);
    // Sample indexes are bytes, so at most 256 samples; a trail needs two to have a segment.
    if (n < 2 || n > kTrailMaxSamples || 2 * n + 6 > kEffectMaxBatchVertices)
        return 0;
    if (uint64_t(L.first) + uint64_t(L.sampleSize) * n > record)
        return 0;
    // An interval of 0 would add samples for ever.
    const float interval = ReadF32(image, offset + kTrailInterval);
    if (!Finite(interval) || !(interval > 0.0f) || !Finite(ReadF32(image, offset + kTrailFade)) ||
        !Finite(ReadF32(image, offset + kTrailSmoothing)))
        return 0;
    if (ReadI32(image, offset + 4) != PG_LINE_TRAIL && ReadI32(image, offset + kTrailSequencer) != 0) {
        const int64_t at = LinkTarget(image, imageSize, offset + kTrailSequencer);
        if (at < 0 || !spans.Add(uint64_t(at), ValidateFrameSequencer(image, imageSize, uint32_t(at)), RK_SEQUENCER))
            return 0;
    }
    // The particle's item is the builder's callback item.
    const int64_t tmpl = LinkTarget(image, imageSize, offset + 20);
    if (At<uint32_t>(image, uint32_t(tmpl) + kParticleItem) != 6)
        return 0;
    // A new particle starts from the template's ring: its newest and oldest sample indexes must
    // name samples of the ring.
    if (image[uint32_t(tmpl) + L.newest] >= n || image[uint32_t(tmpl) + L.oldest] >= n)
        return 0;
    return kTrailGroupSize;
}

uint32_t Emitting::Validate(const uint8_t* image, uint32_t imageSize, uint32_t offset, uint32_t record, uint32_t depth,
                            CRecordSpans& spans)
{
    const int64_t tmpl = LinkTarget(image, imageSize, offset + 20);
    const int32_t states = At<int32_t>(image, uint32_t(tmpl) + kEpStateCount);
    if (states < 0 || !FitsIn(record, kEpStates, uint64_t(kEpStateSize) * uint32_t(states)))
        return 0;
    const auto& g = *reinterpret_cast<const S_PARTICLE_GROUP*>(image + offset);
    if ((g.LifeFlags() & kLifeDiesTransparent) && !EntryFits(g, record, 36, 4))
        return 0;
    // Target emitters and own emitters bring their groups' records with them; child groups add
    // their own.
    auto emitter = [&](uint32_t at) {
        return spans.Add(at,
                         ValidateParticleEmitter(image, imageSize, at, kEvalUnknownContext, depth + 1, &spans),
                         RK_EMITTER) != 0;
    };
    auto spawner = [&](uint32_t at) {
        if ((at & 3u) || !FitsIn(imageSize, at, kSpawnerSize))
            return false;
        const int32_t index = ReadI32(image, at + kSpStateIndex);
        if (index < 0 || index >= states)
            return false;
        if (ReadI32(image, at + kSpSampler) != 0) {
            const int64_t v = LinkTarget(image, imageSize, at + kSpSampler);
            if (v < 0 || !spans.Add(uint64_t(v), ValidateEmitterVolume(image, imageSize, uint32_t(v)), RK_VOLUME))
                return false;
        }
        return spans.Add(at, kSpawnerSize, RK_SPAWNER) &&
               CheckList(image, imageSize, at, kSpTargetCount, kSpTargets, spans, emitter);
    };
    auto child = [&](uint32_t at) { return ValidateNested(image, imageSize, at, depth + 1, spans) != 0; };
    auto field = [&](uint32_t at) {
        return spans.Add(at, ValidateVectorField(image, imageSize, at, &spans), RK_FIELD) != 0;
    };
    if (!CheckList(image, imageSize, offset, kEgSpawnerCount, kEgSpawners, spans, spawner) ||
        !CheckList(image, imageSize, offset, kEgEmitterCount, kEgEmitters, spans, emitter) ||
        !CheckList(image, imageSize, offset, kEgChildCount, kEgChildren, spans, child) ||
        !CheckList(image, imageSize, offset, kEgFieldCount, kEgFields, spans, field))
        return 0;
    return kEmitterGroupSize;
}

uint32_t Validate(const uint8_t* image, uint32_t imageSize, uint32_t offset, CRecordSpans* spans)
{
    if (spans)
        return ValidateNested(image, imageSize, offset, 0, *spans);
    CRecordSpans own;
    const uint32_t size = ValidateNested(image, imageSize, offset, 0, own);
    return size && own.Apart() ? size : 0;
}

uint32_t ValidateNested(const uint8_t* image, uint32_t imageSize, uint32_t offset, uint32_t depth, CRecordSpans& spans)
{
    // Emitting groups reach further groups; a group that reaches itself never ends here.
    if (!image || depth > kEmitterNestingMax || (offset & 3u) || !FitsIn(imageSize, offset, kParticleGroupSize))
        return 0;
    const auto& g = *reinterpret_cast<const S_PARTICLE_GROUP*>(image + offset);
    if (g.nKind < PG_QUAD || g.nKind >= kParticleGroupKindCount || !FitsIn(imageSize, offset, HeaderSize(g.nKind)))
        return 0;
    const bool emitting = g.nKind == PG_EMITTER;
    const int64_t tmpl = LinkTarget(image, imageSize, offset + 20);
    if (tmpl < 0 || !FitsIn(imageSize, tmpl, 4))
        return 0;
    const uint32_t record = At<uint32_t>(image, uint32_t(tmpl));
    if (record < MinRecordSize(g.nKind) || record > kMaxRecordSize || (record & 3u) ||
        !FitsIn(imageSize, tmpl, record))
        return 0;
    // A block holds a x b particles behind its slab header, and a plain block the header of its
    // own pool before that. Plain blocks come from the effect system's pool A and shared ones from
    // its particle block pool, both of the effect pool's size: a block neither can hold is refused
    // here rather than asked for at preparation and at every emission.
    const uint64_t perBlock = uint64_t(g.nBlockA) * g.nBlockB;
    if (perBlock > kMaxSlabCapacity || perBlock * record + kSlabHeaderBytes + kPoolHeaderBytes > kEffectPoolSize)
        return 0;
    for (int32_t n = 0; n < kPropertyEntryCount; ++n) {
        const int32_t e = g.anEntries[n];
        if (e == -1)
            continue;
        // The whole field at the width the operations use it lies in the record.
        if ((e & 3) || e < kFirstFieldOffset || !FitsIn(record, e, EntryWidth(n)))
            return 0;
    }
    if (g.nSeedEntry != -1 &&
        ((g.nSeedEntry & 3) || g.nSeedEntry < kFirstFieldOffset || !FitsIn(record, g.nSeedEntry, 4)))
        return 0;
    // The links of the record (see the layout rule above), the animators' link slots first.
    S_TARGET_LINKS links;
    links.Add(0, kPoolLinkBytes);
    // A trail's newest and oldest sample indexes are read as indexes into its ring: nothing else
    // may write them.
    if (g.nKind >= PG_TRAIL && g.nKind <= PG_RIBBON) {
        const STrailLayout& L = TrailLayout(g.nKind);
        links.Add(L.newest, 1);
        links.Add(L.oldest, 1);
    }
    const int32_t linkEntry = g.anEntries[PE_LINK];
    if (linkEntry != -1 && (uint64_t(linkEntry) < FixedFieldsEnd(image, offset, uint32_t(tmpl), g.nKind) ||
                            !links.Add(linkEntry, kLinkEntryBytes)))
        return 0;
    const int32_t animatorCount = g.AnimatorCount();
    const int64_t animatorTable =
        animatorCount > 0 ? LinkTarget(image, imageSize, offset + (emitting ? kEgAnimatorTable : 300)) : -1;
    if (animatorCount > 0 && animatorCount <= kMaxAnimators && animatorTable >= 0 &&
        FitsIn(imageSize, animatorTable, 4ull * uint32_t(animatorCount)))
        for (int32_t i = 0; i < animatorCount; ++i) {
            const int64_t a = LinkTarget(image, imageSize, uint64_t(animatorTable) + 4u * uint32_t(i));
            if (a >= 0)
                ValidatePropertyAnimator(image, imageSize, uint32_t(a), record, record, &links);
        }
    for (int32_t n = 0; n < kPropertyEntryCount; ++n)
        if (n != PE_LINK && g.anEntries[n] != -1 && links.Touches(g.anEntries[n], EntryWidth(n)))
            return 0;
    if (g.nSeedEntry != -1 && links.Touches(g.nSeedEntry, 4))
        return 0;
    // The records the group reaches join spans (see CRecordSpans): none may share a byte with
    // another, so none with the group's header, whose run-time words the group writes, nor with
    // its template, whose frame block an emitting group's particles start from. The format gives
    // no such rule; the run writes words of many records that another would read as its links.
    spans.Add(offset, HeaderSize(g.nKind), RK_GROUP);
    spans.Add(uint64_t(tmpl), record, RK_TEMPLATE);
    auto linked = [&](uint32_t field, ERecordKind kind, auto check) {
        if (ReadI32(image, offset + field) == 0)
            return true;
        const int64_t at = LinkTarget(image, imageSize, offset + field);
        return at >= 0 && spans.Add(uint64_t(at), check(uint32_t(at)), kind) != 0;
    };
    if (!linked(28, RK_PROGRAM, [&](uint32_t at) { return ValidateParticleProgram(image, imageSize, at, g); }))
        return 0;
    // The fade factor of the particle-system image, when the group names one. The image's header
    // holds run-time words (the ready flag, the fade, the owner): no record of the group lies there.
    // The link names the image's start, whose owner the run reaches through it.
    if (g.nImage != 0) {
        const int64_t at = LinkTarget(image, imageSize, offset + 24);
        if (at != 0 || !FitsIn(imageSize, at, kImageFadeFactor + 4))
            return 0;
        spans.Add(uint64_t(at), kParticleSystemHeaderSize, RK_SYSTEM_HEADER);
    }
    if (!emitting &&
        !linked(288, RK_SEQUENCER, [&](uint32_t at) { return ValidateFrameSequencer(image, imageSize, at); }))
        return 0;
    // The integrator's forces and rotator, with what they reach in turn, join spans.
    if (!linked(emitting ? kEgIntegrator : 292, RK_INTEGRATOR,
                [&](uint32_t at) { return ValidateMotionIntegrator(image, imageSize, at, g, &spans); }))
        return 0;
    if (!linked(emitting ? kEgEvent : 316, RK_EVENT,
                [&](uint32_t at) { return ValidateParticleEvent(image, imageSize, at, g); }))
        return 0;
    const int32_t animators = g.AnimatorCount();
    if (animators < 0 || animators > kMaxAnimators)
        return 0;
    if (animators > 0) {
        const int64_t table = LinkTarget(image, imageSize, offset + (emitting ? kEgAnimatorTable : 300));
        if (table < 0 || !FitsIn(imageSize, table, 4ull * uint32_t(animators)))
            return 0;
        spans.Add(uint64_t(table), 4ull * uint32_t(animators), RK_TABLE);
        for (int32_t i = 0; i < animators; ++i) {
            const int64_t a = LinkTarget(image, imageSize, uint64_t(table) + 4u * uint32_t(i));
            if (a < 0 ||
                !spans.Add(uint64_t(a), ValidatePropertyAnimator(image, imageSize, uint32_t(a), record, record, &links),
                           RK_ANIMATOR))
                return 0;
        }
    }
    // A quad particle's item is drawn as it stands: only billboards (and for kind 2 framed
    // quads), whose bytes all lie in the record.
    if (g.nKind <= PG_AXIS_QUAD &&
        At<uint32_t>(image, uint32_t(tmpl) + kParticleItem) > (g.nKind == PG_AXIS_QUAD ? kLastQuadOpcode : kLastBillboardOpcode))
        return 0;
    return emitting ? Emitting::Validate(image, imageSize, offset, record, depth, spans)
           : g.nKind >= PG_TRAIL ? Trail::Validate(image, imageSize, offset, record, spans)
                                 : kParticleGroupSize;
}

} // namespace ParticleGroup

} // namespace qel2
