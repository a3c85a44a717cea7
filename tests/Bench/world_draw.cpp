// Draws a generated field (a grid of terrain pieces and some hundreds of placed sample objects,
// near and far, with a few decal parts) through the scene render task for N frames, and prints
// per frame the time spent inside Direct3D calls beside the program's own time around them.
// The Direct3D time is taken by a timing wrapper put into the device's method table.
// Usage: bench_world_draw [objects] [frames]
#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/Resources/ResourceFactories.h"
#include "Client/Data/Resources/ResourceManager.h"
#include "Client/Data/UserOptions.h"
#include "Client/Render/Field/GameFieldHost.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Passes/QueueDrawView.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/Base/TaskMessage.h"
#include "Bench/BenchField.h"
#include "Bench/BenchSampleData.h"
#include "Bench/BenchGraphics.h"
#include "Bench/D3DCallTiming.h"
#include "Support/TestWindow.h"
#include "tools/DataBuilder/Characters/SampleModels.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace d3dtiming;

qel2::CCamera s_Camera;

// Everything but the kind and the sub id stays zero, so a command sent this way carries no
// parameters.
S_TASK_MESSAGE Command(int32_t subId)
{
    S_TASK_MESSAGE msg = {};
    msg.nKind = TASK_KIND_DATA;
    msg.nSubId = subId;
    return msg;
}

} // namespace

int main(int argc, char** argv)
{
    // Text that is not a number reads as 0 and is raised to 1, as is a negative count, so the
    // divisions by the frame count below never divide by zero.
    const int objects = argc > 1 ? std::max(1, std::atoi(argv[1])) : 400;
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    QueryPerformanceFrequency(&s_Frequency);

    CFileDataManager files;
    CResourceManager resources;
    std::filesystem::path root;
    if (!bench_support::OpenShaderAndModelFolder(L"calyxo_world_draw_", files, resources, root))
        return 1;
    testing_support::TestWindow window(320, 240, L"Calyxo world draw bench");
    qel2::CDX9GraphicsDevice* device = bench_support::StartGraphics(window, &resources);
    if (!device)
        return 1;
    qel2::CScene* scene = g_GraphicsTask.GetScene();

    // The sample field objects.
    const uint32_t ids[3] = {tools::kSampleTreeModelId, tools::kSampleRockModelId, tools::kSampleWallModelId};
    qel2::CModelData* models[3] = {};
    if (!bench_support::LoadModels(files, scene, ids, 3, models))
        return 1;
    bench_support::CBenchField field;
    field.PlaceObjectRows(models, objects);
    field.BuildTerrainGrid(device);

    s_Camera.Setup(S_VECTOR4{0.0f, 300.0f, 200.0f, 1.0f}, S_VECTOR4{0.0f, 100.0f, -1500.0f, 1.0f},
                   S_VECTOR4{0.0f, 1.0f, 0.0f, 0.0f}, 0.0f, 0.9f, 10.0f, 40000.0f, 320.0f / 240.0f, 1.0f);
    // Only slot 0 has a camera, and both lookups give the same one. Being static, it can be
    // reached by lambdas that capture nothing.
    SetFieldCameraLookup([](int32_t slot) -> qel2::CCamera* { return slot == 0 ? &s_Camera : nullptr; });
    // The scene set before is kept, so that it can be put back before the local field goes out of
    // scope.
    IFieldScene* previous = SetFieldScene(&field);
    CSceneRenderTask task;
    task.SetCameraLookup([](int slot) -> qel2::CCamera* { return slot == 0 ? &s_Camera : nullptr; });
    task.SetCameraSlot(0);
    task.OnCommand(Command(0));

    // The method table is changed only once the models, the terrain and the scene task are set up,
    // so their Direct3D calls do not pass through the timing wrapper.
    if (!Redirect(device->GetD3DDevice())) {
        std::fprintf(stderr, "cannot time the Direct3D calls\n");
        return 1;
    }
    uint64_t draws = 0;
    auto frame = [&] {
        g_GraphicsTask.BeginScene();
        task.Draw();
        // The draw count is read straight after the task has drawn, before the scene ends and the
        // frame is presented.
        draws += device->GetDrawCalls();
        g_GraphicsTask.EndScene();
        device->Present();
        testing_support::TestWindow::PumpMessages();
    };
    frame(); // warm-up
    // The warm-up frame went through the same lambda and added its draws, so the sum starts again
    // for the timed frames alone.
    draws = 0;
    const S_FRAME_TIMES times = TimeFrames(frames, frame);
    const double wallMs = times.fWallMs, insideMs = times.fInsideMs, cpuMs = times.fCpuMs, ownMs = times.fOwnMs;
    std::printf("bench_world_draw: %d objects, %d terrain pieces, %d frames\n", objects,
                static_cast<int>(field.m_Pieces.size()), frames);
    std::printf("  per frame: wall %.3f ms, main thread CPU %.3f ms, %.1f draws\n", wallMs, cpuMs,
                static_cast<double>(draws) / frames);
    // The share is the program's time over the Direct3D time: 1 ms beside 4 ms prints 0.25. With
    // no time measured inside, it prints 0 instead of dividing by zero.
    std::printf("  program's own time %.3f ms beside %.3f ms inside Direct3D (%.1f calls); share %.2f\n", ownMs,
                insideMs, static_cast<double>(s_nCalls) / frames, insideMs > 0.0 ? ownMs / insideMs : 0.0);

    task.OnCommand(Command(10));
    field.ReleaseTerrain();
    SetFieldScene(previous);
    SetFieldCameraLookup(nullptr);
    field.m_Models.clear(); // the instances let their model data go first
    // The scene belongs to the graphics task, so the model data has to be given back before
    // Shutdown.
    for (qel2::CModelData* m : models)
        scene->DestroyModelData(m);
    g_GraphicsTask.Shutdown();
    // The resource manager is a local of main while the graphics task is global, so the task must
    // not keep the pointer.
    g_GraphicsTask.SetResourceManager(nullptr);
    std::error_code ec;
    // With an error code passed in, a folder that cannot be deleted raises no exception and the
    // bench still returns 0.
    std::filesystem::remove_all(root, ec);
    return 0;
}
