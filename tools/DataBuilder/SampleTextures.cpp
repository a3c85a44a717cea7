#include "tools/DataBuilder/SampleTextures.h"

#include "tools/DataBuilder/SampleMaterials.h"
#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/Models/TextureFileWriter.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace tools {

namespace {

constexpr std::uint32_t kUiTextureId = 0x03000000;
constexpr std::uint32_t kWorldTextureId = 0x02030000;
constexpr std::uint32_t kWorldAlphaTextureId = 0x02030001;

// A UI sheet: a framed panel in the top half, a row of button faces and a white block for
// untextured fills in the bottom half.
std::vector<S_RGBA> UiSheet(std::uint32_t size)
{
    std::vector<S_RGBA> px(size * size);
    for (std::uint32_t y = 0; y < size; ++y)
        for (std::uint32_t x = 0; x < size; ++x) {
            S_RGBA c;
            if (y < size / 2) {
                const bool frame = x < 4 || y < 4 || x >= size - 4 || y >= size / 2 - 4;
                const std::uint8_t shade = static_cast<std::uint8_t>(40 + (y * 80) / (size / 2));
                c = frame ? S_RGBA{200, 170, 90, 255} : S_RGBA{20, 30, shade, 200};
            } else if (x < size / 2) {
                const std::uint32_t button = x / (size / 8);
                const std::uint8_t v = static_cast<std::uint8_t>(90 + button * 40);
                c = S_RGBA{v, static_cast<std::uint8_t>(v / 2), 40, 255};
            } else {
                c = S_RGBA{255, 255, 255, 255};
            }
            px[y * size + x] = c;
        }
    return px;
}

// Ground-like texture: a soft checker with a little deterministic noise.
std::vector<S_RGBA> GroundImage(std::uint32_t size, bool withAlpha)
{
    std::vector<S_RGBA> px(size * size);
    std::uint32_t seed = 12345;
    for (std::uint32_t y = 0; y < size; ++y)
        for (std::uint32_t x = 0; x < size; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = static_cast<int>((seed >> 16) & 31) - 16;
            const bool dark = ((x / 32) + (y / 32)) & 1;
            const int g = (dark ? 100 : 140) + noise;
            const int r = (dark ? 70 : 105) + noise;
            const int b = (dark ? 40 : 60) + noise / 2;
            const std::uint8_t a = withAlpha ? static_cast<std::uint8_t>((x * 255) / (size - 1)) : 255;
            px[y * size + x] = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), a};
        }
    return px;
}

bool AddOne(CDataFolderWriter& writer, std::uint32_t id, const S_GT1G_TEXTURE& texture, std::string& error)
{
    std::vector<std::uint8_t> file;
    if (!WriteGt1gFile({texture}, 400, file, error))
        return false;
    if (!writer.AddFile(id, file)) {
        error = "cannot add texture file";
        return false;
    }
    return true;
}

} // namespace

namespace {

bool AddAll(CDataFolderWriter& writer, std::string& error)
{
    S_GT1G_TEXTURE ui;
    if (!MakeGt1gTexture2D(GT1G_A8R8G8B8, UiSheet(256), 8, 8, 1, ui, error))
        return false;
    ui.nAddressU = ui.nAddressV = 1; // clamp
    ui.nMipFilter = 0;

    // Block-compressed levels stop at 4 x 4: a smaller level keeps only part of a block in the
    // file and would draw black where the ground is seen from far away.
    S_GT1G_TEXTURE ground;
    if (!MakeGt1gTexture2D(GT1G_DXT1, SampleMaterialImage(ESampleMaterial::Grass, 256), 8, 8, 7, ground, error))
        return false;
    if (!AddOne(writer, kWorldTextureId, ground, error))
        return false;

    S_GT1G_TEXTURE leaves;
    if (!MakeGt1gTexture2D(GT1G_DXT5, GroundImage(128, true), 7, 7, 6, leaves, error))
        return false;
    return AddOne(writer, kWorldAlphaTextureId, leaves, error);
}

} // namespace

void AddSampleTextures(CDataFolderWriter& writer)
{
    std::string error;
    if (!AddAll(writer, error))
        std::fprintf(stderr, "sample textures: %s\n", error.c_str());
}

} // namespace tools
