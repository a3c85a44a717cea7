/*
 * Manages one shared scratch buffer, used as a stack, and counts its users. A user is attached and
 * given an allocator, reservations then grow the block to the largest request, and PushClothWork
 * and PopClothWork hand out pieces in last-in, first-out order. Replacing the block moves the
 * cursor back to its start without copying, so it may only happen while nothing is pushed. The
 * last user to leave frees the block, while the record itself stays for the next one.
 */
#include "Client/3D_Engine/Cloth/ClothWorkBuffer.h"

#include <cassert>
#include <cstring>

#include "Client/3D_Engine/MemoryAllocator.h"

namespace qel2 {

S_CLOTH_WORK_BUFFER* AcquireClothWorkBuffer()
{
    // Zero-filled on first use; deliberately never freed at exit (see the header).
    static S_CLOTH_WORK_BUFFER* s_pRecord = new S_CLOTH_WORK_BUFFER{nullptr, nullptr, nullptr, 0, {0}};
    s_pRecord->refCount.fetch_add(1);
    return s_pRecord;
}

void InitClothWorkUser(S_CLOTH_WORK_USER* user)
{
    user->allocator = nullptr;
    user->holder = AcquireClothWorkBuffer();
    user->objectCount = 0;
}

void SetClothWorkAllocator(S_CLOTH_WORK_USER* user, IMemoryAllocator* allocator)
{
    // The first user to bring an allocator supplies it for the shared buffer; later users keep
    // theirs only in their own record.
    if (user->holder && !user->holder->allocator)
        SetWorkBufferAllocator(user->holder, allocator);
    user->allocator = allocator;
}

void SetWorkBufferAllocator(S_CLOTH_WORK_BUFFER* holder, IMemoryAllocator* allocator)
{
    if (holder->allocator == allocator)
        return;
    // The new block is taken before the old one is given back, so a failed allocation leaves the
    // live objects their buffer and its allocator.
    uint8_t* block = nullptr;
    if (allocator && holder->buffer) {
        block = static_cast<uint8_t*>(allocator->Alloc(holder->size));
        if (!block)
            return;
    }
    if (holder->allocator && holder->buffer)
        holder->allocator->Free(holder->buffer);
    holder->buffer = holder->cursor = block;
    holder->allocator = allocator;
}

bool ReserveClothWork(S_CLOTH_WORK_USER* user, uint32_t bytes)
{
    if (!user->holder || !ReserveWorkBuffer(user->holder, bytes))
        return false;
    ++user->objectCount;
    return true;
}

bool ReserveWorkBuffer(S_CLOTH_WORK_BUFFER* holder, uint32_t bytes)
{
    if (holder->buffer && holder->size >= bytes)
        return true;
    if (!holder->allocator)
        return false;
    // The first block has at least the minimum size. A later one is exactly the size asked for,
    // which the check above has shown to be larger than the current block.
    const uint32_t size = holder->buffer || bytes >= kClothWorkMinimumBytes ? bytes : kClothWorkMinimumBytes;
    // The new block exists before the old one goes, so a failure keeps what the other objects use.
    uint8_t* block = static_cast<uint8_t*>(holder->allocator->Alloc(size));
    if (!block)
        return false;
    if (holder->buffer)
        holder->allocator->Free(holder->buffer);
    holder->buffer = holder->cursor = block;
    holder->size = size;
    return true;
}

void ReleaseClothObjectCount(S_CLOTH_WORK_USER* user)
{
    if (user->objectCount)
        --user->objectCount;
}

void ReleaseClothWorkUser(S_CLOTH_WORK_USER* user)
{
    S_CLOTH_WORK_BUFFER* holder = user->holder;
    user->holder = nullptr;
    // fetch_sub returns the count before the decrement, so 1 marks the last user.
    if (!holder || holder->refCount.fetch_sub(1) != 1)
        return;
    if (holder->allocator && holder->buffer)
        holder->allocator->Free(holder->buffer);
    holder->buffer = holder->cursor = nullptr;
    holder->allocator = nullptr;
}

void* PushClothWork(S_CLOTH_WORK_BUFFER* holder, uint32_t bytes)
{
    if (!holder->buffer || !holder->cursor)
        return nullptr;
    // Done in 64 bits because a 32-bit sum could wrap for a huge request and pass the check below.
    // A 20-byte request takes 32 bytes plus the gap.
    const uint64_t rounded = (uint64_t(bytes) + 15u) & ~uint64_t(15);
    const uint64_t used = uint64_t(holder->cursor - holder->buffer);
    if (used + rounded + kClothWorkGapBytes > holder->size) {
        assert(!"cloth work buffer overflow: a reservation was too small");
        return nullptr;
    }
    uint8_t* start = holder->cursor;
    holder->cursor = start + rounded + kClothWorkGapBytes;
    // The old cursor goes into the last bytes before the new one, where PopClothWork finds it
    // without knowing the size of the piece.
    std::memcpy(holder->cursor - sizeof(start), &start, sizeof(start));
    return start;
}

void PopClothWork(S_CLOTH_WORK_BUFFER* holder)
{
    // A cursor at the start means nothing is pushed, so there is no saved pointer to read.
    if (!holder->cursor || holder->cursor == holder->buffer)
        return;
    uint8_t* previous;
    std::memcpy(&previous, holder->cursor - sizeof(previous), sizeof(previous));
    holder->cursor = previous;
}

}  // namespace qel2
