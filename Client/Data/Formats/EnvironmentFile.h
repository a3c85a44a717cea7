#pragma once
// Environment files: a 12-byte SZF header ("SZF ", version "0111", one further word) before
// the body the world renderer reads, and the zero-filled records they are read into.
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t kEnvironmentFileBase = 0x04040000u;
constexpr uint32_t kSzfHeaderSize = 12;
constexpr size_t kEnvironmentRecordSize = 452160;
constexpr size_t kEnvironmentStateSmallSize = 288;
constexpr size_t kEnvironmentStateLargeSize = 2024;

struct S_SZF_HEADER {
    char szMagic[4];   // +0 "SZF "
    char szVersion[4]; // +4 "0111"
    uint32_t nWord;    // +8
};
static_assert(sizeof(S_SZF_HEADER) == 12, "the SZF header is 12 bytes");

// Copies the magic into copy and, when it is "SZF ", the version and the third word as far as
// size allows; returns data + 12 when the magic is "SZF ", the version "0111" and size at
// least 12, else null (also for null data).
const uint8_t* CheckSzfHeader(S_SZF_HEADER& copy, const uint8_t* data, size_t size);

// The block an environment file of exactly kEnvironmentRecordSize bytes is read into; it is
// zero-filled at construction.
class CEnvironmentRecord {
public:
    CEnvironmentRecord() : m_Bytes(kEnvironmentRecordSize, 0) {}
    uint8_t* GetData() { return m_Bytes.data(); }
    const uint8_t* GetData() const { return m_Bytes.data(); }
    size_t GetSize() const { return m_Bytes.size(); }

private:
    std::vector<uint8_t> m_Bytes;
};
