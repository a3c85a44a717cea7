// Draws the same textured quads per frame twice: once through the engine's 2D batch and once as
// one DrawPrimitiveUP call per quad with the same states, and prints the time per frame of each
// (wall clock, and this process's CPU time, which under Wine includes the renderer's threads).
// Usage: bench_Batch2DBench [quads per frame] [frames]
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Device/DX9System.h"
#include "Support/SmallDevice.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace qel2;

namespace {

constexpr uint32_t kSize = 256;

struct S_TIMES {
    double wallMs;
    double cpuMs;
};

uint64_t ProcessCpu100ns()
{
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto v = [](const FILETIME& f) { return (static_cast<uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime; };
    return v(kernel) + v(user);
}

// Quad i of n: small squares over the whole target.
S_DX9_RECTF QuadRect(uint32_t i)
{
    const float x = static_cast<float>((i * 7) % (kSize - 8));
    const float y = static_cast<float>((i * 13) % (kSize - 8));
    return {x, y, x + 8, y + 8};
}

template <class DrawFrame> S_TIMES Measure(CDX9GraphicsDevice* device, uint32_t frames, DrawFrame draw)
{
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    // One frame to warm up.
    device->BeginScene(63, 0xFF000000, 1.0f, 0);
    draw();
    device->EndScene();
    device->Present();
    const uint64_t c0 = ProcessCpu100ns();
    QueryPerformanceCounter(&t0);
    for (uint32_t n = 0; n < frames; ++n) {
        device->BeginScene(63, 0xFF000000, 1.0f, 0);
        draw();
        device->EndScene();
        device->Present();
        testing_support::TestWindow::PumpMessages();
    }
    // Wait for the GPU side so both paths pay for their draws.
    IDirect3DQuery9* q = nullptr;
    if (SUCCEEDED(device->GetD3DDevice()->CreateQuery(D3DQUERYTYPE_EVENT, &q))) {
        q->Issue(D3DISSUE_END);
        while (q->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE)
            Sleep(0);
        q->Release();
    }
    QueryPerformanceCounter(&t1);
    const uint64_t c1 = ProcessCpu100ns();
    const double wall = static_cast<double>(t1.QuadPart - t0.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
    return {wall / frames, static_cast<double>(c1 - c0) / 10000.0 / frames};
}

} // namespace

int main(int argc, char** argv)
{
    const uint32_t quads = argc > 1 ? static_cast<uint32_t>(std::atoi(argv[1])) : 2000;
    const uint32_t frames = argc > 2 ? static_cast<uint32_t>(std::atoi(argv[2])) : 40;
    testing_support::SmallDevice gpu(L"Batch2DBench", kSize);
    std::string why;
    if (!gpu.Open(2000, why, 64u * 1048576u, 8u * 1048576u)) {
        std::fprintf(stderr, "Batch2DBench: %s\n", why.c_str());
        return 1;
    }
    CDX9GraphicsDevice* device = gpu.Device();
    device->SetDefaultRenderStates();

    CDX9Texture* texture = device->CreateTexture(16, 16, 1, FORMAT_A8R8G8B8, 0);
    void* bits = nullptr;
    const int pitch = texture ? texture->LockRect(&bits, 0, 2) : 0;
    if (pitch <= 0) {
        std::fprintf(stderr, "Batch2DBench: cannot make the texture\n");
        return 1;
    }
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(bits) + y * pitch)[x] =
                ((x ^ y) & 4) ? 0xFFE0A040u : 0xFF4060C0u;
    texture->GetTexture2D()->UnlockRect(0);
    const S_DX9_TEX_ENTRY* entry = &texture->GetEntry();
    const S_DX9_RECTF uv = {0, 0, 1, 1};
    const uint32_t color = 0x80808080;

    IDirect3DDevice9* d3d = device->GetD3DDevice();
    IDirect3DVertexDeclaration9* decl = nullptr;
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
                                          {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
                                          {0, 20, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
                                          D3DDECL_END()};
    d3d->CreateVertexDeclaration(elements, &decl);

    auto drawBatched = [&] {
        device->Begin2D();
        device->SetTexContext(0, entry);
        device->SetPixelFunction(4, nullptr);
        for (uint32_t i = 0; i < quads; ++i)
            device->DrawRect2D(QuadRect(i), uv, color, 0.0f);
        device->End2D();
    };
    auto drawPerQuad = [&] {
        // The same states as the batch: 2D mode, the texture, pixel function 4, the 2D layout.
        device->Begin2D();
        device->SetTexContext(0, entry);
        device->SetPixelFunction(4, nullptr);
        device->ApplyTargets();
        d3d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
        d3d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE2X);
        d3d->SetVertexDeclaration(decl);
        const uint32_t argb = CDX9GraphicsDevice::SwapRedBlue(color);
        for (uint32_t i = 0; i < quads; ++i) {
            const S_DX9_RECTF r = QuadRect(i);
            const S_DX9_VERTEX_2D v[4] = {{r.fLeft - 0.5f, r.fTop - 0.5f, 0, 1, argb, 0, 0},
                                          {r.fRight - 0.5f, r.fTop - 0.5f, 0, 1, argb, 1, 0},
                                          {r.fLeft - 0.5f, r.fBottom - 0.5f, 0, 1, argb, 0, 1},
                                          {r.fRight - 0.5f, r.fBottom - 0.5f, 0, 1, argb, 1, 1}};
            d3d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(S_DX9_VERTEX_2D));
        }
        device->End2D();
    };
    // Two rounds in alternating order; the second round's figures are kept, so that start-up
    // costs of the renderer (program compilation, buffer set-up) fall into the first.
    S_TIMES batched = {}, perQuad = {};
    uint32_t batchFlushes = 0;
    for (int round = 0; round < 2; ++round) {
        if (round == 0) {
            perQuad = Measure(device, frames, drawPerQuad);
            batched = Measure(device, frames, drawBatched);
        } else {
            batched = Measure(device, frames, drawBatched);
            batchFlushes = device->GetLastFrameBatchFlushes();
            perQuad = Measure(device, frames, drawPerQuad);
        }
    }

    std::printf("Batch2DBench: %u textured quads per frame, %u frames, %ux%u target\n", quads, frames, kSize, kSize);
    std::printf("  2D batch          : %8.3f ms wall, %8.3f ms CPU per frame (%u flushes per frame)\n", batched.wallMs,
                batched.cpuMs, batchFlushes);
    std::printf("  DrawPrimitiveUP   : %8.3f ms wall, %8.3f ms CPU per frame (%u calls per frame)\n", perQuad.wallMs,
                perQuad.cpuMs, quads);
    std::printf("  per-quad / batch  : %.2fx wall, %.2fx CPU\n", perQuad.wallMs / batched.wallMs,
                perQuad.cpuMs / batched.cpuMs);

    if (decl)
        decl->Release();
    texture->Release();
    return 0;
}
