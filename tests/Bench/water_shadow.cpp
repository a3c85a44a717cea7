// The water and shadow-map passes' cost: the same generated field (terrain pieces, placed
// sample objects standing in the light and two sample water surfaces) drawn through the scene
// render task for N frames in each of four set-ups: neither pass, the water passes alone (water
// quality 2: reflection and refraction each frame), the shadow map alone (the placed objects
// around the view cast into it, the receivers take their shadowed variants) and both. Per frame
// it prints the main thread's CPU time beside the time inside the wrapped Direct3D calls and the
// wall time (every set-up measured twice, in turn, the second kept), and for each pass the
// main-thread CPU time it adds beside the wall time outside it that it adds (the runtime's and
// the renderer's work, which Wine does on threads of its own).
// Usage: bench_water_shadow [objects] [frames]
#include "Client/3D_Engine/Camera.h"
#include "Client/3D_Engine/DX9Buffers.h"
#include "Client/3D_Engine/DX9GraphicsDevice.h"
#include "Client/3D_Engine/DX9Texture.h"
#include "Client/3D_Engine/ModelData.h"
#include "Client/3D_Engine/ModelInstance.h"
#include "Client/3D_Engine/Scene.h"
#include "Client/Data/FieldScene.h"
#include "Client/Data/FileDataManager.h"
#include "Client/Data/ResourceFactories.h"
#include "Client/Data/ResourceManager.h"
#include "Client/Data/UserOptions.h"
#include "Client/Actor/ShadowMapModule.h"
#include "Client/Render/GameFieldHost.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/RenderModules.h"
#include "Client/Render/SceneRenderTask.h"
#include "Client/TaskMessage.h"
#include "Bench/D3DCallTiming.h"
#include "Support/TestWindow.h"
#include "tools/DataBuilder/SampleModels.h"
#include "tools/DataBuilder/SampleShaders.h"
#include "tools/DataWriters/DataFolderWriter.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace d3dtiming;

// ---- the generated field

qel2::CCamera s_Camera;

class CBenchModel : public IFieldModel {
public:
    CBenchModel(qel2::CModelData* data, const S_VECTOR4& at, bool decal, bool water = false) : m_vAt(at)
    {
        m_World = {};
        m_World.m[0][0] = m_World.m[1][1] = m_World.m[2][2] = m_World.m[3][3] = 1.0f;
        m_World.m[3][0] = at.x;
        m_World.m[3][1] = at.y;
        m_World.m[3][2] = at.z;
        const uint32_t groups = data->GetGroupCount(0);
        m_vInstances.reserve(groups);
        for (uint32_t g = 0; g < groups; ++g) {
            m_vInstances.push_back(std::make_unique<qel2::CModelInstance>());
            qel2::CModelInstance& instance = *m_vInstances.back();
            instance.SetModelData(data);
            instance.SetGroupIndex(g);
            instance.UpdateWorldTransform(m_World);
            const qel2::S_MODEL_GROUP* group = data->GetGroup(0, g);
            S_FIELD_MODEL_PART part;
            part.nMaterialKind = decal && g > 0 ? 6 : 0;
            part.pInstance = &instance;
            part.nPrimitiveGroups = group ? group->nItems0 + group->nItems1 : 0;
            m_vParts.push_back(part);
        }
        m_State.nSpecialCode = water ? 1 : 0;
    }
    S_FIELD_MODEL_STATE& GetState() override { return m_State; }
    uint32_t GetPartCount() const override { return static_cast<uint32_t>(m_vParts.size()); }
    S_FIELD_MODEL_PART* GetPart(uint32_t index) override { return index < m_vParts.size() ? &m_vParts[index] : nullptr; }
    void GetBounds(S_VECTOR4& centre, float& radius, S_VECTOR4& boxMin, S_VECTOR4& boxMax) const override
    {
        centre = S_VECTOR4{m_vAt.x, m_vAt.y + 60.0f, m_vAt.z, 1.0f};
        radius = 150.0f;
        boxMin = S_VECTOR4{m_vAt.x - 100.0f, m_vAt.y, m_vAt.z - 100.0f, 1.0f};
        boxMax = S_VECTOR4{m_vAt.x + 100.0f, m_vAt.y + 220.0f, m_vAt.z + 100.0f, 1.0f};
    }
    void Animate(float) override {}
    void UpdateDistance(const qel2::CCamera& camera) override
    {
        const float dx = m_vAt.x - camera.vEye.x, dy = m_vAt.y - camera.vEye.y, dz = m_vAt.z - camera.vEye.z;
        m_State.fDistance = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    void Update(float) override {}
    float GetGlowValue() const override { return 1.0f; }

private:
    S_VECTOR4 m_vAt;
    S_MATRIX44 m_World;
    S_FIELD_MODEL_STATE m_State;
    std::vector<std::unique_ptr<qel2::CModelInstance>> m_vInstances;
    std::vector<S_FIELD_MODEL_PART> m_vParts;
};

struct S_BENCH_VERTEX {
    float x, y, z, nx, ny, nz;
    uint32_t colour;
    float u, v;
};

class CBenchField : public IFieldScene {
public:
    bool IsVisible() const override { return true; }
    int32_t GetCameraSlot() const override { return 0; }
    uint32_t GetObjectCount() const override { return static_cast<uint32_t>(m_vModels.size()); }
    IFieldModel* GetObjectModel(uint32_t index) override { return index < m_vModels.size() ? m_vModels[index].get() : nullptr; }
    uint32_t GetVisibleBlockCount() const override { return 1; }
    const S_FIELD_BLOCK_ENTRY* GetVisibleBlockPieces(uint32_t, uint32_t& count) const override
    {
        count = static_cast<uint32_t>(m_vEntries.size());
        return m_vEntries.data();
    }
    const S_TERRAIN_PIECE* ResolveTerrainPiece(const S_FIELD_BLOCK_ENTRY& entry) const override
    {
        return entry.nOffset >= 0 && static_cast<size_t>(entry.nOffset) < m_vPieces.size() ? &m_vPieces[entry.nOffset]
                                                                                          : nullptr;
    }

