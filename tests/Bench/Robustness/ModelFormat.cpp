/*
 * Supplies the "model" and "motion" formats: seed files with the fields to alter, a preparation
 * step and a run that loads one case's bytes. Both share one scene, made by whichever preparation
 * comes first and kept afterwards; the runs use it unchecked, so preparation has to succeed before
 * them. A model that loads is drawn through a render queue and released, while a motion that loads
 * is sampled and blended on one lasting body. Each run measures free pool space before loading and
 * again after releasing, and a difference fails the case even when the file was refused.
 */
#include "RobustnessFormats.h"

#include "Client/Data/Files/ByteArrayInputStream.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Scene/ModelData.h"
#include "Client/3D_Engine/Scene/ModelInstance.h"
#include "Client/3D_Engine/Scene/MotionData.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/3D_Engine/Shaders/Shader.h"
#include "Client/3D_Engine/Shaders/ShaderFile.h"
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"
#include "Client/Render/Passes/QueueDrawView.h"
#include "Client/Render/Passes/RenderQueue.h"
#include "Support/ShaderFiles.h"
#include "Support/ModelFixtures.h"
#include "tools/DataBuilder/Characters/SampleModels.h"
#include "tools/DataBuilder/Characters/SampleMotions.h"
#include "tools/DataWriters/Models/ModelFileWriter.h"
#include "tools/DataWriters/Models/MotionFileWriter.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace robust {

