#pragma once
// A sized stream over a block of memory: a cached pack entry, a heap block it owns, or a
// CRefBuffer whose bytes it keeps alive for as long as the stream lives.
#include "Client/Data/Files/InputStream.h"
#include "Client/Data/Files/RefBuffer.h"

#include <cstdint>

class CMemoryBlockInputStream : public CSizedInputStream {
public:
    // Not owning: the block must outlive the stream.
    CMemoryBlockInputStream(const void* block, std::uint32_t size);
    // Owning a block allocated on the process heap (HeapAlloc); freed with FreeBlock.
    static CMemoryBlockInputStream* CreateOwning(void* heapBlock, std::uint32_t size);
    // Sharing a reference-counted block: the bytes stay valid until this stream is closed,
    // whatever happens to the block's other holders.
    explicit CMemoryBlockInputStream(const CRefBuffer& buffer);
    ~CMemoryBlockInputStream() override;

    void Close() override;
    int ReadByte(std::uint8_t* out) override;
    std::uint32_t Read(void* dest, std::uint32_t offset, std::uint32_t length) override;
    std::uint32_t GetSize() override { return m_nSize; }
    bool GetBytesLeft(std::uint64_t* left) override;
    bool IsOpen() override { return m_pBlock != nullptr; }

    std::uint32_t GetPosition() const { return m_nPosition; }

protected:
    virtual void FreeBlock(void* block);
    virtual void CopyBytes(void* dest, const void* source, std::uint32_t count);

private:
    std::uint32_t m_nPosition = 0;
    std::uint32_t m_nSize = 0;
    const std::uint8_t* m_pBlock = nullptr;
    int m_bOwnsBlock = 0;
    CRefBuffer m_KeepAlive;
};
