#pragma once
// Particle groups: records of a particle-system image that own particles of one shape in slabs
// of the particle block pool, age, animate, move and kill them, and register their quads with
// the display list. The group's kind selects one row of the operation table: the quad kinds
// 0-2 here, the emitting kind 3 in ParticleGroup_Emitter.cpp and the trail kinds 4-6 in
// ParticleGroup_Trail.cpp.
#include "Client/3D_Engine/Effect/EffectRef.h"
#include "Client/3D_Engine/Math/VectorTypes.h"

#include <cstdint>
#include <cstring>

namespace qel2 {

class CEffectCamera;
class CEffectContainer;
class CParticleBlockPool;
class CRecordSpans;
class IEffectEngine;
class IMemoryAllocator;
struct S_ATTACH_FRAME;
struct S_EFFECT_VALUE;
struct S_EVAL_BOUNDS;
struct S_FRAME_SEQUENCER;
struct S_MOTION_INTEGRATOR;
struct S_PARTICLE_EMITTER;
struct S_PARTICLE_EVENT;
struct S_PARTICLE_SLAB;
struct S_PREPARED_SETUP;
struct S_PROPERTY_ANIMATOR;

enum EParticleGroupKind : int32_t {
    PG_QUAD, PG_ROTATED_QUAD, PG_AXIS_QUAD, PG_EMITTER, PG_TRAIL, PG_LINE_TRAIL, PG_RIBBON, kParticleGroupKindCount
};

constexpr uint32_t kGroupFlagPrepared = 0x10;
constexpr uint32_t kGroupFlagEnabled = 0x20;
constexpr uint32_t kGroupFlagPoolBlocks = 0x40;
constexpr uint32_t kGroupFlagGrowFromAllocator = 0x80;
constexpr uint32_t kGroupFlagGrowFromPool = 0x100;

constexpr uint32_t kLifeDiesOfAge = 1u << 0;
constexpr uint32_t kLifeDiesTransparent = 1u << 1;
constexpr uint32_t kLifeDiesCulled = 1u << 3;
constexpr uint32_t kLifeOrphanPurge = 1u << 4;
constexpr uint32_t kLifeEndOfEmission = 1u << 5;

constexpr int32_t kPropertyEntryCount = 52;
constexpr uint32_t kParticleGroupSize = 320;
// Headers of the emitting kind and the trail kinds, which continue (or rearrange) the above.
constexpr uint32_t kEmitterGroupSize = 344;
constexpr uint32_t kTrailGroupSize = 340;

// Particle state bits (16-bit word at particle offset 6).
constexpr uint16_t kParticleActive = 1u << 0;
constexpr uint16_t kParticleFlag1 = 1u << 1;
constexpr uint16_t kParticleAlive = 1u << 2;

// Fixed particle offsets of the quad kinds.
constexpr uint32_t kParticleItem = 16;
// Item opcodes a quad particle may carry: billboards (kinds 0 and 1), or framed quads (kind 2).
constexpr uint32_t kLastBillboardOpcode = 1;
constexpr uint32_t kLastQuadOpcode = 3;
constexpr uint32_t kParticleTextureIndex = 28;
constexpr uint32_t kParticleColour = 32;
constexpr uint32_t kParticleWidth = 36;
constexpr uint32_t kParticleHeight = 40;
constexpr uint32_t kParticleRect = 48;
constexpr uint32_t kQuadPosition = 64;
constexpr uint32_t kQuadFrameState = 80;
constexpr uint32_t kAxisQuadFirstAxis = 64;
constexpr uint32_t kAxisQuadSecondAxis = 80;
constexpr uint32_t kAxisQuadPosition = 112;
constexpr uint32_t kAxisQuadFrameState = 128;

struct S_PARTICLE_GROUP {
    int32_t nHeader;                        // +0   not read
    int32_t nKind;                          // +4   0..6
    uint32_t nFlags;                        // +8
    uint32_t nBlockA;                       // +12
    uint32_t nBlockB;                       // +16  a x b particles per block
    int32_t nTemplate;                      // +20  link to the particle template
    int32_t nImage;                         // +24  link to the particle-system image
    int32_t nProgram;                       // +28  link to the program block
    int32_t anEntries[kPropertyEntryCount]; // +32  particle field offsets, -1 none
    int32_t nSeedEntry;                     // +240 seed field offset, -1 none
    int32_t anReserved[3];                  // +244
    // Run time (cleared on image copy): links to the pool's root, the first slab and the slab
    // being visited, a spare word, and the activation arguments.
    int32_t nPool;                          // +256
    int32_t nFirstBlock;                    // +260
    int32_t nIterator;                      // +264
    int32_t nRunTime;                       // +268
    uint32_t nActivation1;                  // +272 motion callback id (0 = none)
    uint32_t nActivation2;                  // +276
    int32_t nTemplateSplit;                 // +280 template reads: offsets up to this one in place
    int32_t nTemplateShift;                 // +284 ... beyond it, this many bytes earlier
    int32_t nSequencer;                     // +288 link to the frame sequencer
    int32_t nIntegrator;                    // +292 link to the motion integrator, 0 none
    int32_t nAnimatorCount;                 // +296
    int32_t nAnimatorTable;                 // +300 link to a table of links to animators
    uint32_t nLifeFlags;                    // +304
    int32_t nListCount;                     // +308 visited at Reset only, without effect
    int32_t nList;                          // +312
    int32_t nEvent;                         // +316 link to the event object, 0 none
    // The emitting kind keeps its integrator, animators, life flags and event at +288..+304
    // instead; the accessors below read each kind's own words.

