/*
 * Paints the characters' textures in memory and hands each one over as a finished texture file.
 * AddSampleCharacterTextures lists pairs of id and image, then sends each through AddImage, which
 * encodes it and adds the file under its id. An image comes from Banded, which stacks four tinted
 * strips made by FillBand, or from Face, which fills the strips with one skin tint and paints the
 * features over it with Spot. Both rest on the square size and strip height fixed at the top.
 */
#include "tools/DataBuilder/Characters/SampleCharacterTextures.h"

#include "tools/DataBuilder/Characters/SampleCreatures.h"
#include "tools/DataBuilder/World/SampleMaterials.h"
#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/Models/TextureFileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace tools {

namespace {

// The exponent is the base value because the encoder takes it: 8 gives 256 texels a side and bands
// of 64 rows. DXT1 packs blocks of 4 by 4 texels, so a band height divisible by 4 keeps two bands'
// colours out of one block at full size.
constexpr std::uint32_t kSizeLog2 = 8;
constexpr std::uint32_t kSize = 1u << kSizeLog2;
constexpr std::uint32_t kBandRows = kSize / 4;

// The tint is the colour that a texel of average brightness gets; the material only supplies the
// lighter and darker pattern around it.
struct S_TINT {
    ESampleMaterial material;
    std::uint8_t r, g, b;
};

// One band's worth of a material, its brightness kept and its colour taken from the tint.
void FillBand(std::vector<S_RGBA>& image, std::uint32_t band, const S_TINT& tint)
{
    // The source is read at the destination's own x and y, so it must hold kSize by kSize texels.
    // Four fills with one tint thus rebuild the whole material image, which Face relies on.
    const std::vector<S_RGBA>& source = KeptSampleMaterialImage(tint.material, kSize);
    float mean = 0.0f;
    for (const S_RGBA& c : source)
        mean += float(c.r) + float(c.g) + float(c.b);
    mean /= float(source.size()) * 3.0f;
    for (std::uint32_t y = band * kBandRows; y < (band + 1) * kBandRows; ++y)
        for (std::uint32_t x = 0; x < kSize; ++x) {
            const S_RGBA& s = source[std::size_t(y) * kSize + x];
            // With a mean of 120, a texel of brightness 150 gives k 1.25 and turns a tint of 200
            // into 250; a texel of 180 would give 300, which the clamp holds at 255. The floor of
            // 1 avoids a division by zero for a black material.
            const float k = (float(s.r) + float(s.g) + float(s.b)) / (3.0f * std::max(mean, 1.0f));
            S_RGBA& d = image[std::size_t(y) * kSize + x];
            d.r = std::uint8_t(std::clamp(float(tint.r) * k, 0.0f, 255.0f));
            d.g = std::uint8_t(std::clamp(float(tint.g) * k, 0.0f, 255.0f));
            d.b = std::uint8_t(std::clamp(float(tint.b) * k, 0.0f, 255.0f));
            d.a = 255;
        }
    // Seams: a darker line at the band's top and bottom edge reads as a hem.
    for (std::uint32_t x = 0; x < kSize; ++x)
        for (std::uint32_t y : {band * kBandRows, (band + 1) * kBandRows - 1}) {
            // Integer maths keeps three quarters of each channel: 200 becomes 150. For band 1 the
            // rows are 64 and 127, so two adjoining bands make a dark line two rows thick.
            S_RGBA& d = image[std::size_t(y) * kSize + x];
            d.r = std::uint8_t(d.r * 3 / 4);
            d.g = std::uint8_t(d.g * 3 / 4);
            d.b = std::uint8_t(d.b * 3 / 4);
        }
}

// Argument order is row order: main fills rows 0 to 63, second 64 to 127, trim 128 to 191 and skin
// 192 to 255. Meshes pick a material through v, so swapping two calls recolours them.
std::vector<S_RGBA> Banded(const S_TINT& main, const S_TINT& second, const S_TINT& trim, const S_TINT& skin)
{
    std::vector<S_RGBA> image(std::size_t(kSize) * kSize);
    FillBand(image, 0, main);
    FillBand(image, 1, second);
    FillBand(image, 2, trim);
    FillBand(image, 3, skin);
    return image;
}

// A soft ellipse of colour c over the image, centred at (u, v) with half sizes in texels.
void Spot(std::vector<S_RGBA>& image, float u, float v, float halfW, float halfH, S_RGBA c, float strength)
{
    const float cx = u * kSize, cy = v * kSize;
    // The blend reaches 1.2 half sizes out, so the margin of two texels covers it for half sizes
    // up to 10; the largest spot here uses 9.
    for (int y = int(cy - halfH - 2); y <= int(cy + halfH + 2); ++y)
        for (int x = int(cx - halfW - 2); x <= int(cx + halfW + 2); ++x) {
            if (x < 0 || y < 0 || x >= int(kSize) || y >= int(kSize))
                continue;
            const float dx = (x + 0.5f - cx) / halfW, dy = (y + 0.5f - cy) / halfH;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Full strength holds up to d 0.8 and fades to nothing at 1.2. On the ellipse itself,
            // at d 1, the factor is (1.2 - 1) / 0.4 = 0.5.
            const float a = std::clamp((1.2f - d) / 0.4f, 0.0f, 1.0f) * strength;
            if (a <= 0.0f)
                continue;
            S_RGBA& p = image[std::size_t(y) * kSize + x];
            // The difference is an int and may be negative. While strength is at most 1 the result
            // lies between the two colours and fits a byte.
            p.r = std::uint8_t(p.r + (c.r - p.r) * a);
            p.g = std::uint8_t(p.g + (c.g - p.g) * a);
            p.b = std::uint8_t(p.b + (c.b - p.b) * a);
        }
}

// A face on skin: the head's front is at u 0.5; v runs from the crown (0) to the chin (0.95)
// over 30 units of height, so the eyes (13.5 below the crown) lie at v 0.45, the brows at 0.39
// and the mouth at 0.75.
std::vector<S_RGBA> Face(const S_TINT& skin, S_RGBA iris, S_RGBA brow)
{
    std::vector<S_RGBA> image(std::size_t(kSize) * kSize);
    for (std::uint32_t band = 0; band < 4; ++band)
        FillBand(image, band, skin);
    // Undo the band hems: a face has none.
    const std::vector<S_RGBA> clean = image;
    // Each inner border has a dark row on both sides, and each takes the colour of its neighbour
    // further inside the band: row 64 is copied from 65 and row 63 from 62.
    for (std::uint32_t band = 1; band < 4; ++band)
        for (std::uint32_t x = 0; x < kSize; ++x) {
            image[std::size_t(band * kBandRows) * kSize + x] = clean[std::size_t(band * kBandRows + 1) * kSize + x];
            image[std::size_t(band * kBandRows - 1) * kSize + x] = clean[std::size_t(band * kBandRows - 2) * kSize + x];
        }
    // Derived from the skin so that each face keeps its own tone: 226, 178, 148 gives cheeks of
    // 236, 151, 125 and lips of 180, 89, 74. The min stops red from wrapping past 255.
    const S_RGBA cheek = {std::uint8_t(std::min(255, skin.r + 10)), std::uint8_t(skin.g * 85 / 100),
                          std::uint8_t(skin.b * 85 / 100), 255};
    const S_RGBA lip = {std::uint8_t(skin.r * 80 / 100), std::uint8_t(skin.g * 50 / 100), std::uint8_t(skin.b * 50 / 100),
                        255};
    for (float side : {-1.0f, 1.0f}) {
        // The features are mirrored about u 0.5, about 16 of the 256 texels to either side.
        const float u = 0.5f + side * 0.062f;
        Spot(image, u, 0.58f, 9.0f, 6.0f, cheek, 0.35f);   // cheeks
        Spot(image, u, 0.45f, 5.5f, 3.2f, {240, 236, 228, 255}, 1.0f); // eye whites
        // The order counts, since a later spot covers an earlier one: white, then iris, then the
        // near-black pupil, each smaller than the last.
        Spot(image, u, 0.45f, 2.6f, 2.6f, iris, 1.0f);
        Spot(image, u, 0.45f, 1.1f, 1.1f, {15, 12, 10, 255}, 1.0f);
        Spot(image, u - side * 0.004f, 0.39f, 7.0f, 1.5f, brow, 0.9f); // brows
        Spot(image, u, 0.425f, 6.0f, 1.0f, {skin.r * 6 / 10 > 255 ? std::uint8_t(255) : std::uint8_t(skin.r * 6 / 10),
                                              std::uint8_t(skin.g * 5 / 10), std::uint8_t(skin.b * 5 / 10), 255},
             0.5f); // lids
    }
    Spot(image, 0.5f, 0.75f, 8.0f, 1.7f, lip, 0.9f);
    Spot(image, 0.5f, 0.61f, 2.5f, 4.0f, cheek, 0.3f); // nose shading
    return image;
}

bool AddImage(CDataFolderWriter& writer, std::uint32_t id, const std::vector<S_RGBA>& image, std::string& error)
{
    S_GT1G_TEXTURE texture;
    std::vector<std::uint8_t> file;
    // The file is written only if the texture could be made. Both calls are handed error, while
    // AddFile is not, so its message is set below. The two size exponents must match the image's
    // real size.
    if (!MakeGt1gTexture2D(GT1G_DXT1, image, kSizeLog2, kSizeLog2, kSizeLog2 - 1, texture, error) ||
        !WriteGt1gFile({texture}, 400, file, error))
        return false;
    if (!writer.AddFile(id, file)) {
        error = "cannot add the file";
        return false;
    }
    return true;
}

} // namespace

