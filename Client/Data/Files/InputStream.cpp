/*
 * Builds skipping and bulk reading from ReadByte, the one method a derived stream must supply.
 */
#include "Client/Data/Files/InputStream.h"

namespace qel2 {

std::uint32_t IInputStream::Skip(std::uint32_t n)
{
    std::uint32_t skipped = 0;
    std::uint8_t byte = 0;
    while (skipped < n && ReadByte(&byte))
        ++skipped;
    return skipped;
}

bool IInputStream::GetBytesLeft(std::uint64_t*)
{
    // Here false means the amount is unknown, not that the stream has ended.
    return false;
}

std::uint32_t IInputStream::Read(void* dest, std::uint32_t offset, std::uint32_t length)
{
    std::uint8_t* out = static_cast<std::uint8_t*>(dest) + offset;
    std::uint32_t count = 0;
    while (count < length && ReadByte(out + count))
        ++count;
    return count;
}

} // namespace qel2
