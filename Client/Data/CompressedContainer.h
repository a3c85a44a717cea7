#pragma once
// Compressed container: a 12-byte header (magic, unpacked size, packed size) and one zlib
// stream. The inflated bytes go to a new block on the process heap.
#include <windows.h>

#include <cstdint>

enum EContainerResult {
    CONTAINER_OK = 0,
    CONTAINER_NO_MEMORY = 2,
    CONTAINER_BAD_MAGIC = 3,
    CONTAINER_BAD_ARGUMENT = 6,
    // Negative results are zlib's own codes.
};

// Returns 0 only when the zlib stream ended (Z_STREAM_END) with exactly the unpacked size.
// The output buffer is handed out whenever it was allocated, also on failure; the caller
// frees it with FreeContainerBuffer in every case. A progress window, when given, receives
// progressMessage (both parameters 0) after every inflate step and once at the end.
int InflateContainer(const void* container, std::uint32_t length, void** bufferOut,
                     std::uint32_t* sizeOut, HWND progressWindow, UINT progressMessage);

// 0 for null or a freed buffer, 6 when the heap refuses it.
int FreeContainerBuffer(void* buffer);
