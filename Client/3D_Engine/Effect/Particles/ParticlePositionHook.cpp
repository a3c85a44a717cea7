/*
 * Keeps position hooks under motion-callback ids and lets a hook change a particle's stored
 * position. Installing sends the id and a value to the element's groups as two words;
 * PlaceHookedParticle later takes both from the group, finds the hook by id and writes its result
 * back. The hook table and the callback registry must change together, because a slot counts only
 * while its callback is PlaceHookedParticle.
 */
#include "Client/3D_Engine/Effect/Particles/ParticlePositionHook.h"

#include "Client/3D_Engine/Effect/Effect.h"
#include "Client/3D_Engine/Effect/Particles/ParticleGroup.h"
#include "Client/3D_Engine/Effect/Particles/ParticleProgram.h"

#include <cstring>

namespace qel2 {

namespace {

// The hooks by motion-callback id; an id is a hook's while its callback is PlaceHookedParticle.
IParticlePositionHook* s_apHooks[kParticleMotionCallbackCount] = {};

// The id the hook already holds, or 0.
uint32_t IdOf(const IParticlePositionHook* hook)
{
    for (uint32_t id = 1; id < kParticleMotionCallbackCount; ++id)
        if (s_apHooks[id] == hook && GetParticleMotionCallback(id) == &PlaceHookedParticle)
            return id;
    return 0;
}

uint32_t TakeFreeId(IParticlePositionHook* hook)
{
    // Id 0 means no hook, so the search starts at 1 and returning 0 reports that no id is free.
    for (uint32_t id = 1; id < kParticleMotionCallbackCount; ++id) {
        if (GetParticleMotionCallback(id) == nullptr) {
            s_apHooks[id] = hook;
            SetParticleMotionCallback(id, &PlaceHookedParticle);
            return id;
        }
    }
    return 0;
}

} // namespace

bool SetParticlePositionCallback(CEffect* element, IParticlePositionHook* hook, uint32_t value)
{
    if (!element)
        return false;
    uint32_t words[2] = {0, value};
    if (hook) {
        // A hook that already holds an id keeps it, so installing it on a second element uses up
        // no further id.
        words[0] = IdOf(hook);
        if (words[0] == 0)
            words[0] = TakeFreeId(hook);
        if (words[0] == 0)
            return false;
    }
    element->Command(kActivateAllGroupsCommand, reinterpret_cast<EffectCommandArg>(words));
    return true;
}

void RemoveParticlePositionHook(IParticlePositionHook* hook)
{
    if (const uint32_t id = hook ? IdOf(hook) : 0) {
        SetParticleMotionCallback(id, nullptr);
        s_apHooks[id] = nullptr;
    }
}

IParticlePositionHook* GetParticlePositionHook(uint32_t id)
{
    if (id == 0 || id >= kParticleMotionCallbackCount || GetParticleMotionCallback(id) != &PlaceHookedParticle)
        return nullptr;
    return s_apHooks[id];
}

void PlaceHookedParticle(S_PARTICLE_GROUP* group, uint8_t* particle, float dt)
{
    (void)dt;
    IParticlePositionHook* hook = GetParticlePositionHook(group->nActivation1);
    int32_t at = group->Entry(PE_WORLD_POSITION);
    if (at < 0)
        at = group->Entry(PE_LOCAL_POSITION);
    if (!hook || at < 0)
        return;
    // The group's offsets were checked against its record size when the image was loaded.
    S_VECTOR4 position;
    // The hook works on a local copy, so the record changes only once PlaceParticle has returned.
    std::memcpy(&position, particle + at, sizeof(position));
    hook->PlaceParticle(position, group->nActivation2);
    std::memcpy(particle + at, &position, sizeof(position));
}

} // namespace qel2
