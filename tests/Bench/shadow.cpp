// Draws the same frame of sample characters (the sample body with the sword in its hand,
// standing in rows ahead of the camera, lit by a sun off straight down) N frames without and N
// frames with the shadow-map module: with it, each frame borrows the map, draws the characters
// around the view into it, fills its empty texels and gives it back. Prints per frame, for both
// runs, the program's own time beside the time inside Direct3D calls (measured by a timing
// wrapper put into the device's method table), and what the shadow map adds to each.
// Usage: bench_shadow [frames] [characters]
#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/Actor/ActorTask.h"
#include "Client/Actor/Drawing/GameActorDrawHost.h"
#include "Client/Actor/Drawing/ShadowMapModule.h"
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

qel2::CCamera s_Camera;

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const int characters = argc > 2 ? std::max(1, std::atoi(argv[2])) : 40;
    QueryPerformanceFrequency(&s_Frequency);

    CFileDataManager files;
    S_RESOURCE_FACTORIES factories;
    std::filesystem::path root;
    if (!bench_support::OpenSampleDataFolder(L"calyxo_shadow_bench_", files, root))
        return 1;
    factories.models.SetBuilder(BuildModelResource);
    factories.RegisterAll(g_ResourceManager);
    testing_support::TestWindow window(320, 240, L"Calyxo shadow bench");
    qel2::CDX9GraphicsDevice* device = bench_support::StartGraphics(window, &g_ResourceManager);
    if (!device)
        return 1;
    g_GraphicsTask.GetShading().aDirLights[0].vDirection = {0.0f, -0.8f, -0.6f, 0.0f};

    bench_support::CBenchCamera actorCamera;
    IActorCamera* previousCamera = SetActorCamera(&actorCamera);
    s_Camera.Setup(S_VECTOR4{0.0f, 300.0f, 400.0f, 1.0f}, S_VECTOR4{0.0f, 100.0f, -1500.0f, 1.0f},
                   S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, 0.9f, 10.0f, 40000.0f, 320.0f / 240.0f, 1.0f);
    SetFieldCameraLookup([](int32_t slot) -> qel2::CCamera* { return slot == 0 ? &s_Camera : nullptr; });
    if (!bench_support::StartSampleCharacters(characters))
        return 1;
    std::unique_ptr<CGameActorRenderModule> module(
        static_cast<CGameActorRenderModule*>(CreateGameActorModule(ACTOR_VARIANT_SM2)));
    if (!module || !module->Init()) {
        std::fprintf(stderr, "no actor module\n");
        return 1;
    }
    std::unique_ptr<CShadowMapModule> shadow(static_cast<CShadowMapModule*>(CreateGameShadowMapModule()));
    if (!shadow || !shadow->Init()) {
        std::fprintf(stderr, "no shadow-map module\n");
        return 1;
    }
    if (!Redirect(device->GetD3DDevice())) {
        std::fprintf(stderr, "cannot time the Direct3D calls\n");
        return 1;
    }
    struct S_RUN {
        double wallMs, insideMs, cpuMs, calls, draws;
    };
    auto run = [&](bool withShadow) {
        uint64_t draws = 0;
        auto frame = [&] {
            g_ActorTask.RunFrame(1.0f / 60.0f);
            g_GraphicsTask.BeginScene();
            device->GetD3DDevice()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
            module->Draw(0, 0);
            if (withShadow && shadow->CreateTarget()) {
                shadow->Draw(0, module.get(), nullptr);
                shadow->FillEmptyTexels(0);
            }
            for (int32_t pass : {1, 8, 3, 4})
                module->Draw(pass, 0);
            if (withShadow)
                shadow->ReleaseTarget();
            draws += device->GetDrawCalls();
            g_GraphicsTask.EndScene();
            device->Present();
            testing_support::TestWindow::PumpMessages();
        };
        frame(); // warm-up
        draws = 0;
        const S_FRAME_TIMES t = TimeFrames(frames, frame);
        S_RUN r;
        r.wallMs = t.fWallMs;
        r.insideMs = t.fInsideMs;
        r.cpuMs = t.fCpuMs;
        r.calls = static_cast<double>(s_nCalls) / frames;
        r.draws = static_cast<double>(draws) / frames;
        return r;
    };
    // A first round of both lets the device settle (program compilation, first uses of the
    // targets); the second round is the one measured.
    run(false);
    run(true);
    const S_RUN off = run(false);
    const S_RUN on = run(true);
    std::printf("bench_shadow: %d characters (%d listed, %d collected, %u near the view, %u drawn into the map), "
                "%d frames each\n", characters,
                static_cast<int>(g_ActorTask.GetDrawList().size()), module->GetCollectedCount(),
                shadow->GetActorCasterCount(), shadow->GetSubmittedCasterCount(), frames);
    for (const auto& [name, r] : {std::make_pair("without shadow map", off), std::make_pair("with shadow map", on)})
        std::printf("  %-18s per frame: wall %.3f ms, CPU %.3f ms, own %.3f ms beside %.3f ms inside Direct3D "
                    "(%.1f calls, %.1f draws)\n",
                    name, r.wallMs, r.cpuMs, r.wallMs - r.insideMs, r.insideMs, r.calls, r.draws);
    const double addedOwn = (on.wallMs - on.insideMs) - (off.wallMs - off.insideMs);
    const double addedInside = on.insideMs - off.insideMs;
    std::printf("  the shadow map adds %.3f ms of program time beside %.3f ms inside Direct3D; share %.2f "
                "(aim: at most 0.33)\n",
                addedOwn, addedInside, addedInside > 0.0 ? addedOwn / addedInside : 0.0);

    shadow.reset();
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
