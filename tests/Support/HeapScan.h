#pragma once
// Looks for a text in every heap of the process, in blocks in use and in freed ones, for tests
// that check that a secret leaves no copy behind. The heaps are locked while they are walked and
// nothing is allocated meanwhile.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace testing_support {

// How many times the bytes occur in the committed memory the process's heaps walk over.
inline int CountInHeaps(const char* needle, size_t length)
{
    if (length == 0)
        return 0;
    HANDLE heaps[256];
    const DWORD listed = GetProcessHeaps(256, heaps);
    const DWORD count = listed < 256 ? listed : 256;
    int found = 0;
    for (DWORD h = 0; h < count; ++h) {
        if (!HeapLock(heaps[h]))
            continue;
        PROCESS_HEAP_ENTRY entry = {};
        while (HeapWalk(heaps[h], &entry)) {
            // A region's entry spans the blocks listed after it; an uncommitted range has no pages.
            if (entry.wFlags & (PROCESS_HEAP_REGION | PROCESS_HEAP_UNCOMMITTED_RANGE))
                continue;
            const char* data = static_cast<const char*>(entry.lpData);
            const char* end = data + entry.cbData;
            for (const char* p = data; p && static_cast<size_t>(end - p) >= length; ++p) {
                p = static_cast<const char*>(std::memchr(p, needle[0], static_cast<size_t>(end - p) - length + 1));
                if (!p)
                    break;
                if (std::memcmp(p, needle, length) == 0)
                    ++found;
            }
        }
        HeapUnlock(heaps[h]);
    }
    return found;
}

// Forty letters no other code makes, from the process id, the time and a salt, written into a
// caller's array (on its stack): the only heap copies of it are those the test and the code
// under test make.
inline void MakeHeapMarker(char (&text)[41], uint32_t salt)
{
    uint32_t seed = (GetCurrentProcessId() * 2654435761u) ^ GetTickCount() ^ (salt * 40503u);
    for (int i = 0; i < 40; ++i) {
        seed = seed * 1103515245u + 12345u;
        text[i] = static_cast<char>('a' + (seed >> 16) % 26);
    }
    text[40] = 0;
}

// How many copies of the marker the heaps hold, freed ones included. The heap keeps its own
// links in the first bytes of a freed block, so the marker's last 24 letters are looked for:
// what a freed copy still holds.
inline int CountMarkerInHeaps(const char (&marker)[41])
{
    return CountInHeaps(marker + 16, 24);
}

} // namespace testing_support
