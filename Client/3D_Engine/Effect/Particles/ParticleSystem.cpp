/*
 * Runs a particle system held as one image: a header, four tables of links and the generators,
 * emitters, groups and fields those tables reach. ValidateParticleSystem checks the whole image,
 * and the run-time functions rely on its limits, such as a fade duration above zero. Reset puts
 * the listed records and the fade in their starting state, Update steps them once a frame, and
 * Stop starts a fade that Update carries on until no group is alive. The owning effect, kept in
 * the header as an integer, supplies the attachment and memory bounds and is disabled when the
 * fade ends.
 */
#include "ParticleSystem.h"

#include "ParticleEmitter.h"
#include "ParticleGenerator.h"
#include "ParticleGroup.h"
#include "ParticleMath.h"
#include "VectorField.h"

#include "Client/3D_Engine/Effect/Effect.h"
#include "Client/3D_Engine/Effect/EffectData.h"
#include "Client/3D_Engine/Effect/ParticleEffect.h"
#include "Client/3D_Engine/Effect/EffectRecordSpans.h"
#include "Client/3D_Engine/Effect/EffectRef.h"

#include <algorithm>
#include <vector>

namespace qel2 {

namespace {

// Below this fade factor Update treats a stopping system as faded out. It is smaller than kSmall,
// so by then IsAlive has already ceased to count generators and only live groups delay the end.
constexpr float kTiny = 1.1920929e-5f;
constexpr float kSmall = 0.0011920929f;

// Gives null for an index past the count or a table link that resolves to null, which is why the
// loops below test each record before using it.
template <class T> T* Listed(int32_t& table, uint32_t count, uint32_t i)
{
    int32_t* links = RefGet<int32_t>(table);
    return links && i < count ? RefGet<T>(links[i]) : nullptr;
}

const CEffectContainer* Attachment(S_PARTICLE_SYSTEM* image)
{
    const CEffect* owner = image->Owner();
    return owner ? owner->GetAttachment() : nullptr;
}

// The image offsets a table lists, or false when the table or an entry lies outside the image.
bool ReadTable(const uint8_t* image, uint32_t size, uint32_t tableField, uint32_t count, std::vector<uint32_t>& out,
               std::vector<std::pair<uint64_t, uint64_t>>& spans)
{
    out.clear();
    // An empty list passes without its table link being looked at, and adds no span.
    if (count == 0)
        return true;
    if (count > kParticleSystemMaxObjects)
        return false;
    const int64_t table = LinkTarget(image, size, tableField);
    // The size is computed in 64 bits, so the product cannot wrap. The table must fit whole before
    // an entry is read.
    if (table < 0 || !FitsIn(size, table, 4ull * count))
        return false;
    spans.emplace_back(uint64_t(table), uint64_t(table) + 4ull * count);
    for (uint32_t i = 0; i < count; ++i) {
        // Each entry is a link of its own, resolved from its own place in the table: entry 2 of a
        // table at 0x100 is read at 0x108.
        const int64_t at = LinkTarget(image, size, uint64_t(table) + 4u * i);
        if (at < 0)
            return false;
        out.push_back(uint32_t(at));
    }
    return true;
}

} // namespace

S_PARTICLE_GENERATOR* S_PARTICLE_SYSTEM::Generator(uint32_t i)
{
    return Listed<S_PARTICLE_GENERATOR>(nGeneratorTable, nGeneratorCount, i);
}
S_PARTICLE_EMITTER* S_PARTICLE_SYSTEM::Emitter(uint32_t i)
{
    return Listed<S_PARTICLE_EMITTER>(nEmitterTable, nEmitterCount, i);
}
S_PARTICLE_GROUP* S_PARTICLE_SYSTEM::Group(uint32_t i) { return Listed<S_PARTICLE_GROUP>(nGroupTable, nGroupCount, i); }
S_VECTOR_FIELD* S_PARTICLE_SYSTEM::Field(uint32_t i) { return Listed<S_VECTOR_FIELD>(nFieldTable, nFieldCount, i); }

CEffect* S_PARTICLE_SYSTEM::Owner() const { return reinterpret_cast<CEffect*>(static_cast<uintptr_t>(nOwner)); }
void S_PARTICLE_SYSTEM::SetOwner(CEffect* owner) { nOwner = reinterpret_cast<uintptr_t>(owner); }

const CEffectContainer* ParticleSystemAttachment(const uint8_t* image)
{
    // The cast drops const only to suit the parameter type; Attachment just reads the owner.
    return Attachment(reinterpret_cast<S_PARTICLE_SYSTEM*>(const_cast<uint8_t*>(image)));
}

const S_EVAL_BOUNDS* ParticleSystemBounds(const S_PARTICLE_SYSTEM* image)
{
    const CEffect* owner = image ? image->Owner() : nullptr;
    // Particle effects are the only elements of their kind, and the only owners of images.
    if (!owner || owner->GetKind() != kElementKindParticles)
        return nullptr;
    // The downcast is valid only after the kind test above. Bounds are given only while the effect
    // still holds this very image.
    const auto* effect = static_cast<const CParticleEffect*>(owner);
    return effect->GetImage() == image ? effect->GetMemoryBounds() : nullptr;
}

namespace ParticleSystem {

void ClearRunTime(S_PARTICLE_SYSTEM* s)
{
    // An owner set earlier is lost here, so SetOwner has to come after this call.
    s->nOwner = 0;
    for (uint32_t i = 0; i < s->nGeneratorCount; ++i)
        if (S_PARTICLE_GENERATOR* g = s->Generator(i))
            S_PARTICLE_GENERATOR::ClearRunTime(g);
    for (uint32_t i = 0; i < s->nEmitterCount; ++i)
        if (S_PARTICLE_EMITTER* e = s->Emitter(i))
            S_PARTICLE_EMITTER::ClearRunTime(e);
    for (uint32_t i = 0; i < s->nGroupCount; ++i)
        if (S_PARTICLE_GROUP* g = s->Group(i))
            ParticleGroup::ClearRunTime(g);
    for (uint32_t i = 0; i < s->nFieldCount; ++i)
        if (S_VECTOR_FIELD* f = s->Field(i))
            ClearVectorFieldRunTime(f);
}

void Reset(S_PARTICLE_SYSTEM* s)
{
    if (s->nReady == 0)
        s->nReady = 1;
    const CEffectContainer* attachment = Attachment(s);
    for (uint32_t i = 0; i < s->nGeneratorCount; ++i)
        if (S_PARTICLE_GENERATOR* g = s->Generator(i))
            S_PARTICLE_GENERATOR::Reset(g);
    for (uint32_t i = 0; i < s->nEmitterCount; ++i)
        if (S_PARTICLE_EMITTER* e = s->Emitter(i))
            S_PARTICLE_EMITTER::Reset(e);
    for (uint32_t i = 0; i < s->nGroupCount; ++i)
        if (S_PARTICLE_GROUP* g = s->Group(i))
            ParticleGroup::Reset(g, attachment);
    for (uint32_t i = 0; i < s->nFieldCount; ++i)
        if (S_VECTOR_FIELD* f = s->Field(i))
            S_VECTOR_FIELD::ActivateRecord(f);
    // Returns the fade to full strength, which also cancels a Stop still in progress.
    s->fFadeTime = 0.0f;
    s->nStopping = 0;
    // The owner word keeps its whole pointer here: the word reset clears is its high half.
    s->fFadeFactor = 1.0f;
}

// The order within a frame matters: the fade comes first, then the generators' PreUpdate, the
// fields, the groups, and last the generators' Update.
void Update(S_PARTICLE_SYSTEM* s, float dt)
{
    if (s->nStopping) {
        s->fFadeTime += dt;
        float f = s->fFadeFactor;
        // The linear fade is worked out from elapsed time: with a duration of 2 and 0.5 elapsed it
        // gives 0.75, and 0 from the duration on. The other mode shrinks the last factor instead:
        // with a duration of 3 and steps of 0.1 it goes 1, 0.9, 0.81.
        if (s->nFadeMode == kFadeLinear)
            f = s->fFadeDuration > s->fFadeTime ? (s->fFadeDuration - s->fFadeTime) / s->fFadeDuration : 0.0f;
        else
            f = f - 3.0f * f * dt / s->fFadeDuration;
        // Stored before the test below, because IsAlive reads the factor from the record.
        s->fFadeFactor = f;
        // While a group is still alive the system stays in the stopping state, and this test is
        // repeated on the next update.
        if (f < kTiny && !IsAlive(s)) {
            if (CEffect* owner = s->Owner())
                owner->SetEnabled(false);
            s->nStopping = 0;
        }
    }
    const CEffectContainer* attachment = Attachment(s);
    for (uint32_t i = 0; i < s->nGeneratorCount; ++i)
        if (S_PARTICLE_GENERATOR* g = s->Generator(i))
            S_PARTICLE_GENERATOR::PreUpdate(g, dt);
    const S_EVAL_BOUNDS* bounds = ParticleSystemBounds(s);
    for (uint32_t i = 0; i < s->nFieldCount; ++i)
        if (S_VECTOR_FIELD* f = s->Field(i))
            S_VECTOR_FIELD::UpdateRoot(f, dt, bounds);
    for (uint32_t i = 0; i < s->nGroupCount; ++i)
        if (S_PARTICLE_GROUP* g = s->Group(i))
            ParticleGroup::Update(g, dt, true, attachment);
    for (uint32_t i = 0; i < s->nGeneratorCount; ++i)
        if (S_PARTICLE_GENERATOR* g = s->Generator(i))
            S_PARTICLE_GENERATOR::Update(g, dt);
}

bool IsAlive(S_PARTICLE_SYSTEM* s)
{
    // Groups are asked before the fade is looked at, so live ones keep the system alive even at a
    // factor of 0.
    for (uint32_t i = 0; i < s->nGroupCount; ++i)
        if (S_PARTICLE_GROUP* g = s->Group(i))
            if (ParticleGroup::IsAlive(g))
                return true;
    // Once faded this far, generators no longer keep the system alive. The negated test also takes
    // a NaN factor as faded.
    if (!(s->fFadeFactor >= kSmall))
        return false;
    for (uint32_t i = 0; i < s->nGeneratorCount; ++i)
        if (S_PARTICLE_GENERATOR* g = s->Generator(i))
            if (S_PARTICLE_GENERATOR::IsAlive(g))
                return true;
    return false;
}

void Stop(S_PARTICLE_SYSTEM* s)
{
    // A second call during a fade is ignored, so it cannot restart the fade. With no fade mode,
    // Stop does nothing.
    if (s->nFadeMode == kFadeNone || s->nStopping)
        return;
    s->nStopping = 1;
    s->fFadeTime = 0.0f;
    s->fFadeFactor = 1.0f;
}

} // namespace ParticleSystem

uint32_t ValidateParticleSystem(const uint8_t* image, uint32_t size)
{
    // The size and 4-byte alignment are settled before the header is read through the cast below.
    if (!image || size < kParticleSystemHeaderSize || (reinterpret_cast<uintptr_t>(image) & 3u))
        return 0;
    const auto& s = *reinterpret_cast<const S_PARTICLE_SYSTEM*>(image);
    if (s.nSize != size)
        return 0;
    // A zero or negative duration would make the decaying fade divide by zero.
    if (s.nFadeMode != kFadeNone && !(s.fFadeDuration > 0.0f))
        return 0;
    // The step matters only when there are prewarm passes. Its range test is written in the
    // positive and then negated, so NaN is refused too.
    if (s.nPrewarmCount < 0 || s.nPrewarmCount > kParticleSystemMaxPrewarm ||
        (s.nPrewarmCount > 0 && !(s.fPrewarmStep >= 0.0f && s.fPrewarmStep < 1e6f)))
        return 0;
    std::vector<std::pair<uint64_t, uint64_t>> spans = {{0, kParticleSystemHeaderSize}};
    std::vector<uint32_t> generators, emitters, groups, fields;
    // The numbers 24 to 36 are the byte offsets of the header's four table links.
    if (!ReadTable(image, size, 24, s.nGeneratorCount, generators, spans) ||
        !ReadTable(image, size, 28, s.nEmitterCount, emitters, spans) ||
        !ReadTable(image, size, 32, s.nGroupCount, groups, spans) ||
        !ReadTable(image, size, 36, s.nFieldCount, fields, spans))
        return 0;
    // Every record the lists reach, down to the last field, weight and value record, joins one set:
    // no two records of the image may share a byte, wherever they are reached from.
    CRecordSpans reached;
    reached.Add(0, kParticleSystemHeaderSize, RK_SYSTEM_HEADER);
    for (size_t i = 1; i < spans.size(); ++i)   // the lists' tables, after the header
        reached.Add(spans[i].first, spans[i].second - spans[i].first, RK_TABLE);
    for (uint32_t at : groups) {
        const uint32_t n = ParticleGroup::Validate(image, size, at, &reached);
        if (!n)
            return 0;
        spans.emplace_back(at, uint64_t(at) + n);
    }
    for (uint32_t at : emitters) {
        // The emitter is validated first, since its result is the size handed to Add; a zero from
        // Add refuses the image.
        if (!reached.Add(at, ValidateParticleEmitter(image, size, at, kParticleGeneratorSize, 0, &reached), RK_EMITTER))
            return 0;
        // An emitter feeds only groups the image prepares.
        const int64_t group = LinkTarget(image, size, uint64_t(at) + 0x20);
        if (std::find(groups.begin(), groups.end(), uint32_t(group)) == groups.end())
            return 0;
        spans.emplace_back(at, uint64_t(at) + kParticleEmitterSize);
    }
    for (uint32_t at : generators) {
        // The generator's check receives the offsets of the listed emitters, already read from
        // their table.
        if (!reached.Add(at,
                         ValidateParticleGenerator(image, size, at, emitters.data(), uint32_t(emitters.size()), &reached),
                         RK_GENERATOR))
            return 0;
        spans.emplace_back(at, uint64_t(at) + kParticleGeneratorSize);
    }
    for (uint32_t at : fields) {
        const uint32_t n = reached.Add(at, ValidateVectorField(image, size, at, &reached), RK_FIELD);
        if (!n)
            return 0;
        spans.emplace_back(at, uint64_t(at) + n);
    }
    // Records that hold run-time addresses are written every frame: none may share a byte with
    // another record of the lists, the header or a table.
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i)
        if (spans[i].first < spans[i - 1].second)
            return 0;
    // With the spans sorted and apart, the last one has the highest end, so one comparison bounds
    // them all. Apart then covers the nested records, which are only in the reached set.
    if (spans.back().second > size || !reached.Apart())
        return 0;
    return size;
}

} // namespace qel2
