#pragma once
// Non-throwing allocations that fail on request: this test program replaces the global
// allocation functions so that a test can make one chosen `new (std::nothrow)` of the code under
// test answer null, without any hook in that code.
#include <cstddef>

namespace failingnew {

// From now on, on this thread, the `nth` non-throwing allocation (counted from 1) of `size` bytes
// answers null. Other sizes, other threads and the throwing forms are served as usual.
void FailNth(size_t size, int nth);
// Ends the failing; the count of live blocks stays readable.
void Stop();
// Non-throwing blocks made by this thread since FailNth that have not been freed.
int CountLive();

} // namespace failingnew
