#pragma once
// A reference-counted, 16-byte aligned byte block, readable as a stream. Handles share the
// block and its read cursor; the count is updated atomically so a handle filled on one thread
// can be handed to another.
#include "Client/Data/Files/InputStream.h"

#include <cstddef>
#include <cstdint>

// Header in front of the data (32 bytes, so the data stays 16-byte aligned).
struct S_REF_BUFFER_HEADER {
    std::uint32_t tag;          // 0: 0x46465542 "BUFF"
    std::uint32_t refCount;     // 4
    union {                     // 8: data pointer of a nested buffer, released with the block;
        std::uint8_t* nestedData;   //    two words wide in every build
        std::uint64_t nestedWords;
    };
    std::uint32_t size;         // 16
    std::uint32_t cursor;       // 20: read position as an offset from the data
    std::uint32_t reserved[2];  // 24: zero
};
static_assert(sizeof(S_REF_BUFFER_HEADER) == 32, "the buffer header is 32 bytes");

class CRefBuffer : public qel2::IInputStream {
public:
    static constexpr std::uint32_t kTag = 0x46465542;
    static constexpr std::uint32_t kHeaderSize = sizeof(S_REF_BUFFER_HEADER);
    // Largest block: the size word is 32 bits and the header must fit beside it.
    static constexpr std::uint64_t kMaxSize = 0xFFFFFFFFull - kHeaderSize;

    CRefBuffer() = default;
    CRefBuffer(const CRefBuffer& other);
    CRefBuffer& operator=(const CRefBuffer& other);
    ~CRefBuffer() override;

    // On an empty handle: a new block of n bytes (count 1, cursor at the start).
    bool Allocate(std::uint64_t n);
    void Release();
    void Assign(const CRefBuffer& other);
    // Keeps one reference to other's block until this block is freed.
    void AttachNested(const CRefBuffer& other);

    bool IsEmpty() const { return m_pData == nullptr; }
    std::uint8_t* GetData() const { return m_pData; }
    std::uint32_t GetSize() const;
    std::uint32_t GetRefCount() const;
    std::uint32_t GetReadPosition() const;

    // All or nothing: a request past the end reads nothing and returns 0.
    std::uint32_t Skip(std::uint32_t n) override;
    int ReadByte(std::uint8_t* out) override;
    std::uint32_t Read(void* dest, std::uint32_t offset, std::uint32_t length) override;
    bool GetBytesLeft(std::uint64_t* left) override;

private:
    S_REF_BUFFER_HEADER* Header() const;
    static void ReleaseData(std::uint8_t* data);
    static void AddRef(std::uint8_t* data);
    bool Take(std::uint32_t n);

    std::uint8_t* m_pData = nullptr;
};