// Builds every image before writing any. A new texture needs only one more pair of id and image
// ahead of the final loop.
void AddSampleCharacterTextures(CDataFolderWriter& writer)
{
    using M = ESampleMaterial;
    // Skin i belongs to face i and to the tunics whose index leaves i when divided by 3; skins[1]
    // serves the other clothing.
    const S_TINT skins[3] = {{M::Skin, 226, 178, 148}, {M::Skin, 196, 146, 108}, {M::Skin, 132, 92, 66}};
    const S_TINT leather = {M::Leather, 104, 70, 42}, darkLeather = {M::Leather, 62, 44, 32};
    const S_TINT steel = {M::Metal, 170, 176, 184}, darkSteel = {M::Metal, 104, 108, 116};
    std::vector<std::pair<std::uint32_t, std::vector<S_RGBA>>> images;
    images.emplace_back(kSampleUnderclothesTextureId,
                        Banded({M::Cloth, 200, 190, 168}, {M::Cloth, 176, 166, 146}, leather, skins[1]));
    const S_RGBA irises[3] = {{70, 100, 140, 255}, {90, 70, 40, 255}, {60, 45, 30, 255}};
    const S_RGBA brows[3] = {{110, 80, 50, 255}, {50, 36, 26, 255}, {30, 24, 20, 255}};
    for (int i = 0; i < 3; ++i)
        images.emplace_back(kSampleFaceTextureIds[i], Face(skins[i], irises[i], brows[i]));
    // Tunics and trousers: blue and brown, red and grey, green and brown, ochre and dark, white
    // and blue, purple and black; the skin band follows the face of the same look.
    const S_TINT tunics[6][2] = {
        {{M::Cloth, 60, 84, 150}, {M::Cloth, 110, 84, 60}},  {{M::Cloth, 160, 48, 40}, {M::Cloth, 110, 110, 110}},
        {{M::Cloth, 58, 120, 60}, {M::Cloth, 96, 72, 50}},   {{M::Cloth, 196, 150, 60}, {M::Cloth, 60, 56, 52}},
        {{M::Cloth, 220, 214, 200}, {M::Cloth, 56, 70, 120}}, {{M::Cloth, 110, 54, 130}, {M::Cloth, 40, 38, 42}},
    };
    // Tunic 4 takes skins[1] and the lighter leather, tunic 5 takes skins[2] and the dark leather.
    for (int i = 0; i < 6; ++i)
        images.emplace_back(kSampleTunicTextureIds[i], Banded(tunics[i][0], tunics[i][1], i % 2 ? darkLeather : leather,
                                                              skins[i % 3]));
    images.emplace_back(kSampleArmourTextureIds[0], Banded(steel, {M::Cloth, 150, 40, 36}, leather, skins[1]));
    images.emplace_back(kSampleArmourTextureIds[1], Banded(darkSteel, {M::Cloth, 50, 70, 140}, darkLeather, skins[1]));
    images.emplace_back(kSampleJerkinTextureIds[0], Banded(leather, {M::Cloth, 70, 110, 64}, darkLeather, skins[1]));
    images.emplace_back(kSampleJerkinTextureIds[1],
                        Banded(darkLeather, {M::Cloth, 150, 140, 120}, {M::Metal, 150, 130, 80}, skins[1]));
    images.emplace_back(kSampleCoatTextureIds[0], Banded({M::Cloth, 40, 52, 96}, {M::Cloth, 40, 52, 96},
                                                         {M::Cloth, 190, 160, 70}, skins[1]));
    images.emplace_back(kSampleCoatTextureIds[1], Banded({M::Cloth, 120, 30, 40}, {M::Cloth, 120, 30, 40},
                                                         {M::Cloth, 210, 200, 180}, skins[1]));
    images.emplace_back(kSampleHandsTextureId, Banded({M::Cloth, 200, 190, 168}, leather, leather, skins[1]));
    images.emplace_back(kSampleGauntletsTextureId, Banded(steel, leather, darkLeather, skins[1]));
    images.emplace_back(kSampleLegsTextureId, Banded({M::Cloth, 110, 84, 60}, {M::Cloth, 96, 80, 64}, darkLeather, skins[1]));
    images.emplace_back(kSampleGreavesTextureId, Banded(steel, {M::Cloth, 70, 66, 60}, leather, skins[1]));
    images.emplace_back(kSampleHelmetTextureId, Banded(steel, steel, darkSteel, skins[1]));
    images.emplace_back(kSampleHatTextureId, Banded({M::Cloth, 96, 70, 44}, {M::Cloth, 96, 70, 44}, darkLeather, skins[1]));
    // Hair: strands of the wood grain's lines, brown, black and fair.
    const S_TINT hair[3] = {{M::Wood, 96, 62, 36}, {M::Wood, 40, 34, 32}, {M::Wood, 206, 170, 104}};
    // One tint in all four bands gives the same hair colour whichever band v falls in.
    for (int i = 0; i < 3; ++i)
        images.emplace_back(kSampleHairTextureIds[i], Banded(hair[i], hair[i], hair[i], hair[i]));
    images.emplace_back(kSampleSwordTextureId, Banded(darkSteel, {M::Metal, 200, 204, 212}, leather, skins[1]));
    images.emplace_back(kSampleAxeTextureId, Banded({M::Wood, 120, 86, 50}, steel, leather, skins[1]));
    images.emplace_back(kSampleStaffTextureId, Banded({M::Wood, 110, 78, 46}, {M::Rock, 80, 150, 190}, leather, skins[1]));
    images.emplace_back(kSampleShieldTextureIds[0], Banded({M::Wood, 170, 40, 36}, steel, darkSteel, skins[1]));
    images.emplace_back(kSampleShieldTextureIds[1], Banded({M::Wood, 40, 80, 150}, {M::Metal, 200, 170, 80},
                                                           {M::Metal, 160, 130, 60}, skins[1]));
    // Capes: the outside, the lining and the hem.
    images.emplace_back(kSampleCapeTextureIds[0], Banded({M::Cloth, 150, 30, 32}, {M::Cloth, 190, 170, 120},
                                                         {M::Metal, 200, 160, 70}, skins[1]));
    images.emplace_back(kSampleCapeTextureIds[1], Banded({M::Cloth, 44, 84, 48}, {M::Cloth, 120, 104, 80},
                                                         darkLeather, skins[1]));
    images.emplace_back(kSampleCapeTextureIds[2], Banded({M::Cloth, 36, 50, 110}, {M::Cloth, 150, 150, 160},
                                                         {M::Metal, 180, 184, 190}, skins[1]));
    // The animals' coats: fur strands over the back, a paler belly and legs, dark nose, paws,
    // hooves and antlers; the fourth band is not mapped.
    images.emplace_back(kSampleWolfTextureIds[0], Banded({M::Wood, 118, 116, 112}, {M::Wood, 176, 170, 160},
                                                         {M::Leather, 40, 36, 34}, {M::Skin, 170, 110, 110}));
    images.emplace_back(kSampleWolfTextureIds[1], Banded({M::Wood, 112, 84, 56}, {M::Wood, 170, 146, 110},
                                                         {M::Leather, 38, 30, 26}, {M::Skin, 170, 110, 110}));
    images.emplace_back(kSampleDeerTextureIds[0], Banded({M::Wood, 150, 96, 56}, {M::Wood, 214, 190, 160},
                                                         {M::Leather, 70, 56, 44}, {M::Skin, 170, 120, 110}));
    images.emplace_back(kSampleDeerTextureIds[1], Banded({M::Wood, 104, 72, 48}, {M::Wood, 190, 164, 130},
                                                         {M::Leather, 56, 44, 36}, {M::Skin, 170, 120, 110}));
    // A failure is printed with its id and the loop goes on, so the remaining textures are still
    // tried; the caller gets no result back.
    for (const auto& image : images) {
        std::string error;
        if (!AddImage(writer, image.first, image.second, error))
            std::fprintf(stderr, "cannot add character texture %08X: %s\n", image.first, error.c_str());
    }
}

}  // namespace tools
