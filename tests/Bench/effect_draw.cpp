// Draws a hundred records of each effect primitive kind (ribbons, billboards, rotated billboards,
// streaks, sprites, bands) per frame for N frames with the built-in programs and the sample
// texture set, as the effect lists draw them: each kind between its Begin and End. Prints per
// frame the program's own time beside the time inside Direct3D calls, which a timing wrapper put
// into the device's method table measures.
// Usage: bench_effect_draw [frames] [records per kind]
#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/UserOptions.h"
#include "Client/Render/Shaders/BuiltinPrograms.h"
#include "Client/Render/EffectPrimitives.h"
#include "Client/Render/GraphicsTask.h"
#include "Bench/BenchSampleData.h"
#include "Bench/D3DCallTiming.h"
#include "Support/TestWindow.h"
#include "tools/DataBuilder/SampleData.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace d3dtiming;

// A fixed pseudo-random value in [lo, hi).
float Spread(uint32_t& seed, float lo, float hi)
{
    // Unsigned arithmetic wraps at 32 bits, so the sequence is the same on every run; the seed is
    // taken by reference and each call moves it on for the next one.
    seed = seed * 1664525u + 1013904223u;
    // Only the top 24 bits are used, which a float holds exactly, so the fraction stays below 1.
    // With lo -300 and hi 300, a shifted seed of 8388608 gives the fraction 0.5 and the result 0.
    return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
}

// One pool of records per kind, laid out as the effect lists lay theirs.
struct S_RECORDS {
    std::vector<S_EFFECT_RIBBON> ribbons;
    std::vector<S_EFFECT_BILLBOARD> billboards;
    std::vector<S_EFFECT_ROTATED_BILLBOARD> rotated;
    std::vector<S_EFFECT_STREAK> streaks;
    std::vector<S_EFFECT_SPRITE> sprites;
    std::vector<S_EFFECT_BAND> bands;

    // The index must lie below the count given to MakeRecords. The pointer leads into a vector, so
    // it holds only until that vector is next resized.
    const S_EFFECT_OBJ* Get(int kind, int i) const
    {
        switch (kind) {
        case PRIMITIVE_RIBBON: return &ribbons[i];
        case PRIMITIVE_BILLBOARD: return &billboards[i];
        case PRIMITIVE_ROTATED_BILLBOARD: return &rotated[i];
        case PRIMITIVE_STREAK: return &streaks[i];
        case PRIMITIVE_SPRITE: return &sprites[i];
        // Bands have no case of their own: a kind not named above lands here.
        default: return &bands[i];
        }
    }
};

template <class T> void Fill(std::vector<T>& out, int kind, int n)
{
    out.resize(static_cast<size_t>(n));
    for (T& r : out) {
        // Zeroing comes before InitRecord, because the other order would wipe what it sets. It
        // also makes the fields that neither InitRecord nor MakeRecords writes the same on every
        // run, and it needs T to be a plain record that may be cleared as bytes.
        std::memset(&r, 0, sizeof(r));
        CEffectPrimitives::InitRecord(kind, &r);
    }
}

