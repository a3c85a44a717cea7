#pragma once
// Heap blocks of one size made and freed on the watching thread while a watch lasts: this test
// program replaces the global allocation functions so that a test can see which objects of a
// class outlive a call, without any hook in the code under test.
#include <cstddef>
#include <vector>

namespace heapblocks {

// Starts watching blocks of `size` bytes made from now on by this thread.
void Watch(size_t size);
void Stop();
// How many blocks of the size were made during the watch.
int CountMade();
// The blocks made during the watch that have not been freed since.
std::vector<const void*> Live();

} // namespace heapblocks
