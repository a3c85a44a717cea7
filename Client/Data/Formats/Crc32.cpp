/*
 * Feeds bytes to zlib's crc32 and keeps the running value, so data split over several Update calls
 * gives the same result as one call.
 */
#include "Client/Data/Formats/Crc32.h"

#include <zlib.h>

void CCrc32::Update(const void* data, std::size_t size)
{
    const Bytef* p = static_cast<const Bytef*>(data);
    uLong crc = m_nValue;
    while (size > 0) {
        // zlib takes the length as a uInt, narrower than size_t on 64-bit builds.
        const uInt step = size > 0x40000000u ? 0x40000000u : static_cast<uInt>(size);
        crc = crc32(crc, p, step);
        p += step;
        size -= step;
    }
    m_nValue = static_cast<std::uint32_t>(crc);
}

std::uint32_t CCrc32::Of(const void* data, std::size_t size)
{
    CCrc32 crc;
    crc.Update(data, size);
    return crc.GetValue();
}
