#pragma once
// Collision shapes that ride on model nodes and keep cloth particles out: a unit sphere, a
// cylinder of radius 1 and half-length 1 along local x with flat caps, and the half-space below
// local z = 0, each mapped into the simulation space by its matrix. A shape's motion over a
// solver step is split evenly over the substeps (rotation by a fractional rotation, translation
// in equal parts); the last substep ends exactly on the node. Resets use static push-outs along
// a direction; every substep uses swept tests between the shape's previous and current frames,
// with friction and respect for a contact the particle already made with an earlier shape.
#include <cstdint>

#include "Client/3D_Engine/Math/VectorTypes.h"

namespace qel2 {

class IModelAttachment;

enum : int32_t { COLLISION_SPHERE = 0, COLLISION_CYLINDER = 1, COLLISION_PLANE = 3 };

// One shape of the model's collision groups (96 bytes, as the model block keeps it).
struct S_COLLISION_SHAPE_DEF {
    int32_t kind;        // +0
    int32_t node;        // +4  model node that carries the shape
    float extra[6];      // +8  not read here (the model reader sized the offset's rows with them)
    S_MATRIX44 offset;   // +32 unit shape's frame into the node's frame
};
static_assert(sizeof(S_COLLISION_SHAPE_DEF) == 96, "shape record");

struct S_COLLISION_BINDING {
    const S_COLLISION_SHAPE_DEF* shape;
    IModelAttachment* source; // supplies the node matrices
    int32_t enabled;          // 1 when bound
    S_MATRIX44 saved;         // the shape's matrix at the end of the last step
};

struct S_COLLISION_FRAME {
    S_MATRIX44 matrix;  // unit shape to simulation space
    S_MATRIX44 inverse;
};

struct S_COLLISION_MOTION {
    int32_t stepsLeft;       // +0   substeps still to advance
    int32_t frameIndex;      // +4   0 or 1, the current frame
    int32_t kind;            // +8
    float invSubstepTime;    // +12  substeps / step time, or -1 when the shape sits this step out
    S_COLLISION_FRAME frames[2]; // +16
    S_MATRIX44 normalMatrix; // +272 maps local normals to simulation space
    S_MATRIX44 target;       // +336 the shape's matrix at the end of the step
    S_MATRIX44 rotationStep; // +400
    S_VECTOR4 translationStep; // +464
};
static_assert(sizeof(S_COLLISION_MOTION) == 480, "motion record");

struct S_PARTICLE_CONTACT {
    S_VECTOR4 position;     // +0  resolved position; w non-zero marks a contact in this pass
    float normal[3];        // +16 contact normal in simulation space
    float entry;            // +28 fraction of the substep at which the particle touched
    S_VECTOR4 displacement; // +32 the particle's motion over one substep after the response
};
static_assert(sizeof(S_PARTICLE_CONTACT) == 48, "contact record");

// saved = offset x node matrix x base (a plane's frame rebuilt orthonormal).
void InitCollisionBindingMatrix(S_COLLISION_BINDING* binding, const S_MATRIX44& base);
// Builds one shape's motion record for a step of `substeps` substeps from the binding's saved
// pose to shapeMatrix x base, and saves that pose in the binding.
void InitCollisionMotion(S_COLLISION_BINDING* binding, uint32_t substeps, float invSubsteps,
                         float substepsPerTime, const S_MATRIX44& base, const S_MATRIX44& shapeMatrix,
                         S_COLLISION_MOTION* motion, int32_t kind);
void AdvanceCollisionShape(S_COLLISION_MOTION* motion);

void PushOutOfSphere(S_VECTOR4* position, const S_VECTOR4& direction, const S_COLLISION_MOTION& motion);
void PushOutOfCylinder(S_VECTOR4* position, const S_VECTOR4& direction, const S_COLLISION_MOTION& motion);
// A direction with no part along the plane and too little across it pushes nothing.
void PushOutOfPlane(S_VECTOR4* position, const S_VECTOR4& direction, const S_COLLISION_MOTION& motion);

bool CollideSweptSphere(S_PARTICLE_CONTACT* contact, const S_VECTOR4& oldPosition, const S_VECTOR4& newPosition,
                        float friction, const S_COLLISION_MOTION& motion);
bool CollideSweptCylinder(S_PARTICLE_CONTACT* contact, const S_VECTOR4& oldPosition, const S_VECTOR4& newPosition,
                          float friction, const S_COLLISION_MOTION& motion);
bool CollideSweptPlane(S_PARTICLE_CONTACT* contact, const S_VECTOR4& oldPosition, const S_VECTOR4& newPosition,
                       float friction, const S_COLLISION_MOTION& motion);

// The swept pass of one substep over particles first .. end-1, with its write-back.
void CollideClothParticles(uint32_t first, uint32_t end, S_VECTOR4* oldPositions, S_VECTOR4* newPositions,
                           uint32_t shapeCount, S_COLLISION_MOTION* motions, float friction,
                           S_PARTICLE_CONTACT* contacts);
// The static pass of a reset: every active shape advanced once, particles pushed along directions.
void PushClothParticlesOut(uint32_t first, uint32_t end, S_VECTOR4* positions, const S_VECTOR4* directions,
                           uint32_t shapeCount, S_COLLISION_MOTION* motions);

}  // namespace qel2
