/*
 * Reads one resource through the file manager and inflates it, with the same 1 MiB limit on the
 * packed and the unpacked size.
 */
#include "Client/Data/AccountResource.h"

#include "Client/Data/CompressedContainer.h"
#include "Client/Data/Files/IFileDataManager.h"

namespace {
constexpr uint32_t kLargestResource = 1u << 20;
} // namespace

std::vector<uint8_t> LoadAccountResource(IFileDataManager* files)
{
    std::vector<uint8_t> unpacked;
    if (!files)
        return unpacked;
    CSizedInputStream* stream = files->Open(kAccountResourceId);
    if (!stream)
        return unpacked;
    const uint32_t size = stream->GetSize();
    std::vector<uint8_t> packed;
    if (size > 0 && size <= kLargestResource) {
        packed.resize(size);
        // A short read is treated like a missing file, so a partial container is never unpacked.
        if (stream->Read(packed.data(), 0, size) != size)
            packed.clear();
    }
    files->Close(stream);
    if (packed.empty())
        return unpacked;
    void* block = nullptr;
    uint32_t length = 0;
    if (InflateContainer(packed.data(), static_cast<uint32_t>(packed.size()), &block, &length, kLargestResource) == 0 &&
        block)
        unpacked.assign(static_cast<const uint8_t*>(block), static_cast<const uint8_t*>(block) + length);
    // The block is copied into the vector first, because this call releases it.
    FreeContainerBuffer(block);
    return unpacked;
}
