#pragma once
// Particle emitters: records of a particle-system image that put new particles into one group.
// Each emission evaluates a rate, rounds its fraction at random, and hands every particle to
// the group with a spawn matrix, position and source; while the particle's setup program runs,
// the emitter supplies its values (velocity, rotation, spin, life, mass, colour scales ...).
#include "AttachFrame.h"

#include "Client/3D_Engine/Effect/EffectExpression.h"
#include "Client/3D_Engine/Effect/EffectRef.h"
#include "Client/3D_Engine/Effect/EffectStreamWalk.h"
#include "Client/3D_Engine/Math/VectorTypes.h"

#include <cstddef>
#include <cstdint>

namespace qel2 {

class CRecordSpans;
struct S_PARTICLE_GENERATOR;
struct S_PARTICLE_GROUP;
struct S_EMITTER_VOLUME;
struct S_PREPARED_SETUP;

constexpr uint32_t kEmitterFlagInherit = 0x10;
constexpr uint32_t kEmitterFlagReset = 0x20;
constexpr uint32_t kParticleEmitterSize = 0x8C;
// Most particles one emission or burst hands out: a larger, infinite or NaN rate is clamped.
constexpr uint32_t kMaxParticlesPerEmission = 65535;

// Burst flags: bit 0 or bit 1 must be set for an emitter to act.
constexpr uint32_t kBurstAtPosition = 1;       // the first pointer addresses a position of 4 floats
constexpr uint32_t kBurstAtMatrix = 2;         // ... a spawn matrix instead
constexpr uint32_t kBurstVelocity = 4;         // the second pointer addresses a velocity of 4 floats
constexpr uint32_t kBurstVelocityMatrix = 8;   // ... a matrix whose translation row is the velocity

// Burst record, the argument of command operation 5: built by game code, never read from data.
// The pointers are pointer-wide, so a 64-bit build puts the second one at +0x10.
struct S_PARTICLE_BURST {
    uint32_t nCount;        // +0x00
    uint32_t nFlags;        // +0x04
    const void* pFirst;     // +0x08 position or spawn matrix
    const void* pSecond;    // +0x0C velocity or velocity matrix

    const S_VECTOR4* Position() const { return static_cast<const S_VECTOR4*>(pFirst); }
    const S_MATRIX44* Matrix() const { return static_cast<const S_MATRIX44*>(pFirst); }
    const S_VECTOR4* Velocity() const { return static_cast<const S_VECTOR4*>(pSecond); }
    const S_MATRIX44* VelocityMatrix() const { return static_cast<const S_MATRIX44*>(pSecond); }
};
static_assert(offsetof(S_PARTICLE_BURST, pFirst) == 0x08 && offsetof(S_PARTICLE_BURST, pSecond) == 0x08 + sizeof(void*),
              "burst record: count, flags, then the two pointers");

// One emission in progress: the value streams' context and, for explicit-velocity emissions,
// the velocity that takes the velocity volume's place. Lives on the emitting call's stack.
struct S_EMISSION_STATE {
    S_EVAL_CONTEXT context;
    const S_VECTOR4* pVelocityOverride = nullptr;
};

struct S_PARTICLE_EMITTER {
    int32_t nSize;              // +0x00
    uint32_t nFlags;            // +0x04
    int32_t nTextureBase;       // +0x08
    uint32_t nTextureRange;     // +0x0C
    int32_t anReserved10[2];    // +0x10
    int32_t nFrameBase;         // +0x18
    uint32_t nFrameRange;       // +0x1C
    int32_t nGroup;             // +0x20 links ...
    int32_t nRate;              // +0x24 required
    int32_t nOrientation;       // +0x28
    int32_t nVelocityVolume;    // +0x2C
    int32_t nAxisVolume;        // +0x30
    int32_t nAngle;             // +0x34
    int32_t nSpinVolume;        // +0x38
    int32_t nSpinScale;         // +0x3C
    int32_t nMass;              // +0x40
    int32_t nLife;              // +0x44
    int32_t nDrag;              // +0x48
    int32_t nSize_;             // +0x4C size value
    int32_t nSpring;            // +0x50
    int32_t anColourScale[4];   // +0x54 red, green, blue, alpha
    int32_t nImage;             // +0x64
    float fCount;               // +0x68 run time
    float fIndex;               // +0x6C run time
    S_VECTOR4 inherited;        // +0x70 run time
    // +0x80 run time: the emission in progress (an address on the emitting call's stack, null
    // outside an emission; the word after it is reserved and takes a full pointer's high half).
    uint64_t nEmission;         // +0x80
    float fVelocityScale;       // +0x88

