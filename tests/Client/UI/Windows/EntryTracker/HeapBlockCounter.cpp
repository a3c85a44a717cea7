/*
 * Records blocks of one size made on one thread, using fixed arrays filled in by the allocation
 * functions themselves. Watch clears the record, Allocate adds a block, Release marks it freed,
 * and Live lists the unmarked ones. Stop keeps the record, so results can still be read
 * afterwards. Blocks past kMaxBlocks are allocated but not recorded.
 */
#include "HeapBlockCounter.h"

#include "Support/ReplacedAllocation.h"

#include <windows.h>

#include <cstdlib>
#include <new>

namespace {

// The record of a watch never allocates: the allocation functions themselves write it.
constexpr int kMaxBlocks = 256;
volatile LONG s_nWatching = 0;
DWORD s_dwThread = 0;
size_t s_nSize = 0;
const void* s_apBlocks[kMaxBlocks] = {};
bool s_abFreed[kMaxBlocks] = {};
int s_nMade = 0;

bool Watched(size_t size)
{
    return s_nWatching != 0 && size == s_nSize && GetCurrentThreadId() == s_dwThread;
}

} // namespace

void* replacedallocation::Allocate(size_t size)
{
    // malloc(0) may return null, which would be mistaken for a failure.
    void* p = std::malloc(size != 0 ? size : 1);
    if (p == nullptr)
        throw std::bad_alloc();
    if (Watched(size) && s_nMade < kMaxBlocks) {
        s_apBlocks[s_nMade] = p;
        s_abFreed[s_nMade] = false;
        ++s_nMade;
    }
    return p;
}

void* replacedallocation::AllocateNoThrow(size_t size) noexcept
{
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void replacedallocation::Release(void* p) noexcept
{
    if (p == nullptr)
        return;
    if (s_nWatching != 0 && GetCurrentThreadId() == s_dwThread)
        for (int i = 0; i < s_nMade; ++i)
            if (s_apBlocks[i] == p && !s_abFreed[i])
                s_abFreed[i] = true;
    std::free(p);
}

namespace heapblocks {

void Watch(size_t size)
{
    s_nWatching = 0;
    s_nMade = 0;
    s_nSize = size;
    s_dwThread = GetCurrentThreadId();
    // Set last, once the size, thread and count belong to the new watch.
    s_nWatching = 1;
}

void Stop()
{
    s_nWatching = 0;
}

int CountMade()
{
    return s_nMade;
}

std::vector<const void*> Live()
{
    const bool watching = s_nWatching != 0;
    // The list is copied with the watch paused, so that its own block is not counted.
    s_nWatching = 0;
    std::vector<const void*> live;
    for (int i = 0; i < s_nMade; ++i)
        if (!s_abFreed[i])
            live.push_back(s_apBlocks[i]);
    s_nWatching = watching ? 1 : 0;
    return live;
}

} // namespace heapblocks
