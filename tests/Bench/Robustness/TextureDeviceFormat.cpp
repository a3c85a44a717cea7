/*
 * Mutated texture files are loaded through a real Direct3D 9 device, and a case fails when a file
 * makes the loader ask for far more texture memory than its own size can back. Wrappers in the
 * device's method table estimate the bytes of a request, record the peak in g_largestTexture and
 * compare it with g_textureBound. The run callback sets both globals before a load and reads the
 * peak afterwards, so cases must run one at a time. The prepare callback has to succeed first,
 * because run uses the device without a null test.
 */
#include "RobustnessFormats.h"

#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Support/SmallDevice.h"
#include "tools/DataWriters/Models/TextureFileWriter.h"

#include <windows.h>

#include <d3d9.h>

#include <algorithm>
#include <string>

namespace robust {

namespace {

// The texture creation calls of the device are redirected (its method table is patched) so that
// every size the reader asks for is measured; a request above the bound is refused before the
// driver sees it.

using CreateTextureFn = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL,
                                                     IDirect3DTexture9**, HANDLE*);
using CreateVolumeFn = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, UINT, UINT, UINT, UINT, DWORD, D3DFORMAT,
                                                    D3DPOOL, IDirect3DVolumeTexture9**, HANDLE*);
using CreateCubeFn = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL,
                                                  IDirect3DCubeTexture9**, HANDLE*);
CreateTextureFn g_realCreateTexture = nullptr;
CreateVolumeFn g_realCreateVolume = nullptr;
CreateCubeFn g_realCreateCube = nullptr;
uint64_t g_textureBound = 0;
uint64_t g_largestTexture = 0;

// Bytes of a chain of levels (0: down to 1 x 1) of w x h x d pixels of the format.
uint64_t TextureBytes(UINT w, UINT h, UINT d, UINT levels, D3DFORMAT format, int faces)
{
    // Counted in bits because DXT1 takes half a byte per pixel: 4 x 4 pixels give 16 * 4 / 8 = 8
    // bytes. Formats outside the switch count as 32 bits.
    uint64_t bitsPerPixel = 32;
    switch (format) {
    case D3DFMT_DXT1: bitsPerPixel = 4; break;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
    case D3DFMT_A8:
    case D3DFMT_L8:
    case D3DFMT_P8: bitsPerPixel = 8; break;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_R16F: bitsPerPixel = 16; break;
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_A16B16G16R16:
    case D3DFMT_G32R32F: bitsPerPixel = 64; break;
    case D3DFMT_A32B32G32R32F: bitsPerPixel = 128; break;
    default: break;
    }
    uint64_t total = 0;
    // With levels 0 the condition stays true and the 1 x 1 x 1 test ends the loop; it also cuts
    // off a count longer than the full chain. A 4 x 2 texture of 32 bits with levels 0 adds 32 + 8
    // + 4 = 44 bytes.
    for (UINT level = 0; levels == 0 || level < levels; ++level) {
        total += std::max<uint64_t>(1, (uint64_t(w) * h * d * bitsPerPixel) / 8);
        if (w <= 1 && h <= 1 && d <= 1) {
            break;
        }
        w = std::max<UINT>(1, w / 2);
        h = std::max<UINT>(1, h / 2);
        d = std::max<UINT>(1, d / 2);
    }
    return total * static_cast<uint64_t>(faces);
}

// Records before it compares, so a refused request still raises the peak; the run callback learns
// of it that way, since the loader sees just a failed creation.
bool WithinTextureBound(uint64_t bytes)
{
    if (bytes > g_largestTexture)
        g_largestTexture = bytes;
    return bytes <= g_textureBound;
}

HRESULT STDMETHODCALLTYPE MeasuredCreateTexture(IDirect3DDevice9* self, UINT w, UINT h, UINT levels, DWORD usage,
                                                D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** out, HANDLE* shared)
{
    if (!WithinTextureBound(TextureBytes(w, h, 1, levels, format, 1)))
        return D3DERR_OUTOFVIDEOMEMORY;
    return g_realCreateTexture(self, w, h, levels, usage, format, pool, out, shared);
}

HRESULT STDMETHODCALLTYPE MeasuredCreateVolume(IDirect3DDevice9* self, UINT w, UINT h, UINT d, UINT levels, DWORD usage,
                                               D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** out,
                                               HANDLE* shared)
{
    if (!WithinTextureBound(TextureBytes(w, h, d, levels, format, 1)))
        return D3DERR_OUTOFVIDEOMEMORY;
    return g_realCreateVolume(self, w, h, d, levels, usage, format, pool, out, shared);
}

HRESULT STDMETHODCALLTYPE MeasuredCreateCube(IDirect3DDevice9* self, UINT edge, UINT levels, DWORD usage,
                                             D3DFORMAT format, D3DPOOL pool, IDirect3DCubeTexture9** out, HANDLE* shared)
{
    if (!WithinTextureBound(TextureBytes(edge, edge, 1, levels, format, 6)))
        return D3DERR_OUTOFVIDEOMEMORY;
    return g_realCreateCube(self, edge, levels, usage, format, pool, out, shared);
}

