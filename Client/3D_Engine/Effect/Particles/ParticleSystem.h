#pragma once
// The particle-system image: one block of effect data, copied whole from an element record,
// holding four lists (generators, emitters, particle groups, field objects) and the fade-out
// state. Every link inside it is self-relative, so the copy is used in place.
#include <cstdint>

namespace qel2 {

class CEffect;
class CEffectContainer;
struct S_EVAL_BOUNDS;
struct S_PARTICLE_EMITTER;
struct S_PARTICLE_GENERATOR;
struct S_PARTICLE_GROUP;
struct S_VECTOR_FIELD;

constexpr uint32_t kParticleSystemHeaderSize = 72;
// Most objects one list may hold.
constexpr uint32_t kParticleSystemMaxObjects = 256;
// Most pre-warm steps an image may ask for (each is a whole update of the image).
constexpr int32_t kParticleSystemMaxPrewarm = 10000;

// Fade modes: none (Stop does nothing), linear, anything else decaying.
constexpr uint16_t kFadeNone = 0;
constexpr uint16_t kFadeLinear = 1;

struct S_PARTICLE_SYSTEM {
    uint32_t nSize;             // +0  image size, this word included
    uint32_t nReady;            // +4  1 after the first reset
    uint32_t nGeneratorCount;   // +8
    uint32_t nEmitterCount;     // +12
    uint32_t nGroupCount;       // +16
    uint32_t nFieldCount;       // +20
    int32_t nGeneratorTable;    // +24 link to one link per generator
    int32_t nEmitterTable;      // +28
    int32_t nGroupTable;        // +32
    int32_t nFieldTable;        // +36
    uint16_t nStopping;         // +40 1 while the fade-out runs
    uint16_t nFadeMode;         // +42
    float fFadeDuration;        // +44 seconds
    float fFadeTime;            // +48
    float fFadeFactor;          // +52 1 after reset, falls to 0 during the fade-out
    // +56 run time: the owning element. The word at +60 is cleared by reset and takes a full
    // pointer's high half.
    uint64_t nOwner;            // +56
    int32_t nPrewarmCount;      // +64
    float fPrewarmStep;         // +68

    S_PARTICLE_GENERATOR* Generator(uint32_t i);
    S_PARTICLE_EMITTER* Emitter(uint32_t i);
    S_PARTICLE_GROUP* Group(uint32_t i);
    S_VECTOR_FIELD* Field(uint32_t i);
    CEffect* Owner() const;
    void SetOwner(CEffect* owner);
};
static_assert(sizeof(S_PARTICLE_SYSTEM) == kParticleSystemHeaderSize, "image header is 72 bytes");

// The image functions the owning element runs.
namespace ParticleSystem {

// Clears the run-time words of an image just copied from its file (owner, frames, slabs).
void ClearRunTime(S_PARTICLE_SYSTEM* image);
void Reset(S_PARTICLE_SYSTEM* image);
// One frame: fade, generator frames, field objects, groups, then emission. Every object reaches
// the memory bounds of the owning element (ParticleSystemBounds) for the links it follows.
void Update(S_PARTICLE_SYSTEM* image, float dt);
bool IsAlive(S_PARTICLE_SYSTEM* image);
// Starts the fade-out when the fade mode allows it.
void Stop(S_PARTICLE_SYSTEM* image);

} // namespace ParticleSystem

// The container of the element that owns the image at `image`, or null.
const CEffectContainer* ParticleSystemAttachment(const uint8_t* image);
// The memory the particle effect that owns the image keeps (the image and its particle block
// pool): the only memory links read from run-time data may reach. Null while no particle effect
// owns the image, so that such links are refused.
const S_EVAL_BOUNDS* ParticleSystemBounds(const S_PARTICLE_SYSTEM* image);

// Checks a whole image of `size` bytes at `image` (the element record's bytes after the common
// header): header, tables and every object in them with all they reach, each with the context
// its caller hands it; top-level objects may not overlap each other or the header and tables.
// Returns the image size, 0 to refuse.
uint32_t ValidateParticleSystem(const uint8_t* image, uint32_t size);

} // namespace qel2
