#pragma once
// Compressed container: a 12-byte header (magic, unpacked size, packed size) and one zlib
// stream. The inflated bytes go to a new block on the process heap.
#include <cstdint>
#include <functional>

enum EContainerResult {
    CONTAINER_OK = 0,
    CONTAINER_NO_MEMORY = 2,
    CONTAINER_BAD_MAGIC = 3,
    CONTAINER_BAD_ARGUMENT = 6,
    // Negative results are zlib's own codes.
};

// Called after every inflate step and once at the end; may be empty.
using ContainerProgressFn = std::function<void()>;

// Returns 0 only when the zlib stream ended (Z_STREAM_END) with exactly the unpacked size.
// An unpacked size above maxUnpackedSize, or above what the packed bytes could ever inflate
// to, gives CONTAINER_NO_MEMORY without allocating. The output buffer is handed out whenever
// it was allocated, also on failure; the caller frees it with FreeContainerBuffer in every case.
int InflateContainer(const void* container, std::uint32_t length, void** bufferOut, std::uint32_t* sizeOut,
                     std::uint32_t maxUnpackedSize, const ContainerProgressFn& progress = {});

// 0 for null or a freed buffer, 6 when the heap refuses it.
int FreeContainerBuffer(void* buffer);
