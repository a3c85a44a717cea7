#pragma once
// The program's rolling byte scrambler of text tables and UI tables. A key byte starts at a
// fixed value for each run; each stored byte s becomes (s - key) XOR mask, and the key for the
// next byte becomes s + (position in the run / divisor). The data writers use the same three
// constants, so they live here, shared by the readers and the writers.
#include <cstddef>
#include <cstdint>

namespace uitable {

constexpr uint8_t kScrambleStart = 0x5C;
constexpr uint8_t kScrambleMask = 0xA7;
constexpr uint32_t kScrambleDivisor = 5;

} // namespace uitable

// Undoes the scrambling of one run in place.
void UnscrambleUITable(uint8_t* buffer, size_t count);

// The writer's direction: scrambles one run in place so that UnscrambleUITable restores it.
// Inline so that the data writers share it without linking the client.
inline void ScrambleUITable(uint8_t* buffer, size_t count)
{
    uint8_t key = uitable::kScrambleStart;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t stored = static_cast<uint8_t>((buffer[i] ^ uitable::kScrambleMask) + key);
        buffer[i] = stored;
        key = static_cast<uint8_t>(stored + i / uitable::kScrambleDivisor);
    }
}
