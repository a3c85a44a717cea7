#pragma once
// Particle rotators and torques: the records a motion integrator embeds to turn particles that
// carry an orientation. A rotator spins, aligns or integrates a rigid body and may compose the
// particle's drawing matrix from its orientation; the rigid-body kinds sum torques from a list.
// Both are bound once to their kind's row of operations, kept in the record as the row index + 1.
#include "Client/3D_Engine/Math/VectorTypes.h"

#include <cstdint>

namespace qel2 {

class CRecordSpans;
struct S_PARTICLE_GROUP;

enum EParticleRotatorKind : int32_t {
    PR_NONE, PR_RIGID_BODY, PR_SPIN_ACCELERATION, PR_ALIGN_AXIS_WORLD, PR_SPIN_STREAM, PR_ORIENT_STREAM,
    PR_ALIGN_VELOCITY, PR_FRAME_FROM_VELOCITY, PR_COMPOSE_LOCAL, PR_COMPOSE_PARENT, PR_COMPOSE_LOCAL_PARENT,
    PR_ABOUT_PIVOT, PR_PIVOT_OFFSET, PR_RIGID_BODY_GYRO, PR_SPIN, PR_ALIGN_AXIS_LOCAL, kParticleRotatorKindCount
};

enum EParticleTorqueKind : int32_t {
    PT_CONSTANT, PT_CONSTANT_LOCAL, PT_DAMPING, PT_PROVIDER, PT_SPRING, PT_LEVER, PT_PROVIDER_LOCAL, PT_NOISE,
    PT_STREAM, PT_LEVER_FORCES, PT_SCALED, PT_LEVER_LOCAL, kParticleTorqueKindCount
};

// Deepest nesting of composers and scaled torques.
constexpr uint32_t kRotatorMaxDepth = 8;
// Most torques of a rigid body and forces of a lever torque.
constexpr int32_t kRotatorMaxList = 64;

struct S_PARTICLE_ROTATOR {
    int32_t nSize;      // +0x00
    int32_t nKind;      // +0x04 0..15
    int32_t nRow;       // +0x08 run time: bound row + 1, 0 unbound
    int32_t nReserved;  // +0x0C
    // kind fields from +0x10

    static void Bind(S_PARTICLE_ROTATOR* record);
    static void ClearRunTime(S_PARTICLE_ROTATOR* record);
    void Apply(S_PARTICLE_GROUP* group, uint8_t* particle, float dt);
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this); }
};
static_assert(sizeof(S_PARTICLE_ROTATOR) == 16, "common header");

struct S_PARTICLE_TORQUE {
    int32_t nSize;      // +0x00
    int32_t nKind;      // +0x04 0..11
    int32_t nRow;       // +0x08 run time: bound row + 1
    int32_t nReserved;  // +0x0C

    static void Bind(S_PARTICLE_TORQUE* record);
    static void ClearRunTime(S_PARTICLE_TORQUE* record);
    // Adds one torque to tau.
    void Apply(S_PARTICLE_GROUP* group, uint8_t* particle, S_VECTOR4* tau, float dt);
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this); }
};
static_assert(sizeof(S_PARTICLE_TORQUE) == 16, "common header");

// Turns rows 0-2 of the orientation by the rotation vector w h: an angle of atan(|w h|) about
// w h, from the tangent form (no trigonometric call); the w of each row is kept.
void RotateFrameByVector(S_MATRIX44* orientation, const S_VECTOR4& w, float h);

// Checks a rotator (torques, forces, providers, streams and embedded records included) for a
// group: a known kind, axis indexes 0..2, every particle field the kind uses present. Returns
// the record's size, 0 to refuse. With spans, the records it reaches through links (torques,
// their forces, the fields of providers, and so on down) join them for the caller to check
// (CRecordSpans); without, the record and those it reaches are checked to lie apart here.
uint32_t ValidateParticleRotator(const uint8_t* image, uint32_t imageSize, uint32_t offset,
                                 const S_PARTICLE_GROUP& group, CRecordSpans* spans = nullptr);
uint32_t ValidateParticleTorque(const uint8_t* image, uint32_t imageSize, uint32_t offset,
                                const S_PARTICLE_GROUP& group, CRecordSpans* spans = nullptr);

} // namespace qel2
