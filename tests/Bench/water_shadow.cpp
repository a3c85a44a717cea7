// The water and shadow-map passes' cost: the same generated field (terrain pieces, placed
// sample objects standing in the light and two sample water surfaces) drawn through the scene
// render task in four set-ups: neither pass, the water passes alone (water quality 2: reflection
// and refraction each frame), the shadow map alone (the placed objects around the view cast into
// it, the receivers take their shadowed variants) and both. The set-ups take turns, N frames
// each, for R rounds. Per frame it prints the medians of the wall time, the program's own time
// (outside the wrapped Direct3D calls) and the time inside them, and the CPU time of the main
// thread and of the runtime's other threads; and for each pass what it adds to the program's and
// to the runtime's CPU time, with the share of the one in the other (the aim is at most a third).
// Usage: bench_water_shadow [objects] [frames] [rounds]
#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/Data/FieldScene.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/UserOptions.h"
#include "Client/Actor/Drawing/ShadowMapModule.h"
#include "Client/Render/Field/GameFieldHost.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Passes/RenderModules.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/Base/TaskMessage.h"
#include "Bench/BenchField.h"
#include "Bench/BenchSampleData.h"
#include "Bench/BenchGraphics.h"
#include "Bench/D3DCallTiming.h"
#include "Support/QuietModules.h"
#include "Support/TestWindow.h"
#include "tools/DataBuilder/Characters/SampleModels.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace d3dtiming;

qel2::CCamera s_Camera;

S_TASK_MESSAGE Command(int32_t subId, int32_t param = 0)
{
    S_TASK_MESSAGE msg = {};
    msg.nKind = TASK_KIND_DATA;
    msg.nSubId = subId;
    msg.anParam[0] = static_cast<TaskPayloadWord>(param);
    return msg;
}

// Scene render task commands: the shadow mode, the water module, and their removal.
constexpr int32_t kCommandShadowMode = 6;
constexpr int32_t kCommandWater = 7;
constexpr int32_t kCommandDestroyShadow = 16;
constexpr int32_t kCommandDestroyWater = 17;
constexpr int kShadowOptionByte = 173;

// The quiet sky and actors (the water passes run only with both), so that the frames differ by
// the passes alone, and the game's shadow-map module.
class CBenchModuleSource : public testing_support::CQuietModuleSource {
public:
    CRenderModule* CreateModule(int32_t type) override
    {
        if (type == RENDER_MODULE_SHADOW_MAP)
            return CreateGameShadowMapModule();
        return CQuietModuleSource::CreateModule(type);
    }
};

// Per-frame times of one measured stretch of frames.
struct S_RESULT {
    double wallMs, insideMs, ownMs, cpuMs, otherCpuMs, calls;
};

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

} // namespace