    int32_t Entry(int32_t n) const { return n >= 0 && n < kPropertyEntryCount ? anEntries[n] : -1; }
    uint8_t* Template() { return RefGet<uint8_t>(nTemplate); }
    const uint8_t* Program();
    // The emitting kind keeps other words where the sequencer link lies.
    const S_FRAME_SEQUENCER* Sequencer()
    {
        return nKind == PG_EMITTER ? nullptr : RefGet<const S_FRAME_SEQUENCER>(nSequencer);
    }
    S_MOTION_INTEGRATOR* Integrator();
    S_PARTICLE_EVENT* Event();
    S_PROPERTY_ANIMATOR* Animator(int32_t i);
    int32_t AnimatorCount() const;
    uint32_t LifeFlags() const;
    // The effect's intensity: the fade factor of the particle-system image the group links to,
    // 1 without one.
    float Intensity() const;
    // The memory of the element that owns the image the group links to, which links its
    // animators and streams follow may reach; null without an image link or an owner.
    const S_EVAL_BOUNDS* MemoryBounds() const;
    int32_t* Word(uint32_t offset) { return reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(this) + offset); }
    const int32_t* Word(uint32_t offset) const
    {
        return reinterpret_cast<const int32_t*>(reinterpret_cast<const uint8_t*>(this) + offset);
    }
    // The particle stride: the template's first word.
    uint32_t RecordSize() const
    {
        const uint8_t* t = TemplateBytes();
        uint32_t size = 0;
        if (t)
            std::memcpy(&size, t, 4);
        return size;
    }
    const uint8_t* TemplateBytes() const { return RefGet<const uint8_t>(nTemplate); }
    // The template offset of the particle field at o.
    uint32_t TemplateOffset(uint32_t o) const
    {
        return int64_t(o) <= nTemplateSplit ? o : uint32_t(int64_t(o) - nTemplateShift);
    }
    S_PARTICLE_SLAB* FirstBlock() { return RefGet<S_PARTICLE_SLAB>(nFirstBlock); }
};
static_assert(sizeof(S_PARTICLE_GROUP) == kParticleGroupSize, "quad group header is 320 bytes");

// Operation 7 of an emitting group's command: the value's address names this pair, whose code
// and value go on to the group's own emitters, child groups or field objects. Built by game
// code, never read from data.
struct S_EFFECT_COMMAND_PAIR {
    uint32_t nCode;
    S_EFFECT_VALUE* pValue;
};

// Draw-callback ids of the trail builders (the renderer's callback items name them).
constexpr uint32_t kTrailDrawCallback = 13;
constexpr uint32_t kLineTrailDrawCallback = 14;
constexpr uint32_t kRibbonDrawCallback = 15;

