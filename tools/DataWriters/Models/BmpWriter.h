#pragma once
// Windows bitmap files (.bmp), 24 bits per pixel, uncompressed: a 14-byte file header, a
// 40-byte information header and the rows from the bottom up, each padded to 4 bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace bmp {

// The file image of a width x height picture given top row first as 0xRRGGBB values
// (width * height of them); empty when the sizes do not fit the format or the pixels.
std::vector<uint8_t> WriteBmp24(uint32_t width, uint32_t height, const std::vector<uint32_t>& rgbTopDown);

// Writes the image to a file; false on any failure.
bool SaveBmp24(const std::wstring& path, uint32_t width, uint32_t height, const std::vector<uint32_t>& rgbTopDown);

} // namespace bmp