    std::vector<std::unique_ptr<CBenchModel>> m_vModels;
    std::vector<S_FIELD_BLOCK_ENTRY> m_vEntries;
    std::vector<S_TERRAIN_PIECE> m_vPieces;
    S_TERRAIN_LAYER m_aLayers[2];
};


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

// The water passes run only with a sky and an actor module: these draw nothing, so that the
// frames differ by the water alone.
class CQuietSky : public CSkyModule {
public:
    bool Create() override { return true; }
    void Draw(int32_t) override {}
    void DrawMoon(int32_t) override {}
};

class CQuietActors : public CActorRenderModule {
public:
    bool Init() override { return true; }
    void DrawPass(int32_t, int32_t) override {}
    int DrawActorInSlot(int32_t, int32_t) override { return 0; }
    void Release() override {}
};

class CBenchModuleSource : public IRenderModuleSource {
public:
    CRenderModule* CreateModule(int32_t type) override
    {
        if (type == RENDER_MODULE_SKY)
            return new CQuietSky();
        if (type == RENDER_MODULE_ACTOR)
            return new CQuietActors();
        if (type == RENDER_MODULE_SHADOW_MAP)
            return CreateGameShadowMapModule();
        return GetFactoryModuleSource().CreateModule(type);
    }
    CShadowModule* CreateBlobShadow() override { return nullptr; }
    CWorldOverlay* CreateOverlay() override { return nullptr; }
};

// The water passes switch targets, viewports and clip planes, which the shared timing leaves
// out: these calls are timed here too, into the same counters.
using PFN_SET_RENDER_TARGET = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, DWORD, IDirect3DSurface9*);
using PFN_SET_DEPTH = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, IDirect3DSurface9*);
using PFN_SET_VIEWPORT = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, const D3DVIEWPORT9*);
using PFN_SET_CLIP_PLANE = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, DWORD, const float*);
PFN_SET_RENDER_TARGET s_pfnSetRenderTarget = nullptr;
PFN_SET_DEPTH s_pfnSetDepth = nullptr;
PFN_SET_VIEWPORT s_pfnSetViewport = nullptr;
PFN_SET_CLIP_PLANE s_pfnSetClipPlane = nullptr;
HRESULT STDMETHODCALLTYPE TimedSetRenderTarget(IDirect3DDevice9* d, DWORD i, IDirect3DSurface9* s)
{
    S_TIMED timed;
    return s_pfnSetRenderTarget(d, i, s);
}
HRESULT STDMETHODCALLTYPE TimedSetDepth(IDirect3DDevice9* d, IDirect3DSurface9* s)
{
    S_TIMED timed;
    return s_pfnSetDepth(d, s);
}
HRESULT STDMETHODCALLTYPE TimedSetViewport(IDirect3DDevice9* d, const D3DVIEWPORT9* v)
{
    S_TIMED timed;
    return s_pfnSetViewport(d, v);
}
HRESULT STDMETHODCALLTYPE TimedSetClipPlane(IDirect3DDevice9* d, DWORD i, const float* p)
{
    S_TIMED timed;
    return s_pfnSetClipPlane(d, i, p);
}

