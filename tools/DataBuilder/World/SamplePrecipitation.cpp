/*
 * Computes two small images from formulas, packs each with a mip chain into an uncompressed
 * texture file and adds it to the data folder. White or pale colour stays in the clear texels too,
 * so the shape is carried by alpha. Failures travel back as an error string and end as one line on
 * stderr.
 */
#include "tools/DataBuilder/World/SamplePrecipitation.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "tools/DataWriters/DataFolderWriter.h"

namespace tools {

namespace {

std::uint8_t Byte(double v)
{
    return static_cast<std::uint8_t>(v <= 0.0 ? 0.0 : (v >= 255.0 ? 255.0 : std::lround(v)));
}

bool AddTexture(CDataFolderWriter& writer, std::uint32_t id, const std::vector<S_RGBA>& image,
                std::uint32_t widthLog2, std::uint32_t heightLog2, std::string& error)
{
    // The shorter side sets the count: 16 x 64 gets 5 levels, ending at 1 x 4.
    const std::uint32_t levels = (widthLog2 < heightLog2 ? widthLog2 : heightLog2) + 1;
    S_GT1G_TEXTURE texture;
    if (!MakeGt1gTexture2D(GT1G_A8R8G8B8, image, widthLog2, heightLog2, levels, texture, error))
        return false;
    std::vector<std::uint8_t> file;
    if (!WriteGt1gFile({texture}, 400, file, error))
        return false;
    if (!writer.AddFile(id, file)) {
        error = "cannot add a precipitation texture";
        return false;
    }
    return true;
}

} // namespace

std::vector<S_RGBA> SampleStreakImage()
{
    constexpr std::uint32_t w = 16, h = 64;
    std::vector<S_RGBA> px(w * h);
    for (std::uint32_t y = 0; y < h; ++y) {
        // Along the streak: a smooth hump, zero at both ends.
        const double t = (y + 0.5) / h;
        // The half-texel offset keeps t strictly between 0 and 1, so pow gets a positive base; the
        // exponent below 1 widens the bright middle.
        const double along = std::pow(std::sin(3.14159265358979 * t), 0.6);
        for (std::uint32_t x = 0; x < w; ++x) {
            const double s = ((x + 0.5) / w - 0.5) * 2.0; // -1 .. 1 across
            // In the outermost columns s is 0.9375 either way, which leaves an alpha of at most 1.
            const double across = std::exp(-s * s * 6.0);
            const double a = across * along;
            px[y * w + x] = {Byte(200 + 40 * a), Byte(212 + 38 * a), Byte(235 + 20 * a), Byte(255.0 * a)};
        }
    }
    return px;
}

std::vector<S_RGBA> SampleFlakeImage()
{
    constexpr std::uint32_t size = 32;
    std::vector<S_RGBA> px(size * size);
    // With c at 15.5 the border texels lie at distance 1 or more, so the rim is fully clear.
    const double c = (size - 1) / 2.0;
    for (std::uint32_t y = 0; y < size; ++y) {
        for (std::uint32_t x = 0; x < size; ++x) {
            const double dx = (x - c) / c, dy = (y - c) / c;
            const double d = std::sqrt(dx * dx + dy * dy);
            // Corners reach d of about 1.41; the test keeps a negative base out of pow.
            const double a = d >= 1.0 ? 0.0 : std::pow(1.0 - d, 1.4);
            px[y * size + x] = {255, 255, 255, Byte(255.0 * a)};
        }
    }
    return px;
}

void AddSamplePrecipitationTextures(CDataFolderWriter& writer)
{
    std::string error;
    // The log2 sizes must match the images' dimensions. A failed streak skips the flake, while a
    // failed flake leaves the streak added.
    if (!AddTexture(writer, kSampleStreakTextureId, SampleStreakImage(), 4, 6, error) ||
        !AddTexture(writer, kSampleFlakeTextureId, SampleFlakeImage(), 5, 5, error))
        std::fprintf(stderr, "precipitation textures: %s\n", error.c_str());
}

} // namespace tools
