#pragma once
// The sample effects' texture set of the benchmark's Data folder.
#include <cstdint>
#include <vector>

namespace tools {

class CDataFolderWriter;

constexpr unsigned kEffectTextureSetId = 0x05020003;
// Texture indexes of the set, which the sample effects name.
enum ESampleEffectTexture : unsigned {
    kEffectTextureSoftDot = 0,
    kEffectTextureSpark = 1,
    kEffectTextureSmokeSheet = 2,
    kEffectTextureRibbon = 3,
    kEffectTextureCount = 4,
};

// The "GT1G" file of the set alone; empty when it cannot be made.
std::vector<std::uint8_t> BuildSampleEffectTextureFile();

// Adds the effect texture set 0x05020003: four 32 x 32 textures in one "GT1G" file. A set that
// cannot be made is reported on stderr and left out.
void AddSampleEffectTextures(CDataFolderWriter& writer);

} // namespace tools
