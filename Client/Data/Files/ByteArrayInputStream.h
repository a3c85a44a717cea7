#pragma once
// A read-only stream over a caller's byte array; it owns nothing.
#include "Client/Data/Files/InputStream.h"

#include <cstdint>

namespace qel2 {

class CByteArrayInputStream : public IInputStream {
public:
    CByteArrayInputStream() = default;
    // False when data is null; otherwise reads size bytes from data + offset.
    bool Open(const void* data, std::uint32_t offset, std::uint32_t size);
    void Close() override;
    std::uint32_t Skip(std::uint32_t n) override;
    int ReadByte(std::uint8_t* out) override;
    std::uint32_t Read(void* dest, std::uint32_t offset, std::uint32_t length) override;
    bool GetBytesLeft(std::uint64_t* left) override;

    std::uint32_t GetPosition() const { return m_nPosition; }
    std::uint32_t GetRemaining() const { return m_nSize - m_nPosition; }

private:
    const std::uint8_t* m_pData = nullptr;
    std::uint32_t m_nSize = 0;
    std::uint32_t m_nPosition = 0;
};

} // namespace qel2
