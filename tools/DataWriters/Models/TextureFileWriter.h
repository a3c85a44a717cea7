#pragma once
// Writer of "GT1G" texture files, with encoders from RGBA pixels into the engine formats the
// files use (8-bit colour, 16-bit, A8, G16R16, float formats, and DXT1/3/5 through a small
// block encoder). Float formats store the channels as value / 255.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct S_RGBA {
    std::uint8_t r, g, b, a;
};

// Engine format indices the writer can encode.
enum EGt1gFormat : int {
    GT1G_A8B8G8R8 = 0,
    GT1G_A8R8G8B8 = 1,
    GT1G_R32F = 2,
    GT1G_A16B16G16R16F = 3,
    GT1G_A32B32G32R32F = 4,
    GT1G_DXT1 = 6,
    GT1G_DXT3 = 7,
    GT1G_DXT5 = 8,
    GT1G_A8 = 15,
    GT1G_R5G6B5 = 25,
    GT1G_A1R5G5B5 = 26,
    GT1G_A4R4G4B4 = 27,
    GT1G_X8R8G8B8 = 33,
    GT1G_G16R16 = 35,
};

struct S_GT1G_EXTRA_RECORD {
    std::uint8_t nByte0 = 0;
    std::uint8_t nByte1 = 0;
    std::vector<std::uint32_t> words;
};

// One texture as stored: the descriptor fields and all level data, largest level first.
struct S_GT1G_TEXTURE {
    int nType = 0; // 0 2D, 1 cube, 2 volume
    int nFormat = GT1G_A8R8G8B8;
    std::uint32_t nWidthLog2 = 0, nHeightLog2 = 0, nDepthLog2 = 0;
    std::uint32_t nLevels = 1;
    std::uint32_t nAddressU = 0, nAddressV = 0;
    std::uint32_t nMagFilter = 1, nMinFilter = 1, nMipFilter = 2, nAnisotropy = 0;
    std::vector<std::uint8_t> levelData;
    std::vector<S_GT1G_EXTRA_RECORD> extra;
};

// Bits per pixel of a writable format; 0 for any other.
std::uint32_t Gt1gBitsPerPixel(int format);
// Stored bytes of one 2D level or cube face of (w, h).
std::uint64_t Gt1gImageBytes(int format, std::uint32_t w, std::uint32_t h);
// Encodes w x h pixels (rows top to bottom) as one stored image of the format.
std::vector<std::uint8_t> EncodeGt1gImage(int format, const std::vector<S_RGBA>& pixels, std::uint32_t w,
                                          std::uint32_t h);
// Halves an image with a 2 x 2 box filter (never below 1 x 1).
std::vector<S_RGBA> HalveImage(const std::vector<S_RGBA>& pixels, std::uint32_t w, std::uint32_t h);

// A 2D texture of 2^wl x 2^hl pixels with `levels` levels made by halving. False when the
// format cannot be written or the sizes do not match.
bool MakeGt1gTexture2D(int format, const std::vector<S_RGBA>& pixels, std::uint32_t widthLog2,
                       std::uint32_t heightLog2, std::uint32_t levels, S_GT1G_TEXTURE& out, std::string& error);
// A cube texture from six square faces (+X, -X, +Y, -Y, +Z, -Z).
bool MakeGt1gCubeTexture(int format, const std::vector<S_RGBA> faces[6], std::uint32_t edgeLog2,
                         std::uint32_t levels, S_GT1G_TEXTURE& out, std::string& error);

// Writes a whole file. version is 200, 300, 400 or 500; extra records need version 500.
bool WriteGt1gFile(const std::vector<S_GT1G_TEXTURE>& textures, int version, std::vector<std::uint8_t>& out,
                   std::string& error);

} // namespace tools
