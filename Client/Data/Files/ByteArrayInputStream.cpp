/*
 * Reads forward through memory the caller has to keep alive, since only a pointer is held; reads
 * and skips are clamped to what remains, so the position never passes the size.
 */
#include "Client/Data/Files/ByteArrayInputStream.h"

#include <algorithm>
#include <cstring>

namespace qel2 {

bool CByteArrayInputStream::Open(const void* data, std::uint32_t offset, std::uint32_t size)
{
    if (!data)
        return false;
    // The offset is folded in here, so position 0 is data + offset.
    m_pData = static_cast<const std::uint8_t*>(data) + offset;
    m_nSize = size;
    m_nPosition = 0;
    return true;
}

void CByteArrayInputStream::Close()
{
    m_pData = nullptr;
    m_nSize = 0;
    m_nPosition = 0;
}

std::uint32_t CByteArrayInputStream::Skip(std::uint32_t n)
{
    // With size 10 and position 7, asking for 5 skips 3 and returns 3.
    const std::uint32_t k = std::min(n, GetRemaining());
    m_nPosition += k;
    return k;
}

int CByteArrayInputStream::ReadByte(std::uint8_t* out)
{
    if (!m_pData || m_nPosition >= m_nSize)
        return 0;
    *out = m_pData[m_nPosition++];
    return 1;
}

std::uint32_t CByteArrayInputStream::Read(void* dest, std::uint32_t offset, std::uint32_t length)
{
    if (!m_pData)
        return 0;
    const std::uint32_t k = std::min(length, GetRemaining());
    // At the end of the data dest is left untouched.
    if (k)
        std::memcpy(static_cast<std::uint8_t*>(dest) + offset, m_pData + m_nPosition, k);
    m_nPosition += k;
    return k;
}

bool CByteArrayInputStream::GetBytesLeft(std::uint64_t* left)
{
    if (!left)
        return false;
    *left = GetRemaining();
    return true;
}

} // namespace qel2
