/*
 * Keeps a counted block with its header directly in front of the data, so a handle is just a data
 * pointer. Size, count and read cursor live in that header, so copies of a handle share them and
 * reading through one moves the position of all. Allocate starts the count at 1, Assign adds to
 * it, and Release lets ReleaseData free the block at 0. Only the count is atomic; the cursor needs
 * outside ordering when handles on several threads read.
 */
#include "Client/Data/Files/RefBuffer.h"

#include <malloc.h>
#include <windows.h>

#include <cstring>
#include <new>

namespace {

// Blocks come from the process heap where its blocks are already 16-byte aligned (64-bit);
// elsewhere from the aligned C runtime allocator. Keeping the large file blocks off the C
// runtime's heap, where every small object lives, was seen to keep reads into fresh blocks
// fast under Wine.
#if MEMORY_ALLOCATION_ALIGNMENT >= 16
void* AllocateBlock(std::size_t size) { return HeapAlloc(GetProcessHeap(), 0, size); }
void FreeBlock(void* block) { HeapFree(GetProcessHeap(), 0, block); }
#else
void* AllocateBlock(std::size_t size) { return _aligned_malloc(size, 16); }
void FreeBlock(void* block) { _aligned_free(block); }
#endif

} // namespace

S_REF_BUFFER_HEADER* CRefBuffer::Header() const
{
    return reinterpret_cast<S_REF_BUFFER_HEADER*>(m_pData - kHeaderSize);
}

void CRefBuffer::AddRef(std::uint8_t* data)
{
    auto* header = reinterpret_cast<S_REF_BUFFER_HEADER*>(data - kHeaderSize);
    // Relaxed order is enough because the caller already has a handle on the block, so the count
    // cannot reach 0 meanwhile.
    __atomic_add_fetch(&header->refCount, 1u, __ATOMIC_RELAXED);
}

void CRefBuffer::ReleaseData(std::uint8_t* data)
{
    // Frees a chain of nested blocks by looping, not by recursion. If A has count 1 and nests B
    // with count 2, A is freed, B drops to 1 and the loop ends.
    while (data) {
        auto* header = reinterpret_cast<S_REF_BUFFER_HEADER*>(data - kHeaderSize);
        if (__atomic_sub_fetch(&header->refCount, 1u, __ATOMIC_ACQ_REL) != 0)
            return;
        // Must be read before the block that holds it is freed.
        std::uint8_t* nested = header->nestedData;
        header->tag = 0;
        FreeBlock(header);
        data = nested;   // the nested buffer goes with the block
    }
}

CRefBuffer::CRefBuffer(const CRefBuffer& other)
    : qel2::IInputStream()
{
    Assign(other);
}

CRefBuffer& CRefBuffer::operator=(const CRefBuffer& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

CRefBuffer::~CRefBuffer()
{
    Release();
}

bool CRefBuffer::Allocate(std::uint64_t n)
{
    // A handle that already has a block is refused, so that block's reference is not lost. The
    // limit lets size plus header fit in 32 bits.
    if (m_pData || n > kMaxSize)
        return false;
    void* block = AllocateBlock(static_cast<std::size_t>(n) + kHeaderSize);
    if (!block)
        return false;
    auto* header = new (block) S_REF_BUFFER_HEADER();
    header->tag = kTag;
    header->refCount = 1;
    header->nestedData = nullptr;
    header->size = static_cast<std::uint32_t>(n);
    header->cursor = 0;
    m_pData = static_cast<std::uint8_t*>(block) + kHeaderSize;
    return true;
}

void CRefBuffer::Release()
{
    std::uint8_t* data = m_pData;
    m_pData = nullptr;
    ReleaseData(data);
}

void CRefBuffer::Assign(const CRefBuffer& other)
{
    if (other.m_pData == m_pData)
        return;
    Release();
    if (other.m_pData) {
        AddRef(other.m_pData);
        m_pData = other.m_pData;
    }
}

void CRefBuffer::AttachNested(const CRefBuffer& other)
{
    if (!m_pData || !other.m_pData || other.m_pData == m_pData)
        return;
    // Taken before the old reference is dropped, so attaching the block already nested leaves its
    // count as it was.
    AddRef(other.m_pData);
    std::uint8_t* previous = Header()->nestedData;
    Header()->nestedData = other.m_pData;
    ReleaseData(previous);
}

std::uint32_t CRefBuffer::GetSize() const
{
    return m_pData ? Header()->size : 0;
}

std::uint32_t CRefBuffer::GetRefCount() const
{
    return m_pData ? __atomic_load_n(&Header()->refCount, __ATOMIC_RELAXED) : 0;
}

std::uint32_t CRefBuffer::GetReadPosition() const
{
    return m_pData ? Header()->cursor : 0;
}

bool CRefBuffer::Take(std::uint32_t n)
{
    if (!m_pData)
        return false;
    const S_REF_BUFFER_HEADER* header = Header();
    // Only checks, without moving the cursor. The 64-bit sum matters: cursor 10 plus 0xFFFFFFFF
    // would wrap to 9 in 32 bits and pass.
    return static_cast<std::uint64_t>(header->cursor) + n <= header->size;
}

std::uint32_t CRefBuffer::Skip(std::uint32_t n)
{
    if (!Take(n))
        return 0;
    Header()->cursor += n;
    return n;
}

int CRefBuffer::ReadByte(std::uint8_t* out)
{
    if (!Take(1))
        return 0;
    *out = m_pData[Header()->cursor++];
    return 1;
}

std::uint32_t CRefBuffer::Read(void* dest, std::uint32_t offset, std::uint32_t length)
{
    if (!Take(length))
        return 0;
    S_REF_BUFFER_HEADER* header = Header();
    if (length)
        std::memcpy(static_cast<std::uint8_t*>(dest) + offset, m_pData + header->cursor, length);
    header->cursor += length;
    return length;
}

bool CRefBuffer::GetBytesLeft(std::uint64_t* left)
{
    if (!left || !m_pData)
        return false;
    const std::uint32_t size = GetSize();
    const std::uint32_t cursor = GetReadPosition();
    *left = cursor < size ? size - cursor : 0;
    return true;
}