namespace {

// One scene on the runner's device, with the program's 22 pass names.
qel2::CScene* g_pScene = nullptr;
// The sample body the motion format poses.
qel2::CModelInstance* g_pMotionBody = nullptr;

// What loaded models are drawn with: a render queue (its own heap) and a shader of the tests'
// shader files in every slot of a queue view; null when the shader file was not packed.
struct SQueueDraw {
    // One MiB of backing store. The heap is given its raw address, so the vector must not grow or
    // be replaced after Init.
    std::vector<uint8_t> heapMemory = std::vector<uint8_t>(1u << 20);
    qel2::CMemoryAllocator heap;
    CRenderQueue queue;
    qel2::CShaderStateManager* pManager = nullptr;
    qel2::CShader* pShader = nullptr;
    qel2::S_CAMERA camera = {};
    qel2::S_LIGHT_SET lights = {};
};
SQueueDraw* g_pQueueDraw = nullptr;

void PrepareQueueDraw(qel2::CDX9GraphicsDevice* device)
{
    // With no shader bytes g_pQueueDraw stays null, and DrawThroughQueue then returns at once:
    // models are still loaded and released, just not drawn.
    const std::vector<uint8_t> bytes = testing_support::LoadBuiltShaderFile("DrawShader");
    if (bytes.empty())
        return;
    auto* d = new SQueueDraw();
    d->heap.Init(d->heapMemory.data(), static_cast<uint32_t>(d->heapMemory.size()), 4, 4, 16);
    d->pManager = qel2::CShaderStateManager::Create(device, nullptr);
    qel2::CByteArrayInputStream stream;
    stream.Open(bytes.data(), 0, static_cast<uint32_t>(bytes.size()));
    qel2::CShaderFile* file = d->pManager ? qel2::CShaderFile::Load(&stream, &device->GetPool()) : nullptr;
    if (file) {
        d->pShader = qel2::CShader::Create<qel2::CShader>(device, nullptr, file, d->pManager, true);
        // This reference to the file is given up whether or not a shader came out of it.
        file->Release();
    }
    if (!d->pShader || !d->queue.Init(&d->heap, 4, 256, 64)) {
        // Kept for the whole run like the scene; nothing is drawn.
        return;
    }
    // The camera starts zeroed, so ones on the diagonal make the view-projection the identity. The
    // depth range is 101 - 1 = 100, which avoids a zero range.
    d->camera.fNear = 1;
    d->camera.fFar = 101;
    for (int i = 0; i < 4; ++i)
        d->camera.mViewProjection.m[i][i] = 1;
    // The light set points at the camera inside the same object, so an SQueueDraw must stay at its
    // address; copying it would leave the copy's lights on the old camera.
    d->lights.pCamera = &d->camera;
    d->pManager->SetLightSet(&d->lights);
    // Published last, so a non-null pointer means that manager, shader and queue were all set up.
    g_pQueueDraw = d;
}

// Every part of both lists of a loaded model queued and drawn: the queue and the part drawer
// read the model's items, submeshes, palettes, light records, materials and streams.
void DrawThroughQueue(qel2::CModelData* model)
{
    if (!g_pQueueDraw)
        return;
    SQueueDraw& d = *g_pQueueDraw;
    qel2::CDX9GraphicsDevice* device = g_pScene->GetDevice();
    // The queue is handed the addresses of these instances, so they have to live until after Draw.
    // Four is the cap: a model with nine groups in list 0 has its first four drawn.
    qel2::CModelInstance parts[4];
    const uint32_t count = std::min<uint32_t>(model->GetGroupCount(0), 4);
    // Leaving here is harmless to the model's count, since no part has been given the model yet.
    if (!d.queue.Begin(-1, -1))
        return;
    // Part 0 is set up first because the later parts take it as their parent, and its node
    // matrices are built by then.
    for (uint32_t g = 0; g < count; ++g) {
        parts[g].SetModelData(model);
        parts[g].SetGroupIndex(g);
        parts[g].BuildNodeMatrices();
        if (g > 0)
            parts[g].SetParent(&parts[0]);
        // Each part is pushed twice, with pass 0 and 1. The third argument cycles through 0, 1, 2,
        // 0 for four parts, which spreads them over different values.
        for (int pass = 0; pass < 2; ++pass)
            d.queue.Push(&parts[g], 0, static_cast<int32_t>(g % 3), pass, 0, 0, nullptr);
    }
    d.queue.End();
    {
        // The inner scope destroys the view before the parts it drew give up their model.
        CQueueDrawView view(device, d.pManager);
        for (int32_t slot = 0; slot < kQueueViewSlots; ++slot)
            view.SetShader(slot, d.pShader);
        // EndScene is called only after a BeginScene that succeeded; otherwise the queue is filled
        // but not drawn.
        if (SUCCEEDED(device->GetD3DDevice()->BeginScene())) {
            d.queue.Draw(view);
            view.EndCurrentShader();
            device->GetD3DDevice()->EndScene();
        }
    }
    // Counts down, so the children let go before parts[0], their parent. With count 3 it visits 2,
    // 1, 0; with count 0 the body is skipped and the unsigned index does no harm.
    for (uint32_t g = count; g-- > 0;)
        parts[g].ReleaseAll();
    // Unbinds the declaration, the indices and 16 vertex streams, so that the device is not left
    // set to buffers of a model about to be released. The allocation check in the model run
    // depends on nothing lingering here.
    device->SetVertexDeclaration(nullptr);
    device->SetIndexStream(nullptr);
    for (uint32_t i = 0; i < 16; ++i)
        device->SetVertexStream(i, nullptr, 0, 0);
}

bool PrepareScene(std::string& reason)
{
    // Both formats call this; after the first success the later calls reuse the scene.
    if (g_pScene)
        return true;
    qel2::CDX9GraphicsDevice* device = RobustnessDevice(reason);
    if (!device)
        return false;
    g_pScene = qel2::CreateScene(device, 1u << 20, nullptr);
    if (!g_pScene) {
        reason = "no scene";
        return false;
    }
    const char* passes[] = {"STD", "STD-W0", "STD-W1", "STD-W2", "STD-W3", "STD-T0", "SHADOW", "CSTD",
                            "CSTD-W0", "CSTD-W1", "CSTD-W2", "CSTD-W3", "SCENERY", "CWATER", "SWATER", "TRUNK",
                            "LEAF", "LOW", "LOW-W0", "LOW-W1", "LOW-W2", "LOW-W3"};
    // The array position is the pass number, so the order of the names matters, and the bound has
    // to match the array's 22 entries.
    for (int i = 0; i < 22; ++i)
        g_pScene->SetPassName(i, passes[i]);
    return true;
}

// A one-triangle model with a list-1 twin, cloth, a ponytail and collision shapes, so that
// every chunk reader sees mutations.
tools::S_M1G_MODEL SeedModel(const char* version)
{
    tools::S_M1G_MODEL m;
    tools::S_M1G_SKELETON s;
    // Both tables have two entries, one for each of the two nodes.
    s.table0 = {0, 1};
    s.table1 = {-1, -1};
    s.nodes.resize(2);
    m.skeletons.push_back(s);
    m.bMatrices = true;
    m.matrices.resize(1);
    m.bGeometry = true;
    m.geometryVersion = version;
    std::array<uint8_t, 64> r1 = {};
    m.records1.push_back(r1);
    m.textureLists.push_back({0, 1, 2, {{0, 0, 0}}});
    tools::S_M1G_PARAM p;
    p.name = "vDiffuse";
    p.value.assign(16, 1);
    m.paramSets.push_back({p});
    tools::S_M1G_VERTEX_BUFFER vb;
    // The data must be stride times count: 12 * 3 = 36 bytes, all zero, so the three vertices
    // coincide.
    vb.nStride = 12;
    vb.nCount = 3;
    vb.data.assign(36, 0);
    m.vertexBuffers.push_back(vb);
    m.layouts.push_back({{0}, {{0, 0, 2, 0, 0, 0}}});
    m.palettes.push_back({{0, 0, 0}, {0x80000001u, 0, 1}});
    tools::S_M1G_GROUP g = testing_support::AddTriangleDraw(m, {3, 0, 3, 0, 3});
    // g is a local copy, so the twin differs from the group it was copied from only in its list
    // number.
    g.nList = 1;
    m.groups.push_back(g);
    m.bCloth = true;
    tools::S_M1G_CLOTH c;
    c.positions = {{0, 0, 0, 1}};
    c.neighbours.assign(24, 0);
    c.mArray.assign(48, 0);
    c.indices3 = {0};
    c.indices5 = {0};
    m.cloth.push_back(c);
    tools::S_M1G_PONYTAIL t;
    t.nodes.assign(32, 0);
    t.indices = {0};
    m.ponytails.push_back(t);
    m.bShapes = true;
    std::array<float, 24> shape = {};
    shape[4] = shape[5] = shape[6] = 1.0f;
    shape[8] = shape[13] = shape[18] = 1.0f;
    m.shapeGroups.push_back({0, {shape}});
    return m;
}

// Every word of the first bytes, where the headers, counts and sizes lie.
SSeed Seed(Bytes bytes, size_t span)
{
    // Fields start at offset 4, leaving the first word of the file alone. A span of 1024 gives
    // offsets 4 to 1020, which is 255 fields; a file of 30 bytes gives 4 to 24, which is six. The
    // size is read from s.bytes because the parameter has been moved from.
    SSeed s;
    s.bytes = std::move(bytes);
    for (uint32_t o = 4; o + 4 <= std::min(s.bytes.size(), span); o += 4)
        s.fields.push_back({o, 4, false});
    return s;
}

} // namespace

