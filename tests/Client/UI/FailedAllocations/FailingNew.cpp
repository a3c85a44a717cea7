/*
 * Serves allocations from malloc and can make one chosen non-throwing request answer null. FailNth
 * arms this for the calling thread, and AllocateNoThrow then records the blocks it serves. Release
 * strikes them off, so CountLive gives those still held.
 */
#include "FailingNew.h"

#include "Support/ReplacedAllocation.h"

#include <windows.h>

#include <cstdlib>
#include <new>

namespace {

// The allocation functions keep their own record in fixed storage: they must not allocate.
constexpr int kMaxBlocks = 64;
volatile LONG s_nArmed = 0;
DWORD s_dwThread = 0;
size_t s_nFailSize = 0;
int s_nFailAt = 0;
int s_nSeen = 0;
void* s_apLive[kMaxBlocks] = {};

void* Take(size_t size)
{
    // malloc(0) may return null, which callers would take for a failure.
    return std::malloc(size != 0 ? size : 1);
}

} // namespace

void* replacedallocation::Allocate(size_t size)
{
    void* p = Take(size);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void* replacedallocation::AllocateNoThrow(size_t size) noexcept
{
    if (s_nArmed == 0 || GetCurrentThreadId() != s_dwThread)
        return Take(size);
    // With nth 2, the first match counts 1 and is served, the second gets null, the third is
    // served again.
    if (size == s_nFailSize && ++s_nSeen == s_nFailAt)
        return nullptr;
    void* p = Take(size);
    for (void*& slot : s_apLive)
        if (slot == nullptr) {
            slot = p;
            break;
        }
    return p;
}

void replacedallocation::Release(void* p) noexcept
{
    if (p == nullptr)
        return;
    // Runs armed or not, so blocks freed after Stop still leave the count.
    for (void*& slot : s_apLive)
        if (slot == p)
            slot = nullptr;
    std::free(p);
}

namespace failingnew {

void FailNth(size_t size, int nth)
{
    s_nArmed = 0;
    for (void*& slot : s_apLive)
        slot = nullptr;
    s_nFailSize = size;
    s_nFailAt = nth;
    s_nSeen = 0;
    s_dwThread = GetCurrentThreadId();
    s_nArmed = 1;
}

void Stop()
{
    s_nArmed = 0;
}

int CountLive()
{
    int n = 0;
    for (void* slot : s_apLive)
        n += slot != nullptr ? 1 : 0;
    return n;
}

} // namespace failingnew
