/*
 * Paints tiling material images from layered noise and stores them as block-compressed textures. A
 * material selects two colours and a base cell count; the noise at each pixel then blends from the
 * dark colour to the light one. The seed comes from the material's number alone, so repeated calls
 * give the same image. The texture function checks the size before it builds the image, packs it
 * with its smaller levels and hands the file to the folder writer.
 */
#include "tools/DataBuilder/SampleMaterials.h"

#include "tools/DataWriters/DataFolderWriter.h"

#include <algorithm>
#include <cmath>

namespace tools {

namespace {

// Value noise on an integer lattice that wraps at `period` cells, so the image tiles.
float Lattice(std::uint32_t x, std::uint32_t y, std::uint32_t seed)
{
    // The hash relies on unsigned products wrapping. Its low 16 bits over 65535 give a value from
    // 0 to 1, both ends included.
    std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFu) / 65535.0f;
}

float Smooth(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

// Needs u and v at or above 0 and a period above 0. With period 8 and u = 0.95, x is 7.6, so the
// blend runs from column 7 to column 0; this wrap makes the edges meet.
float Noise(float u, float v, std::uint32_t period, std::uint32_t seed)
{
    const float x = u * period, y = v * period;
    const std::uint32_t x0 = static_cast<std::uint32_t>(std::floor(x)) % period;
    const std::uint32_t y0 = static_cast<std::uint32_t>(std::floor(y)) % period;
    const std::uint32_t x1 = (x0 + 1) % period, y1 = (y0 + 1) % period;
    const float fx = Smooth(x - std::floor(x)), fy = Smooth(y - std::floor(y));
    const float a = Lattice(x0, y0, seed), b = Lattice(x1, y0, seed);
    const float c = Lattice(x0, y1, seed), d = Lattice(x1, y1, seed);
    return (a + (b - a) * fx) * (1.0f - fy) + (c + (d - c) * fx) * fy;
}

// Four octaves from `period` cells up, in 0..1.
float Fractal(float u, float v, std::uint32_t period, std::uint32_t seed)
{
    float sum = 0.0f, weight = 0.5f, total = 0.0f;
    for (int octave = 0; octave < 4; ++octave) {
        // Doubling the period keeps whole cells across the image, so each octave tiles. The
        // weights add up to 0.9375, which the final division takes out again.
        sum += Noise(u, v, period << octave, seed + octave) * weight;
        total += weight;
        weight *= 0.5f;
    }
    return sum / total;
}

std::uint8_t Channel(float v)
{
    // The clamp comes before the cast because converting a float outside the byte's range is
    // undefined; fractions are cut off.
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

struct S_RECIPE {
    S_RGBA dark, light;
    std::uint32_t period;
};

S_RECIPE Recipe(ESampleMaterial material)
{
    switch (material) {
    case ESampleMaterial::Grass: return {{52, 88, 34, 255}, {108, 146, 62, 255}, 8};
    case ESampleMaterial::Dirt: return {{82, 60, 40, 255}, {138, 108, 76, 255}, 8};
    case ESampleMaterial::Rock: return {{84, 82, 78, 255}, {150, 146, 138, 255}, 4};
    case ESampleMaterial::Sand: return {{176, 156, 116, 255}, {214, 196, 156, 255}, 16};
    case ESampleMaterial::Bark: return {{54, 40, 28, 255}, {104, 82, 60, 255}, 8};
    case ESampleMaterial::Leaves: return {{30, 70, 24, 255}, {86, 138, 48, 255}, 8};
    case ESampleMaterial::Plaster: return {{196, 186, 166, 255}, {228, 220, 204, 255}, 4};
    case ESampleMaterial::Wood: return {{92, 64, 38, 255}, {150, 112, 72, 255}, 4};
    case ESampleMaterial::RoofTiles: return {{110, 46, 32, 255}, {168, 78, 52, 255}, 8};
    case ESampleMaterial::Cloth: return {{70, 76, 120, 255}, {110, 118, 168, 255}, 16};
    case ESampleMaterial::Leather: return {{70, 44, 26, 255}, {120, 84, 52, 255}, 8};
    case ESampleMaterial::Metal: return {{110, 114, 120, 255}, {190, 194, 200, 255}, 4};
    case ESampleMaterial::Skin: return {{176, 128, 100, 255}, {218, 170, 140, 255}, 4};
    case ESampleMaterial::Water: return {{26, 58, 86, 255}, {52, 96, 128, 255}, 4};
    }
    return {{128, 128, 128, 255}, {160, 160, 160, 255}, 4};
}

} // namespace

std::vector<S_RGBA> SampleMaterialImage(ESampleMaterial material, std::uint32_t size)
{
    const S_RECIPE recipe = Recipe(material);
    const std::uint32_t seed = static_cast<std::uint32_t>(material) * 7919u + 17u;
    std::vector<S_RGBA> px(std::size_t(size) * size);
    for (std::uint32_t y = 0; y < size; ++y)
        for (std::uint32_t x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            const float t = Fractal(u, v, recipe.period, seed);
            S_RGBA c;
            c.r = Channel(recipe.dark.r + (recipe.light.r - recipe.dark.r) * t);
            c.g = Channel(recipe.dark.g + (recipe.light.g - recipe.dark.g) * t);
            c.b = Channel(recipe.dark.b + (recipe.light.b - recipe.dark.b) * t);
            c.a = 255;
            // The cut-out's seeds start 101 further on, clear of the four colour octaves, so the
            // holes do not follow the colour pattern. Alpha is either 0 or 255.
            if (material == ESampleMaterial::Leaves)
                c.a = Fractal(u, v, 16, seed + 101) > 0.5f ? 255 : 0;
            px[std::size_t(y) * size + x] = c;
        }
    return px;
}

bool AddSampleMaterialTexture(CDataFolderWriter& writer, std::uint32_t id, ESampleMaterial material,
                              std::uint32_t sizeLog2, std::string& error)
{
    // The lower bound leaves room for one 4 x 4 level. The level count passed below is sizeLog2 -
    // 1: 8 gives 7 levels, from 256 down to 4.
    if (sizeLog2 < 2 || sizeLog2 > 11) {
        error = "material texture size out of range";
        return false;
    }
    // Only leaves have pixels with alpha below 255; the opaque materials take DXT1, at half the
    // size of DXT5.
    const bool alpha = material == ESampleMaterial::Leaves;
    S_GT1G_TEXTURE texture;
    // Block-compressed levels stop at 4 x 4.
    if (!MakeGt1gTexture2D(alpha ? GT1G_DXT5 : GT1G_DXT1, SampleMaterialImage(material, 1u << sizeLog2), sizeLog2,
                           sizeLog2, sizeLog2 - 1, texture, error))
        return false;
    std::vector<std::uint8_t> file;
    if (!WriteGt1gFile({texture}, 400, file, error))
        return false;
    if (!writer.AddFile(id, file)) {
        error = "cannot add material texture file";
        return false;
    }
    return true;
}

} // namespace tools
