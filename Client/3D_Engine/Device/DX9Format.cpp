/*
 * Translates the engine's format indices into Direct3D 9 formats, and back, through one constant
 * table whose row number is the index. The depth and compression queries take the same index, and
 * the usage choice builds on the depth test. Nothing here keeps state, and an index outside the
 * table gives a neutral answer such as D3DFMT_UNKNOWN or 0 bits.
 */
#include "Client/3D_Engine/Device/DX9Format.h"

namespace qel2 {

namespace {

// nBits is the cost per pixel, not per block: DXT1 stores a 4x4 block in 8 bytes, so 64 bits over
// 16 pixels give 4.
struct S_FORMAT_ROW {
    D3DFORMAT eFormat;
    uint32_t nBits;
};

// By format index (the number after each row); unused indexes hold D3DFMT_UNKNOWN.
const S_FORMAT_ROW kFormats[kFormatTableSize] = {
    {D3DFMT_A8B8G8R8, 32},      // 0
    {D3DFMT_A8R8G8B8, 32},      // 1
    {D3DFMT_R32F, 32},          // 2
    {D3DFMT_A16B16G16R16F, 64}, // 3
    {D3DFMT_A32B32G32R32F, 128}, // 4
    {D3DFMT_D24S8, 32},         // 5
    {D3DFMT_DXT1, 4},           // 6
    {D3DFMT_DXT3, 8},           // 7
    {D3DFMT_DXT5, 8},           // 8
    {D3DFMT_UNKNOWN, 0},        // 9
    {D3DFMT_UNKNOWN, 0},        // 10
    {D3DFMT_UNKNOWN, 0},        // 11
    {D3DFMT_UNKNOWN, 0},        // 12
    {D3DFMT_UNKNOWN, 0},        // 13
    {D3DFMT_UNKNOWN, 0},        // 14
    {D3DFMT_A8, 8},             // 15
    {D3DFMT_UNKNOWN, 0},        // 16
    {D3DFMT_UNKNOWN, 0},        // 17
    {D3DFMT_UNKNOWN, 0},        // 18
    {D3DFMT_UNKNOWN, 0},        // 19
    {D3DFMT_D16, 16},           // 20
    {D3DFMT_UNKNOWN, 0},        // 21
    {D3DFMT_UNKNOWN, 0},        // 22
    {D3DFMT_UNKNOWN, 0},        // 23
    {D3DFMT_UNKNOWN, 0},        // 24
    {D3DFMT_R5G6B5, 16},        // 25
    {D3DFMT_A1R5G5B5, 16},      // 26
    {D3DFMT_A4R4G4B4, 16},      // 27
    {D3DFMT_UNKNOWN, 0},        // 28
    {D3DFMT_UNKNOWN, 0},        // 29
    {D3DFMT_UNKNOWN, 0},        // 30
    {D3DFMT_D24FS8, 32},        // 31
    {D3DFMT_UNKNOWN, 0},        // 32
    {D3DFMT_X8R8G8B8, 32},      // 33
    {D3DFMT_UNKNOWN, 0},        // 34
    {D3DFMT_G16R16, 32},        // 35
    {D3DFMT_UNKNOWN, 0},        // 36
};

} // namespace

D3DFORMAT FormatFromIndex(int index)
{
    if (index < 0 || index >= kFormatTableSize)
        return D3DFMT_UNKNOWN;
    return kFormats[index].eFormat;
}

int IndexFromFormat(D3DFORMAT format)
{
    // The filler rows hold D3DFMT_UNKNOWN too, so without this test the search would report it as
    // index 9.
    if (format == D3DFMT_UNKNOWN)
        return kFormatNotInTable;
    for (int i = 0; i < kFormatTableSize; ++i)
        if (kFormats[i].eFormat == format)
            return i;
    return kFormatNotInTable;
}

uint32_t FormatBitsPerPixel(int index)
{
    if (index < 0 || index >= kFormatTableSize)
        return 0;
    return kFormats[index].nBits;
}

bool IsDepthFormat(int index)
{
    return index == FORMAT_D24S8 || index == FORMAT_D16 || index == FORMAT_D24FS8;
}

bool IsBlockCompressedFormat(int index)
{
    return index == FORMAT_DXT1 || index == FORMAT_DXT3 || index == FORMAT_DXT5;
}

DWORD FormatUsage(int index)
{
    // Colour is the fallback, so block-compressed and out-of-range indices also get the render
    // target usage; index 20 (D16) gets depth stencil.
    return IsDepthFormat(index) ? D3DUSAGE_DEPTHSTENCIL : D3DUSAGE_RENDERTARGET;
}

D3DMULTISAMPLE_TYPE MultiSampleFromIndex(int index)
{
    // The argument is a selector, not a sample count: 2 asks for four samples and 4 for none.
    switch (index) {
    case 1:
        return D3DMULTISAMPLE_2_SAMPLES;
    case 2:
        return D3DMULTISAMPLE_4_SAMPLES;
    default:
        return D3DMULTISAMPLE_NONE;
    }
}

} // namespace qel2
