/*
 * Serves bytes from a block in memory by moving an offset through it, with three kinds of
 * ownership: borrowed, owned on the process heap, or held through m_KeepAlive. Close undoes
 * whichever applies and leaves a null block, on which reads return 0 and a second Close frees
 * nothing.
 */
#include "Client/Data/Files/MemoryBlockInputStream.h"

#include <windows.h>

#include <cstring>

CMemoryBlockInputStream::CMemoryBlockInputStream(const void* block, std::uint32_t size)
    : m_nSize(size)
    , m_pBlock(static_cast<const std::uint8_t*>(block))
{
}

CMemoryBlockInputStream* CMemoryBlockInputStream::CreateOwning(void* heapBlock, std::uint32_t size)
{
    auto* stream = new CMemoryBlockInputStream(heapBlock, size);
    stream->m_bOwnsBlock = 1;
    return stream;
}

// m_bOwnsBlock stays 0: the pointer lies behind the buffer's header and is released through the
// reference count, not by this class's FreeBlock.
CMemoryBlockInputStream::CMemoryBlockInputStream(const CRefBuffer& buffer)
    : m_nSize(buffer.GetSize())
    , m_pBlock(buffer.GetData())
    , m_KeepAlive(buffer)
{
}

CMemoryBlockInputStream::~CMemoryBlockInputStream()
{
    // Close is virtual; call this class's own so a derived override does not run here.
    CMemoryBlockInputStream::Close();
}

void CMemoryBlockInputStream::Close()
{
    m_nPosition = 0;
    m_nSize = 0;
    if (m_pBlock && m_bOwnsBlock)
        FreeBlock(const_cast<std::uint8_t*>(m_pBlock));
    m_pBlock = nullptr;
    m_bOwnsBlock = 0;
    m_KeepAlive.Release();
}

// During destruction this version runs even for a derived object, as virtual calls then stop at
// this class.
void CMemoryBlockInputStream::FreeBlock(void* block)
{
    HeapFree(GetProcessHeap(), 0, block);
}

void CMemoryBlockInputStream::CopyBytes(void* dest, const void* source, std::uint32_t count)
{
    std::memcpy(dest, source, count);
}

int CMemoryBlockInputStream::ReadByte(std::uint8_t* out)
{
    if (!m_pBlock || m_nPosition >= m_nSize)
        return 0;
    *out = m_pBlock[m_nPosition++];
    return 1;
}

std::uint32_t CMemoryBlockInputStream::Read(void* dest, std::uint32_t offset, std::uint32_t length)
{
    if (length == 0 || !m_pBlock || m_nPosition >= m_nSize)
        return 0;
    // Cannot wrap, since the position was checked to be below the size. At position 8 of 10, a
    // request for 5 copies 2.
    const std::uint32_t left = m_nSize - m_nPosition;
    const std::uint32_t count = length < left ? length : left;
    CopyBytes(static_cast<std::uint8_t*>(dest) + offset, m_pBlock + m_nPosition, count);
    m_nPosition += count;
    return count;
}

bool CMemoryBlockInputStream::GetBytesLeft(std::uint64_t* left)
{
    if (!left || !m_pBlock)
        return false;
    *left = m_nPosition < m_nSize ? m_nSize - m_nPosition : 0;
    return true;
}
