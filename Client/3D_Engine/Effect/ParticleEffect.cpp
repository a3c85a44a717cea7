/*
 * Runs a particle element whose generators, emitters, groups and fields all lie in one image
 * copied from the effect record. Init copies the image, clears its run-time state and prepares
 * each group with the allocator and the shared pool. Update and Draw then hand the image to the
 * particle system and its groups, while commands are routed by class and index to single objects
 * or whole lists. Without an image these operations do nothing beyond the base class's part. The
 * destructor releases the groups before freeing the image that contains them.
 */
#include "Client/3D_Engine/Effect/ParticleEffect.h"

#include "Client/3D_Engine/Effect/EffectData.h"
#include "Client/3D_Engine/Effect/EffectValue.h"
#include "Client/3D_Engine/Effect/ParticleBlockPool.h"
#include "Client/3D_Engine/Effect/Particles/ParticleEmitter.h"
#include "Client/3D_Engine/Effect/Particles/ParticleGenerator.h"
#include "Client/3D_Engine/Effect/Particles/ParticleGroup.h"
#include "Client/3D_Engine/Effect/Particles/ParticleSystem.h"
#include "Client/3D_Engine/Effect/Particles/VectorField.h"
#include "Client/3D_Engine/MemoryAllocator.h"

#include <cstring>

