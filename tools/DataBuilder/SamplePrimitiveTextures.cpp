#include "tools/DataBuilder/SamplePrimitiveTextures.h"

#include "tools/DataWriters/DataFolderWriter.h"
#include "tools/DataWriters/Models/TextureFileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace tools {

namespace {

constexpr std::uint32_t kSize = 32;
constexpr std::uint32_t kSizeLog2 = 5;

std::uint8_t Byte(float v)
{
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Offsets of a texel centre from the middle of the texture.
float Dx(std::uint32_t x)
{
    return x + 0.5f - 16.0f;
}

float Radius(std::uint32_t x, std::uint32_t y)
{
    return std::sqrt(Dx(x) * Dx(x) + Dx(y) * Dx(y));
}

float Falloff(float d, float r)
{
    return d >= r ? 0.0f : (1.0f - d / r) * (1.0f - d / r);
}

float SoftDot(std::uint32_t x, std::uint32_t y)
{
    return Falloff(Radius(x, y), 16.0f);
}

float Ring(std::uint32_t x, std::uint32_t y)
{
    return std::max(0.0f, 1.0f - std::fabs(Radius(x, y) - 11.0f) / 3.0f);
}

// Four rays along the axes and four fainter ones along the diagonals.
float Star(std::uint32_t x, std::uint32_t y)
{
    const float ax = std::fabs(Dx(x)), ay = std::fabs(Dx(y));
    const float straight = std::max(std::max(0.0f, 1.0f - ay / 1.5f), std::max(0.0f, 1.0f - ax / 1.5f));
    const float diagonal = 0.5f * std::max(0.0f, 1.0f - std::fabs(ax - ay) / 1.5f);
    return std::max(Falloff(Radius(x, y), 6.0f), std::max(straight, diagonal) * Falloff(Radius(x, y), 16.0f) * 2.0f);
}

// Bright in the middle column, soft to the sides: one step of a streak.
float Streak(std::uint32_t x, std::uint32_t)
{
    return std::max(0.0f, 1.0f - std::fabs(Dx(x)) / 16.0f);
}

// Solid along the length (u), soft across (v).
float Ribbon(std::uint32_t, std::uint32_t y)
{
    return std::min(1.0f, 2.0f * std::max(0.0f, 1.0f - std::fabs(Dx(y)) / 16.0f));
}

// Opaque at v = 0 fading to clear at v = 1: a band's edge to its fringe.
float Band(std::uint32_t, std::uint32_t y)
{
    return 1.0f - (y + 0.5f) / kSize;
}

float Flare(std::uint32_t x, std::uint32_t y)
{
    return std::max(Falloff(Radius(x, y), 5.0f), 0.4f * Falloff(Radius(x, y), 16.0f));
}

float Puff(std::uint32_t x, std::uint32_t y)
{
    const float ripple = 0.8f + 0.2f * std::sin(float(x * 5 + y * 11));
    return 0.8f * Falloff(Radius(x, y), 15.0f) * ripple;
}

float Square(std::uint32_t x, std::uint32_t y)
{
    return x >= 2 && x < 30 && y >= 2 && y < 30 ? 1.0f : 0.0f;
}

float Cross(std::uint32_t x, std::uint32_t y)
{
    return std::fabs(Dx(x)) < 3.0f || std::fabs(Dx(y)) < 3.0f ? 1.0f : 0.0f;
}

// A sparse fixed pattern of single texels.
float Speckle(std::uint32_t x, std::uint32_t y)
{
    return ((x * 7 + y * 13) % 11) == 0 ? 1.0f : 0.0f;
}

// The default: a round glow, fully opaque over its middle.
float Glow(std::uint32_t x, std::uint32_t y)
{
    const float d = Radius(x, y);
    return d < 8.0f ? 1.0f : Falloff(d - 8.0f, 8.0f);
}

bool BuildSet(std::vector<std::uint8_t>& file, std::string& error)
{
    float (*const kImages[kPrimitiveTextureCount])(std::uint32_t, std::uint32_t) = {
        SoftDot, Ring, Star, Streak, Ribbon, Band, Flare, Puff, Square, Cross, Speckle, Glow};
    std::vector<S_GT1G_TEXTURE> textures(kPrimitiveTextureCount);
    for (unsigned i = 0; i < kPrimitiveTextureCount; ++i) {
        std::vector<S_RGBA> px(kSize * kSize);
        for (std::uint32_t y = 0; y < kSize; ++y)
            for (std::uint32_t x = 0; x < kSize; ++x)
                px[y * kSize + x] = {255, 255, 255, Byte(kImages[i](x, y))};
        if (!MakeGt1gTexture2D(GT1G_A8R8G8B8, px, kSizeLog2, kSizeLog2, 1, textures[i], error))
            return false;
        textures[i].nAddressU = textures[i].nAddressV = 1; // clamp: no bleeding across the edge
    }
    return WriteGt1gFile(textures, 400, file, error);
}

} // namespace

std::vector<std::uint8_t> BuildPrimitiveTextureFile()
{
    std::vector<std::uint8_t> file;
    std::string error;
    if (!BuildSet(file, error))
        file.clear();
    return file;
}

void AddSamplePrimitiveTextures(CDataFolderWriter& writer)
{
    const std::vector<std::uint8_t> file = BuildPrimitiveTextureFile();
    if (file.empty() || !writer.AddFile(kPrimitiveTextureSetId, file))
        std::fprintf(stderr, "sample primitive textures: the set 0x%08X could not be made\n", kPrimitiveTextureSetId);
}

} // namespace tools
