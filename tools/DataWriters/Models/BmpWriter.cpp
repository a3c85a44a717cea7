/*
 * Builds a complete bitmap in memory and, on request, stores it on disk. WriteBmp24 checks the
 * sizes, fills the 54 header bytes at fixed offsets and copies the pixels with the row order
 * reversed. SaveBmp24 calls it first and treats an empty result as a refusal, so bad sizes never
 * reach the file system.
 */
#include "tools/DataWriters/Models/BmpWriter.h"

#include <cstdio>

namespace bmp {

namespace {

// Low byte first, as the format requires. The buffer must already reach offset + 2, because
// nothing is appended or checked.
void Put16(std::vector<uint8_t>& out, size_t offset, uint16_t v)
{
    out[offset] = static_cast<uint8_t>(v);
    out[offset + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t offset, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kPixelsPerMetre = 2835; // 72 dots per inch

} // namespace

std::vector<uint8_t> WriteBmp24(uint32_t width, uint32_t height, const std::vector<uint32_t>& rgbTopDown)
{
    // Sizes are limited so that every size field (32-bit) holds its value.
    if (width == 0 || height == 0 || width > 32768 || height > 32768)
        return {};
    // The pixel loop indexes rgbTopDown without checks and relies on this exact match. The product
    // is formed in 64 bits so that it can't wrap.
    if (static_cast<uint64_t>(width) * height != rgbTopDown.size())
        return {};
    // Rounds the row length up to a multiple of 4: width 5 needs 15 bytes and gets 16, width 4
    // needs 12 and stays at 12.
    const uint64_t stride = (static_cast<uint64_t>(width) * 3 + 3) & ~static_cast<uint64_t>(3);
    const uint64_t imageSize = stride * height;
    const uint64_t fileSize = kFileHeaderSize + kInfoHeaderSize + imageSize;
    if (fileSize > 0xFFFFFFFFull)
        return {};
    // The zero fill also supplies the padding at the row ends, which the pixel loop doesn't touch.
    std::vector<uint8_t> out(static_cast<size_t>(fileSize), 0);
    out[0] = 'B';                                                 // 0  signature "BM"
    out[1] = 'M';
    Put32(out, 2, static_cast<uint32_t>(fileSize));               // 2  file size
    Put16(out, 6, 0);                                             // 6  reserved
    Put16(out, 8, 0);                                             // 8  reserved
    Put32(out, 10, kFileHeaderSize + kInfoHeaderSize);            // 10 offset of the pixels
    Put32(out, 14, kInfoHeaderSize);                              // 14 information header size
    Put32(out, 18, width);                                        // 18 width
    Put32(out, 22, height);                                       // 22 height (positive: bottom-up)
    Put16(out, 26, 1);                                            // 26 planes
    Put16(out, 28, 24);                                           // 28 bits per pixel
    Put32(out, 30, 0);                                            // 30 compression: none
    Put32(out, 34, static_cast<uint32_t>(imageSize));             // 34 pixel bytes
    Put32(out, 38, kPixelsPerMetre);                              // 38 horizontal resolution
    Put32(out, 42, kPixelsPerMetre);                              // 42 vertical resolution
    Put32(out, 46, 0);                                            // 46 colours used
    Put32(out, 50, 0);                                            // 50 important colours
    for (uint32_t y = 0; y < height; ++y) {
        // The top picture row goes last in the file. With height 3, y = 0 lands at 54 + 2 * stride
        // and y = 2 at 54.
        const size_t row = kFileHeaderSize + kInfoHeaderSize + static_cast<size_t>(stride) * (height - 1 - y);
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t rgb = rgbTopDown[static_cast<size_t>(y) * width + x];
            // Bits 24 to 31 of the value are ignored.
            out[row + x * 3 + 0] = static_cast<uint8_t>(rgb);        // blue
            out[row + x * 3 + 1] = static_cast<uint8_t>(rgb >> 8);   // green
            out[row + x * 3 + 2] = static_cast<uint8_t>(rgb >> 16);  // red
        }
    }
    return out;
}

bool SaveBmp24(const std::wstring& path, uint32_t width, uint32_t height, const std::vector<uint32_t>& rgbTopDown)
{
    // Built before the file is opened, since mode "wb" would empty an existing file even if the
    // sizes were then refused.
    const std::vector<uint8_t> image = WriteBmp24(width, height, rgbTopDown);
    if (image.empty())
        return false;
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f)
        return false;
    const bool ok = fwrite(image.data(), 1, image.size(), f) == image.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, because buffered bytes may only be written at that point. After a failure a partial
    // file can remain.
    return fclose(f) == 0 && ok;
}

} // namespace bmp