int main(int argc, char** argv)
{
    const int objects = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
    QueryPerformanceFrequency(&s_Frequency);

    CFileDataManager files;
    CResourceManager resources;
    std::filesystem::path root;
    if (!bench_support::OpenShaderAndModelFolder(L"calyxo_water_shadow_bench_", files, resources, root))
        return 1;
    testing_support::TestWindow window(320, 240, L"Calyxo water and shadow bench");
    qel2::CDX9GraphicsDevice* device = bench_support::StartGraphics(window, &resources);
    if (!device)
        return 1;
    qel2::CScene* scene = g_GraphicsTask.GetScene();

    const uint32_t ids[4] = {tools::kSampleTreeModelId, tools::kSampleRockModelId, tools::kSampleWallModelId,
                             tools::kSampleWaterModelId};
    qel2::CModelData* models[4] = {};
    if (!bench_support::LoadModels(files, scene, ids, 4, models))
        return 1;
    bench_support::CBenchField field;
    field.PlaceObjectRows(models, objects);
    // Two water surfaces 20 units above the ground, in front of the camera.
    const float level = 20.0f;
    for (float x : {-100.0f, 100.0f})
        field.m_Models.push_back(bench_support::MakeBenchModel(models[3], S_VECTOR4{x, level, -400.0f, 1.0f}, false, true));
    field.BuildTerrainGrid(device);

    s_Camera.Setup(S_VECTOR4{0.0f, 300.0f, 200.0f, 1.0f}, S_VECTOR4{0.0f, 100.0f, -1500.0f, 1.0f},
                   S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, 0.9f, 10.0f, 40000.0f, 320.0f / 240.0f, 1.0f);
    SetFieldCameraLookup([](int32_t slot) -> qel2::CCamera* { return slot == 0 ? &s_Camera : nullptr; });
    IFieldScene* previous = SetFieldScene(&field);
    CBenchModuleSource source;
    CSceneRenderTask& task = g_SceneRenderTask; // the field host finds the water module there
    task.SetModuleSource(&source);
    task.SetCameraLookup([](int slot) -> qel2::CCamera* { return slot == 0 ? &s_Camera : nullptr; });
    task.SetCameraSlot(0);
    task.SetWaterQuality(2);
    for (int32_t create : {0, 1, 2})
        task.OnCommand(Command(create));
    g_GraphicsTask.GetShading().fWaterLevel = level;
    // The sun a little off straight down; shadow option 2 lets the receivers take the map.
    g_GraphicsTask.GetShading().aDirLights[0].vDirection = {0.3f, -0.8f, -0.5f, 0.0f};
    g_GraphicsTask.GetShading().aDirLights[0].vColour = {1.0f, 1.0f, 1.0f, 1.0f};
    g_UserOptions.OptionBytes[kShadowOptionByte] = 2;

    if (!Redirect(device->GetD3DDevice()) || !RedirectTargetCalls(device->GetD3DDevice())) {
        std::fprintf(stderr, "cannot time the Direct3D calls\n");
        return 1;
    }
    auto frame = [&] {
        g_GraphicsTask.BeginScene();
        task.Draw();
        g_GraphicsTask.EndScene();
        device->Present();
        testing_support::TestWindow::PumpMessages();
    };
    auto measure = [&]() -> S_RESULT {
        for (int n = 0; n < 10; ++n) // warm-up: the driver settles its programs and targets first
            frame();
        const uint64_t process0 = ProcessCpu100ns();
        const uint64_t thread0 = ThreadCpu100ns();
        const S_FRAME_TIMES t = TimeFrames(frames, frame);
        const uint64_t thread1 = ThreadCpu100ns();
        const uint64_t process1 = ProcessCpu100ns();
        S_RESULT r;
        r.wallMs = t.fWallMs;
        r.insideMs = t.fInsideMs;
        r.ownMs = t.fOwnMs;
        r.cpuMs = t.fCpuMs;
        const double other = static_cast<double>(process1 - process0) - static_cast<double>(thread1 - thread0);
        r.otherCpuMs = std::max(0.0, other) / 10000.0 / frames;
        r.calls = static_cast<double>(s_nCalls) / frames;
        return r;
    };
    // Each set-up: {water, shadow map}.
    const char* const names[4] = {"both off", "water", "shadow", "both on"};
    const bool withWater[4] = {false, true, false, true};
    const bool withShadow[4] = {false, false, true, true};
    // The set-ups take turns within each round, so that a change of the machine's load falls on
    // all four alike; a first round lets the device settle and is not kept.
    std::vector<S_RESULT> results[4];
    uint32_t casters = 0;
    for (int round = 0; round <= rounds; ++round) {
        for (int k = 0; k < 4; ++k) {
            task.OnCommand(Command(kCommandDestroyWater));
            task.OnCommand(Command(kCommandDestroyShadow));
            if (withWater[k])
                task.OnCommand(Command(kCommandWater));
            if (withShadow[k])
                task.OnCommand(Command(kCommandShadowMode, SHADOW_MODE_MAP));
            if ((withWater[k] && !task.GetWaterModule()) || (withShadow[k] && !task.GetShadowModule())) {
                std::fprintf(stderr, "the %s set-up's modules were not made\n", names[k]);
                return 1;
            }
            const S_RESULT r = measure();
            if (round > 0)
                results[k].push_back(r);
            if (auto* map = dynamic_cast<CShadowMapModule*>(task.GetShadowModule()))
                casters = map->GetSubmittedCasterCount();
        }
    }

    std::printf("bench_water_shadow: %d objects, 2 water surfaces, water quality 2, shadow map 1024 x 1024 "
                "(%u casters drawn into it); %d rounds of %d frames per set-up, medians per frame\n",
                objects, casters, rounds, frames);
    auto median = [&](int k, double S_RESULT::*field) {
        std::vector<double> v;
        for (const S_RESULT& r : results[k])
            v.push_back(r.*field);
        return Median(v);
    };
    for (int k = 0; k < 4; ++k)
        std::printf("  %-8s: wall %.3f ms = own %.3f ms + %.3f ms inside Direct3D (%.1f calls); CPU: main thread "
                    "%.3f ms, the runtime's other threads %.3f ms\n",
                    names[k], median(k, &S_RESULT::wallMs), median(k, &S_RESULT::ownMs),
                    median(k, &S_RESULT::insideMs), median(k, &S_RESULT::calls), median(k, &S_RESULT::cpuMs),
                    median(k, &S_RESULT::otherCpuMs));
    // What a pass adds, round by round against the "both off" stretch of the same round. Wine
    // does part of a call's work on the calling thread and hands the rest to threads of its own
    // (the command stream and the software renderer's). By CPU time, the main thread's CPU time is
    // shared between the program and the runtime as the clock shares its time outside and inside
    // the wrapped calls; the runtime's CPU time is its share plus its threads' CPU time. CPU time
    // does not count the time the machine's other work takes the processors away, which the clock
    // does; the clock's share (the main thread's time outside the calls over its time inside them)
    // is printed beside it.
    for (int k = 1; k < 4; ++k) {
        std::vector<double> program, runtime, share, own, inside, clockShare;
        for (size_t r = 0; r < results[k].size(); ++r) {
            auto split = [](const S_RESULT& x, double& ownCpu, double& runtimeCpu) {
                const double outside = x.wallMs > 0.0 ? x.ownMs / x.wallMs : 0.0;
                ownCpu = x.cpuMs * outside;
                runtimeCpu = x.cpuMs * (1.0 - outside) + x.otherCpuMs;
            };
            double onOwn = 0, onRuntime = 0, offOwn = 0, offRuntime = 0;
            split(results[k][r], onOwn, onRuntime);
            split(results[0][r], offOwn, offRuntime);
            program.push_back(onOwn - offOwn);
            runtime.push_back(onRuntime - offRuntime);
            share.push_back(runtime.back() > 0.0 ? program.back() / runtime.back() : 0.0);
            own.push_back(results[k][r].ownMs - results[0][r].ownMs);
            inside.push_back(results[k][r].insideMs - results[0][r].insideMs);
            clockShare.push_back(inside.back() > 0.0 ? own.back() / inside.back() : 0.0);
        }
        std::vector<double> sorted = share;
        std::sort(sorted.begin(), sorted.end());
        std::printf("  %-8s adds %.3f ms of the program's CPU time beside %.3f ms of the runtime's: share %.2f "
                    "(rounds from %.2f to %.2f; aim: at most 0.33); by the clock %.3f ms outside the calls "
                    "beside %.3f ms inside: share %.2f\n",
                    names[k], Median(program), Median(runtime), Median(share), sorted.front(), sorted.back(),
                    Median(own), Median(inside), Median(clockShare));
    }
    task.OnCommand(Command(kCommandDestroyWater));
    task.OnCommand(Command(kCommandDestroyShadow));
    for (int32_t destroy : {10, 11, 12})
        task.OnCommand(Command(destroy));
    task.SetModuleSource(nullptr);
    g_GraphicsTask.GetShading().fWaterLevel = 0.0f;
    field.ReleaseTerrain();
    SetFieldScene(previous);
    SetFieldCameraLookup(nullptr);
    field.m_Models.clear();
    for (qel2::CModelData* m : models)
        scene->DestroyModelData(m);
    g_GraphicsTask.Shutdown();
    g_GraphicsTask.SetResourceManager(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}
