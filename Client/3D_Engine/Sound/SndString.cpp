/*
 * Keeps a heap block that grows but does not shrink, and stores zero-terminated text in it.
 */
#include "Client/3D_Engine/Sound/SndString.h"

#include <cstdlib>
#include <cstring>

CSndByteBuffer::~CSndByteBuffer()
{
    std::free(m_pData);
}

bool CSndByteBuffer::Reserve(uint32_t nBytes)
{
    if (m_nCapacity >= nBytes)
        return true;
    // Allocated before the old block is freed, so a failure leaves the old block and capacity
    // valid.
    uint8_t* p = static_cast<uint8_t*>(std::malloc(nBytes));
    if (!p)
        return false;
    std::free(m_pData);
    m_pData = p;
    m_nCapacity = nBytes;
    return true;
}

bool CSndString::Assign(const char* pszText)
{
    if (!pszText)
        pszText = "";
    const size_t n = std::strlen(pszText);
    // Length plus terminator must fit in 32 bits.
    if (n >= 0xFFFFFFFFu || !Reserve(static_cast<uint32_t>(n + 1))) {
        if (m_pData)
            m_pData[0] = 0;
        return false;
    }
    std::memcpy(m_pData, pszText, n + 1);
    return true;
}

uint32_t CSndString::Length() const
{
    return m_pData ? static_cast<uint32_t>(std::strlen(reinterpret_cast<const char*>(m_pData))) : 0;
}
