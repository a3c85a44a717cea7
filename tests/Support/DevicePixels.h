// Reading back what a test drew on a real device: a render target's or the back buffer's pixels
// as 0xRRGGBB, row by row.
#pragma once

#include <d3d9.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testing_support {

// A render target's pixels as 0xRRGGBB, row by row; empty when it could not be read.
struct S_TARGET_PIXELS {
    uint32_t nWidth = 0;
    uint32_t nHeight = 0;
    std::vector<uint32_t> pixels;

    // The pixel (x, y), or 0xDEADBEEF outside the picture or when nothing was read.
    uint32_t At(int x, int y) const
    {
        if (x < 0 || y < 0 || static_cast<uint32_t>(x) >= nWidth || static_cast<uint32_t>(y) >= nHeight)
            return 0xDEADBEEF;
        return pixels[static_cast<size_t>(y) * nWidth + static_cast<size_t>(x)];
    }
    // Pixels that are not black in rows [from, to).
    int LitInRows(int from, int to) const
    {
        int lit = 0;
        for (int y = from < 0 ? 0 : from; y < to && static_cast<uint32_t>(y) < nHeight; ++y)
            for (uint32_t x = 0; x < nWidth; ++x)
                lit += pixels[static_cast<size_t>(y) * nWidth + x] != 0;
        return lit;
    }
};

// Copies the surface to system memory and reads it.
inline S_TARGET_PIXELS ReadTargetPixels(IDirect3DDevice9* d, IDirect3DSurface9* surface)
{
    S_TARGET_PIXELS out;
    IDirect3DSurface9* copy = nullptr;
    D3DSURFACE_DESC desc = {};
    if (SUCCEEDED(surface->GetDesc(&desc)) &&
        SUCCEEDED(d->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                 nullptr)) &&
        SUCCEEDED(d->GetRenderTargetData(surface, copy))) {
        D3DLOCKED_RECT lr;
        if (SUCCEEDED(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
            out.nWidth = desc.Width;
            out.nHeight = desc.Height;
            out.pixels.reserve(static_cast<size_t>(desc.Width) * desc.Height);
            for (UINT y = 0; y < desc.Height; ++y)
                for (UINT x = 0; x < desc.Width; ++x)
                    out.pixels.push_back(static_cast<const uint32_t*>(lr.pBits)[y * (lr.Pitch / 4) + x] & 0xFFFFFF);
            copy->UnlockRect();
        }
    }
    if (copy)
        copy->Release();
    return out;
}

// The device's back buffer, read as above.
inline S_TARGET_PIXELS ReadBackBufferPixels(IDirect3DDevice9* d)
{
    S_TARGET_PIXELS out;
    IDirect3DSurface9* back = nullptr;
    if (SUCCEEDED(d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)))
        out = ReadTargetPixels(d, back);
    if (back)
        back->Release();
    return out;
}

} // namespace testing_support