namespace qel2 {

namespace {

// The class part of a command code selects which of the image's object lists it goes to; two
// classes lead to the groups.
constexpr uint32_t kClassGenerators = 0x91;
constexpr uint32_t kClassEmitters = 0x92;
constexpr uint32_t kClassGroups = 0x93;
constexpr uint32_t kClassFields = 0x94;
constexpr uint32_t kClassGroupsToo = 0x95;
constexpr uint32_t kEveryObject = 0xFF;

S_EFFECT_VALUE* ValueOf(EffectCommandArg argument) { return reinterpret_cast<S_EFFECT_VALUE*>(argument); }

// Runs f on object index of a list of count, or on every object for a code that addresses
// them all; an index outside the list addresses nothing.
template <class T, class Get, class F> void Route(uint32_t code, uint32_t count, Get get, F f)
{
    // Null objects are skipped on both paths, so f may use its argument unchecked.
    if (CommandAddressesAll(code)) {
        for (uint32_t i = 0; i < count; ++i)
            if (T* o = get(i))
                f(o);
        return;
    }
    const uint32_t i = CommandIndex(code);
    if (i < count)
        if (T* o = get(i))
            f(o);
}

} // namespace

CParticleEffect::CParticleEffect() : CEffect(kElementKindParticles)
{
    // The default source belongs to the element and not to the image, so it exists from
    // construction on; emitter commands and bursts are given its address.
    S_PARTICLE_GENERATOR::InitDefault(&m_DefaultSource);
    S_ATTACH_FRAME::InitRunTime(&m_DefaultSource.frame);
}

CParticleEffect::~CParticleEffect()
{
    if (!m_pImage)
        return;
    // The groups lie inside the image, so they are released while its memory still exists. After
    // an Init that failed part-way, this loop also passes over groups that were never prepared.
    for (uint32_t i = 0; i < m_pImage->nGroupCount; ++i)
        if (S_PARTICLE_GROUP* g = m_pImage->Group(i)) {
            ParticleGroup::Release(g);
            g->nPool = 0;
        }
    if (m_pAllocator)
        m_pAllocator->Free(m_pImage);
    m_pImage = nullptr;
    m_Bounds = {};
}

CEffect* CParticleEffect::Make(IMemoryAllocator* allocator) { return new (allocator) CParticleEffect(); }

const uint8_t* CParticleEffect::Init(const uint8_t* record, IMemoryAllocator* allocator, CParticleBlockPool* pool)
{
    // The base class reads its own part and returns the position behind it, where the image begins
    // with its total size in bytes.
    const uint8_t* p = CEffect::Init(record, allocator, pool);
    if (!p || !allocator)
        return nullptr;
    uint32_t size;
    std::memcpy(&size, p, 4);
    // The load has checked the image; a record that did not pass through it is refused here.
    if (size < kParticleSystemHeaderSize)
        return nullptr;
    auto* image = static_cast<S_PARTICLE_SYSTEM*>(allocator->Alloc(size));
    if (!image)
        return nullptr;
    std::memcpy(image, p, size);
    // Stored before the groups are prepared, so that when one fails and Init returns null, the
    // destructor still finds the image and releases it.
    m_pImage = image;
    m_Bounds = {};
    // Range 0 covers the image and range 1 the shared pool, each ending one past its last byte.
    // Without a shared pool range 1 stays empty.
    m_Bounds.begin[0] = reinterpret_cast<const uint8_t*>(image);
    m_Bounds.end[0] = m_Bounds.begin[0] + size;
    // The shared pool's root block spans every block the groups can take from it.
    if (const S_BUDDY_BLOCK* root = FromParticlePoolHandle(pool)) {
        m_Bounds.begin[1] = reinterpret_cast<const uint8_t*>(root);
        m_Bounds.end[1] = m_Bounds.begin[1] + (uint64_t(1) << root->nOrder);
    }
    // The bytes come straight from the record, so run-time fields are cleared before anything uses
    // them. The owner is set afterwards, where the clearing cannot undo it.
    ParticleSystem::ClearRunTime(image);
    image->SetOwner(this);
    ParticleSystem::Reset(image);
    for (uint32_t i = 0; i < image->nGroupCount; ++i)
        if (S_PARTICLE_GROUP* g = image->Group(i))
            if (!ParticleGroup::Prepare(g, allocator, pool))
                return nullptr;
    // The position just behind the image, where the caller can go on reading.
    return p + size;
}

void CParticleEffect::Reset()
{
    CEffect::Reset();
    if (!m_pImage)
        return;
    ParticleSystem::Reset(m_pImage);
    m_pImage->SetOwner(this);
}

void CParticleEffect::Prepare()
{
    CEffect::Prepare();
    if (!m_pImage)
        return;
    // Prewarming runs whole updates in advance: a count of 30 with a step of 0.1 advances the
    // system by 3.0 before its first regular update. The count is signed, and zero or less runs
    // none.
    for (int32_t i = 0; i < m_pImage->nPrewarmCount; ++i)
        ParticleSystem::Update(m_pImage, m_pImage->fPrewarmStep);
}

void CParticleEffect::Update(float dt)
{
    if (m_pImage)
        ParticleSystem::Update(m_pImage, dt);
}

void CParticleEffect::Draw(IEffectEngine* engine, CEffectCamera* camera)
{
    if (!m_pImage)
        return;
    for (uint32_t i = 0; i < m_pImage->nGroupCount; ++i)
        if (S_PARTICLE_GROUP* g = m_pImage->Group(i))
            ParticleGroup::Draw(g, engine, camera);
}

void CParticleEffect::Command(uint32_t code, EffectCommandArg argument)
{
    const uint32_t cls = CommandClass(code);
    // Element commands go to the base class before the image is tested, so they work without one.
    if (cls == kCommandClassElement) {
        CEffect::Command(code, argument);
        return;
    }
    if (!m_pImage)
        return;
    S_PARTICLE_SYSTEM* s = m_pImage;
    const uint32_t op = CommandOperation(code);
    switch (cls) {
    // Generators and emitters get the argument undecoded, while groups and fields get it as a
    // pointer to a value record.
    case kClassGenerators:
        Route<S_PARTICLE_GENERATOR>(code, s->nGeneratorCount, [s](uint32_t i) { return s->Generator(i); },
                                    [&](S_PARTICLE_GENERATOR* g) { S_PARTICLE_GENERATOR::Command(g, op, argument); });
        break;
    case kClassEmitters:
        Route<S_PARTICLE_EMITTER>(code, s->nEmitterCount, [s](uint32_t i) { return s->Emitter(i); },
                                  [&](S_PARTICLE_EMITTER* e) {
                                      S_PARTICLE_EMITTER::Command(e, op, argument, &m_DefaultSource);
                                  });
        break;
    case kClassGroups:
    case kClassGroupsToo: {
        // Groups receive the whole code and not just the operation, so they can still tell the two
        // group classes apart.
        const CEffectContainer* attachment = GetAttachment();
        Route<S_PARTICLE_GROUP>(code, s->nGroupCount, [s](uint32_t i) { return s->Group(i); },
                                [&](S_PARTICLE_GROUP* g) { ParticleGroup::Command(g, code, ValueOf(argument), attachment); });
        break;
    }
    case kClassFields:
        Route<S_VECTOR_FIELD>(code, s->nFieldCount, [s](uint32_t i) { return s->Field(i); },
                              [&](S_VECTOR_FIELD* f) { S_VECTOR_FIELD::Command(f, op, ValueOf(argument)); });
        break;
    default: break;
    }
}

void CParticleEffect::Emit(float count)
{
    // Written as a negated comparison so that a NaN count is refused along with zero and negative
    // ones.
    if (!m_pImage || !(count > 0.0f))
        return;
    // The cap is tested first, which keeps the conversion to an integer within range. Fractions
    // are dropped: 3.7 emits 3, and 0.5 still calls the generators with 0.
    const float n = count >= float(kMaxGeneratorEmission) ? float(kMaxGeneratorEmission) : float(uint32_t(count));
    for (uint32_t i = 0; i < m_pImage->nGeneratorCount; ++i)
        if (S_PARTICLE_GENERATOR* g = m_pImage->Generator(i))
            S_PARTICLE_GENERATOR::Emit(g, n, 0.0f);
}

void CParticleEffect::Stop()
{
    if (m_pImage)
        ParticleSystem::Stop(m_pImage);
}

bool CParticleEffect::IsAlive() { return m_pImage && ParticleSystem::IsAlive(m_pImage); }

template <class F> void CParticleEffect::ForGenerators(uint32_t index, F f)
{
    if (!m_pImage)
        return;
    // The index travels in the top byte, so 3 becomes 0x03000000. Values from 0xFF up are all
    // mapped to the code for every object; shifting 0x103 instead would lose its high bits and
    // address object 3.
    const uint32_t code = index >= kEveryObject ? 0xFF000000u : index << 24;
    S_PARTICLE_SYSTEM* s = m_pImage;
    Route<S_PARTICLE_GENERATOR>(code, s->nGeneratorCount, [s](uint32_t i) { return s->Generator(i); }, f);
}

void CParticleEffect::OnCommand5(EffectCommandArg argument)
{
    // The argument is the address of a burst record, which has to stay valid during the call; zero
    // is ignored.
    if (argument)
        Burst(*reinterpret_cast<const S_PARTICLE_BURST*>(argument));
}

void CParticleEffect::Burst(const S_PARTICLE_BURST& burst)
{
    if (!m_pImage)
        return;
    // This burst goes through every emitter with the default source at hand, whereas
    // BurstGenerator addresses generators directly.
    for (uint32_t i = 0; i < m_pImage->nEmitterCount; ++i)
        if (S_PARTICLE_EMITTER* e = m_pImage->Emitter(i))
            S_PARTICLE_EMITTER::Burst(e, burst, &m_DefaultSource);
}

void CParticleEffect::BurstGenerator(uint32_t index, const S_PARTICLE_BURST& burst)
{
    // As in the two setters below, an index of 0xFF or more reaches all generators, and one past
    // the end of the list reaches none.
    ForGenerators(index, [&](S_PARTICLE_GENERATOR* g) { S_PARTICLE_GENERATOR::Burst(g, burst); });
}

void CParticleEffect::SetGeneratorPosition(uint32_t index, const S_VECTOR4& position)
{
    ForGenerators(index, [&](S_PARTICLE_GENERATOR* g) { S_PARTICLE_GENERATOR::SetVolumePosition(g, position); });
}

void CParticleEffect::SetGeneratorPlacement(uint32_t index, const S_MATRIX44& placement)
{
    ForGenerators(index, [&](S_PARTICLE_GENERATOR* g) { S_PARTICLE_GENERATOR::SetVolumePlacement(g, placement); });
}

} // namespace qel2
