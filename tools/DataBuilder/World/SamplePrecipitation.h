#pragma once
// The precipitation fields' textures: the soft streak the rain draws (0x04040008) and the soft
// flake both snow fields draw (0x04040007).
#include <cstdint>
#include <vector>

#include "tools/DataWriters/Models/TextureFileWriter.h"

namespace tools {

class CDataFolderWriter;

constexpr std::uint32_t kSampleStreakTextureId = 0x04040008u;
constexpr std::uint32_t kSampleFlakeTextureId = 0x04040007u;

// The streak: 16 x 64, a pale line across the middle, brightest halfway down and fading out at
// both ends (u across the streak, v along it).
std::vector<S_RGBA> SampleStreakImage();
// The flake: 32 x 32, a white disc that fades out from its centre.
std::vector<S_RGBA> SampleFlakeImage();

// Adds both texture files with their mip chains; a set that cannot be made is reported on stderr
// and left out.
void AddSamplePrecipitationTextures(CDataFolderWriter& writer);

} // namespace tools
