#pragma once
// A ceiling on single allocations in this test program: while one stands, a request for more
// than it fails as it would on a machine without that much memory (std::bad_alloc), so that a
// test can show how code meets a failed allocation without asking the machine for gigabytes.
// The program replaces the global operator new for it; the other forms of new reach it.
#include <cstddef>

namespace allocceiling {

class CCeiling {
public:
    explicit CCeiling(size_t bytes);
    ~CCeiling();
    CCeiling(const CCeiling&) = delete;
    CCeiling& operator=(const CCeiling&) = delete;

    // The largest request refused while this ceiling stood; 0 when none was.
    size_t GetLargestRefused() const;
};

} // namespace allocceiling
