// Times the post-effect chains at 1024 x 768 against one full-screen textured pass: milliseconds
// per frame of the single pass, the bloom/star chain and the HDR chain, and their ratios to the
// single pass (aims: bloom/star within 16 times, HDR within 20 times). Not a test: one run prints.
// Usage: bench_post_effects [frames]
#include "Client/3D_Engine/PostEffect/PostEffectBloomStar.h"
#include "Client/3D_Engine/PostEffect/PostEffectDrivers.h"
#include "Client/3D_Engine/PostEffect/PostEffectHDR.h"
#include "Support/SmallDevice.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace qel2;

namespace {

// Measure runs whichever frame callback it is given inside the same scene, present and message
// loop, and main passes it three in turn: a plain copy, the bloom/star chain and the HDR chain.
// Both chains receive the same picture from DrawDots, so their times differ by chain and not by
// content. The copy runs first because its time is the divisor of both ratios.
constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;

void DrawDots(CDX9GraphicsDevice* dev)
{
    dev->Begin2D();
    dev->SetPixelFunction(0, nullptr);
    const S_DX9_RECTF full = {0, 0, 1, 1};
    dev->DrawRect2D({0, 0, kWidth, kHeight}, full, 0xFF201818, 0.0f);
    for (int i = 0; i < 40; ++i) {
        // The remainders keep each 4-pixel dot inside the target: x is at most 1015, so its right
        // edge is at most 1019. For i = 11, 1067 wraps to x = 51 while y is 671.
        const float x = static_cast<float>((i * 97) % (kWidth - 8));
        const float y = static_cast<float>((i * 61) % (kHeight - 8));
        dev->DrawRect2D({x, y, x + 4, y + 4}, full, 0xFFFFFFFF, 0.0f);
    }
    dev->End2D();
}

double Measure(CDX9GraphicsDevice* dev, uint32_t frames, const std::function<void()>& frame)
{
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    // Runs frames + 1 times and starts the clock at n == 1, so 20 requested frames mean 21 drawn
    // and 20 timed.
    for (uint32_t n = 0; n <= frames; ++n) {
        if (n == 1)
            QueryPerformanceCounter(&t0); // the first frame warms up
        dev->BeginScene(63, 0xFF000000, 1.0f, 0);
        frame();
        dev->EndScene();
        dev->Present();
        testing_support::TestWindow::PumpMessages();
    }
    // Direct3D queues work, so the clock may stop only after the GPU reaches this event; otherwise
    // mostly submission time would be measured. An error from GetData also ends the wait, since
    // only S_FALSE repeats it.
    IDirect3DQuery9* q = nullptr;
    if (SUCCEEDED(dev->GetD3DDevice()->CreateQuery(D3DQUERYTYPE_EVENT, &q))) {
        q->Issue(D3DISSUE_END);
        while (q->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE)
            Sleep(0);
        q->Release();
    }
    QueryPerformanceCounter(&t1);
    // With 10,000,000 ticks a second, 6,400,000 ticks over 20 frames are 640 ms, or 32 ms per
    // frame.
    return static_cast<double>(t1.QuadPart - t0.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart) / frames;
}

} // namespace

int main(int argc, char** argv)
{
    const uint32_t frames = argc > 1 ? static_cast<uint32_t>(std::atoi(argv[1])) : 20;
    testing_support::SmallDevice gpu(L"post_effects", kWidth);
    std::string why;
    if (!gpu.Open(2000, why, 32u * 1048576u, 8u * 1048576u)) {
        std::printf("post_effects: %s\n", why.c_str());
        return 1;
    }
    CDX9GraphicsDevice* dev = gpu.Device();
    dev->SetDefaultRenderStates();
    IMemoryAllocator* heap = &gpu.System()->GetMainHeap();
    CPostEffectBloomStar* bs = CPostEffectBloomStar::Create(dev, heap, kWidth, kHeight, 0);
    CPostEffectHDR* hdr = CPostEffectHDR::Create(dev, heap, kWidth, kHeight, true, false, true, FORMAT_A16B16G16R16F);
    // Falls back to an 8-bit target when the floating-point chain can't be created, so the HDR
    // figure may come from either format.
    if (!hdr)
        hdr = CPostEffectHDR::Create(dev, heap, kWidth, kHeight, true, false, true, FORMAT_A8R8G8B8);
    CPostEffectVS* vs = CPostEffectVS::Get(dev, heap);
    CDownScale2x2_Linear* copy = CDownScale2x2_Linear::Create(dev, heap);
    // The order matters: CreateSource is reached only once all four pointers are known to be
    // non-null.
    if (!bs || !hdr || !vs || !copy || !bs->CreateSource() || !hdr->CreateSource(FORMAT_X8R8G8B8)) {
        std::printf("post_effects: the chains could not be made\n");
        return 1;
    }
    CDX9Texture* scene = bs->GetImplement()->GetSource();

    const double single = Measure(dev, frames, [&] {
        S_POST_EFFECT_STATE s;
        s.Capture(dev);
        s.DisableBlending(dev);
        s.DisableDepth(dev);
        copy->Apply(dev, vs, scene, nullptr, scene, nullptr);
        dev->SetTexContext(0, nullptr);
        s.Restore(dev);
    });
    const double bloomStar = Measure(dev, frames, [&] {
        // If Begin returns false, nothing is drawn, but the frame still counts in the average.
        if (bs->Begin(0, 0, 1.0f, 0)) {
            DrawDots(dev);
            bs->Render(S_BLOOM_STAR_PARAMS());
        }
    });
    const double hdrMs = Measure(dev, frames, [&] {
        if (hdr->GetImplement()->Begin(0, 0, 1.0f, 0)) {
            DrawDots(dev);
            hdr->Render(S_HDR_PARAMS());
        }
    });
    std::printf("post effects at %d x %d, %u frames each (the bloom/star and HDR frames include drawing 41 "
                "rectangles into the source)\n",
                kWidth, kHeight, frames);
    std::printf("  one full-screen textured pass: %8.3f ms/frame\n", single);
    std::printf("  bloom/star chain:              %8.3f ms/frame  (%.1fx; aim within 16x)\n", bloomStar,
                bloomStar / single);
    std::printf("  HDR chain:                     %8.3f ms/frame  (%.1fx; aim within 20x)\n", hdrMs, hdrMs / single);
    // The scene texture is borrowed from bs and isn't released here. All four objects go before
    // gpu, which is destroyed when main returns.
    copy->Release();
    vs->ReleaseLocked();
    hdr->Release();
    bs->Release();
    return 0;
}