// A motion callback the game installs on a group by id (activation argument 1).
using ParticleMotionCallback = void (*)(S_PARTICLE_GROUP* group, uint8_t* particle, float dt);
constexpr uint32_t kParticleMotionCallbackCount = 8;
// Id 0 is "none"; ids outside 1..7 are ignored.
void SetParticleMotionCallback(uint32_t id, ParticleMotionCallback callback);
ParticleMotionCallback GetParticleMotionCallback(uint32_t id);

// Each operation of the group's kind row.
namespace ParticleGroup {

// Offset of the fade factor in a particle-system image.
constexpr uint32_t kImageFadeFactor = 52;

// Checks the group at image + offset with everything it reaches: a known kind, a template
// whose size covers the kind's fixed fields, offset-table entries that fit the record, the
// program, integrator, animators, sequencer and event; the emitting kind's spawners, emitters,
// child groups and fields; the trail kinds' ring. The particle record keeps its layout rule
// (ParticleGroup_Validate.cpp): nothing the run writes touches a word it follows as a link, and
// the records the group reaches share no bytes. Returns the header's size, 0 to refuse.
// With spans, the group's header and every record it reaches join them instead, for the caller
// to check with the records it reaches besides (a particle-system image checks all of its own).
uint32_t Validate(const uint8_t* image, uint32_t imageSize, uint32_t offset, CRecordSpans* spans = nullptr);
// Clears the run-time words of a group just copied with its image, and those of the records it
// owns (event frame attachments).
void ClearRunTime(S_PARTICLE_GROUP* group);

bool Prepare(S_PARTICLE_GROUP* group, IMemoryAllocator* allocator, CParticleBlockPool* pool);
void Reset(S_PARTICLE_GROUP* group, const CEffectContainer* attachment);
void Release(S_PARTICLE_GROUP* group);
// UpdateAll when enabled, then the last empty block is trimmed.
void Update(S_PARTICLE_GROUP* group, float dt, bool full, const CEffectContainer* attachment);
void UpdateAll(S_PARTICLE_GROUP* group, float dt, bool full, const CEffectContainer* attachment);
void UpdateParticle(S_PARTICLE_GROUP* group, uint8_t* particle, float dt);
void UpdateEvents(S_PARTICLE_GROUP* group, float dt, const CEffectContainer* attachment);
void Draw(S_PARTICLE_GROUP* group, IEffectEngine* engine, const CEffectCamera* camera);
void Command(S_PARTICLE_GROUP* group, uint32_t code, S_EFFECT_VALUE* value, const CEffectContainer* attachment);
void PurgeOrphans(S_PARTICLE_GROUP* group);
void SetActivation(S_PARTICLE_GROUP* group, uint32_t a, uint32_t b);
void ApplyActivation(S_PARTICLE_GROUP* group);
void RunRelease(S_PARTICLE_GROUP* group, uint8_t* particle);
void ActivateParticle(S_PARTICLE_GROUP* group, uint8_t* particle);
bool IsAlive(S_PARTICLE_GROUP* group);
uint32_t VerticesPerParticle(const S_PARTICLE_GROUP* group);
uint8_t* GetParticleColour(S_PARTICLE_GROUP* group, uint8_t* particle);
S_PARTICLE_EVENT* GetEventObject(S_PARTICLE_GROUP* group);
// Returns the particle to the block being visited (after dropping its source link's count).
void Kill(S_PARTICLE_GROUP* group, uint8_t* particle);
// Takes a particle, runs the setup program and gives it its first update of dt. Null when the
// group had no particle to give (refused set) or the particle died in that update.
// setup, when given and prepared for this group and emitter, stands for the group's program.
uint8_t* EmitParticle(S_PARTICLE_GROUP* group, S_PARTICLE_EMITTER* emitter, const S_MATRIX44& m,
                      const S_VECTOR4& p, S_ATTACH_FRAME* source, float dt, bool* refused = nullptr,
                      const S_PREPARED_SETUP* setup = nullptr);

// Live particles in visiting order (for owners and tests); returns how many exist.
uint32_t LiveParticles(S_PARTICLE_GROUP* group, uint8_t** out, uint32_t max);
uint32_t BlockCount(S_PARTICLE_GROUP* group);
uint32_t LiveCount(S_PARTICLE_GROUP* group);

} // namespace ParticleGroup

} // namespace qel2
