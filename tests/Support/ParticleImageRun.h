#pragma once
// A particle-group image run as the robustness runner's particle format feeds it, shared by that
// format and the effect tests that replay its recorded inputs, so that the two run the same steps.
#include <cstdint>

#include "Client/3D_Engine/Effect/Particles/ParticleEmitter.h"
#include "Client/3D_Engine/Effect/Particles/ParticleGroup.h"
#include "Client/3D_Engine/MemoryAllocator.h"

namespace testing_support {

// The image (already copied where it is to live) is checked as the program checks it: the group
// at 0 alone (emitterAt 0) or the emitter at byte offset emitterAt. An accepted one is prepared
// with blocks from heap, given three emissions with updates, and released. False when refused.
inline bool RunParticleImage(uint8_t* image, uint32_t size, uint32_t emitterAt, qel2::IMemoryAllocator* heap)
{
    using namespace qel2;
    S_PARTICLE_EMITTER* emitter = nullptr;
    if (emitterAt) {
        if (!ValidateParticleEmitter(image, size, emitterAt))
            return false;
        emitter = reinterpret_cast<S_PARTICLE_EMITTER*>(image + emitterAt);
    } else if (!ParticleGroup::Validate(image, size, 0)) {
        return false;
    }
    S_PARTICLE_GROUP* g = emitter ? emitter->Group() : reinterpret_cast<S_PARTICLE_GROUP*>(image);
    ParticleGroup::ClearRunTime(g);
    ParticleGroup::Reset(g, nullptr);
    if (ParticleGroup::Prepare(g, heap, nullptr)) {
        S_MATRIX44 m = {};
        m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
        for (int i = 0; i < 3; ++i) {
            if (emitter) {
                S_PARTICLE_EMITTER::ClearRunTime(emitter);
                S_PARTICLE_EMITTER::Reset(emitter);
                S_PARTICLE_EMITTER::Emit(emitter, m, {0, 0, 0, 1}, {0, 0, 0, 0}, S_EVAL_CONTEXT{}, nullptr, 0.01f);
            } else {
                ParticleGroup::EmitParticle(g, nullptr, m, {0.5f * float(i), 0, 0, 1}, nullptr, 0.01f);
            }
            ParticleGroup::Update(g, 0.25f, true, nullptr);
            ParticleGroup::Update(g, 0.01f, true, nullptr);
            ParticleGroup::PurgeOrphans(g);
        }
    }
    // A failed preparation is released too, as the program releases it.
    ParticleGroup::Release(g);
    return true;
}

} // namespace testing_support
