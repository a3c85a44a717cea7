/*
 * Splits one power-of-two heap into blocks and runs the particle slabs that lie in them. A block's
 * header sits at its start; a split leaves the block its lower half and gives the upper half a
 * header of its own, so blocks are found by offset alone. InitSlab turns a block into a slab,
 * after which TakeParticle and FreeParticle move records between the slab's free and live lists.
 * Both lists use the same two link fields, so a particle is on one of them at a time.
 * AllocateBuddyBlock expects the caller to hold the pool lock, while FreeBuddyBlock enters it
 * itself.
 */
#include "Client/3D_Engine/Effect/ParticleBlockPool.h"

#include "Client/3D_Engine/MemoryAllocator.h"

#include <cstring>

namespace qel2 {

namespace {

uint8_t* Bytes(void* p)
{
    return static_cast<uint8_t*>(p);
}

S_BUDDY_BLOCK* BlockAt(S_BUDDY_BLOCK* base, uint64_t offset)
{
    return reinterpret_cast<S_BUDDY_BLOCK*>(Bytes(base) + offset);
}

S_PARTICLE_LINKS* Links(uint8_t* particle)
{
    return reinterpret_cast<S_PARTICLE_LINKS*>(particle);
}

uint32_t StrideOf(const uint8_t* particleTemplate)
{
    uint32_t stride;
    std::memcpy(&stride, particleTemplate, 4);
    return stride;
}

void SetState(uint8_t* particle, uint32_t state)
{
    // The low 16 bits of the word come from the template and must survive each state change.
    S_PARTICLE_LINKS* l = Links(particle);
    l->nWord1 = (l->nWord1 & 0xFFFFu) | (state << 16);
}

// Free list of every particle in address order, links only.
void BuildFreeList(S_PARTICLE_SLAB* slab, uint32_t stride)
{
    // Particles start right behind the slab header, stride bytes apart. Live particles are
    // forgotten as well, since the whole capacity goes back on the free list.
    uint8_t* first = Bytes(slab) + kSlabHeaderBytes;
    for (uint32_t i = 0; i < slab->nCapacity; ++i) {
        uint8_t* p = first + uint64_t(i) * stride;
        RefSet(Links(p)->nPrev, i ? p - stride : nullptr);
        RefSet(Links(p)->nNext, i + 1 < slab->nCapacity ? p + stride : nullptr);
    }
    RefSet(slab->nFreeHead, slab->nCapacity ? first : nullptr);
    slab->nLiveHead = 0;
    slab->nLiveCount = 0;
}

void FreeWholePool(S_PARTICLE_POOL_HEADER* header)
{
    IMemoryAllocator* allocator = header->pAllocator;
    // The flag says whether the critical section was ever initialised; private pools leave it 0
    // and must not delete it.
    if (header->nLockFlag)
        DeleteCriticalSection(&header->lock);
    header->nLockFlag = 0;
    allocator->Free(header);
}

} // namespace

uint32_t BlockOrderFor(uint64_t bytes)
{
    // 1024 bytes or fewer give order 10 and 1025 give 11. Valid orders start at 10, which leaves 0
    // free to mean failure.
    uint32_t order = kMinBlockOrder;
    while ((uint64_t(1) << order) < bytes) {
        if (++order > kMaxBlockOrder)
            return 0;
    }
    return order;
}

S_BUDDY_BLOCK* CreateParticlePool(IMemoryAllocator* allocator, uint32_t bytes)
{
    // The size is rounded up, so a request for 5000 bytes makes a root block of 8192 (order 13).
    // The pool header is allocated on top of that and takes nothing from the block.
    const uint32_t order = BlockOrderFor(bytes);
    if (!allocator || order == 0)
        return nullptr;
    void* mem = allocator->Alloc((1u << order) + kPoolHeaderBytes);
    if (!mem)
        return nullptr;
    auto* header = static_cast<S_PARTICLE_POOL_HEADER*>(mem);
    InitializeCriticalSection(&header->lock);
    header->pAllocator = allocator;
    header->nLockFlag = 1;
    S_BUDDY_BLOCK* root = reinterpret_cast<S_BUDDY_BLOCK*>(Bytes(mem) + kPoolHeaderBytes);
    *root = {static_cast<uint8_t>(order), 0, kBlockRoot, 1u << order};
    return root;
}

S_PARTICLE_POOL_HEADER* FindPoolHeader(S_BUDDY_BLOCK* block)
{
    // A buddy of order n was split off at 2^n bytes from the start of its parent, so stepping back
    // by its own size lands on the parent's header. Repeating this reaches the root, which has the
    // pool header just before it.
    while (!(block->nFlags & kBlockRoot))
        block = reinterpret_cast<S_BUDDY_BLOCK*>(Bytes(block) - (uint64_t(1) << block->nOrder));
    return reinterpret_cast<S_PARTICLE_POOL_HEADER*>(Bytes(block) - kPoolHeaderBytes);
}

void DestroyParticlePool(S_BUDDY_BLOCK* block)
{
    if (block)
        FreeWholePool(FindPoolHeader(block));
}

void EnterPoolLock(S_BUDDY_BLOCK* block)
{
    S_PARTICLE_POOL_HEADER* header = FindPoolHeader(block);
    if (header->nLockFlag)
        EnterCriticalSection(&header->lock);
}

void LeavePoolLock(S_BUDDY_BLOCK* block)
{
    S_PARTICLE_POOL_HEADER* header = FindPoolHeader(block);
    if (header->nLockFlag)
        LeaveCriticalSection(&header->lock);
}

S_BUDDY_BLOCK* AllocateBuddyBlock(S_BUDDY_BLOCK* x, uint32_t order)
{
    const uint32_t b = x->nOrder;
    uint32_t s = x->nSplits;
    // A private slab is allocated to its particles' size, not its order's: it is never split, as
    // the buddies' headers would be written past its end.
    if (b < order || (x->nFlags & kBlockPrivate))
        return nullptr;
    // need is the number of halvings that bring this block's own piece down to the wanted order.
    // In a root of order 12, a request for order 10 needs 2: buddies are split off at 2048 (order
    // 11) and 1024 (order 10), and the piece at 0 is returned. The next such request finds that
    // piece in use and gets the buddy at 1024.
    uint32_t need = b - order;
    const bool inUse = (x->nFlags & kBlockInUse) != 0;
    if (s == need && !inUse) {
        x->nFlags |= kBlockInUse;
        return x;
    }
    // A piece in use cannot be split further, so only the buddies that already exist are searched.
    // With no splits this leaves nothing to search and the result is null.
    if (s < need && inUse)
        need = s;
    if (s < need) {
        // The block's own piece is free and larger than asked: split buddies off it.
        while (s < need) {
            ++s;
            *BlockAt(x, uint64_t(1) << (b - s)) = {static_cast<uint8_t>(b - s), 0, 0, 1u << (b - s)};
        }
        x->nSplits = static_cast<uint8_t>(s);
        x->nFlags |= kBlockInUse;
        return x;
    }
    // The smallest eligible buddies first.
    for (uint32_t j = need; j >= 1; --j) {
        // Buddy j has order b - j, so for j up to need it is large enough. Each buddy may have
        // been split itself, hence the recursion.
        if (S_BUDDY_BLOCK* found = AllocateBuddyBlock(BlockAt(x, uint64_t(1) << (b - j)), order))
            return found;
    }
    return nullptr;
}

void FreeBuddyBlock(S_BUDDY_BLOCK* x)
{
    if (!x)
        return;
    S_PARTICLE_POOL_HEADER* header = FindPoolHeader(x);
    if (header->nLockFlag)
        EnterCriticalSection(&header->lock);
    // Clearing the flag does not yet make the block whole: buddies split off it may still be in
    // use, and then it stays split until they are freed.
    x->nFlags &= ~kBlockInUse;
    // Take back the free buddies split off last.
    while (x->nSplits) {
        // Only the last buddy borders the block's own piece, so buddies are taken back in reverse
        // order of splitting and the first one that is split or in use ends it.
        const S_BUDDY_BLOCK* buddy = BlockAt(x, uint64_t(1) << (x->nOrder - x->nSplits));
        if (buddy->nSplits || (buddy->nFlags & kBlockInUse))
            break;
        --x->nSplits;
    }
    if (x->nSplits == 0 && !(x->nFlags & kBlockRoot)) {
        // Merge into parents whose last buddy this is.
        S_BUDDY_BLOCK* p = reinterpret_cast<S_BUDDY_BLOCK*>(Bytes(x) - (uint64_t(1) << x->nOrder));
        // The order test holds only when x is the buddy the parent split off last, the one next to
        // the parent's own piece. An earlier buddy stays a free block until the later ones have
        // been taken back.
        while (p->nOrder == x->nOrder + p->nSplits && !(p->nFlags & kBlockInUse)) {
            --p->nSplits;
            while (p->nSplits) {
                const S_BUDDY_BLOCK* next = BlockAt(p, uint64_t(1) << (p->nOrder - p->nSplits));
                if (next->nSplits || (next->nFlags & kBlockInUse))
                    break;
                --p->nSplits;
            }
            if (p->nSplits || (p->nFlags & kBlockRoot))
                break;
            // The parent is whole again and is itself a buddy, so the same test moves up one
            // level.
            x = p;
            p = reinterpret_cast<S_BUDDY_BLOCK*>(Bytes(p) - (uint64_t(1) << p->nOrder));
        }
    } else if (x->nFlags & kBlockPrivate) {
        // A private pool lives as long as its one slab.
        FreeWholePool(header);
        // No lock is left held here, because CreatePrivateSlab sets the lock flag to 0.
        return;
    }
    if (header->nLockFlag)
        LeaveCriticalSection(&header->lock);
}

bool InitSlab(S_PARTICLE_SLAB* slab, void* node, const uint8_t* particleTemplate)
{
    const uint32_t stride = StrideOf(particleTemplate);
    if (stride < sizeof(S_PARTICLE_LINKS))
        return false;
    // The block header must be filled in before this call. A shared block of 4096 bytes with 2
    // splits has a piece of 1024, which at a stride of 48 holds (1024 - 32) / 48 = 20 particles. A
    // private slab has no splits, so its exact size counts.
    const uint32_t piece = slab->block.nSize >> slab->block.nSplits;
    if (piece <= kSlabHeaderBytes)
        return false;
    uint32_t capacity = (piece - kSlabHeaderBytes) / stride;
    if (capacity > kMaxSlabCapacity)
        capacity = kMaxSlabCapacity;
    if (capacity == 0 || !RefSet(slab->nNode, node))
        return false;
    slab->nCapacity = static_cast<uint16_t>(capacity);
    slab->nPrev = 0;
    slab->nNext = 0;
    uint32_t word1;
    std::memcpy(&word1, particleTemplate + 4, 4);
    uint8_t* first = Bytes(slab) + kSlabHeaderBytes;
    for (uint32_t i = 0; i < capacity; ++i) {
        S_PARTICLE_LINKS* l = Links(first + uint64_t(i) * stride);
        // ResetSlabs reads the stride back from this word, so it must stay intact in the first
        // particle.
        l->nWord0 = stride;
        l->nWord1 = word1;
    }
    BuildFreeList(slab, stride);
    return true;
}

S_PARTICLE_SLAB* CreatePrivateSlab(IMemoryAllocator* allocator, void* node, const uint8_t* particleTemplate,
                                   uint32_t count)
{
    const uint32_t stride = StrideOf(particleTemplate);
    if (!allocator || stride < sizeof(S_PARTICLE_LINKS) || count == 0)
        return nullptr;
    // Computed in 64 bits so that a large count times stride cannot wrap before BlockOrderFor
    // checks the limit.
    const uint64_t slabBytes = uint64_t(count) * stride + kSlabHeaderBytes;
    const uint32_t order = BlockOrderFor(slabBytes);
    if (order == 0)
        return nullptr;
    // Only the exact size is allocated, not the rounded order: 100 particles of 48 bytes take 4832
    // bytes plus the pool header, although the order is 13 (8192).
    void* mem = allocator->Alloc(static_cast<uint32_t>(slabBytes + kPoolHeaderBytes));
    if (!mem)
        return nullptr;
    auto* header = static_cast<S_PARTICLE_POOL_HEADER*>(mem);
    header->pAllocator = allocator;
    header->nLockFlag = 0;
    auto* slab = reinterpret_cast<S_PARTICLE_SLAB*>(Bytes(mem) + kPoolHeaderBytes);
    slab->block = {static_cast<uint8_t>(order), 0, static_cast<uint16_t>(kBlockRoot | kBlockInUse | kBlockPrivate),
                   static_cast<uint32_t>(slabBytes)};
    if (!InitSlab(slab, node, particleTemplate)) {
        FreeWholePool(header);
        return nullptr;
    }
    return slab;
}

void ResetSlabs(S_PARTICLE_SLAB* slab)
{
    for (; slab; slab = RefGet<S_PARTICLE_SLAB>(slab->nNext)) {
        uint32_t stride = slab->nCapacity ? Links(Bytes(slab) + kSlabHeaderBytes)->nWord0 : 0;
        BuildFreeList(slab, stride);
    }
}

uint8_t* TakeParticle(S_PARTICLE_SLAB* slab, S_PARTICLE_SLAB** outSlab)
{
    // Full slabs are skipped and the search runs forward only, so callers pass the first slab of
    // the chain to have all of it considered.
    for (; slab; slab = RefGet<S_PARTICLE_SLAB>(slab->nNext)) {
        uint8_t* p = RefGet<uint8_t>(slab->nFreeHead);
        if (!p)
            continue;
        S_PARTICLE_LINKS* l = Links(p);
        // Read before the particle joins the live list, which reuses the same link field.
        uint8_t* nextFree = RefGet<uint8_t>(l->nNext);
        RefSet(slab->nFreeHead, nextFree);
        if (nextFree)
            Links(nextFree)->nPrev = 0;
        uint8_t* head = RefGet<uint8_t>(slab->nLiveHead);
        if (head) {
            RefSet(l->nPrev, RefGet<uint8_t>(Links(head)->nPrev));
            RefSet(Links(head)->nPrev, p);
        } else {
            l->nPrev = 0;
        }
        RefSet(l->nNext, head);
        RefSet(slab->nLiveHead, p);
        SetState(p, kParticleTaken);
        ++slab->nLiveCount;
        // The particle holds no reference to its slab, and FreeParticle needs the slab it came
        // from.
        if (outSlab)
            *outSlab = slab;
        return p;
    }
    return nullptr;
}

void FreeParticle(S_PARTICLE_SLAB* slab, uint8_t* particle)
{
    // The particle must be live and belong to this slab, or the lists and the live count go wrong.
    // Its next link is overwritten below, so a loop over live particles has to read the next one
    // before freeing.
    S_PARTICLE_LINKS* l = Links(particle);
    SetState(particle, kParticleFree);
    uint8_t* prev = RefGet<uint8_t>(l->nPrev);
    uint8_t* next = RefGet<uint8_t>(l->nNext);
    if (RefGet<uint8_t>(slab->nLiveHead) == particle)
        RefSet(slab->nLiveHead, next);
    if (prev)
        RefSet(Links(prev)->nNext, next);
    if (next)
        RefSet(Links(next)->nPrev, prev);
    l->nPrev = 0;
    uint8_t* freeHead = RefGet<uint8_t>(slab->nFreeHead);
    RefSet(l->nNext, freeHead);
    if (freeHead)
        RefSet(Links(freeHead)->nPrev, particle);
    RefSet(slab->nFreeHead, particle);
    --slab->nLiveCount;
}

bool LinkSlabs(S_PARTICLE_SLAB* slab, S_PARTICLE_SLAB* next)
{
    if (!RefSet(slab->nNext, next))
        return false;
    // Either both directions are linked or the forward link is cleared again. Any earlier
    // successor of slab is dropped, so slab should be the end of its chain.
    if (next && !RefSet(next->nPrev, slab)) {
        slab->nNext = 0;
        return false;
    }
    return true;
}

void FreeSlabChain(S_PARTICLE_SLAB* slab)
{
    while (slab) {
        // Both neighbours are read first, as freeing a private slab returns its memory. Slabs
        // ahead of the starting one stay linked and allocated.
        S_PARTICLE_SLAB* next = RefGet<S_PARTICLE_SLAB>(slab->nNext);
        S_PARTICLE_SLAB* prev = RefGet<S_PARTICLE_SLAB>(slab->nPrev);
        if (prev)
            RefSet(prev->nNext, next);
        if (next)
            RefSet(next->nPrev, prev);
        slab->nPrev = 0;
        slab->nNext = 0;
        FreeBuddyBlock(&slab->block);
        slab = next;
    }
}

uint32_t ParticleState(const uint8_t* particle)
{
    uint32_t word1;
    std::memcpy(&word1, particle + 4, 4);
    return word1 >> 16;
}

} // namespace qel2
