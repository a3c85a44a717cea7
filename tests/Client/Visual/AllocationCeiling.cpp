/*
 * Global operator new checks each request against one process-wide atomic limit, which a CCeiling
 * sets and its destructor lifts.
 */
#include "AllocationCeiling.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> s_nCeilingBytes{~size_t(0)};
std::atomic<size_t> s_nLargestRefused{0};

} // namespace

void* operator new(size_t size)
{
    if (size > s_nCeilingBytes.load(std::memory_order_relaxed)) {
        size_t largest = s_nLargestRefused.load(std::memory_order_relaxed);
        // A failed exchange reloads largest, so a bigger refusal from another thread is kept.
        while (size > largest && !s_nLargestRefused.compare_exchange_weak(largest, size)) {
        }
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which must not read as failure.
    if (void* p = std::malloc(size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}

namespace allocceiling {

CCeiling::CCeiling(size_t bytes)
{
    s_nLargestRefused = 0;
    s_nCeilingBytes = bytes;
}

CCeiling::~CCeiling()
{
    // Lifts the limit outright, so ceilings do not nest.
    s_nCeilingBytes = ~size_t(0);
}

size_t CCeiling::GetLargestRefused() const
{
    return s_nLargestRefused.load();
}

} // namespace allocceiling
