#pragma once
// CRC-32 of IEEE 802.3 / zlib (reflected 0xEDB88320, start 0xFFFFFFFF, result inverted).
#include <cstddef>
#include <cstdint>

class CCrc32 {
public:
    void Update(const void* data, std::size_t size);
    std::uint32_t GetValue() const { return m_nValue; }
    void Reset() { m_nValue = 0; }

    static std::uint32_t Of(const void* data, std::size_t size);

private:
    std::uint32_t m_nValue = 0;   // zlib's running value (already inverted)
};
