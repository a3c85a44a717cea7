#pragma once
// The two clocks the CPU-bound benches read: the wall clock and the calling thread's own CPU
// time (which leaves out the time other programs hold the core; Wine counts it in clock ticks).
#include <windows.h>

#include <cstdint>

namespace bench_support {

inline double ClockSeconds()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return double(c.QuadPart) / double(f.QuadPart);
}

inline double ThreadCpuSeconds()
{
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    auto v = [](const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return double(v(kernel) + v(user)) * 1e-7;
}

} // namespace bench_support
