#pragma once
// The texture set the effect primitives (ribbons, billboards, streaks, sprites, bands) draw with.
#include <cstdint>
#include <vector>

namespace tools {

class CDataFolderWriter;

constexpr unsigned kPrimitiveTextureSetId = 0x05020001;
// The primitives' records name a texture by index; 11 is their default.
enum EPrimitiveTexture : unsigned {
    kPrimitiveTextureSoftDot = 0,
    kPrimitiveTextureRing = 1,
    kPrimitiveTextureStar = 2,
    kPrimitiveTextureStreak = 3,
    kPrimitiveTextureRibbon = 4,
    kPrimitiveTextureBand = 5,
    kPrimitiveTextureFlare = 6,
    kPrimitiveTexturePuff = 7,
    kPrimitiveTextureSquare = 8,
    kPrimitiveTextureCross = 9,
    kPrimitiveTextureSpeckle = 10,
    kPrimitiveTextureGlow = 11,
    kPrimitiveTextureCount = 12,
};

// The "GT1G" file of the set alone (twelve 32 x 32 textures); empty when it cannot be made.
std::vector<std::uint8_t> BuildPrimitiveTextureFile();

// Adds the set 0x05020001; a set that cannot be made is reported on stderr and left out.
void AddSamplePrimitiveTextures(CDataFolderWriter& writer);

} // namespace tools
