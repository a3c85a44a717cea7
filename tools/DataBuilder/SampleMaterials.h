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
};

// A square image of the material, size a power of two (at least 4), rows top to bottom.
std::vector<S_RGBA> SampleMaterialImage(ESampleMaterial material, std::uint32_t size);

// Adds the material as texture file `id`: 2^sizeLog2 texels square with every mip level down to
// 4 x 4, block-compressed (DXT5 where the material has alpha, else DXT1).
bool AddSampleMaterialTexture(CDataFolderWriter& writer, std::uint32_t id, ESampleMaterial material,
                              std::uint32_t sizeLog2, std::string& error);

} // namespace tools
