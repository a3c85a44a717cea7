#pragma once
// The replaceable global allocation functions, for a test program that watches or fails its own
// allocations without any hook in the code under test. Exactly one source file of the program
// includes this header and defines the three functions below; every form of new and delete
// forwards to them.
#include <cstddef>
#include <new>

namespace replacedallocation {

// A block of `size` bytes; throws std::bad_alloc when none can be had.
void* Allocate(size_t size);
// A block of `size` bytes, or null.
void* AllocateNoThrow(size_t size) noexcept;
// Gives back a block of either kind (null is ignored).
void Release(void* p) noexcept;

} // namespace replacedallocation

void* operator new(size_t size) { return replacedallocation::Allocate(size); }
void* operator new[](size_t size) { return replacedallocation::Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return replacedallocation::AllocateNoThrow(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return replacedallocation::AllocateNoThrow(size); }
void operator delete(void* p) noexcept { replacedallocation::Release(p); }
void operator delete[](void* p) noexcept { replacedallocation::Release(p); }
void operator delete(void* p, size_t) noexcept { replacedallocation::Release(p); }
void operator delete[](void* p, size_t) noexcept { replacedallocation::Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { replacedallocation::Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { replacedallocation::Release(p); }
