#pragma once
// The engine's allocators: the interface, the bucketed heap inside a caller's buffer, and the
// locked wrapper that every engine pool uses.
#include <cstddef>
#include <cstdint>

namespace qel2 {

class IMemoryAllocator {
public:
    virtual ~IMemoryAllocator() = default;
    virtual uint32_t GetLargestFreeBlock() = 0;
    virtual uint32_t GetUsedSize() = 0;
    virtual uint32_t GetCapacity() = 0;
    virtual void* AllocAligned(uint32_t size, uint32_t alignment) = 0;
    virtual void* Alloc(uint32_t size) = 0;
    // Zero the size the caller asked for, not the rounded size.
    virtual void* AllocAlignedZeroed(uint32_t size, uint32_t alignment);
    virtual void* AllocZeroed(uint32_t size);
    virtual void* ReallocAligned(void* p, uint32_t size, uint32_t alignment) = 0;
    virtual void* Realloc(void* p, uint32_t size) = 0;
    virtual void Free(void* p) = 0;
    virtual int32_t CountAllocations() = 0;
};

// A heap inside a caller-given buffer; it owns nothing. Blocks lie end to end, each a header of
// H bytes and its payload. On 64-bit builds a pointer does not fit a header word, so the links
// are kept as 32-bit offsets from the heap start (kNoBlock for none); H stays 16.
class CMemoryAllocator : public IMemoryAllocator {
public:
    static constexpr uint32_t kNoBlock = 0xFFFFFFFFu;

    struct S_BLOCK_HEADER {
        uint32_t nPrevBlock; // +0  block that ends where this one begins
        int32_t nSize;       // +4  payload bytes; negated while used
        uint32_t nPrevFree;  // +8  bucket list links (free blocks only)
        uint32_t nNextFree;  // +12
    };
    static_assert(sizeof(S_BLOCK_HEADER) == 16, "block header is four 32-bit words");

    CMemoryAllocator() = default;
    CMemoryAllocator(const CMemoryAllocator&) = delete;
    CMemoryAllocator& operator=(const CMemoryAllocator&) = delete;

    // False (and not initialised) when the buffer cannot hold the buckets and one block.
    bool Init(void* buffer, uint32_t size, uint32_t alignShift, uint32_t minClassShift, int32_t bucketCount);
    void FreeAll();
    void Reset() { m_pBuffer = nullptr; }
    bool IsInitialised() const { return m_pBuffer != nullptr; }

    uint32_t GetLargestFreeBlock() override;
    uint32_t GetUsedSize() override;
    uint32_t GetCapacity() override;
    void* AllocAligned(uint32_t size, uint32_t alignment) override;
    void* Alloc(uint32_t size) override;
    void* ReallocAligned(void* p, uint32_t size, uint32_t alignment) override;
    void* Realloc(void* p, uint32_t size) override;
    void Free(void* p) override;
    int32_t CountAllocations() override;

    uint32_t GetHeaderSize() const { return m_nHeaderSize; }
    uint32_t GetAlignment() const { return 1u << m_nAlignShift; }
    int32_t GetTopHint() const { return m_nTopHint; }
    // Bucket of a free block of the given payload size.
    int32_t BucketOf(int32_t size) const;
    // Payload size of the block that holds p (positive); p must be a live payload pointer.
    uint32_t UsedSizeOf(const void* p) const;

private:
    S_BLOCK_HEADER* BlockAt(uint32_t off) const { return reinterpret_cast<S_BLOCK_HEADER*>(m_pHeapStart + off); }
    uint32_t OffsetOf(const S_BLOCK_HEADER* b) const
    {
        return static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(b) - m_pHeapStart);
    }
    uint8_t* PayloadOf(S_BLOCK_HEADER* b) const { return reinterpret_cast<uint8_t*>(b) + m_nHeaderSize; }
    S_BLOCK_HEADER* NextOf(S_BLOCK_HEADER* b) const;
    void Unlink(S_BLOCK_HEADER* b);
    void Push(S_BLOCK_HEADER* b);
    bool FindTopBucket();
    void SplitTail(S_BLOCK_HEADER* b, uint32_t r);

    uint32_t m_nAlignShift = 0;
    uint32_t m_nCapacity = 0;
    uint32_t m_nHeaderSize = 0;
    uint8_t* m_pBuffer = nullptr;
    uint8_t* m_pHeapStart = nullptr;
    uint8_t* m_pHeapEnd = nullptr;
    uint32_t* m_pBuckets = nullptr;
    uint32_t m_nClassShift = 0;
    int32_t m_nBucketCount = 0;
    int32_t m_nTopHint = 0;
};

// Every call runs under the engine system's allocator lock. Without a system (tests of the
// heap alone) the calls run unlocked.
class CSafeMemoryAllocator : public IMemoryAllocator {
public:
    bool Init(void* buffer, uint32_t size, uint32_t alignShift, uint32_t minClassShift, int32_t bucketCount);
    void Reset();
    void FreeAll();
    bool IsInitialised() const { return m_Heap.IsInitialised(); }

    uint32_t GetLargestFreeBlock() override;
    uint32_t GetUsedSize() override;
    uint32_t GetCapacity() override;
    void* AllocAligned(uint32_t size, uint32_t alignment) override;
    void* Alloc(uint32_t size) override;
    void* ReallocAligned(void* p, uint32_t size, uint32_t alignment) override;
    void* Realloc(void* p, uint32_t size) override;
    void Free(void* p) override;
    int32_t CountAllocations() override;

    CMemoryAllocator& Inner() { return m_Heap; }

private:
    CMemoryAllocator m_Heap;
};

// Settings every engine pool uses.
constexpr uint32_t kPoolAlignShift = 4;
constexpr uint32_t kPoolMinClassShift = 4;
constexpr int32_t kPoolBucketCount = 16;

// The game's engine block and the pools carved from it.
constexpr uint32_t kEngineBlockSize = 120u * 1048576u;
constexpr uint32_t kDevicePoolSize = 20u * 1048576u;
constexpr uint32_t kScenePoolSize = 30u * 1048576u;
constexpr uint32_t kEffectPoolSize = 8u * 1048576u;
constexpr uint32_t kEffectSmallPoolSize = 2u * 1048576u;
constexpr uint32_t kEffectBufferSize = 8u * 1048576u;
constexpr uint32_t kSoundPoolSize = 30u * 1048576u;

} // namespace qel2