bool RedirectTargetCalls(IDirect3DDevice9* device)
{
    void** table = *reinterpret_cast<void***>(device);
    DWORD old = 0;
    if (!VirtualProtect(table, 60 * sizeof(void*), PAGE_READWRITE, &old))
        return false;
    s_pfnSetRenderTarget = reinterpret_cast<PFN_SET_RENDER_TARGET>(table[37]);
    table[37] = reinterpret_cast<void*>(&TimedSetRenderTarget);
    s_pfnSetDepth = reinterpret_cast<PFN_SET_DEPTH>(table[39]);
    table[39] = reinterpret_cast<void*>(&TimedSetDepth);
    s_pfnSetViewport = reinterpret_cast<PFN_SET_VIEWPORT>(table[47]);
    table[47] = reinterpret_cast<void*>(&TimedSetViewport);
    s_pfnSetClipPlane = reinterpret_cast<PFN_SET_CLIP_PLANE>(table[55]);
    table[55] = reinterpret_cast<void*>(&TimedSetClipPlane);
    VirtualProtect(table, 60 * sizeof(void*), old, &old);
    return true;
}

struct S_RESULT {
    double wallMs, insideMs, ownMs, cpuMs, calls;
};

} // namespace

int main(int argc, char** argv)
{
    const int objects = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
    QueryPerformanceFrequency(&s_Frequency);

    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::filesystem::path root =
        std::filesystem::path(temp) / (L"calyxo_water_shadow_bench_" + std::to_wstring(GetCurrentProcessId()));
    {
        tools::CDataFolderWriter writer(root.string());
        tools::AddSampleShaders(writer);
        tools::AddSampleModels(writer);
        std::string error;
        if (!writer.Finish(error)) {
            std::fprintf(stderr, "cannot write the data folder: %s\n", error.c_str());
            return 1;
        }
    }
    CFileDataManager files;
    CResourceManager resources;
    if (!files.OpenIndexTables(root.wstring()) || !resources.Init(&files, kResourceTypeCount)) {
        std::fprintf(stderr, "cannot open the data folder\n");
        return 1;
    }
    testing_support::TestWindow window(320, 240, L"Calyxo water and shadow bench");
    g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
    g_GraphicsTask.SetResourceManager(&resources);
    if (g_GraphicsTask.Create({window.Handle(), 0, 320, 240, 1}) != 0) {
        std::fprintf(stderr, "no Direct3D device\n");
        return 1;
    }
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    qel2::CScene* scene = g_GraphicsTask.GetScene();

    const uint32_t ids[4] = {tools::kSampleTreeModelId, tools::kSampleRockModelId, tools::kSampleWallModelId,
                             tools::kSampleWaterModelId};
    qel2::CModelData* models[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (CSizedInputStream* s = files.Open(ids[i])) {
            models[i] = scene->LoadModelData(s, 1);
            files.Close(s);
        }
        if (!models[i]) {
            std::fprintf(stderr, "sample model %08X did not load\n", ids[i]);
            return 1;
        }
    }
    CBenchField field;
    const int perRow = 20;
    for (int i = 0; i < objects; ++i) {
        const float x = (static_cast<float>(i % perRow) - perRow / 2) * 300.0f;
        const float z = -300.0f - static_cast<float>(i / perRow) * 600.0f;
        field.m_vModels.push_back(
            std::make_unique<CBenchModel>(models[i % 3], S_VECTOR4{x, 0.0f, z, 1.0f}, i % 7 == 1));
    }
    // Two water surfaces 20 units above the ground, in front of the camera.
    const float level = 20.0f;
    for (float x : {-100.0f, 100.0f})
        field.m_vModels.push_back(
            std::make_unique<CBenchModel>(models[3], S_VECTOR4{x, level, -400.0f, 1.0f}, false, true));
    std::vector<qel2::CDX9VertexStream*> streams;
    const uint16_t indices[4] = {0, 1, 2, 3};
    qel2::CDX9IndexStream* indexStream = device->CreateIndexStream(indices, sizeof(indices), 1, 0);
    field.m_aLayers[0] = S_TERRAIN_LAYER{nullptr, 0, 4, 0, 4, 0, 4};
    field.m_aLayers[1] = S_TERRAIN_LAYER{nullptr, 5, 8, 0, 4, 0, 4};
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) {
            const float x0 = (i - 4) * 1500.0f, z0 = -j * 1500.0f;
            const S_BENCH_VERTEX v[4] = {{x0, 0, z0 - 1500, 0, 1, 0, 0xFFFFFFFF, 0, 0},
                                         {x0 + 1500, 0, z0 - 1500, 0, 1, 0, 0xFFFFFFFF, 1, 0},
                                         {x0, 0, z0, 0, 1, 0, 0xFFFFFFFF, 0, 1},
                                         {x0 + 1500, 0, z0, 0, 1, 0, 0xFFFFFFFF, 1, 1}};
            streams.push_back(device->CreateVertexStream(v, sizeof(v), 0));
            S_TERRAIN_PIECE piece;
            piece.vCentre = S_VECTOR4{x0 + 750.0f, 0.0f, z0 - 750.0f, 1.0f};
            piece.fRadius = 1070.0f;
            piece.base = S_TERRAIN_STREAM{streams.back(), indexStream, field.m_aLayers, 2};
            field.m_vEntries.push_back({1, static_cast<int32_t>(field.m_vPieces.size())});
            field.m_vPieces.push_back(piece);
        }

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
        for (int n = 0; n < 20; ++n) // warm-up: the driver settles its programs and targets first
            frame();
        s_nInside = 0;
        s_nCalls = 0;
        LARGE_INTEGER t0, t1;
        const uint64_t cpu0 = ThreadCpu100ns();
        QueryPerformanceCounter(&t0);
        for (int n = 0; n < frames; ++n)
            frame();
        QueryPerformanceCounter(&t1);
        const uint64_t cpu1 = ThreadCpu100ns();
        const double toMs = 1000.0 / static_cast<double>(s_Frequency.QuadPart);
        S_RESULT r;
        r.wallMs = static_cast<double>(t1.QuadPart - t0.QuadPart) * toMs / frames;
        r.insideMs = static_cast<double>(s_nInside) * toMs / frames;
        r.ownMs = r.wallMs - r.insideMs;
        r.cpuMs = static_cast<double>(cpu1 - cpu0) / 10000.0 / frames;
        r.calls = static_cast<double>(s_nCalls) / frames;
        return r;
    };
    // Each set-up: {water, shadow map}.
    const char* const names[4] = {"both off", "water", "shadow", "both on"};
    const bool withWater[4] = {false, true, false, true};
    const bool withShadow[4] = {false, false, true, true};
    S_RESULT results[4] = {};
    uint32_t casters = 0;
    for (int round = 0; round < 2; ++round) {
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
            results[k] = measure();
            if (auto* map = dynamic_cast<CShadowMapModule*>(task.GetShadowModule()))
                casters = map->GetSubmittedCasterCount();
        }
    }

    std::printf("bench_water_shadow: %d objects, 2 water surfaces, %d frames each, water quality 2, shadow map "
                "1024 x 1024 (%u casters drawn into it)\n",
                objects, frames, casters);
    for (int k = 0; k < 4; ++k) {
        const S_RESULT& r = results[k];
        std::printf("  %-8s: wall %.3f ms, main thread CPU %.3f ms, own %.3f ms beside %.3f ms inside Direct3D "
                    "(%.1f calls)\n",
                    names[k], r.wallMs, r.cpuMs, r.ownMs, r.insideMs, r.calls);
    }
    // The wrapped calls return quickly where Wine hands the work to its own threads; what the
    // frame waits for beyond the main thread's CPU time is the runtime's and the renderer's.
    const S_RESULT& off = results[0];
    for (int k = 1; k < 4; ++k) {
        const S_RESULT& on = results[k];
        const double addedCpu = on.cpuMs - off.cpuMs;
        const double addedRuntime = (on.wallMs - on.cpuMs) - (off.wallMs - off.cpuMs);
        std::printf("  %-8s adds %.3f ms of main-thread CPU time beside %.3f ms of wall time outside it "
                    "(%.3f ms inside the wrapped calls); share %.2f (aim: at most 0.33)\n",
                    names[k], addedCpu, addedRuntime, on.insideMs - off.insideMs,
                    addedRuntime > 0.0 ? addedCpu / addedRuntime : 0.0);
    }
    task.OnCommand(Command(kCommandDestroyWater));
    task.OnCommand(Command(kCommandDestroyShadow));
    for (int32_t destroy : {10, 11, 12})
        task.OnCommand(Command(destroy));
    task.SetModuleSource(nullptr);
    g_GraphicsTask.GetShading().fWaterLevel = 0.0f;
    for (qel2::CDX9VertexStream* s : streams)
        if (s)
            s->Release();
    if (indexStream)
        indexStream->Release();
    SetFieldScene(previous);
    SetFieldCameraLookup(nullptr);
    field.m_vModels.clear();
    for (qel2::CModelData* m : models)
        scene->DestroyModelData(m);
    g_GraphicsTask.Shutdown();
    g_GraphicsTask.SetResourceManager(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}
