#pragma once
// Procedural surface images of the sample world (grass, dirt, rock, bark, plaster, roof tiles,
// skin and the rest): every texture of the terrain, the field objects and the characters is
// drawn from one of these recipes, deterministically, so that the same bytes come out on every
// build. AddSampleMaterialTexture writes one as a texture file with its full mip chain.
#include "tools/DataWriters/Models/TextureFileWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

class CDataFolderWriter;

enum class ESampleMaterial {
    Grass,
    Dirt,
    Rock,
    Sand,
    Bark,
    Leaves, // with alpha: leaf clusters on clear ground
    Plaster,
    Wood,
    RoofTiles,
    Cloth,
    Leather,
    Metal,
    Skin,
    Water,
    StoneWall,   // courses of stones in mortar
    Path,        // worn dirt with alpha: thin where the ground under it shows through
    Foliage,     // leaf clusters over dark shade, opaque
    PaintedSign, // a painted emblem on plaster
    Glass,       // tinted, mostly see-through
};

// A square image of the material, size a power of two (at least 4), rows top to bottom. It tiles
// without a seam and is shaded by its own relief, lit from the upper left.
std::vector<S_RGBA> SampleMaterialImage(ESampleMaterial material, std::uint32_t size);

// The material's relief as a normal image of the same size: x, y and z of the surface normal in
// red, green and blue (0..255 for -1..1; y points to the top of the image), the height in alpha.
std::vector<S_RGBA> SampleMaterialNormalImage(ESampleMaterial material, std::uint32_t size);

// The same images, made once per process and kept for later calls: what the texture writers
// below use, since a process may write the sample data many times over.
const std::vector<S_RGBA>& KeptSampleMaterialImage(ESampleMaterial material, std::uint32_t size);
const std::vector<S_RGBA>& KeptSampleMaterialNormalImage(ESampleMaterial material, std::uint32_t size);

// Levels a material texture of 2^sizeLog2 texels has: every level down to 4 x 4.
std::uint32_t SampleMaterialLevelCount(std::uint32_t sizeLog2);

// Adds the material as texture file `id`: 2^sizeLog2 texels square with every mip level down to
// 4 x 4, block-compressed (DXT5 where the material has alpha, else DXT1).
bool AddSampleMaterialTexture(CDataFolderWriter& writer, std::uint32_t id, ESampleMaterial material,
                              std::uint32_t sizeLog2, std::string& error);

// Adds the material's normal image as texture file `id` (A8R8G8B8, every level down to 4 x 4),
// for a material shader that reads a normal layer.
bool AddSampleMaterialNormalTexture(CDataFolderWriter& writer, std::uint32_t id, ESampleMaterial material,
                                    std::uint32_t sizeLog2, std::string& error);

} // namespace tools
