#pragma once
// Motion integrators and forces: the records that move a group's particles every update. Both
// are bound once to their kind's row of two operations, kept in the record as the row index + 1
// (never an address); an integrator can be switched to the hooked row, which runs its own step
// and then the motion callback installed on the group.
#include "ParticleMath.h"

#include "Client/3D_Engine/Math/VectorTypes.h"

#include <cstdint>

namespace qel2 {

class CRecordSpans;
struct S_PARTICLE_GROUP;

enum EMotionIntegratorKind : int32_t {
    MI_FORCES, MI_VELOCITY_FIELD, MI_EXPR_POSITION, MI_NONE, MI_EXPR_VELOCITY, MI_WORLD_FROM_FRAME, MI_WORLD_FROM_LINK,
    MI_WORLD_FROM_FRAME_LINK, MI_DERIVE_VELOCITY, MI_WITH_ROTATOR, MI_INVERSE_LOCAL, MI_HOOKED, kMotionIntegratorKindCount
};

enum EParticleForceKind : int32_t {
    FORCE_GRAVITY, FORCE_CONSTANT, FORCE_DRAG, FORCE_STEER, FORCE_FIELD_MASS, FORCE_FIELD_SCALED, FORCE_SWIRL,
    FORCE_SWIRL_MASS, FORCE_FIELD, FORCE_NOISE, FORCE_DRAG_STABLE, FORCE_STEER_STABLE, FORCE_DRAG_SPEED,
    FORCE_STEER_SPEED, FORCE_DRAG_AXES, FORCE_EXPR, FORCE_STEER_AXES, kParticleForceKindCount
};

// Most integrators one wraps inside another.
constexpr uint32_t kMotionMaxDepth = 8;
// Most forces of one integrator.
constexpr int32_t kMotionMaxForces = 64;

struct S_MOTION_INTEGRATOR {
    int32_t nSize;      // +0x00
    int32_t nKind;      // +0x04
    int32_t nRow;       // +0x08 run time: bound row + 1, 0 unbound
    int32_t nReserved;  // +0x0C
    // kind fields from +0x10

    static void BindRow(S_MOTION_INTEGRATOR* record);
    static void SetHooked(S_MOTION_INTEGRATOR* record, bool on);
    // Forgets the bound rows of the record, its inner records, forces and providers (a copy's
    // run-time words are never trusted before the group binds them again).
    static void ClearRunTime(S_MOTION_INTEGRATOR* record);
    void Step(S_PARTICLE_GROUP* group, uint8_t* particle, float dt);
    void HookedStep(S_PARTICLE_GROUP* group, uint8_t* particle, float dt);
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this); }
};
static_assert(sizeof(S_MOTION_INTEGRATOR) == 16, "common header");

struct S_PARTICLE_FORCE {
    int32_t nSize;      // +0x00
    int32_t nKind;      // +0x04
    int32_t nRow;       // +0x08 run time: bound row + 1
    int32_t nReserved;  // +0x0C

    static void BindRow(S_PARTICLE_FORCE* record);
    void Accumulate(S_PARTICLE_GROUP* group, uint8_t* particle, S_VECTOR4* acc, float dt);
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this); }
};
static_assert(sizeof(S_PARTICLE_FORCE) == 16, "common header");

// A group's integrator made ready to step many particles in turn with one dt: a forces
// integrator has its bound forces looked up once, and when every one of them is gravity, a
// constant force, drag or stable drag, their vectors are copied and each particle is stepped
// inline with the same arithmetic as the force-by-force step.
struct S_MOTION_STEP {
    enum EMode : int32_t {
        kNone,     // nothing moves (no integrator, or a forces step of dt <= 1.1920929e-5)
        kPlain,    // plain forces, inline
        kForces,   // other forces, each accumulated through its record
        kStep      // any other integrator, or a hooked one, through Step
    };
    struct SPlainForce {
        int32_t kind;
        S_VECTOR4 v;
    };
    int32_t mode = kNone;
    int32_t count = 0;
    S_MOTION_INTEGRATOR* integrator = nullptr;
    uint32_t mass = 0, drag = 0, velocity = 0, position = 0;
    SPlainForce plain[kMotionMaxForces];
    S_PARTICLE_FORCE* forces[kMotionMaxForces];
};

// Makes the group's integrator mi (null: none) ready for steps of dt.
void PrepareMotionStep(S_MOTION_INTEGRATOR* mi, S_PARTICLE_GROUP* group, float dt, S_MOTION_STEP* step);
// The kForces and kStep modes.
void ApplyMotionStepRecord(const S_MOTION_STEP& step, S_PARTICLE_GROUP* group, uint8_t* particle, float dt);

[[gnu::always_inline]] inline void ApplyMotionStep(const S_MOTION_STEP& step, S_PARTICLE_GROUP* group, uint8_t* p, float dt)
{
    if (step.mode == S_MOTION_STEP::kPlain) {
        S_VECTOR4& v = At<S_VECTOR4>(p, step.velocity);
        S_VECTOR4 acc = {};
        for (int32_t k = 0; k < step.count; ++k) {
            const S_MOTION_STEP::SPlainForce& f = step.plain[k];
            switch (f.kind) {
            case FORCE_GRAVITY: acc = Add4(acc, Scale4(f.v, At<float>(p, step.mass))); break;
            case FORCE_CONSTANT: acc = Add4(acc, f.v); break;
            case FORCE_DRAG: acc = Add4(acc, Scale4(v, -At<float>(p, step.drag))); break;
            default: {
                const float m = At<float>(p, step.mass), k = At<float>(p, step.drag);
                acc = Add4(acc, Scale4(v, -(m * k / (m + k * dt))));
                break;
            }
            }
        }
        const float h = dt / At<float>(p, step.mass);
        v = Add4(v, Scale4(acc, h));
        S_VECTOR4& x = At<S_VECTOR4>(p, step.position);
        x = Add4(x, Scale4(v, dt));
    } else if (step.mode != S_MOTION_STEP::kNone) {
        ApplyMotionStepRecord(step, group, p, dt);
    }
}

// Checks an integrator (and what it holds) for a group: known kinds (the rotator kind with its rotator),
// force and provider records inside the image, every particle entry the steps use present.
// Returns the record's size, 0 to refuse. With spans, the records it reaches through links
// (forces, a rotator, the fields of providers, and so on down) join them for the caller to check
// (CRecordSpans); without, the record and those it reaches are checked to lie apart here.
uint32_t ValidateMotionIntegrator(const uint8_t* image, uint32_t imageSize, uint32_t offset,
                                  const S_PARTICLE_GROUP& group, CRecordSpans* spans = nullptr);
uint32_t ValidateParticleForce(const uint8_t* image, uint32_t imageSize, uint32_t offset,
                               const S_PARTICLE_GROUP& group, CRecordSpans* spans = nullptr);

} // namespace qel2
