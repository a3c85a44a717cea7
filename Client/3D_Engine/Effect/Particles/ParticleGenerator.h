#pragma once
// Particle generators: the records of a particle-system image that decide how many particles
// its emitters make each update and where. A generator keeps a rate and ten free values that
// its emitters' parameter streams read, carries the fraction of a particle from one emission to
// the next, samples its emission volume for each particle and turns the point into a spawn frame
// for every emitter it feeds. Its attachment frame follows the owning element's container.
#include "AttachFrame.h"

#include "Client/3D_Engine/Math/VectorTypes.h"

#include <cstdint>

namespace qel2 {

class CEffectContainer;
class CRecordSpans;
struct S_EFFECT_VALUE;
struct S_EMITTER_VOLUME;
struct S_PARTICLE_BURST;
struct S_PARTICLE_EMITTER;
struct S_PROPERTY_ANIMATOR;

constexpr uint32_t kParticleGeneratorSize = 400;

// Flags word.
constexpr uint32_t kGeneratorRateModeMask = 0x07;
constexpr uint32_t kGeneratorRatePerSecond = 1;
constexpr uint32_t kGeneratorRatePerMeasure = 2;
constexpr uint32_t kGeneratorFlagReset = 0x08;
constexpr uint32_t kGeneratorFlagEmitting = 0x10;
constexpr uint32_t kGeneratorFlagFades = 0x20;
constexpr uint32_t kGeneratorFlagSpread = 0x40;
constexpr uint32_t kGeneratorFlagVolumeAxes = 0x80;
constexpr uint32_t kGeneratorFlagAgeByStep = 0x100;

// Offsets inside the record.
constexpr uint32_t kGeneratorRate = 92;
constexpr uint32_t kGeneratorFrame = 144;
// The frame's inverse (world to emission space) and velocity matrix.
constexpr uint32_t kGeneratorEmissionMatrix = kGeneratorFrame + 80;
constexpr uint32_t kGeneratorDerivative = kGeneratorFrame + 144;

// Most particles one Emit hands out: a larger, infinite or NaN count is clamped.
constexpr uint32_t kMaxGeneratorEmission = 65535;

struct S_PARTICLE_GENERATOR {
    uint32_t nSize;             // +0   400 in the default record
    uint32_t nFlags;            // +4
    float fTimeEmitted;         // +8   advances only while emitting
    float afValues[10];         // +12  current values (ids 5, 4, 6, 3, 7, 8, 9, 10, 11, 12 in order)
    float afInitial[10];        // +52  initial values, same order (ids 22, 21, 23, 20, 24 .. 29)
    float fRate;                // +92  id 2
    float fInitialRate;         // +96  id 19
    float fCarry;               // +100 fraction left over from the last emission
    uint32_t nEmitterCount;     // +104
    uint32_t nAnimatorCount;    // +108
    int32_t nVolume;            // +112 link to the emission volume
    int32_t nPristineVolume;    // +116 link to a pristine copy of the volume, 0 none
    int32_t nEmitterTable;      // +120 link to nEmitterCount links to emitters
    int32_t nUnused124;         // +124
    int32_t nAnimatorTable;     // +128 link to nAnimatorCount links to animators of this record
    int32_t nImage;             // +132 link to the particle-system image, 0 none
    int32_t anUnused136[2];     // +136
    S_ATTACH_FRAME frame;       // +144 emission frame: matrix, inverse (+80), velocity (+144)
    int32_t anTail[4];          // +384

    S_EMITTER_VOLUME* Volume();
    S_PARTICLE_EMITTER* Emitter(uint32_t i);
    S_PROPERTY_ANIMATOR* Animator(uint32_t i);
    // The image's owning element's container, or null (no image link or no owner yet).
    const CEffectContainer* Attachment();

    static void InitDefault(S_PARTICLE_GENERATOR* record);
    static void Reset(S_PARTICLE_GENERATOR* g);
    static void PreUpdate(S_PARTICLE_GENERATOR* g, float dt);
    static void Update(S_PARTICLE_GENERATOR* g, float dt);
    // Returns how many particles the emitters took.
    static uint32_t Emit(S_PARTICLE_GENERATOR* g, float count, float step);
    static uint32_t Burst(S_PARTICLE_GENERATOR* g, const S_PARTICLE_BURST& burst);
    static bool IsAlive(S_PARTICLE_GENERATOR* g);
    // Operations 0 (emitting), 1 (reset), 2 (the volume's position: the argument addresses four
    // floats), 3 (its placement matrix: 64 bytes), 4 (emit a count: the argument's 32 bits are a
    // float), 5 (burst: the argument addresses a burst record), 6 (set a value: the argument
    // addresses a value record). A null address does nothing.
    static void Command(S_PARTICLE_GENERATOR* g, uint32_t operation, uintptr_t argument);
    static void SetValue(S_PARTICLE_GENERATOR* g, S_EFFECT_VALUE* value);
    static void SetVolumePosition(S_PARTICLE_GENERATOR* g, const S_VECTOR4& position);
    static void SetVolumePlacement(S_PARTICLE_GENERATOR* g, const S_MATRIX44& placement);
    // Clears the run-time words of a record copied with its image.
    static void ClearRunTime(S_PARTICLE_GENERATOR* g);
};
static_assert(sizeof(S_PARTICLE_GENERATOR) == kParticleGeneratorSize, "generator record is 400 bytes");

// The image offset of value id 3 .. 12 (current) and 20 .. 29 (initial); 0 for other ids.
uint32_t GeneratorValueOffset(uint32_t id);

// Checks a generator at image + offset: its size, volume (and a pristine copy of the same kind
// and size), its animators against the record, its frame, and that every emitter it links lies
// in the image's emitter list (emitterOffsets, emitterCount) and reads no further into its
// context than the generator's record. Returns the record's size, 0 to refuse. With spans, the
// records it reaches through links (volumes, tables, animators, emitters with their groups) join
// them for the caller to check (CRecordSpans); without, they are checked to lie apart here.
uint32_t ValidateParticleGenerator(const uint8_t* image, uint32_t imageSize, uint32_t offset,
                                   const uint32_t* emitterOffsets, uint32_t emitterCount,
                                   CRecordSpans* spans = nullptr);

} // namespace qel2
