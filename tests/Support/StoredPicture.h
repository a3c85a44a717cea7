// Pictures a device test keeps in the source tree and compares its frames with: 24-bit
// uncompressed BMP files (as tools/DataWriters/Models/BmpWriter.h writes them), read back into
// 0xRRGGBB pixels, and a comparison that allows the small differences a software rasteriser may
// show between builds. With CALYXO_STORE_PICTURES set (to anything but "0") a test writes its
// pictures afresh instead of comparing.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace testing_support {

// True when the tests are to write their stored pictures rather than compare with them.
inline bool StoringPictures()
{
    char value[8] = {};
    const DWORD n = GetEnvironmentVariableA("CALYXO_STORE_PICTURES", value, sizeof(value));
    return n > 0 && n < sizeof(value) && std::string(value) != "0";
}

// Reads a bottom-up, uncompressed 24-bit BMP of exactly width x height pixels into 0xRRGGBB
// values, top row first. False (pixels empty) for a missing file or any other layout.
inline bool ReadBmp24(const std::wstring& path, uint32_t width, uint32_t height, std::vector<uint32_t>& pixels)
{
    pixels.clear();
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f)
        return false;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    auto u16 = [&](size_t at) { return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    constexpr size_t kHeaders = 54;
    const uint64_t stride = (static_cast<uint64_t>(width) * 3 + 3) & ~static_cast<uint64_t>(3);
    if (width == 0 || height == 0 || bytes.size() < kHeaders || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    const uint32_t offset = u32(10);
    if (u32(14) < 40 || u32(18) != width || u32(22) != height || u16(26) != 1 || u16(28) != 24 || u32(30) != 0 ||
        offset < kHeaders || offset > bytes.size() || stride * height > bytes.size() - offset)
        return false;
    pixels.resize(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = bytes.data() + offset + stride * (height - 1 - y);
        for (uint32_t x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] =
                static_cast<uint32_t>(row[3 * x + 2]) << 16 | static_cast<uint32_t>(row[3 * x + 1]) << 8 | row[3 * x];
    }
    return true;
}

// How far two pictures of the same size lie apart: the pixels where some colour channel differs
// by more than the tolerance, and the largest channel difference anywhere.
struct S_PICTURE_DIFFERENCE {
    size_t nDiffering = 0;
    int nLargest = 0;
};

inline S_PICTURE_DIFFERENCE ComparePictures(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                                            int tolerance)
{
    S_PICTURE_DIFFERENCE d;
    if (a.size() != b.size()) {
        d.nDiffering = a.size() > b.size() ? a.size() : b.size();
        d.nLargest = 255;
        return d;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        int largest = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int delta =
                std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF));
            largest = delta > largest ? delta : largest;
        }
        d.nDiffering += largest > tolerance;
        d.nLargest = largest > d.nLargest ? largest : d.nLargest;
    }
    return d;
}

} // namespace testing_support
