#pragma once
// The one scratch stack every cloth and ponytail solver of the process shares. A solver pushes
// its per-step blocks (normals, palette matrices, forces and contacts, motion records, chains,
// tridiagonal rows) and pops them in reverse order before it returns, so the block only has to
// be as large as the largest single object's need, which each object reserves once when it is
// built. Cloth sets attach through a user record; the block goes when the last set detaches.
//
// Growth allocates the new block before the old one is freed, so a failed growth keeps the old
// block and fails the reservation. A push that would pass the block's end answers null (and
// asserts in debug builds): the caller then leaves its step unsimulated. The process-wide
// record is never cleaned up at exit: the engine heap that owns the block may already be gone.
#include <atomic>
#include <cstdint>

namespace qel2 {

class IMemoryAllocator;

struct S_CLOTH_WORK_BUFFER {
    IMemoryAllocator* allocator; // owns the block; null until a set gives one
    uint8_t* buffer;             // the block, null when none
    uint8_t* cursor;             // the stack top inside the block
    uint32_t size;               // bytes of the block
    std::atomic<int32_t> refCount; // user records attached
};

// The first fields of every cloth set.
struct S_CLOTH_WORK_USER {
    IMemoryAllocator* allocator;  // the set's allocator
    S_CLOTH_WORK_BUFFER* holder;  // the shared record
    uint32_t objectCount;         // objects that reserved through this set and still exist
};

// Smallest block the first reservation allocates.
constexpr uint32_t kClothWorkMinimumBytes = 0x20000;
// Bytes between a pushed block and the next; the previous cursor is kept at the end of it.
constexpr uint32_t kClothWorkGapBytes = 16;

// The process-wide record (created zero-filled on first use) with one more user counted.
S_CLOTH_WORK_BUFFER* AcquireClothWorkBuffer();
// Allocator null, holder attached, object count 0.
void InitClothWorkUser(S_CLOTH_WORK_USER* user);
// Gives the holder this allocator when it has none yet, then keeps it in the user.
void SetClothWorkAllocator(S_CLOTH_WORK_USER* user, IMemoryAllocator* allocator);
// Moves the holder to another allocator: a block of the same size comes from the new one (its
// contents are not kept) before the old one is freed; when that allocation fails nothing
// changes. A null allocator frees the block.
void SetWorkBufferAllocator(S_CLOTH_WORK_BUFFER* holder, IMemoryAllocator* allocator);
// Reserves through the holder; counts the object on success.
bool ReserveClothWork(S_CLOTH_WORK_USER* user, uint32_t bytes);
// True when the block holds bytes (allocating or growing it as needed: at least 128 KB the first
// time, exactly bytes when a larger block replaces it).
bool ReserveWorkBuffer(S_CLOTH_WORK_BUFFER* holder, uint32_t bytes);
void ReleaseClothObjectCount(S_CLOTH_WORK_USER* user);
// Detaches the user; the last one frees the block and forgets the allocator.
void ReleaseClothWorkUser(S_CLOTH_WORK_USER* user);

// Pushes a block of bytes (rounded up to 16) and answers its start, or null when it does not fit.
void* PushClothWork(S_CLOTH_WORK_BUFFER* holder, uint32_t bytes);
// Pops the last pushed block.
void PopClothWork(S_CLOTH_WORK_BUFFER* holder);

// Pushes on construction and pops on destruction, so every return path pops in order.
class CClothWorkScope {
public:
    CClothWorkScope(S_CLOTH_WORK_BUFFER* holder, uint32_t bytes)
        : m_pHolder(holder), m_pBlock(holder ? PushClothWork(holder, bytes) : nullptr)
    {
    }
    ~CClothWorkScope()
    {
        if (m_pBlock)
            PopClothWork(m_pHolder);
    }
    CClothWorkScope(const CClothWorkScope&) = delete;
    CClothWorkScope& operator=(const CClothWorkScope&) = delete;
    template <class T> T* Get() const { return static_cast<T*>(m_pBlock); }
    explicit operator bool() const { return m_pBlock != nullptr; }

private:
    S_CLOTH_WORK_BUFFER* m_pHolder;
    void* m_pBlock;
};

}  // namespace qel2
