#pragma once
// Frames kept as images by the device tests.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace test3d {

// Writes w x h 0x00RRGGBB pixels as a 24-bit bottom-up BMP, making the folder first.
bool SaveBmp(const std::filesystem::path& path, const std::vector<uint32_t>& px, uint32_t w, uint32_t h);

} // namespace test3d
