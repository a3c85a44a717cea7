#pragma once
// Private to the particle group's aspect files: the layouts of the emitting and trail kinds, the
// live-particle walk, and the operations each kind file provides to the common dispatch.
#include "ParticleGroup.h"
#include "ParticleMath.h"

#include "Client/3D_Engine/Effect/EffectRef.h"
#include "Client/3D_Engine/Effect/ParticleBlockPool.h"

#include <cstdint>

namespace qel2 {

class CEffectRenderer;
class CRecordSpans;
struct S_EFFECT_PRIMITIVE;

// Emitting kind: header words after the common header.
constexpr uint32_t kEgIntegrator = 288;
constexpr uint32_t kEgAnimatorCount = 292;
constexpr uint32_t kEgAnimatorTable = 296;
constexpr uint32_t kEgLifeFlags = 300;
constexpr uint32_t kEgEvent = 304;
constexpr uint32_t kEgSpawnerCount = 312;
constexpr uint32_t kEgEmitterCount = 316;
constexpr uint32_t kEgChildCount = 320;
constexpr uint32_t kEgFieldCount = 324;
constexpr uint32_t kEgSpawners = 328;
constexpr uint32_t kEgEmitters = 332;
constexpr uint32_t kEgChildren = 336;
constexpr uint32_t kEgFields = 340;

// Emitting particle: its frame block (224 bytes of an attachment frame: the words up to the
// cached attachments), age, life and spawner states {start rate, rate, carry}.
constexpr uint32_t kEpFrame = 80;
constexpr uint32_t kEpFrameBytes = 224;
constexpr uint32_t kEpAge = 304;
constexpr uint32_t kEpLife = 308;
constexpr uint32_t kEpStateCount = 312;
constexpr uint32_t kEpStates = 316;
constexpr uint32_t kEpStateSize = 12;
constexpr uint32_t kEpMinRecord = kEpStates;
// Emitter state words of a frame block.
constexpr int32_t kEmitterAlive = 6;
constexpr int32_t kEmitterDead = 7;

// Spawner record.
constexpr uint32_t kSpFlags = 4;
constexpr uint32_t kSpTargetCount = 8;
constexpr uint32_t kSpStateIndex = 12;
constexpr uint32_t kSpSampler = 16;
constexpr uint32_t kSpTargets = 20;
constexpr uint32_t kSpGroup = 28;
constexpr uint32_t kSpawnerSize = 36;
constexpr uint32_t kSpawnRateMode = 7;
constexpr uint32_t kSpawnBound = 0x08;
constexpr uint32_t kSpawnIntensity = 0x20;
constexpr uint32_t kSpawnSpread = 0x40;
constexpr uint32_t kSpawnOwnMatrix = 0x80;
constexpr uint32_t kSpawnAged = 0x100;

// Lists of the emitting kind hold at most this many records, and emitting groups nest at most
// this deep (a group that reaches itself is refused).
constexpr int32_t kEmitterListMax = 16;
constexpr uint32_t kEmitterNestingMax = 3;

// Trail kinds: header fields after the common header.
constexpr uint32_t kTrailFlags = 320;
constexpr uint32_t kTrailCount = 322;
constexpr uint32_t kTrailInterval = 324;
constexpr uint32_t kTrailFade = 328;
constexpr uint32_t kTrailSmoothing = 332;
constexpr uint32_t kTrailSequencer = 336;
constexpr uint8_t kTrailHeadQuad = 1u << 0;
constexpr uint8_t kTrailIntensity = 1u << 1;
// The ring's sample indexes are bytes.
constexpr uint32_t kTrailMaxSamples = 256;

// Fixed particle offsets of a trail kind.
struct STrailLayout {
    uint32_t newest, oldest, frameStart, frameIndex, colour, baseAlpha, position, width, side, sequencer, life, age;
    uint32_t velocity[2], acceleration[2];
    uint32_t first, sampleSize, base;
    int edges;
};
const STrailLayout& TrailLayout(int32_t kind);

namespace ParticleGroup {

inline uint16_t& StateOf(uint8_t* p) { return At<uint16_t>(p, 6); }
inline S_PARTICLE_SLAB* NextSlab(S_PARTICLE_SLAB* s) { return RefGet<S_PARTICLE_SLAB>(s->nNext); }

// Every live particle, block by block; the block iterator follows so that Kill finds the block.
// A block's live list visits at most its capacity of particles: a list that runs in a circle
// (links that something overwrote) ends there instead of looping for ever.
template <class F> void ForEachLive(S_PARTICLE_GROUP* g, F f)
{
    for (S_PARTICLE_SLAB* s = g->FirstBlock(); s; s = NextSlab(s)) {
        RefSet(g->nIterator, s);
        uint32_t left = s->nCapacity;
        for (uint8_t* p = RefGet<uint8_t>(s->nLiveHead); p && left; --left) {
            uint8_t* next = RefGet<uint8_t>(reinterpret_cast<S_PARTICLE_LINKS*>(p)->nNext);
            f(p);
            p = next;
        }
    }
}

// Kills the particle when its emitting particle died: with orphan purge it dies, otherwise it
// lives on without its link. True when it died.
bool PurgeIfOrphan(S_PARTICLE_GROUP* g, uint8_t* p);
// The common parts of Reset and Prepare, for the kind files.
void CommonReset(S_PARTICLE_GROUP* g, const CEffectContainer* attachment);
bool CommonPrepare(S_PARTICLE_GROUP* g, IMemoryAllocator* allocator, CParticleBlockPool* pool);
void CommonRelease(S_PARTICLE_GROUP* g);
bool AnyLive(S_PARTICLE_GROUP* g);
void ApplyAnimators(S_PARTICLE_GROUP* g, uint8_t* p, float dt);

// Validation that follows child groups and targets no deeper than kEmitterNestingMax. The group's
// header and every record it reaches join spans; the caller checks that they lie apart.
uint32_t ValidateNested(const uint8_t* image, uint32_t imageSize, uint32_t offset, uint32_t depth, CRecordSpans& spans);

// The emitting kind (ParticleGroup_Emitter.cpp).
namespace Emitting {
void UpdateParticle(S_PARTICLE_GROUP* g, uint8_t* p, float dt);
void UpdateAll(S_PARTICLE_GROUP* g, float dt, bool full, const CEffectContainer* attachment);
void Draw(S_PARTICLE_GROUP* g, IEffectEngine* engine, const CEffectCamera* camera);
void Command(S_PARTICLE_GROUP* g, uint32_t code, S_EFFECT_VALUE* value, const CEffectContainer* attachment);
void Reset(S_PARTICLE_GROUP* g, const CEffectContainer* attachment);
bool Prepare(S_PARTICLE_GROUP* g, IMemoryAllocator* allocator, CParticleBlockPool* pool);
void Release(S_PARTICLE_GROUP* g);
void PurgeOrphans(S_PARTICLE_GROUP* g);
void RunRelease(S_PARTICLE_GROUP* g, uint8_t* p);
bool IsAlive(S_PARTICLE_GROUP* g);
void UpdateEvents(S_PARTICLE_GROUP* g, float dt, const CEffectContainer* attachment);
void ClearRunTime(S_PARTICLE_GROUP* g);
// Adds the records it reaches (spawners, samplers, target and own emitters with their groups,
// child groups, field objects, their tables) to spans.
uint32_t Validate(const uint8_t* image, uint32_t imageSize, uint32_t offset, uint32_t record, uint32_t depth,
                  CRecordSpans& spans);
} // namespace Emitting

// The trail kinds (ParticleGroup_Trail.cpp).
namespace Trail {
void UpdateParticle(S_PARTICLE_GROUP* g, uint8_t* p, float dt);
void Draw(S_PARTICLE_GROUP* g, IEffectEngine* engine, const CEffectCamera* camera);
void Reset(S_PARTICLE_GROUP* g);
uint32_t VerticesPerParticle(const S_PARTICLE_GROUP* g);
// Adds the second frame sequencer to spans.
uint32_t Validate(const uint8_t* image, uint32_t imageSize, uint32_t offset, uint32_t record, CRecordSpans& spans);
} // namespace Trail

} // namespace ParticleGroup

} // namespace qel2
