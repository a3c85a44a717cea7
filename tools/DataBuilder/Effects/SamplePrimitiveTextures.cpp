#include "tools/DataBuilder/Effects/SamplePrimitiveTextures.h"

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

// A puff of smoke: a soft disc broken up by a few overlapping lobes.
float Puff(std::uint32_t x, std::uint32_t y)
{
    float lobes = 0.0f;
    for (int k = 0; k < 5; ++k) {
        const float a = 1.2566371f * k + 0.4f;
        const float cx = 16.0f + 6.0f * std::cos(a), cy = 16.0f + 6.0f * std::sin(a);
        const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
        lobes = std::max(lobes, Falloff(std::sqrt(dx * dx + dy * dy), 9.0f + 1.5f * (k % 3)));
    }
    return std::min(0.85f, 0.6f * Falloff(Radius(x, y), 15.0f) + 0.5f * lobes);
}

// Opaque inside a border of two texels, with a one-texel soft edge.
float Square(std::uint32_t x, std::uint32_t y)
{
    const float edge = std::min(std::min(x + 0.5f, 31.5f - x), std::min(y + 0.5f, 31.5f - y));
    return std::clamp(edge - 1.5f, 0.0f, 1.0f);
}

// Two bars of six texels across the middle, their edges soft.
float Cross(std::uint32_t x, std::uint32_t y)
{
    const float bar = std::min(std::fabs(Dx(x)), std::fabs(Dx(y)));
    return std::clamp(3.5f - bar, 0.0f, 1.0f);
}

// Scattered small glints of different strength.
float Speckle(std::uint32_t x, std::uint32_t y)
{
    static const float kGlints[][3] = {{5, 6, 1.0f},   {20, 4, 0.7f},  {27, 13, 0.9f}, {11, 15, 0.6f}, {17, 22, 1.0f},
                                       {4, 26, 0.8f},  {26, 27, 0.7f}, {14, 9, 0.5f},  {8, 20, 0.5f},  {23, 19, 0.6f}};
    float a = 0.0f;
    for (const auto& g : kGlints) {
        const float dx = x + 0.5f - g[0], dy = y + 0.5f - g[1];
        a = std::max(a, g[2] * Falloff(std::sqrt(dx * dx + dy * dy), 2.5f));
    }
    return a;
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
        // Every level down to 1 x 1, so that a small sprite far away is not drawn from the full size.
        if (!MakeGt1gTexture2D(GT1G_A8R8G8B8, px, kSizeLog2, kSizeLog2, kSizeLog2 + 1, textures[i], error))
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
