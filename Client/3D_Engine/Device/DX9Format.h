#pragma once
// The engine format table: every surface and texture format is named by its index here.
#include <d3d9.h>

#include <cstdint>

namespace qel2 {

constexpr int kFormatTableSize = 37;
constexpr int kFormatNotInTable = 37;

enum EFormatIndex : int {
    FORMAT_A8B8G8R8 = 0,
    FORMAT_A8R8G8B8 = 1,
    FORMAT_R32F = 2,
    FORMAT_A16B16G16R16F = 3,
    FORMAT_A32B32G32R32F = 4,
    FORMAT_D24S8 = 5,
    FORMAT_DXT1 = 6,
    FORMAT_DXT3 = 7,
    FORMAT_DXT5 = 8,
    FORMAT_A8 = 15,
    FORMAT_D16 = 20,
    FORMAT_R5G6B5 = 25,
    FORMAT_A1R5G5B5 = 26,
    FORMAT_A4R4G4B4 = 27,
    FORMAT_D24FS8 = 31,
    FORMAT_X8R8G8B8 = 33,
    FORMAT_G16R16 = 35,
};

// D3DFMT_UNKNOWN for an index that holds no format.
D3DFORMAT FormatFromIndex(int index);
// kFormatNotInTable for a format the table does not hold.
int IndexFromFormat(D3DFORMAT format);
// Bits per pixel; 0 for an index without a format.
uint32_t FormatBitsPerPixel(int index);
bool IsDepthFormat(int index);
bool IsBlockCompressedFormat(int index);
// D3DUSAGE_DEPTHSTENCIL for depth formats, D3DUSAGE_RENDERTARGET for all others.
DWORD FormatUsage(int index);
// 0 none, 1 two samples, 2 four samples; anything else none.
D3DMULTISAMPLE_TYPE MultiSampleFromIndex(int index);

} // namespace qel2
