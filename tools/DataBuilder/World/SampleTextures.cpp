#include "tools/DataBuilder/World/SampleTextures.h"

#include "tools/DataBuilder/World/SampleMaterials.h"

#include <cstdint>
#include <cstdio>

namespace tools {

namespace {

constexpr std::uint32_t kWorldTextureId = 0x02030000;
constexpr std::uint32_t kWorldAlphaTextureId = 0x02030001;

} // namespace

void AddSampleTextures(CDataFolderWriter& writer)
{
    // The field's ground layer (grass, 512 texels) and its path layer (worn dirt whose alpha lets
    // the ground show through in patches), each with every level down to 4 x 4.
    const struct {
        std::uint32_t id;
        ESampleMaterial material;
        std::uint32_t sizeLog2;
    } textures[] = {
        {kWorldTextureId, ESampleMaterial::Grass, 9},
        {kWorldAlphaTextureId, ESampleMaterial::Path, 8},
    };
    for (const auto& t : textures) {
        std::string error;
        if (!AddSampleMaterialTexture(writer, t.id, t.material, t.sizeLog2, error))
            std::fprintf(stderr, "sample textures: %08X: %s\n", t.id, error.c_str());
    }
}

} // namespace tools
