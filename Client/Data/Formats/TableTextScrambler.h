#pragma once
// Text cells of data tables are stored as UTF-16 units XORed with a key unit taken from a fixed
// 32-byte key text: for unit i at key position p = start + 2i, the key unit is
// (k[p mod 32] << 8) | k[(p + 1) mod 32] | 0x8080. The table files are written with the same key.
#include <cstdint>

namespace tabletext {

constexpr uint8_t kKeyText[32] = {
    0x3B, 0x91, 0x07, 0xE4, 0x5A, 0xC8, 0x26, 0x7F, 0x13, 0xAD, 0x68, 0xF2, 0x4C, 0x19, 0xB5, 0x80,
    0x2E, 0x73, 0xD9, 0x05, 0x9C, 0x41, 0xE7, 0x6B, 0x38, 0xCF, 0x12, 0x84, 0x5D, 0xA0, 0x77, 0xF9,
};

inline uint16_t KeyUnit(uint32_t start, uint32_t index)
{
    const uint32_t p = start + 2 * index;
    return static_cast<uint16_t>((kKeyText[p % 32] << 8) | kKeyText[(p + 1) % 32] | 0x8080);
}

} // namespace tabletext

// Writes the unscrambled text of src (of dst itself when src is null, then at most 65535
// units) into dst: at most count units (65535 when count is 0), up to the first zero unit of
// the plain text, always terminated. dst must hold the units written plus the terminator.
// Returns the number of units written.
int UnscrambleTableText(wchar_t* dst, uint32_t start, const wchar_t* src, int count);

// The writer's direction: scrambles count units of plain text (no terminator) in place.
// Inline so that the data writers share it without linking the client.
inline void ScrambleTableText(uint16_t* units, uint32_t start, int count)
{
    for (int i = 0; i < count; ++i)
        units[i] = static_cast<uint16_t>(units[i] ^ tabletext::KeyUnit(start, static_cast<uint32_t>(i)));
}
