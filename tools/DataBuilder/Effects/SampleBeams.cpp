/*
 * Paints the beam's frames from sines and a Gaussian, with no random numbers, so each build gives
 * the same pixels. The image goes through the texture and file encoders in memory and is handed to
 * the writer under the beam's id. A failure at any stage is printed and not returned, so the
 * caller carries on without the texture.
 */
#include "tools/DataBuilder/Effects/SampleBeams.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "tools/DataWriters/DataFolderWriter.h"

namespace tools {

namespace {

constexpr std::uint32_t kWidthLog2 = 7;
constexpr std::uint32_t kHeightLog2 = 6;
constexpr double kPi = 3.14159265358979;

// Clamps before rounding, so the cast can't wrap: 255.4 gives 255 and -3 gives 0.
std::uint8_t Byte(double v)
{
    return static_cast<std::uint8_t>(v <= 0.0 ? 0.0 : (v >= 255.0 ? 255.0 : std::lround(v)));
}

} // namespace

std::vector<S_RGBA> SampleBeamImage()
{
    constexpr std::uint32_t w = 1u << kWidthLog2, h = 1u << kHeightLog2;
    // 128 / 8 = 16 columns; the frame count must divide the width evenly for x / frameWidth to
    // stay below it.
    constexpr std::uint32_t frameWidth = w / kSampleBeamFrameCount;
    std::vector<S_RGBA> px(w * h);
    for (std::uint32_t y = 0; y < h; ++y) {
        const double v = (y + 0.5) / h;
        // The band fades in over its first and out over its last tenth.
        const double ends = std::fmin(1.0, std::fmin(v, 1.0 - v) * 10.0);
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t frame = x / frameWidth;
            // Each frame's band wanders across its column and pulses along the beam with its own
            // phase, so changing frames makes it flicker.
            const double phase = frame * 2.399;
            // The centre strays between 0.38 and 0.62 of the frame, so the band's bright core
            // stays inside its own column.
            const double centre = 0.5 + 0.12 * std::sin(2.0 * kPi * 3.0 * v + phase);
            const double s = ((x % frameWidth) + 0.5) / frameWidth - centre;
            // At a quarter frame from the centre this is exp(-2.5), about 0.08.
            const double across = std::exp(-s * s * 40.0);
            const double pulse = 0.7 + 0.3 * std::sin(2.0 * kPi * 5.0 * v + 1.7 * phase);
            const double a = across * pulse * ends;
            // Colour runs from pale blue (180, 200, 255) at a = 0 to white at a = 1, while alpha
            // follows a down to clear.
            px[y * w + x] = {Byte(180 + 75 * a), Byte(200 + 55 * a), 255, Byte(255.0 * a)};
        }
    }
    return px;
}

void AddSampleBeamTexture(CDataFolderWriter& writer)
{
    std::string error;
    S_GT1G_TEXTURE texture;
    std::vector<std::uint8_t> file;
    // Seven levels take 128 x 64 down to 2 x 1. The file is encoded only if the texture was made,
    // and both steps report through the same error.
    if (!MakeGt1gTexture2D(GT1G_A8R8G8B8, SampleBeamImage(), kWidthLog2, kHeightLog2, kHeightLog2 + 1, texture,
                           error) ||
        !WriteGt1gFile({texture}, 400, file, error)) {
        std::fprintf(stderr, "beam texture: %s\n", error.c_str());
        return;
    }
    if (!writer.AddFile(kSampleBeamTextureId, file))
        std::fprintf(stderr, "beam texture: cannot add the file\n");
}

} // namespace tools