void MakeRecords(S_RECORDS& s, int n)
{
    // One seed runs through all the kinds in turn, so adding, dropping or reordering a draw shifts
    // every value after it and makes timings harder to compare with earlier runs.
    uint32_t seed = 7;
    // Gives x in -300 to 300 and z in -600 to -100. Where y is itself a Spread call, it is drawn
    // before x and z.
    auto point = [&](float y) { return S_VECTOR4{Spread(seed, -300, 300), y, Spread(seed, -600, -100), 1.0f}; };
    Fill(s.ribbons, PRIMITIVE_RIBBON, n);
    for (S_EFFECT_RIBBON& r : s.ribbons) {
        r.vPosition = point(100.0f);
        for (int i = 0; i < 8; ++i) {
            // The eight points run from (0, 0) to (70, 14) relative to each other, and the
            // texture's u goes from 0 at the first to 7/7 = 1 at the last, with v 0 and 1 at each
            // point.
            r.avPositions[i] = {float(i) * 10.0f, float(i) * 2.0f, 0.0f, 1.0f};
            r.avTexCoords[i] = {float(i) / 7.0f, 0.0f, float(i) / 7.0f, 1.0f};
        }
        r.afAngles[1] = Spread(seed, 0.0f, 6.28f);
        r.vOffset = {0.0f, 4.0f, 0.0f, 0.0f};
    }
    Fill(s.billboards, PRIMITIVE_BILLBOARD, n);
    for (S_EFFECT_BILLBOARD& r : s.billboards) {
        for (S_VECTOR4& p : r.avPositions)
            p = point(Spread(seed, 50, 200));
        for (S_VECTOR4& t : r.avTexRects)
            t = {0.0f, 0.0f, 1.0f, 1.0f};
        r.afSize[0] = r.afSize[1] = 8.0f;
    }
    Fill(s.rotated, PRIMITIVE_ROTATED_BILLBOARD, n);
    for (S_EFFECT_ROTATED_BILLBOARD& r : s.rotated) {
        for (int i = 0; i < 4; ++i) {
            r.avPositions[i] = point(Spread(seed, 50, 200));
            r.avTexRects[i] = {0.0f, 0.0f, 1.0f, 1.0f};
            r.afAngles[i] = Spread(seed, 0.0f, 6.28f);
        }
        r.afSize[0] = r.afSize[1] = 8.0f;
    }
    Fill(s.streaks, PRIMITIVE_STREAK, n);
    for (S_EFFECT_STREAK& r : s.streaks) {
        for (uint32_t i = 0; i < kMaxStreaksPerRecord; ++i) {
            r.avHeads[i] = point(Spread(seed, 50, 200));
            // Replaces the w of 1 that point has just set, so it must follow that assignment.
            r.avHeads[i].w = 2.0f;
            r.avSteps[i] = {0.0f, 1.0f, 0.0f, 0.0f};
        }
    }
    Fill(s.sprites, PRIMITIVE_SPRITE, n);
    for (S_EFFECT_SPRITE& r : s.sprites) {
        r.vPosition = point(Spread(seed, 50, 200));
        r.vTexRect = {0.0f, 0.0f, 1.0f, 1.0f};
        r.afSize[0] = r.afSize[1] = 10.0f;
    }
    Fill(s.bands, PRIMITIVE_BAND, n);
    for (S_EFFECT_BAND& r : s.bands) {
        r.vPosition = point(0.0f);
        const S_VECTOR4 c = r.vPosition;
        for (int i = 0; i < 8; ++i) {
            // Even entries form the lower edge at height 1 and odd ones the upper edge at 12. The
            // pairs are 6 apart in x, so the last, at i = 7, stands 42 from the band's position.
            r.avPoints[2 * i] = {c.x + float(i) * 6.0f, 1.0f, c.z, 1.0f};
            r.avPoints[2 * i + 1] = {c.x + float(i) * 6.0f, 12.0f, c.z, 1.0f};
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    // atoi gives 0 for text that is not a number; the floor of 1 then still runs one frame and
    // keeps the divisions by frames below valid.
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const int perKind = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
    QueryPerformanceFrequency(&s_Frequency);

    CFileDataManager files;
    S_RESOURCE_FACTORIES factories;
    std::filesystem::path root;
    if (!bench_support::OpenSampleDataFolder(L"calyxo_effect_draw_", files, root))
        return 1;
    factories.RegisterAll(g_ResourceManager);
    // The device is created on this window's handle, so the window is a local of main that
    // outlives the graphics task's Shutdown.
    testing_support::TestWindow window(320, 240, L"Calyxo effect draw bench");
    g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
    g_GraphicsTask.SetResourceManager(&g_ResourceManager);
    if (g_GraphicsTask.Create({window.Handle(), 0, 320, 240, 1}) != 0) {
        std::fprintf(stderr, "no Direct3D device\n");
        return 1;
    }
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    CEffectPrimitives primitives;
    // The textures are loaded only if the programs were made, and the loop below stops at the
    // first kind that fails, so one message covers all three steps.
    bool ready = CreateBuiltinPrograms(device) && primitives.LoadEffectTextures();
    for (int kind = 0; ready && kind < kEffectPrimitiveKindCount; ++kind)
        ready = primitives.InitKind(kind, device);
    if (!ready) {
        std::fprintf(stderr, "the built-in programs, the primitive kinds or the texture set could not be made\n");
        return 1;
    }
    S_RECORDS records;
    MakeRecords(records, perKind);
    qel2::CCamera camera;
    camera.Setup(S_VECTOR4{0.0f, 150.0f, 200.0f, 1.0f}, S_VECTOR4{0.0f, 100.0f, -400.0f, 1.0f},
                 S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, 0.9f, 10.0f, 40000.0f, 320.0f / 240.0f, 1.0f);
    camera.Update(true, true);

    // The timers go in after the programs, textures and kinds are made, which keeps the Direct3D
    // calls of that setup out of the measurement.
    if (!Redirect(device->GetD3DDevice())) {
        std::fprintf(stderr, "cannot time the Direct3D calls\n");
        return 1;
    }
    uint64_t draws = 0;
    auto frame = [&] {
        g_GraphicsTask.BeginScene();
        device->GetD3DDevice()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        device->SetDefaultRenderStates();
        device->SetZWriteEnable(false);
        // The default states are set through the device rather than through the primitives, so a
        // blend mode remembered from the previous frame is dropped before the first Begin.
        primitives.ForgetBlendMode();
        for (int kind = 0; kind < kEffectPrimitiveKindCount; ++kind) {
            // One Begin and End pair is shared by perKind draws, so a larger second argument
            // spreads their cost thinner and gives Draw more weight in the result.
            primitives.Begin(kind, device, camera);
            for (int i = 0; i < perKind; ++i)
                primitives.Draw(kind, device, records.Get(kind, i));
            primitives.End(kind, device);
        }
        device->SetDefaultRenderStates();
        draws += device->GetDrawCalls();
        g_GraphicsTask.EndScene();
        device->Present();
        testing_support::TestWindow::PumpMessages();
    };
    frame(); // warm-up
    // Without this the warm-up's draws would count too: at 600 a frame over 100 frames the average
    // would read 606 instead of 600.
    draws = 0;
    const S_FRAME_TIMES times = TimeFrames(frames, frame);
    const double wallMs = times.fWallMs, insideMs = times.fInsideMs, cpuMs = times.fCpuMs, ownMs = times.fOwnMs;
    std::printf("bench_effect_draw: %d records of each of the six kinds, %d frames\n", perKind, frames);
    std::printf("  per frame: wall %.3f ms, main thread CPU %.3f ms, %.1f draws\n", wallMs, cpuMs,
                static_cast<double>(draws) / frames);
    // The share is own time over Direct3D time, not a part of the whole frame: 1.5 ms beside 3.0
    // ms prints 0.50. It prints 0 when no Direct3D time was measured.
    std::printf("  program's own time %.3f ms beside %.3f ms inside Direct3D (%.1f calls); share %.2f\n", ownMs,
                insideMs, static_cast<double>(s_nCalls) / frames, insideMs > 0.0 ? ownMs / insideMs : 0.0);

    // Kinds, textures and programs are let go while the graphics task still has its device, and
    // the resource manager is detached from the task before it is emptied.
    for (int kind = 0; kind < kEffectPrimitiveKindCount; ++kind)
        primitives.ShutdownKind(kind);
    primitives.ReleaseEffectTextures();
    ReleaseBuiltinPrograms();
    g_GraphicsTask.Shutdown();
    g_GraphicsTask.SetResourceManager(nullptr);
    g_ResourceManager.ClearAll();
    g_ResourceManager.Shutdown();
    std::error_code ec;
    // With the error code overload a file that cannot be removed raises no exception, and the run
    // still returns 0.
    std::filesystem::remove_all(root, ec);
    return 0;
}
