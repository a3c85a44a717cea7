#pragma once
// Per-particle position hooks: the game places the particles of an element (a particle effect)
// itself, e.g. on the ground. A hook is installed on every particle group of the element's
// particle system through the groups' activation arguments: the first names the hook by its
// motion-callback id, the second carries the hook's value. After each motion step of a hooked
// group the hook gets the particle's position and may change it. Only groups with a motion
// integrator are hooked (the integrator runs the hook).
#include "Client/3D_Engine/Math/VectorTypes.h"

#include <cstdint>

namespace qel2 {

class CEffect;
struct S_PARTICLE_GROUP;

class IParticlePositionHook {
public:
    virtual ~IParticlePositionHook() = default;
    // position: where the particle stands after its step (its world position where the group
    // keeps one, else its local one); value: the value installed with the hook.
    virtual void PlaceParticle(S_VECTOR4& position, uint32_t value) = 0;
};

// The command that sets the activation arguments of every particle group of an element; its
// argument addresses the two 32-bit words.
constexpr uint32_t kActivateAllGroupsCommand = 0xFFFF9308u;

// Installs the hook with a value on every particle group of the element (a null hook takes any
// hook off those groups). The hook keeps one callback id for as long as it is installed
// anywhere; false when no id is free or there is no element.
bool SetParticlePositionCallback(CEffect* element, IParticlePositionHook* hook, uint32_t value);
// Frees the hook's id: groups still activated with it run their own step alone. Call it before
// the hook goes.
void RemoveParticlePositionHook(IParticlePositionHook* hook);
// The hook under a callback id; null for a free id or one that names a plain callback.
IParticlePositionHook* GetParticlePositionHook(uint32_t id);
// The motion callback every hook runs through: the group's hook places the particle.
void PlaceHookedParticle(S_PARTICLE_GROUP* group, uint8_t* particle, float dt);

} // namespace qel2
