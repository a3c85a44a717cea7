// Draws a generated field (a grid of terrain pieces and some hundreds of placed sample objects,
// near and far, with a few decal parts) through the scene render task for N frames, and prints
// per frame the time spent inside Direct3D calls beside the program's own time around them.
// The Direct3D time is taken by a timing wrapper put into the device's method table.
// Usage: bench_world_draw [objects] [frames]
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
#include "Client/Render/GameFieldHost.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/QueueDrawView.h"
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
    CBenchModel(qel2::CModelData* data, const S_VECTOR4& at, bool decal) : m_vAt(at)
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
    const int objects = argc > 1 ? std::max(1, std::atoi(argv[1])) : 400;
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    QueryPerformanceFrequency(&s_Frequency);

    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::filesystem::path root =
        std::filesystem::path(temp) / (L"calyxo_world_draw_" + std::to_wstring(GetCurrentProcessId()));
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
    testing_support::TestWindow window(320, 240, L"Calyxo world draw bench");
    g_UserOptions.DisplayFormat = D3DFMT_X8R8G8B8;
    g_GraphicsTask.SetResourceManager(&resources);
    if (g_GraphicsTask.Create({window.Handle(), 0, 320, 240, 1}) != 0) {
        std::fprintf(stderr, "no Direct3D device\n");
        return 1;
    }
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    qel2::CScene* scene = g_GraphicsTask.GetScene();

    // The sample field objects.
    const uint32_t ids[3] = {tools::kSampleTreeModelId, tools::kSampleRockModelId, tools::kSampleWallModelId};
    qel2::CModelData* models[3] = {};
    for (int i = 0; i < 3; ++i) {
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
    // Objects on a grid ahead of the camera, from 300 to about 12000 units away.
    const int perRow = 20;
    for (int i = 0; i < objects; ++i) {
        const float x = (static_cast<float>(i % perRow) - perRow / 2) * 300.0f;
        const float z = -300.0f - static_cast<float>(i / perRow) * 600.0f;
        field.m_vModels.push_back(
            std::make_unique<CBenchModel>(models[i % 3], S_VECTOR4{x, 0.0f, z, 1.0f}, i % 7 == 1));
    }
    // Terrain: 8 x 8 pieces of 1500 units, two layers each.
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
    CSceneRenderTask task;
    task.SetCameraLookup([](int slot) -> qel2::CCamera* { return slot == 0 ? &s_Camera : nullptr; });
    task.SetCameraSlot(0);
    task.OnCommand(Command(0));

    if (!Redirect(device->GetD3DDevice())) {
        std::fprintf(stderr, "cannot time the Direct3D calls\n");
        return 1;
    }
    uint64_t draws = 0;
    auto frame = [&] {
        g_GraphicsTask.BeginScene();
        task.Draw();
        draws += device->GetDrawCalls();
        g_GraphicsTask.EndScene();
        device->Present();
        testing_support::TestWindow::PumpMessages();
    };
    frame(); // warm-up
    draws = 0;
    const S_FRAME_TIMES times = TimeFrames(frames, frame);
    const double wallMs = times.fWallMs, insideMs = times.fInsideMs, cpuMs = times.fCpuMs, ownMs = times.fOwnMs;
    std::printf("bench_world_draw: %d objects, %d terrain pieces, %d frames\n", objects,
                static_cast<int>(field.m_vPieces.size()), frames);
    std::printf("  per frame: wall %.3f ms, main thread CPU %.3f ms, %.1f draws\n", wallMs, cpuMs,
                static_cast<double>(draws) / frames);
    std::printf("  program's own time %.3f ms beside %.3f ms inside Direct3D (%.1f calls); share %.2f\n", ownMs,
                insideMs, static_cast<double>(s_nCalls) / frames, insideMs > 0.0 ? ownMs / insideMs : 0.0);

    task.OnCommand(Command(10));
    for (qel2::CDX9VertexStream* s : streams)
        if (s)
            s->Release();
    if (indexStream)
        indexStream->Release();
    SetFieldScene(previous);
    SetFieldCameraLookup(nullptr);
    field.m_vModels.clear(); // the instances let their model data go first
    for (qel2::CModelData* m : models)
        scene->DestroyModelData(m);
    g_GraphicsTask.Shutdown();
    g_GraphicsTask.SetResourceManager(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}
