#include "tools/DataBuilder/Effects/SampleEffectTextures.h"

#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/Models/TextureFileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tools {

namespace {

constexpr std::uint32_t kSize = 32;
constexpr std::uint32_t kSizeLog2 = 5;

std::uint8_t Byte(float v)
{
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// White with alpha falling off smoothly from the centre; r is the radius in texels.
float Dot(float dx, float dy, float r)
{
    const float d = std::sqrt(dx * dx + dy * dy) / r;
    return d >= 1.0f ? 0.0f : (1.0f - d) * (1.0f - d);
}

std::vector<S_RGBA> Image(float (*alpha)(std::uint32_t x, std::uint32_t y))
{
    std::vector<S_RGBA> px(kSize * kSize);
    for (std::uint32_t y = 0; y < kSize; ++y)
        for (std::uint32_t x = 0; x < kSize; ++x)
            px[y * kSize + x] = {255, 255, 255, Byte(alpha(x, y))};
    return px;
}

float SoftDot(std::uint32_t x, std::uint32_t y)
{
    return Dot(x + 0.5f - 16.0f, y + 0.5f - 16.0f, 16.0f);
}

// A bright core with four thin rays along the axes.
float Spark(std::uint32_t x, std::uint32_t y)
{
    const float dx = std::fabs(x + 0.5f - 16.0f), dy = std::fabs(y + 0.5f - 16.0f);
    const float rayX = std::max(0.0f, 1.0f - dy / 1.5f) * std::max(0.0f, 1.0f - dx / 16.0f);
    const float rayY = std::max(0.0f, 1.0f - dx / 1.5f) * std::max(0.0f, 1.0f - dy / 16.0f);
    return std::max({Dot(dx, dy, 6.0f), rayX, rayY});
}

// Four 16 x 16 puffs of smoke, growing from frame to frame (left to right, top to bottom).
float SmokeSheet(std::uint32_t x, std::uint32_t y)
{
    const std::uint32_t frame = (y / 16) * 2 + x / 16;
    const float r = 5.0f + 1.0f * float(frame);
    const float dx = (x % 16) + 0.5f - 8.0f, dy = (y % 16) + 0.5f - 8.0f;
    const float ripple = 0.85f + 0.15f * std::sin(float(x * 7 + y * 13));
    return 0.8f * Dot(dx, dy, r) * ripple;
}

// Opaque at the ribbon's head (u = 0), fading to nothing at its tail, soft at both edges.
float Ribbon(std::uint32_t x, std::uint32_t y)
{
    const float along = 1.0f - (x + 0.5f) / kSize;
    const float across = 1.0f - std::fabs(y + 0.5f - 16.0f) / 16.0f;
    return along * std::min(1.0f, across * 2.0f);
}

bool BuildSet(std::vector<std::uint8_t>& file, std::string& error)
{
    float (*const kImages[kEffectTextureCount])(std::uint32_t, std::uint32_t) = {SoftDot, Spark, SmokeSheet,
                                                                                 Ribbon};
    std::vector<S_GT1G_TEXTURE> textures(kEffectTextureCount);
    for (unsigned i = 0; i < kEffectTextureCount; ++i) {
        if (!MakeGt1gTexture2D(GT1G_A8R8G8B8, Image(kImages[i]), kSizeLog2, kSizeLog2, 1, textures[i], error))
            return false;
        textures[i].nAddressU = textures[i].nAddressV = 1; // clamp: no bleeding across the edge
    }
    return WriteGt1gFile(textures, 400, file, error);
}

bool AddSet(CDataFolderWriter& writer, std::string& error)
{
    std::vector<std::uint8_t> file;
    if (!BuildSet(file, error))
        return false;
    if (!writer.AddFile(kEffectTextureSetId, file)) {
        error = "cannot add the effect texture set";
        return false;
    }
    return true;
}

} // namespace

std::vector<std::uint8_t> BuildSampleEffectTextureFile()
{
    std::vector<std::uint8_t> file;
    std::string error;
    if (!BuildSet(file, error))
        file.clear();
    return file;
}

void AddSampleEffectTextures(CDataFolderWriter& writer)
{
    std::string error;
    if (!AddSet(writer, error))
        std::fprintf(stderr, "sample effect textures: %s\n", error.c_str());
}

} // namespace tools
