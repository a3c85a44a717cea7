/*
 * Walks one run forwards and undoes its scrambling byte by byte in place.
 */
#include "Client/Data/Formats/UITableScrambler.h"

void UnscrambleUITable(uint8_t* buffer, size_t count)
{
    uint8_t key = uitable::kScrambleStart;
    for (size_t i = 0; i < count; ++i) {
        // The next key is built from this value, which the write below replaces.
        const uint8_t stored = buffer[i];
        buffer[i] = static_cast<uint8_t>(static_cast<uint8_t>(stored - key) ^ uitable::kScrambleMask);
        key = static_cast<uint8_t>(stored + i / uitable::kScrambleDivisor);
    }
}
