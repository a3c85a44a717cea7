#pragma once
// The account resource (file 0x0403000A) before it is packed into its compressed container:
// the account text and its zero byte at offset 0, then a little-endian uint32 count n, then n
// 16-bit little-endian units of the display text, unit i stored XOR (n + i).
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

std::vector<uint8_t> WriteAccountResource(const std::string& accountText, const std::u16string& displayText);

} // namespace tools