SFormat ModelFormat()
{
    SFormat f;
    f.name = "model";
    // The same model under two geometry versions, so that reading which depends on the version is
    // tried both ways.
    f.seeds.push_back(Seed(tools::WriteM1gFile(SeedModel("1500")), 1024));
    f.seeds.push_back(Seed(tools::WriteM1gFile(SeedModel("2000")), 1024));
    for (const auto& file : tools::SampleModelFiles())
        if (file.first == tools::kSampleTreeModelId)
            f.seeds.push_back(Seed(file.second, 512));
    f.prepare = [](std::string& reason) {
        if (!PrepareScene(reason))
            return false;
        // Needs the scene's device, hence after PrepareScene. A missing shader does not fail the
        // preparation.
        if (!g_pQueueDraw) {
            PrepareQueueDraw(g_pScene->GetDevice());
            // One draw before the timed cases: the first use of the shader's programs is slow.
            const Bytes seed = tools::WriteM1gFile(SeedModel("2000"));
            qel2::CByteArrayInputStream stream;
            stream.Open(seed.data(), 0, static_cast<uint32_t>(seed.size()));
            if (qel2::CModelData* model = g_pScene->LoadModelData(&stream, 1)) {
                DrawThroughQueue(model);
                // Released before the first case takes its baseline, so the warm-up model is not
                // counted against a case.
                model->Release();
            }
        }
        return true;
    };
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        qel2::CSafeMemoryAllocator& pool = g_pScene->GetPool();
        qel2::CDX9GraphicsDevice* device = g_pScene->GetDevice();
        // Both baselines are taken before the load; anything the load allocates must be gone by
        // the comparison below.
        const uint32_t free = pool.GetLargestFreeBlock();
        const int32_t objects = device->GetPool().CountAllocations();
        qel2::CByteArrayInputStream stream;
        stream.Open(p, 0, static_cast<uint32_t>(n));
        qel2::CModelData* model = g_pScene->LoadModelData(&stream, 1);
        // A refused file is a normal outcome, recorded as not accepted. Only a leftover allocation
        // makes the case fail.
        result.accepted = model != nullptr;
        if (model) {
            DrawThroughQueue(model);
            model->Release();
        }
        // Also reached when the load returned null, so a load that gives up halfway must have
        // returned what it took. The largest free block stands for the pool's state, and the
        // allocation count for the device's.
        if (pool.GetLargestFreeBlock() != free || device->GetPool().CountAllocations() != objects) {
            result.ok = false;
            result.problem = "the scene pool or the device kept something of the model";
        }
    };
    return f;
}

