/*
 * Runs a heap inside one buffer supplied by the caller: an array of free-list heads, then blocks
 * lying end to end, each a header and its payload. A block's size is negative while in use and
 * zero or more while free; links are 32-bit offsets, with kNoBlock for none. Free blocks hang in
 * buckets by size, and m_nTopHint marks the highest bucket that may hold one. Allocation takes a
 * block from there and splits off the remainder, while Free merges free neighbours. After a failed
 * Init allocations return null. CSafeMemoryAllocator forwards to such a heap under the system
 * object's lock.
 */
#include "Client/3D_Engine/MemoryAllocator.h"

#include "Client/3D_Engine/Device/DX9System.h"

#include <algorithm>
#include <cstring>

namespace qel2 {

// Clears the size bytes asked for, not what the allocator may have rounded up to.
void* IMemoryAllocator::AllocAlignedZeroed(uint32_t size, uint32_t alignment)
{
    void* p = AllocAligned(size, alignment);
    if (p)
        std::memset(p, 0, size);
    return p;
}

void* IMemoryAllocator::AllocZeroed(uint32_t size)
{
    void* p = Alloc(size);
    if (p)
        std::memset(p, 0, size);
    return p;
}

// ---------------------------------------------------------------------------------------------
// CMemoryAllocator

bool CMemoryAllocator::Init(void* buffer, uint32_t size, uint32_t alignShift, uint32_t minClassShift,
                            int32_t bucketCount)
{
    // Set again only after the checks have passed, so a refused Init leaves the heap turned off
    // even if an earlier one had succeeded.
    m_pBuffer = nullptr;
    // The engine passes 4, 4 and 16; anything that cannot describe a heap is refused.
    if (!buffer || bucketCount <= 0 || bucketCount > 64 || alignShift < 2 || alignShift > 16)
        return false;
    const uint32_t a = 1u << alignShift;
    // The 16-byte header is rounded up to the alignment so that payloads stay aligned: a shift of
    // 4 gives a = 16 and h = 16, a shift of 5 gives 32 and 32.
    const uint32_t h = (16u + a - 1) & ~(a - 1);
    const uintptr_t begin = reinterpret_cast<uintptr_t>(buffer);
    const uintptr_t end = begin + size;
    const uintptr_t buckets = 4u * static_cast<uint32_t>(bucketCount);
    // The heads take four bytes each: a buffer at 0x1000 with 16 buckets starts its heap at
    // 0x1040.
    uintptr_t heapStart = (begin + buckets + a - 1) & ~static_cast<uintptr_t>(a - 1);
    if (end < begin || heapStart >= end)
        return false;
    const uintptr_t capacity = (end - heapStart) & ~static_cast<uintptr_t>(a - 1);
    // The lower limit leaves room for a header and one unit of payload. The upper one keeps sizes
    // within a positive int32_t, whose sign marks use.
    if (capacity < h + a || capacity > 0x7FFFFFF0u)
        return false;

    m_nAlignShift = alignShift;
    m_nHeaderSize = h;
    m_nClassShift = std::max(alignShift, minClassShift);
    m_nBucketCount = bucketCount;
    m_pBuckets = static_cast<uint32_t*>(buffer);
    m_pHeapStart = reinterpret_cast<uint8_t*>(heapStart);
    m_nCapacity = static_cast<uint32_t>(capacity);
    m_pHeapEnd = m_pHeapStart + m_nCapacity;
    m_pBuffer = static_cast<uint8_t*>(buffer);
    FreeAll();
    return true;
}

// Rebuilds the heap as one free block, so pointers handed out earlier are no longer valid.
void CMemoryAllocator::FreeAll()
{
    if (!m_pBuffer)
        return;
    for (int32_t i = 0; i < m_nBucketCount; ++i)
        m_pBuckets[i] = kNoBlock;
    S_BLOCK_HEADER* b = BlockAt(0);
    b->nPrevBlock = kNoBlock;
    b->nSize = static_cast<int32_t>(m_nCapacity - m_nHeaderSize);
    b->nPrevFree = kNoBlock;
    b->nNextFree = kNoBlock;
    m_nTopHint = 0;
    Push(b);
    m_nTopHint = BucketOf(b->nSize);
}

// Takes the size of a free block. With a class shift of 4 and 16 buckets, 16 to 31 bytes go to
// bucket 0, 100 bytes to bucket 5 and anything from 256 up to bucket 15. A higher bucket holds
// only larger blocks than a lower one.
int32_t CMemoryAllocator::BucketOf(int32_t size) const
{
    int32_t c = size >> m_nClassShift;
    c = std::max(c, 1);
    c = std::min(c, m_nBucketCount);
    return c - 1;
}

// Gives the payload size of the block, which can exceed the size requested.
uint32_t CMemoryAllocator::UsedSizeOf(const void* p) const
{
    const auto* b = reinterpret_cast<const S_BLOCK_HEADER*>(static_cast<const uint8_t*>(p) - m_nHeaderSize);
    return static_cast<uint32_t>(b->nSize < 0 ? -b->nSize : b->nSize);
}

// Steps to the neighbour in memory, not in a free list; null after the last block.
CMemoryAllocator::S_BLOCK_HEADER* CMemoryAllocator::NextOf(S_BLOCK_HEADER* b) const
{
    uint8_t* n = PayloadOf(b) + (b->nSize < 0 ? -b->nSize : b->nSize);
    return n < m_pHeapEnd ? reinterpret_cast<S_BLOCK_HEADER*>(n) : nullptr;
}

// The bucket is worked out from nSize, so this has to run before the size or its sign changes.
void CMemoryAllocator::Unlink(S_BLOCK_HEADER* b)
{
    const int32_t bucket = BucketOf(b->nSize);
    if (b->nPrevFree != kNoBlock)
        BlockAt(b->nPrevFree)->nNextFree = b->nNextFree;
    else
        m_pBuckets[bucket] = b->nNextFree;
    if (b->nNextFree != kNoBlock)
        BlockAt(b->nNextFree)->nPrevFree = b->nPrevFree;
    b->nPrevFree = kNoBlock;
    b->nNextFree = kNoBlock;
}

// Needs the final, non-negative size in place. It leaves m_nTopHint alone: split remainders are
// smaller than the block they came from, and FreeAll and Free raise the hint themselves.
void CMemoryAllocator::Push(S_BLOCK_HEADER* b)
{
    const int32_t bucket = BucketOf(b->nSize);
    const uint32_t off = OffsetOf(b);
    b->nPrevFree = kNoBlock;
    b->nNextFree = m_pBuckets[bucket];
    if (b->nNextFree != kNoBlock)
        BlockAt(b->nNextFree)->nPrevFree = off;
    m_pBuckets[bucket] = off;
}

// Relies on no bucket above the hint holding a block. The hint sinks past empty buckets and rests
// at 0 when the heap is full.
bool CMemoryAllocator::FindTopBucket()
{
    while (m_pBuckets[m_nTopHint] == kNoBlock) {
        if (--m_nTopHint < 0) {
            m_nTopHint = 0;
            return false;
        }
    }
    return true;
}

// Hands out the first r bytes of the used block b; a remainder larger than a header becomes a
// new free block. b must already be out of its bucket list.
void CMemoryAllocator::SplitTail(S_BLOCK_HEADER* b, uint32_t r)
{
    const int32_t size = b->nSize;
    // With 16-byte headers, taking 32 from a block of 112 leaves a free block of 64. A block of 48
    // would leave nothing beyond a header, so it is handed out whole.
    if (static_cast<uint32_t>(size) > r + m_nHeaderSize) {
        auto* n = reinterpret_cast<S_BLOCK_HEADER*>(PayloadOf(b) + r);
        n->nPrevBlock = OffsetOf(b);
        n->nSize = static_cast<int32_t>(static_cast<uint32_t>(size) - r - m_nHeaderSize);
        n->nPrevFree = kNoBlock;
        n->nNextFree = kNoBlock;
        // The block behind must point back at the new header, or Free would later merge it with
        // the wrong neighbour.
        if (S_BLOCK_HEADER* after = NextOf(n))
            after->nPrevBlock = OffsetOf(n);
        b->nSize = -static_cast<int32_t>(r);
        Push(n);
    } else {
        b->nSize = -size;
    }
}

void* CMemoryAllocator::Alloc(uint32_t size)
{
    if (!m_pBuffer)
        return nullptr;
    const uint32_t a = GetAlignment();
    // Checked before rounding, which could otherwise wrap to a small number.
    if (size > m_nCapacity)
        return nullptr;
    uint32_t r = (size + a - 1) & ~(a - 1);
    // A used block needs a size other than 0, because 0 cannot carry the minus sign and would read
    // as free.
    if (r == 0)
        r = a;
    if (!FindTopBucket())
        return nullptr;
    // First fit in the top bucket is enough: lower buckets hold smaller blocks, so a request that
    // fails here would fail there too.
    for (uint32_t off = m_pBuckets[m_nTopHint]; off != kNoBlock; off = BlockAt(off)->nNextFree) {
        S_BLOCK_HEADER* b = BlockAt(off);
        if (static_cast<uint32_t>(b->nSize) >= r) {
            Unlink(b);
            SplitTail(b, r);
            return PayloadOf(b);
        }
    }
    return nullptr;
}

void* CMemoryAllocator::AllocAligned(uint32_t size, uint32_t alignment)
{
    if (!m_pBuffer)
        return nullptr;
    const uint32_t a = GetAlignment();
    // Payloads already have the heap's alignment. This also takes an alignment of 0, which the
    // division below could not.
    if (alignment <= a)
        return Alloc(size);
    if (size > m_nCapacity)
        return nullptr;
    uint32_t r = (size + a - 1) & ~(a - 1);
    if (r == 0)
        r = a;
    if (!FindTopBucket())
        return nullptr;
    const uint32_t h = m_nHeaderSize;
    for (uint32_t off = m_pBuckets[m_nTopHint]; off != kNoBlock; off = BlockAt(off)->nNextFree) {
        S_BLOCK_HEADER* b = BlockAt(off);
        const uint32_t bsize = static_cast<uint32_t>(b->nSize);
        if (bsize < r)
            continue;
        const uintptr_t payload = reinterpret_cast<uintptr_t>(PayloadOf(b));
        // Rounds the address itself, not the offset, and by division, so the alignment need not be
        // a power of two.
        const uintptr_t aligned = (payload + alignment - 1) / alignment * alignment;
        const uintptr_t pad = aligned - payload;
        // The first test keeps bsize - pad from wrapping in the second.
        if (pad > bsize || static_cast<uintptr_t>(r) + h > bsize - pad)
            continue;
        if (pad != 0) {
            // A non-zero pad is a multiple of A and so at least H with A = 16; a smaller one
            // cannot hold the new header and the block is not usable for this request.
            if (pad < h)
                continue;
            // The new header sits right below the aligned address. For a payload at 0x1010 and
            // alignment 64, the aligned address is 0x1040 and pad is 48: the header goes to 0x1030
            // and the front block keeps 32 bytes.
            auto* n = reinterpret_cast<S_BLOCK_HEADER*>(aligned - h);
            n->nPrevBlock = off;
            n->nSize = static_cast<int32_t>(bsize - pad);
            n->nPrevFree = kNoBlock;
            n->nNextFree = kNoBlock;
            if (S_BLOCK_HEADER* after = NextOf(n))
                after->nPrevBlock = OffsetOf(n);
            Unlink(b);
            // This may be 0 when pad equals h; the empty block stays in the chain as free until a
            // neighbour's Free absorbs it.
            b->nSize = static_cast<int32_t>(pad - h);
            Push(b);
            // n was never in a free list, which is the state SplitTail asks for.
            SplitTail(n, r);
            return PayloadOf(n);
        }
        Unlink(b);
        SplitTail(b, r);
        return PayloadOf(b);
    }
    return nullptr;
}

// p must be a payload pointer from this heap, as the header is read directly below it. Merging
// both ways keeps two free blocks from lying side by side.
void CMemoryAllocator::Free(void* p)
{
    if (!m_pBuffer || !p)
        return;
    auto* b = reinterpret_cast<S_BLOCK_HEADER*>(static_cast<uint8_t*>(p) - m_nHeaderSize);
    S_BLOCK_HEADER* next = NextOf(b);
    if (b->nPrevBlock != kNoBlock && BlockAt(b->nPrevBlock)->nSize >= 0) {
        S_BLOCK_HEADER* prev = BlockAt(b->nPrevBlock);
        Unlink(prev);
        // The freed block's header becomes payload as well: 64 free bytes, a 16-byte header and 32
        // freed bytes make 112.
        prev->nSize += static_cast<int32_t>(m_nHeaderSize) + (b->nSize < 0 ? -b->nSize : b->nSize);
        if (next)
            next->nPrevBlock = OffsetOf(prev);
        b = prev;
    } else if (b->nSize < 0) {
        b->nSize = -b->nSize;
    }
    if (next && next->nSize >= 0) {
        // Unlinked while its own size still names its bucket; its header is then absorbed, and the
        // block behind must point back at b.
        Unlink(next);
        b->nSize += next->nSize + static_cast<int32_t>(m_nHeaderSize);
        if (S_BLOCK_HEADER* after = NextOf(b))
            after->nPrevBlock = OffsetOf(b);
    }
    Push(b);
    // A merged block can land above the hint, where FindTopBucket would not look.
    const int32_t bucket = BucketOf(b->nSize);
    if (bucket > m_nTopHint)
        m_nTopHint = bucket;
}

void* CMemoryAllocator::Realloc(void* p, uint32_t size)
{
    if (!m_pBuffer)
        return nullptr;
    if (!p)
        return Alloc(size);
    const uint32_t used = UsedSizeOf(p);
    // Blocks are not shrunk: a smaller size, 0 included, returns p unchanged.
    if (used >= size)
        return p;
    void* n = Alloc(size);
    if (n)
        std::memcpy(n, p, used);
    // p is released even when no new block was found, so unlike with the C library's realloc, a
    // null result also ends the old block.
    Free(p);
    return n;
}

void* CMemoryAllocator::ReallocAligned(void* p, uint32_t size, uint32_t alignment)
{
    if (!m_pBuffer)
        return nullptr;
    if (!p)
        return AllocAligned(size, alignment);
    const uint32_t used = UsedSizeOf(p);
    // An alignment of 0 skips the remainder test and so always moves the block.
    if (alignment != 0 && reinterpret_cast<uintptr_t>(p) % alignment == 0 && used >= size)
        return p;
    void* n = AllocAligned(size, alignment);
    // A misaligned block can be larger than the new size, so the copy is limited to the smaller of
    // the two.
    if (n)
        std::memcpy(n, p, std::min(used, size));
    Free(p);
    return n;
}

uint32_t CMemoryAllocator::GetLargestFreeBlock()
{
    if (!m_pBuffer)
        return 0;
    // The first bucket found from the top holds the largest block, but sizes within it can differ,
    // so its list is walked.
    for (int32_t i = m_nTopHint; i >= 0; --i) {
        if (m_pBuckets[i] == kNoBlock)
            continue;
        uint32_t best = 0;
        for (uint32_t off = m_pBuckets[i]; off != kNoBlock; off = BlockAt(off)->nNextFree)
            best = std::max(best, static_cast<uint32_t>(BlockAt(off)->nSize));
        return best;
    }
    return 0;
}

uint32_t CMemoryAllocator::GetUsedSize()
{
    if (!m_pBuffer)
        return 0;
    uint32_t sum = 0;
    // Walks the blocks in memory order, so the cost grows with their number; headers are not
    // counted.
    for (S_BLOCK_HEADER* b = BlockAt(0); b; b = NextOf(b))
        if (b->nSize < 0)
            sum += static_cast<uint32_t>(-b->nSize);
    return sum;
}

uint32_t CMemoryAllocator::GetCapacity()
{
    return m_pBuffer ? m_nCapacity : 0;
}

int32_t CMemoryAllocator::CountAllocations()
{
    // Tells a heap that is not set up from one without allocations, which gives 0.
    if (!m_pBuffer)
        return -1;
    int32_t n = 0;
    for (S_BLOCK_HEADER* b = BlockAt(0); b; b = NextOf(b))
        if (b->nSize < 0)
            ++n;
    return n;
}

// ---------------------------------------------------------------------------------------------
// CSafeMemoryAllocator

namespace {

// Holds the system's allocator lock for the life of the object; when there is no system object, it
// takes no lock.
class CAllocatorLockScope {
public:
    CAllocatorLockScope() : m_pSystem(CDX9System::GetInstance())
    {
        if (m_pSystem)
            m_pSystem->EnterAllocatorLock();
    }
    ~CAllocatorLockScope()
    {
        if (m_pSystem)
            m_pSystem->LeaveAllocatorLock();
    }

private:
    // Kept from the constructor, so the object that was entered is the one that is left.
    CDX9System* m_pSystem;
};

} // namespace

bool CSafeMemoryAllocator::Init(void* buffer, uint32_t size, uint32_t alignShift, uint32_t minClassShift,
                                int32_t bucketCount)
{
    CAllocatorLockScope lock;
    return m_Heap.Init(buffer, size, alignShift, minClassShift, bucketCount);
}

void CSafeMemoryAllocator::Reset()
{
    CAllocatorLockScope lock;
    m_Heap.Reset();
}

void CSafeMemoryAllocator::FreeAll()
{
    CAllocatorLockScope lock;
    m_Heap.FreeAll();
}

// The result is computed before the scope object is destroyed, so the whole walk happens under the
// lock.
uint32_t CSafeMemoryAllocator::GetLargestFreeBlock()
{
    CAllocatorLockScope lock;
    return m_Heap.GetLargestFreeBlock();
}

uint32_t CSafeMemoryAllocator::GetUsedSize()
{
    CAllocatorLockScope lock;
    return m_Heap.GetUsedSize();
}

uint32_t CSafeMemoryAllocator::GetCapacity()
{
    CAllocatorLockScope lock;
    return m_Heap.GetCapacity();
}

void* CSafeMemoryAllocator::AllocAligned(uint32_t size, uint32_t alignment)
{
    CAllocatorLockScope lock;
    return m_Heap.AllocAligned(size, alignment);
}

void* CSafeMemoryAllocator::Alloc(uint32_t size)
{
    CAllocatorLockScope lock;
    return m_Heap.Alloc(size);
}

void* CSafeMemoryAllocator::ReallocAligned(void* p, uint32_t size, uint32_t alignment)
{
    CAllocatorLockScope lock;
    return m_Heap.ReallocAligned(p, size, alignment);
}

// Works on m_Heap directly, so allocating, copying and freeing form one locked step.
void* CSafeMemoryAllocator::Realloc(void* p, uint32_t size)
{
    CAllocatorLockScope lock;
    return m_Heap.Realloc(p, size);
}

void CSafeMemoryAllocator::Free(void* p)
{
    CAllocatorLockScope lock;
    m_Heap.Free(p);
}

int32_t CSafeMemoryAllocator::CountAllocations()
{
    CAllocatorLockScope lock;
    return m_Heap.CountAllocations();
}

} // namespace qel2