    S_PARTICLE_GROUP* Group() { return RefGet<S_PARTICLE_GROUP>(nGroup); }
    static void Reset(S_PARTICLE_EMITTER* emitter);
    static void ClearRunTime(S_PARTICLE_EMITTER* emitter);
    // Returns how many particles the group took; refused (when given) says whether the group
    // ran out of particles to give.
    // setup, when given, is this emitter's group program prepared for it (emissions of a run).
    static uint32_t Emit(S_PARTICLE_EMITTER* emitter, const S_MATRIX44& m, const S_VECTOR4& p, const S_VECTOR4& v,
                         const S_EVAL_CONTEXT& context, S_ATTACH_FRAME* source, float dt, bool* refused = nullptr,
                         const S_PREPARED_SETUP* setup = nullptr);
    // As if the velocity volume were a point at the velocity; owner context and frame given.
    // refused (when given) says whether the group ran out of particles to give.
    static uint32_t EmitWithVelocity(S_PARTICLE_EMITTER* emitter, const S_MATRIX44& m, const S_VECTOR4& velocity,
                                     const S_EVAL_CONTEXT& ownerContext, S_ATTACH_FRAME* ownerFrame,
                                     bool* refused = nullptr);
    static uint32_t EmitWithVelocityRow(S_PARTICLE_EMITTER* emitter, const S_MATRIX44& m, const S_MATRIX44& matrix,
                                        const S_EVAL_CONTEXT& ownerContext, S_ATTACH_FRAME* ownerFrame,
                                        bool* refused = nullptr);
    // count particles at the record's position or matrix, with its velocity when it has one.
    // source is the owning particle effect's default source (a neutral generator record): the
    // values read it and velocity bursts hand its frame to their particles as their source, so
    // it must outlive them. Without one (an emitter outside an effect) the values read a neutral
    // record of the call's own and the particles get no source.
    static uint32_t Burst(S_PARTICLE_EMITTER* emitter, const S_PARTICLE_BURST& burst,
                          S_PARTICLE_GENERATOR* source = nullptr);
    // Operation 1 Reset, 5 Burst with source (the argument addresses a burst record), 6 the
    // texture-index base (the argument addresses a value of id 14); a null address does nothing.
    static void Command(S_PARTICLE_EMITTER* emitter, uint32_t operation, uintptr_t argument,
                        S_PARTICLE_GENERATOR* source = nullptr);

    void SampleVelocity(S_VECTOR4* out);
    void SampleRotation(S_MATRIX44* out);
    void SampleSpin(S_VECTOR4* out);
    float GetAngle();
    float GetMass();
    float GetLife();
    float GetDrag();
    float GetSize();
    float GetSpring();
    // Whether any colour scale has a record (without one each scale is 1).
    bool ScalesColour() const { return (anColourScale[0] | anColourScale[1] | anColourScale[2] | anColourScale[3]) != 0; }
    float GetRedScale();
    float GetGreenScale();
    float GetBlueScale();
    float GetAlphaScale();
    int32_t PickTextureIndex();
    int32_t PickStartFrame();
    // The expression of the value record behind one of the links above, null without a record.
    static const uint32_t* ValueStream(const int32_t& link);
    // The context the emission in progress evaluates the values against (empty outside one).
    S_EVAL_CONTEXT EmissionContext() const
    {
        const auto* st = reinterpret_cast<const S_EMISSION_STATE*>(static_cast<uintptr_t>(nEmission));
        return st ? st->context : S_EVAL_CONTEXT{};
    }

private:
    float Value(int32_t S_PARTICLE_EMITTER::*link);
};
static_assert(sizeof(S_PARTICLE_EMITTER) == 0x90, "emitter record with its run-time words");

// Checks an emitter at image + offset: its group (and everything the group holds), a rate
// record, the optional parameter records and volumes inside the image. Returns its size, 0 to
// refuse.
// contextSize: the size of the context record the emitter's owner hands it (its value streams
// may read no further into it; the unknown context when the owner is not known).
// depth: how many emitting groups lead to this emitter (their nesting is limited).
// spans: where the records it reaches (its group with everything the group holds, its value
// records and volumes) join the caller's, who checks that they lie apart; without them the
// emitter and those records are checked to lie apart here.
uint32_t ValidateParticleEmitter(const uint8_t* image, uint32_t imageSize, uint32_t offset,
                                 uint32_t contextSize = kEvalUnknownContext, uint32_t depth = 0,
                                 CRecordSpans* spans = nullptr);

} // namespace qel2