// Motion files read into the same scene; what loads is sampled and blended onto the sample body
// before, at the ends and the middle of, and after its duration.
SFormat MotionFormat()
{
    SFormat f;
    f.name = "motion";
    for (const auto& m : tools::SampleMotionSources())
        f.seeds.push_back(Seed(tools::WriteMotionFile(m.second), 512));
    f.prepare = [](std::string& reason) {
        if (!PrepareScene(reason))
            return false;
        if (g_pMotionBody)
            return true;
        qel2::CModelData* body = nullptr;
        for (const auto& file : tools::SampleModelFiles())
            if (file.first == tools::kSampleBodyModelId) {
                qel2::CByteArrayInputStream stream;
                stream.Open(file.second.data(), 0, static_cast<uint32_t>(file.second.size()));
                body = g_pScene->LoadModelData(&stream, 1);
            }
        if (!body) {
            reason = "no sample body";
            return false;
        }
        // Kept for the whole run, like the scene.
        g_pMotionBody = new qel2::CModelInstance();
        g_pMotionBody->SetModelData(body);
        // Drops the reference from loading. The body instance must hold its own, since every
        // motion case poses it.
        body->Release();
        return true;
    };
    f.run = [](uint8_t* p, size_t n, uint32_t, SCaseResult& result) {
        qel2::CSafeMemoryAllocator& pool = g_pScene->GetPool();
        // Taken with the sample body already loaded, so the body is part of the baseline.
        const uint32_t free = pool.GetLargestFreeBlock();
        qel2::CByteArrayInputStream stream;
        stream.Open(p, 0, static_cast<uint32_t>(n));
        qel2::CMotionData* motion = g_pScene->LoadMotionData(&stream);
        result.accepted = motion != nullptr;
        if (motion) {
            const float d = motion->GetDuration();
            // For a duration of 2 the times are -1, 0, 1, 2 and 3, which covers both clamping
            // sides as well as the exact ends.
            for (float t : {-1.0f, 0.0f, 0.5f * d, d, d + 1.0f}) {
                g_pMotionBody->SampleMotion(0, motion, t);
                g_pMotionBody->BlendMotion(0, motion, t, 0.5f);
            }
            motion->Release();
        }
        // Measured after the release, although the body has been posed with the motion: posing
        // must leave nothing behind in the pool.
        if (pool.GetLargestFreeBlock() != free) {
            result.ok = false;
            result.problem = "the scene pool kept something of the motion";
        }
    };
    return f;
}

} // namespace robust
