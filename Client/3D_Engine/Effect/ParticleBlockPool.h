#pragma once
// The particle block pool: a power-of-two buddy heap behind a small header (its lock and the
// allocator it came from), slabs of equally sized particle records carved from its blocks, and
// private one-slab pools for nodes that do not share it. The records keep their widths on every
// build: links are 4-byte self-relative references (EffectRef.h).
#include "Client/3D_Engine/Effect/EffectRef.h"

#include <windows.h>

#include <cstdint>

namespace qel2 {

class IMemoryAllocator;

struct S_BUDDY_BLOCK {
    uint8_t nOrder;   // +0 the block spans 2^order bytes
    uint8_t nSplits;  // +1 buddies split off; its own piece spans 2^(order - splits)
    uint16_t nFlags;  // +2 kBlockRoot, kBlockInUse, kBlockPrivate
    uint32_t nSize;   // +4 2^order, or a private root's exact slab size
};
static_assert(sizeof(S_BUDDY_BLOCK) == 8, "block header is 8 bytes");

constexpr uint16_t kBlockRoot = 1u << 0;
constexpr uint16_t kBlockInUse = 1u << 1;
constexpr uint16_t kBlockPrivate = 1u << 2;

struct S_PARTICLE_SLAB {
    S_BUDDY_BLOCK block;  // +0
    uint16_t nCapacity;   // +8
    uint16_t nLiveCount;  // +10
    int32_t nNode;        // +12 owning node
    int32_t nPrev;        // +16 previous slab of the node's chain
    int32_t nNext;        // +20 next slab
    int32_t nFreeHead;    // +24
    int32_t nLiveHead;    // +28
};
static_assert(sizeof(S_PARTICLE_SLAB) == 32, "slab header is 32 bytes");

// The pool's part of every particle record.
struct S_PARTICLE_LINKS {
    uint32_t nWord0;  // +0 template word 0 (the stride)
    uint32_t nWord1;  // +4 template word 1; bits 16-31 the particle state
    int32_t nPrev;    // +8
    int32_t nNext;    // +12
};
static_assert(sizeof(S_PARTICLE_LINKS) == 16, "the pool's part of a particle is 16 bytes");

constexpr uint32_t kParticleTaken = 7;
constexpr uint32_t kParticleFree = 0;
constexpr uint32_t kSlabHeaderBytes = 32;
constexpr uint32_t kMinBlockOrder = 10;
// Pools and private slabs stay below 2^30 bytes, so every block size fits its word and every
// link inside a pool fits a reference.
constexpr uint32_t kMaxBlockOrder = 30;
constexpr uint32_t kMaxSlabCapacity = 0xFFFF;

struct S_PARTICLE_POOL_HEADER {
    CRITICAL_SECTION lock;
    IMemoryAllocator* pAllocator;
    uint32_t nLockFlag;  // 1: the lock is initialised and used
};
// The header takes a multiple of 32 bytes before the root block (32 on 32-bit builds).
constexpr uint32_t kPoolHeaderBytes = (sizeof(S_PARTICLE_POOL_HEADER) + 31u) & ~31u;

// Smallest order of at least 10 whose block holds bytes; 0 when that passes kMaxBlockOrder.
uint32_t BlockOrderFor(uint64_t bytes);

S_BUDDY_BLOCK* CreateParticlePool(IMemoryAllocator* allocator, uint32_t bytes);
void DestroyParticlePool(S_BUDDY_BLOCK* block);
S_PARTICLE_POOL_HEADER* FindPoolHeader(S_BUDDY_BLOCK* block);
void EnterPoolLock(S_BUDDY_BLOCK* block);
void LeavePoolLock(S_BUDDY_BLOCK* block);
// Takes no lock: callers hold the pool lock around it for a shared pool.
S_BUDDY_BLOCK* AllocateBuddyBlock(S_BUDDY_BLOCK* block, uint32_t order);
void FreeBuddyBlock(S_BUDDY_BLOCK* block);

// The slab functions take the node's particle template, whose first word is the particle
// stride (at least the pool's 16 bytes).
S_PARTICLE_SLAB* CreatePrivateSlab(IMemoryAllocator* allocator, void* node, const uint8_t* particleTemplate,
                                   uint32_t count);
// False when the stride is below 16, no particle fits, or the node is out of reference reach.
bool InitSlab(S_PARTICLE_SLAB* slab, void* node, const uint8_t* particleTemplate);
void ResetSlabs(S_PARTICLE_SLAB* slab);
uint8_t* TakeParticle(S_PARTICLE_SLAB* slab, S_PARTICLE_SLAB** outSlab);
void FreeParticle(S_PARTICLE_SLAB* slab, uint8_t* particle);
void FreeSlabChain(S_PARTICLE_SLAB* slab);
// Appends next after slab in a chain; false when they lie beyond reference reach.
bool LinkSlabs(S_PARTICLE_SLAB* slab, S_PARTICLE_SLAB* next);
uint32_t ParticleState(const uint8_t* particle);

// Elements receive the shared pool as an opaque handle over its root block.
class CParticleBlockPool;
inline CParticleBlockPool* ToParticlePoolHandle(S_BUDDY_BLOCK* root)
{
    return reinterpret_cast<CParticleBlockPool*>(root);
}
inline S_BUDDY_BLOCK* FromParticlePoolHandle(CParticleBlockPool* pool)
{
    return reinterpret_cast<S_BUDDY_BLOCK*>(pool);
}

} // namespace qel2
