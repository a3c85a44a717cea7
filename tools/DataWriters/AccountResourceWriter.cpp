/*
 * Lays the account text and the masked display text out as one flat byte buffer.
 */
#include "tools/DataWriters/AccountResourceWriter.h"

namespace tools {

std::vector<uint8_t> WriteAccountResource(const std::string& accountText, const std::u16string& displayText)
{
    std::vector<uint8_t> out(accountText.begin(), accountText.end());
    out.push_back(0);
    const uint32_t n = static_cast<uint32_t>(displayText.size());
    out.push_back(static_cast<uint8_t>(n));
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(static_cast<uint8_t>(n >> 16));
    out.push_back(static_cast<uint8_t>(n >> 24));
    for (uint32_t i = 0; i < n; ++i) {
        // The mask depends on both length and position: for "AB", n is 2, so 0x41 ^ 2 stores 0x43
        // and 0x42 ^ 3 stores 0x41.
        const uint16_t stored = static_cast<uint16_t>(static_cast<uint16_t>(displayText[i]) ^ static_cast<uint16_t>(n + i));
        out.push_back(static_cast<uint8_t>(stored));
        out.push_back(static_cast<uint8_t>(stored >> 8));
    }
    return out;
}

} // namespace tools
