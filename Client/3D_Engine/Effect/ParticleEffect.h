#pragma once
// The particle effect: the element kind of effect containers that plays a particle-system image.
// It owns a copy of the image from its element record, drives the image's lists in a fixed
// order every frame, routes commands to them, fades the whole system out on Stop and answers
// whether anything is still alive.
#include "Client/3D_Engine/Effect/Effect.h"
#include "Client/3D_Engine/Effect/EffectExpression.h"
#include "Client/3D_Engine/Effect/Particles/ParticleGenerator.h"

namespace qel2 {

struct S_PARTICLE_BURST;
struct S_PARTICLE_SYSTEM;

class CParticleEffect : public CEffect {
public:
    CParticleEffect();
    // Releases the groups' particles, then frees the image.
    ~CParticleEffect() override;

    // The element factory's maker of kind 1.
    static CEffect* Make(IMemoryAllocator* allocator);

    // Copies the image (checked at load), resets it and prepares its groups; null when memory
    // runs out or a group cannot be prepared.
    const uint8_t* Init(const uint8_t* record, IMemoryAllocator* allocator, CParticleBlockPool* pool) override;
    void Reset() override;
    // Pre-warm: the image runs its pre-warm count of updates of its pre-warm step.
    void Prepare() override;
    void Update(float dt) override;
    void Draw(IEffectEngine* engine, CEffectCamera* camera) override;
    // Class 0x80 goes to the base; 0x91 generators, 0x92 emitters, 0x93 and 0x95 groups, 0x94
    // field objects; an index outside its list and any other class are ignored.
    void Command(uint32_t code, EffectCommandArg argument) override;
    void Emit(float count) override;
    // The argument addresses a burst record (S_PARTICLE_BURST) that every emitter takes; a null
    // address does nothing.
    void OnCommand5(EffectCommandArg argument) override;
    void Stop() override;
    bool IsAlive() override;

    // Typed forms of the operations that take addresses. index 0xFF addresses every generator.
    // Every emitter takes the burst with the effect's default source values.
    void Burst(const S_PARTICLE_BURST& burst);
    void BurstGenerator(uint32_t index, const S_PARTICLE_BURST& burst);
    void SetGeneratorPosition(uint32_t index, const S_VECTOR4& position);
    void SetGeneratorPlacement(uint32_t index, const S_MATRIX44& placement);

    S_PARTICLE_SYSTEM* GetImage() const { return m_pImage; }
    // The memory the element owns: its copy of the image and the particle block pool its groups
    // take their blocks from. Links and references found in run-time data (relative animators,
    // the evaluator's Relative, Indirect and object operations) may reach only these ranges.
    // Null before Init.
    const S_EVAL_BOUNDS* GetMemoryBounds() const { return m_pImage ? &m_Bounds : nullptr; }
    // The default source of bursts: a neutral generator record (every value 1, rate 0) with the
    // fixed identity frame, which the emitters' value streams read and velocity bursts hand
    // their particles as source. It lives with the element, not on a burst's stack, because a
    // particle may link to its source and count down the frame's references when it dies.
    S_PARTICLE_GENERATOR* GetDefaultSource() { return &m_DefaultSource; }

private:
    template <class F> void ForGenerators(uint32_t index, F f);

    S_PARTICLE_SYSTEM* m_pImage = nullptr;
    S_EVAL_BOUNDS m_Bounds;
    S_PARTICLE_GENERATOR m_DefaultSource;
};

} // namespace qel2
