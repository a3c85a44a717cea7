#include "Client/Data/CompressedContainer.h"

#include "Client/Data/Formats/DataFileFormat.h"

#include <windows.h>
#include <zlib.h>

namespace {

std::uint32_t ReadU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
           | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Deflate emits at most 258 bytes for two bits of input, so no zlib stream inflates to more
// than 1032 times its own length.
constexpr std::uint64_t kMaxInflateRatio = 1032;

void ReportProgress(const ContainerProgressFn& progress)
{
    if (progress)
        progress();
}

} // namespace

int InflateContainer(const void* container, std::uint32_t length, void** bufferOut, std::uint32_t* sizeOut,
                     std::uint32_t maxUnpackedSize, const ContainerProgressFn& progress)
{
    if (!container || !bufferOut || !sizeOut || length == 0)
        return CONTAINER_BAD_ARGUMENT;
    if (length < datafile::kContainerHeaderSize)
        return CONTAINER_BAD_ARGUMENT;
    const std::uint8_t* bytes = static_cast<const std::uint8_t*>(container);
    if (ReadU32(bytes) != datafile::kContainerMagic)
        return CONTAINER_BAD_MAGIC;
    const std::uint32_t unpacked = ReadU32(bytes + 4);
    const std::uint32_t packed = ReadU32(bytes + 8);
    if (static_cast<std::uint64_t>(packed) + datafile::kContainerHeaderSize != length)
        return CONTAINER_BAD_ARGUMENT;
    // The size comes from the file: refuse what the caller never reads, and what these packed
    // bytes could not fill, before asking the heap for it.
    if (unpacked > maxUnpackedSize || unpacked > static_cast<std::uint64_t>(packed) * kMaxInflateRatio)
        return CONTAINER_NO_MEMORY;

    // HeapAlloc of 0 bytes gives a valid block, so an empty file still has a buffer.
    std::uint8_t* out = static_cast<std::uint8_t*>(HeapAlloc(GetProcessHeap(), 0, unpacked));
    if (!out)
        return CONTAINER_NO_MEMORY;

    z_stream stream = {};
    stream.next_in = const_cast<Bytef*>(bytes + datafile::kContainerHeaderSize);
    stream.avail_in = 0;
    int result = inflateInit(&stream);
    const bool initialised = result == Z_OK;
    if (result > 0)
        result = 0;

    bool ended = false;
    const std::uint32_t step = datafile::kContainerInflateStep;
    std::uint32_t inUsed = 0;
    std::uint32_t outUsed = 0;
    while (initialised && result == 0 && !ended && outUsed <= unpacked && inUsed < packed) {
        const std::uint32_t inLeft = packed - inUsed;
        const std::uint32_t outLeft = unpacked - outUsed;
        stream.next_in = const_cast<Bytef*>(bytes + datafile::kContainerHeaderSize + inUsed);
        stream.avail_in = inLeft < step ? inLeft : step;
        stream.next_out = out + outUsed;
        stream.avail_out = outLeft < step ? outLeft : step;
        const uInt inOffered = stream.avail_in;
        const uInt outOffered = stream.avail_out;
        const int code = inflate(&stream, Z_NO_FLUSH);
        inUsed += inOffered - stream.avail_in;
        outUsed += outOffered - stream.avail_out;
        if (code == Z_STREAM_END)
            ended = true;
        else if (code < 0 && code != Z_BUF_ERROR)
            result = code;
        else if (code == Z_BUF_ERROR || (inOffered == stream.avail_in && outOffered == stream.avail_out))
            result = Z_BUF_ERROR;   // no progress: more output than the header declared
        ReportProgress(progress);
    }
    if (initialised) {
        const int endCode = inflateEnd(&stream);
        if (endCode < 0 && result == 0)
            result = endCode;
    }
    // A stream that stops before its end marker, or ends short of the declared size, did
    // not deliver the file: that is a data error, not success.
    if (result == 0 && (!ended || outUsed != unpacked))
        result = Z_DATA_ERROR;
    ReportProgress(progress);

    *bufferOut = out;
    *sizeOut = unpacked;
    return result;
}

int FreeContainerBuffer(void* buffer)
{
    if (!buffer)
        return 0;
    return HeapFree(GetProcessHeap(), 0, buffer) ? 0 : 6;
}
