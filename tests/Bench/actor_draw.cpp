// Draws 200 sample characters (the sample body with the sword in its hand, standing in rows
// ahead of the camera) through the actor render module for N frames: each frame the actor task
// updates, lists and transforms them, and the module collects them and draws passes 1, 8, 3
// and 4. Prints per frame the program's own time beside the time inside Direct3D calls, which a
// timing wrapper put into the device's method table measures.
// Usage: bench_actor_draw [frames] [characters]
#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/Actor/ActorTask.h"
#include "Client/Actor/Drawing/GameActorDrawHost.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/UserOptions.h"
#include "Client/Render/Field/GameFieldHost.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Resources/ModelResource.h"
#include "Client/Base/RootTask.h"
#include "Client/Base/TaskMessage.h"
#include "Bench/BenchCharacters.h"
#include "Bench/BenchSampleData.h"
#include "Bench/BenchGraphics.h"
#include "Bench/D3DCallTiming.h"
#include "Support/TestWindow.h"
#include "tools/DataBuilder/SampleData.h"
#include "tools/DataBuilder/Characters/SampleModels.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace d3dtiming;

// Kept at namespace scope so that the lookup lambda in main, which captures nothing, can still
// hand out its address.
qel2::CCamera s_Camera;

} // namespace

int main(int argc, char** argv)
{
    // atoi gives 0 for text that is not a number, so "abc" and "-5" both end up as 1. The
    // per-frame averages below divide by this count and rely on it not being zero.
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const int characters = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    QueryPerformanceFrequency(&s_Frequency);

    CFileDataManager files;
    S_RESOURCE_FACTORIES factories;
    std::filesystem::path root;
    if (!bench_support::OpenSampleDataFolder(L"calyxo_actor_draw_", files, root))
        return 1;
    factories.models.SetBuilder(BuildModelResource);
    factories.RegisterAll(g_ResourceManager);
    testing_support::TestWindow window(320, 240, L"Calyxo actor draw bench");
    qel2::CDX9GraphicsDevice* device = bench_support::StartGraphics(window, &g_ResourceManager);
    if (!device)
        return 1;

    bench_support::CBenchCamera actorCamera;
    // The actor camera is a local of main, so the camera that was set before is kept here and put
    // back at the end; otherwise the global pointer would outlive the object.
    IActorCamera* previousCamera = SetActorCamera(&actorCamera);
    s_Camera.Setup(S_VECTOR4{0.0f, 300.0f, 400.0f, 1.0f}, S_VECTOR4{0.0f, 100.0f, -1500.0f, 1.0f},
                   S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, 0.9f, 10.0f, 40000.0f, 320.0f / 240.0f, 1.0f);
    // Slot 0 is the one slot with a camera; any other slot yields null. The lookup is cleared
    // again before shutdown.
    SetFieldCameraLookup([](int32_t slot) -> qel2::CCamera* { return slot == 0 ? &s_Camera : nullptr; });
    if (!bench_support::StartSampleCharacters(characters))
        return 1;
    // The downcast is unchecked and holds only as long as this variant creates a
    // CGameActorRenderModule. A null result stays null through the cast and is caught by the test
    // below.
    std::unique_ptr<CGameActorRenderModule> module(
        static_cast<CGameActorRenderModule*>(CreateGameActorModule(ACTOR_VARIANT_SM2)));
    if (!module || !module->Init()) {
        std::fprintf(stderr, "no actor module\n");
        return 1;
    }
    // Done after the module's Init, so the device calls made while setting up do not pass through
    // the timing wrapper.
    if (!Redirect(device->GetD3DDevice())) {
        std::fprintf(stderr, "cannot time the Direct3D calls\n");
        return 1;
    }
    uint64_t draws = 0;
    // One whole frame. The actor task runs first because the module draws from the list it builds,
    // and pass 0 goes ahead of the four drawing passes.
    auto frame = [&] {
        g_ActorTask.RunFrame(1.0f / 60.0f);
        g_GraphicsTask.BeginScene();
        device->GetD3DDevice()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        for (int32_t pass : {0, 1, 8, 3, 4})
            module->Draw(pass, 0);
        // Adding this up once a frame relies on the device's count starting afresh with each
        // frame.
        draws += device->GetDrawCalls();
        g_GraphicsTask.EndScene();
        device->Present();
        testing_support::TestWindow::PumpMessages();
    };
    // This frame takes the costs of first use out of the measurement, and its draws are then
    // dropped so that the average covers the timed frames alone.
    frame(); // warm-up
    draws = 0;
    const S_FRAME_TIMES times = TimeFrames(frames, frame);
    const double wallMs = times.fWallMs, insideMs = times.fInsideMs, cpuMs = times.fCpuMs, ownMs = times.fOwnMs;
    std::printf("bench_actor_draw: %d characters (%d listed, %d collected), %d frames\n", characters,
                static_cast<int>(g_ActorTask.GetDrawList().size()), module->GetCollectedCount(), frames);
    std::printf("  per frame: wall %.3f ms, main thread CPU %.3f ms, %.1f draws\n", wallMs, cpuMs,
                static_cast<double>(draws) / frames);
    // The share is own time over Direct3D time, not over the whole frame: 2 ms beside 4 ms prints
    // 0.50.
    std::printf("  program's own time %.3f ms beside %.3f ms inside Direct3D (%.1f calls); share %.2f\n", ownMs,
                insideMs, static_cast<double>(s_nCalls) / frames, insideMs > 0.0 ? ownMs / insideMs : 0.0);

    // Reset by hand because the pointer would otherwise free the module at the end of main, after
    // the graphics task has shut down.
    module.reset();
    g_ActorTask.ReleaseAllModels();
    g_ActorTask.Detach();
    SetActorCamera(previousCamera);
    SetFieldCameraLookup(nullptr);
    g_GraphicsTask.Shutdown();
    g_GraphicsTask.SetResourceManager(nullptr);
    g_ResourceManager.ClearAll();
    g_ResourceManager.Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}
