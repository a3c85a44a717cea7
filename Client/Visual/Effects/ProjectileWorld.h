#pragma once
// What projectiles ask of the world beyond the actors and their models: the point a shooter aims
// at on a target, the ground under a spot, the random scatter of a shot that lands near its
// target, the trail model of the shooter's own weapon and the scene-event task that learns a
// shot's flight time. The program's answers go through the actor world, the map collision and
// the task tree; tests install their own.
#include <cstdint>

#include "Client/Base/TaskMessage.h"
#include "Client/Base/VectorMath.h"

class IProjectileWorld {
public:
    virtual ~IProjectileWorld() = default;
    // The target's position, or for a large object the point on it nearest the shooter; false
    // when the target is not in the world.
    virtual bool GetAimPoint(int32_t shooterId, int32_t targetId, S_VECTOR4& out) = 0;
    // The ground height under (x, z), looked up from a point at height y.
    virtual float GetGroundHeight(float x, float y, float z) = 0;
    // A random integer 0 to 10000.
    virtual int32_t RandomScatter() = 0;
    // The look's trail model and trail texture file ids of the shooter (0 without them).
    virtual void GetTrail(int32_t shooterId, int32_t& model, int32_t& texture) = 0;
    virtual void Send(S_TASK_MESSAGE& msg) = 0;
};

// The program's world.
IProjectileWorld& GetGameProjectileWorld();
