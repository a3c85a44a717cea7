/*
 * Saves pixels as an uncompressed 24-bit BMP, creating the folder if needed and dropping each
 * pixel's top byte.
 */
#include "BmpFile.h"

#include <fstream>

namespace test3d {

bool SaveBmp(const std::filesystem::path& path, const std::vector<uint32_t>& px, uint32_t w, uint32_t h)
{
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 and takes 16.
    const uint32_t row = (w * 3 + 3) & ~3u;
    uint8_t header[54] = {'B', 'M'};
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(2, 54 + row * h);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    header[26] = 1;
    header[28] = 24;
    put32(34, row * h);
    out.write(reinterpret_cast<const char*>(header), 54);
    std::vector<uint8_t> line(row, 0);
    // A positive height in the header means that the bottom row comes first, so the rows are
    // written from the last to the first.
    for (uint32_t y = h; y-- > 0;) {
        for (uint32_t x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                line[x * 3 + c] = static_cast<uint8_t>(px[y * w + x] >> (8 * c));
        out.write(reinterpret_cast<const char*>(line.data()), row);
    }
    return static_cast<bool>(out);
}

} // namespace test3d