// Positions of the three creation methods in the device's method table.
constexpr int kCreateTextureSlot = 23;
// Both must directly follow kCreateTextureSlot, because Create unprotects three consecutive
// pointers from there.
constexpr int kCreateVolumeTextureSlot = 24;
constexpr int kCreateCubeTextureSlot = 25;

class CBenchDevice {
public:
    bool Create(std::string& reason)
    {
        if (!m_Gpu.Open(64, reason))
            return false;
        // A COM object starts with the pointer to its method table. The patch therefore reaches
        // any object that shares this table, not just this device.
        void** table = *reinterpret_cast<void***>(m_Gpu.Device()->GetD3DDevice());
        DWORD old = 0;
        if (!VirtualProtect(table + kCreateTextureSlot, 3 * sizeof(void*), PAGE_READWRITE, &old)) {
            reason = "cannot redirect texture creation";
            return false;
        }
        // The real entries must be saved before the slots are overwritten; saved afterwards, they
        // would be the wrappers, which would then call themselves without end.
        g_realCreateTexture = reinterpret_cast<CreateTextureFn>(table[kCreateTextureSlot]);
        g_realCreateVolume = reinterpret_cast<CreateVolumeFn>(table[kCreateVolumeTextureSlot]);
        g_realCreateCube = reinterpret_cast<CreateCubeFn>(table[kCreateCubeTextureSlot]);
        table[kCreateTextureSlot] = reinterpret_cast<void*>(&MeasuredCreateTexture);
        table[kCreateVolumeTextureSlot] = reinterpret_cast<void*>(&MeasuredCreateVolume);
        table[kCreateCubeTextureSlot] = reinterpret_cast<void*>(&MeasuredCreateCube);
        // Restores the page protection. The last argument cannot be null, as VirtualProtect fails
        // without a place for the previous value.
        VirtualProtect(table + kCreateTextureSlot, 3 * sizeof(void*), old, &old);
        return true;
    }
    qel2::CDX9GraphicsDevice* Device() const { return m_Gpu.Device(); }

private:
    testing_support::SmallDevice m_Gpu{L"Calyxo robustness"};
};

CBenchDevice& BenchDevice()
{
    static CBenchDevice* device = new CBenchDevice();
    return *device;
}

} // namespace

qel2::CDX9GraphicsDevice* RobustnessDevice(std::string& reason)
{
    if (!BenchDevice().Device() && !BenchDevice().Create(reason))
        return nullptr;
    return BenchDevice().Device();
}

SFormat TextureDeviceFormat()
{
    SFormat f = TextureFormat();
    f.name = "texturedev";
    std::vector<tools::S_RGBA> faces[6];
    for (auto& face : faces)
        face.assign(4, tools::S_RGBA{1, 2, 3, 4});
    tools::S_GT1G_TEXTURE cube;
    std::string error;
    tools::MakeGt1gCubeTexture(tools::GT1G_A8R8G8B8, faces, 1, 2, cube, error);
    SSeed s;
    tools::WriteGt1gFile({cube}, 300, s.bytes, error);
    // Marks the 32-bit words at 4, 8 and so on up to 60 as fields, fewer in a shorter file; the
    // first word is left out.
    for (uint32_t o = 4; o + 4 <= std::min<size_t>(s.bytes.size(), 64); o += 4)
        s.fields.push_back({o, 4, false});
    f.seeds.push_back(s);
    f.prepare = [](std::string& reason) { return BenchDevice().Device() != nullptr || BenchDevice().Create(reason); };
    f.run = [](uint8_t* p, size_t n, uint32_t variant, SCaseResult& result) {
        qel2::CByteArrayInputStream stream;
        stream.Open(p, 0, static_cast<uint32_t>(n));
        // Whatever the reader creates must be backed by the file's own level bytes.
        g_textureBound = 64 * 1024 + 16 * uint64_t(n);
        // Cleared per case, or an earlier peak would be blamed on this file. For n = 1000 the
        // bound is 65536 + 16000 = 81536 bytes.
        g_largestTexture = 0;
        // Bit 8 of the variant gives the flag and the bits above it a number from 4 to 15: 0x600
        // gives 0 and 4 + 3 = 7.
        qel2::CDX9TexContext* texture =
            BenchDevice().Device()->LoadTextureFile(&stream, (variant >> 8) & 1, 4 + (variant >> 9) % 12);
        result.accepted = texture != nullptr;
        if (texture)
            texture->Release();
        // Judged by what was requested, not by the load's outcome: a rejected file still fails the
        // case if it asked for too much on the way.
        if (g_largestTexture > g_textureBound) {
            result.ok = false;
            result.problem = "device texture of " + std::to_string(g_largestTexture) + " bytes (bound " +
                             std::to_string(g_textureBound) + ")";
        }
    };
    return f;
}

} // namespace robust
