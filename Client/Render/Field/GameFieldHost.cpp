#include "Client/Render/Field/GameFieldHost.h"

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Device/DX9Buffers.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Shaders/ParamBlock.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/3D_Engine/Shaders/Shader.h"
#include "Client/3D_Engine/Shaders/ShaderFile.h"
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"
#include "Client/3D_Engine/Scene/SceneContext.h"
#include "Client/Base/StartupSwitches.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Environment/LightPresets.h"
#include "Client/Render/Field/ModelPartDrawer.h"
#include "Client/Render/PlacedEmitterServices.h"
#include "Client/Render/Passes/QueueDrawView.h"
#include "Client/Render/Passes/RenderQueue.h"
#include "Client/Render/Passes/SceneRenderTask.h"
#include "Client/Render/Passes/WaterReflectionModule.h"
#include "Client/Render/Shaders/ScatteringShader.h"
#include "Client/Render/Shaders/WaterShader.h"

namespace {

PFN_FIELD_CAMERA s_pfnCamera = nullptr;

// Material colour sources of the terrain layers: with specular, and without it in the safe
// graphics mode.
constexpr uint32_t kMaterialMask = 290;
constexpr uint32_t kSafeMaterialMask = 34;
// The engine's primitive index of triangle strips.
constexpr uint32_t kTriangleStrip = 4;
// Two directional lights, one hemisphere light and the ambient colour.
constexpr uint32_t kTerrainLightCounts = 0x9002;
// The far scenery's world scale along x and z.
constexpr float kSceneryWorldScale = 20.0f;

// A map-object queue over the render queue, drawn into the host's queue view.
class CMapRenderQueue : public IMapQueue {
public:
    explicit CMapRenderQueue(CGameFieldHost& host) : m_Host(host) {}
    bool Init(int32_t buckets, int32_t entries, int32_t items)
    {
        qel2::CDX9System* system = qel2::CDX9System::GetInstance();
        return system && m_Queue.Init(&system->GetMainHeap(), buckets, entries, items);
    }
    bool Begin(int32_t itemLimit) override { return m_Queue.Begin(itemLimit, -1); }
    int32_t Push(const S_FIELD_MODEL_PART& part, uint32_t bucket, int32_t itemKind, int32_t stateValue) override
    {
        if (!part.pInstance)
            return 0;
        return m_Queue.Push(part.pInstance, static_cast<int32_t>(bucket), itemKind, static_cast<int32_t>(part.nPass),
                            static_cast<int16_t>(stateValue), 0, &part.vColour.x);
    }
    void End() override { m_Queue.End(); }
    bool IsOpen() const override { return m_Queue.IsOpen(); }
    int32_t GetEntryCapacity() const override { return m_Queue.GetEntryCapacity(); }
    int32_t GetUsedEntries() const override { return m_Queue.GetOpaqueTotal() + m_Queue.GetAlphaTotal(); }
    void DrawRange(bool alpha) override { CSceneQueueView::DrawRange(m_Host.GetQueueView(), m_Queue, alpha); }
    void Release() override { m_Queue.Release(); }

private:
    CGameFieldHost& m_Host;
    CRenderQueue m_Queue;
};

qel2::CDX9GraphicsDevice* Device()
{
    return g_GraphicsTask.GetDevice();
}

} // namespace

void SetFieldCameraLookup(PFN_FIELD_CAMERA lookup)
{
    s_pfnCamera = lookup;
}

CGameFieldHost& GetGameFieldHost()
{
    static CGameFieldHost s_Host;
    return s_Host;
}

CGameFieldHost::~CGameFieldHost()
{
    m_nTerrainUsers = 1;
    ReleaseTerrainResources();
    m_View.ReleaseAll();
}

qel2::CCamera* CGameFieldHost::GetCamera(int32_t slot)
{
    if (slot < 0 || slot > 6 || !s_pfnCamera)
        return nullptr;
    return s_pfnCamera(slot);
}

IFieldScene& CGameFieldHost::GetScene()
{
    return GetFieldScene();
}

void CGameFieldHost::ReleaseWaterTextures()
{
    for (int32_t slot : {VIEW_SLOT_CWATER, VIEW_SLOT_SWATER}) {
        if (CWaterShader* water = AsWaterShader(m_View.GetShader(slot))) {
            water->SetReflectionTexture(nullptr);
            water->SetSecondTexture(nullptr);
        }
    }
}

void CGameFieldHost::BindWaterTargets(qel2::CShader* cwater, qel2::CShader* swater)
{
    const auto* module = dynamic_cast<CGameWaterReflectionModule*>(g_SceneRenderTask.GetWaterModule());
    if (!module)
        return;
    qel2::CDX9Texture* refraction = module->GetRefractionTexture();
    const bool refract = g_SceneRenderTask.GetWaterQuality() >= 2 && GetFieldScene().GetMapKind() != 3 && refraction;
    for (qel2::CShader* shader : {cwater, swater}) {
        CWaterShader* water = AsWaterShader(shader);
        if (!water)
            continue;
        water->SetReflectionTexture(module->GetReflectionTexture());
        if (refract) {
            water->SetSecondTexture(refraction);
            const qel2::S_DX9_TEX_ENTRY& e = refraction->GetEntry();
            S_MATRIX44 rows;
            MakeWaterTextureProjection(rows, module->GetRefractionViewProjection(),
                                       e.nWidth ? 0.5f / e.nWidth : 0.0f, e.nHeight ? 0.5f / e.nHeight : 0.0f);
            water->SetSecondProjection(rows);
        }
        SelectWaterMaterialEntry(*water, refract ? 1 : 0);
    }
}

std::unique_ptr<IMapQueue> CGameFieldHost::CreateQueue(int32_t, int32_t buckets, int32_t entries, int32_t items)
{
    auto queue = std::make_unique<CMapRenderQueue>(*this);
    if (!queue->Init(buckets, entries, items))
        return nullptr;
    return queue;
}

CQueueDrawView* CGameFieldHost::GetQueueView()
{
    return m_View.GetView();
}

bool CGameFieldHost::AcquireSceneContext()
{
    // A new field module is made before the one it replaces goes: each holds its own count.
    return m_View.AcquireContext();
}

void CGameFieldHost::ReleaseSceneContext()
{
    m_View.ReleaseContext();
}

bool CGameFieldHost::BeginView(const qel2::CCamera& camera)
{
    // The placed objects take the world's lights and fog of this frame's shading record.
    return m_View.Begin(camera);
}

void CGameFieldHost::EndView()
{
    m_View.End();
}

void CGameFieldHost::RestoreDefaultStates()
{
    m_States.RestoreDefaultStates();
}

qel2::CShader* CGameFieldHost::GetTableShader(int32_t slot)
{
    return g_GraphicsTask.GetShaderTable().GetShader(slot);
}

void CGameFieldHost::SetViewShader(int32_t viewSlot, qel2::CShader* shader)
{
    m_View.SetShader(viewSlot, shader);
}

qel2::CShader* CGameFieldHost::GetViewShader(int32_t viewSlot)
{
    return m_View.GetShader(viewSlot);
}

void CGameFieldHost::SetSceneryTransforms(const qel2::CCamera& camera)
{
    auto* shader = dynamic_cast<CScatteringTransformShader*>(m_View.GetShader(VIEW_SLOT_SCENERY));
    if (!shader)
        return;
    // The scenery is modelled at a twentieth of its width and depth around the map's origin:
    // its world stretches x and z, and the view and projection are those of the far camera.
    S_MATRIX44 world = {};
    world.m[0][0] = kSceneryWorldScale;
    world.m[1][1] = 1.0f;
    world.m[2][2] = kSceneryWorldScale;
    world.m[3][3] = 1.0f;
    shader->SetTransform(0, world);
    shader->SetTransform(1, camera.mView);
    shader->SetTransform(2, camera.mProjection);
}

void CGameFieldHost::AdvanceShaderTime(float step)
{
    // The engine's time row: {time, wrap count, period, step}; the time wraps at the period.
    qel2::CShaderStateManager* manager = qel2::CShaderStateManager::GetInstance();
    CParamBlock* control = manager ? manager->GetBlock(qel2::SSB_CONTROL) : nullptr;
    const S_PARAM_ROW* row = control ? control->GetRow(qel2::CR_TIMER) : nullptr;
    if (!row)
        return;
    float timer[4] = {row->value.f[0] + step, row->value.f[1], row->value.f[2], step};
    if (timer[2] > 0.0f && timer[0] > timer[2]) {
        timer[0] -= timer[2];
        timer[1] += 1.0f;
    }
    control->SetVector(qel2::CR_TIMER, timer);
}

void CGameFieldHost::AdvanceWaterClocks(float step)
{
    for (int32_t slot : {VIEW_SLOT_CWATER, VIEW_SLOT_SWATER}) {
        // The fixed-function variant binds one shader into both slots: its clock steps once.
        if (slot == VIEW_SLOT_SWATER && m_View.GetShader(slot) == m_View.GetShader(VIEW_SLOT_CWATER))
            break;
        if (S_WATER_CLOCK* clock = GetWaterClock(m_View.GetShader(slot)))
            clock->Advance(step);
    }
}

void CGameFieldHost::UpdateSoundEffectPoint(S_SOUND_EFFECT_POINT& point)
{
    ::UpdateSoundEffectPoint(point);
}

bool CGameFieldHost::CreateTerrainResources()
{
    qel2::CDX9GraphicsDevice* device = Device();
    qel2::CScene* scene = g_GraphicsTask.GetScene();
    if (!device || !scene)
        return false;
    if (!m_pTerrainDeclaration) {
        // 36-byte vertices: position, normal, colour, one texture coordinate.
        const qel2::S_DX9_VERTEX_ELEMENT elements[4] = {
            {0, 0, 2, 0, 0, 0},  // position, float3
            {0, 12, 2, 0, 3, 0}, // normal, float3
            {0, 24, 14, 0, 10, 0}, // colour, D3DCOLOR
            {0, 28, 1, 0, 5, 0}, // texture coordinate, float2
        };
        m_pTerrainDeclaration = device->CreateVertexDeclaration(elements, 4);
    }
    if (!m_TerrainContext.Get()) {
        if (qel2::CSceneContext* context = scene->CreateContext(kTerrainLightCounts))
            m_TerrainContext.Attach(nullptr, 0, context);
    }
    if (!m_pTerrainDeclaration || !m_TerrainContext.Get())
        return false;
    ++m_nTerrainUsers;
    return true;
}

void CGameFieldHost::ReleaseTerrainResources()
{
    if (m_nTerrainUsers > 0 && --m_nTerrainUsers > 0)
        return;
    if (m_pTerrainDeclaration)
        m_pTerrainDeclaration->Release();
    m_pTerrainDeclaration = nullptr;
    m_TerrainContext.Release();
}

uint32_t CGameFieldHost::BeginLayerShader(int32_t tableSlot, int32_t pass, const qel2::CCamera& camera)
{
    qel2::CScene* scene = g_GraphicsTask.GetScene();
    qel2::CDX9GraphicsDevice* device = Device();
    qel2::CSceneContext* context = m_TerrainContext.As<qel2::CSceneContext>();
    qel2::CShader* shader = GetTableShader(tableSlot);
    if (!scene || !device || !context || !shader || m_View.IsOpen())
        return 0;
    SelectLayerParamSet(*shader, pass);
    SetViewShader(VIEW_SLOT_STD, shader);
    device->SetAlphaBlendEnable(0, true);
    // The terrain's lights and fog come from the shading record every draw.
    if (!m_View.BeginWith(camera, *context))
        return 0;
    if (!shader->Begin()) {
        EndView();
        return 0;
    }
    m_pLayerShader = shader;
    const uint32_t passes = shader->GetPassCount();
    if (passes == 0)
        EndLayerShader();
    return passes;
}

void SelectLayerParamSet(qel2::CShader& shader, int32_t pass)
{
    // The layer shader's parameter set 5 holds one entry per terrain pass: the first for the
    // opaque pass 1, the second for the blend pass 9. A file without them keeps its selection.
    const qel2::CShaderFile* file = shader.GetFile();
    const uint32_t entries = file ? file->GetSetCount(5) : 0;
    if (pass == 1 && entries > 0)
        shader.ApplyParamSet5(0);
    else if (pass == 9 && entries > 1)
        shader.ApplyParamSet5(1);
}

void CGameFieldHost::BeginLayerPass(uint32_t index)
{
    qel2::CDX9GraphicsDevice* device = Device();
    if (!device || !m_pLayerShader)
        return;
    device->SetVertexDeclaration(m_pTerrainDeclaration);
    device->SetCullMode(3); // counter-clockwise
    m_pLayerShader->SetPass(static_cast<int32_t>(index));
    // The terrain's vertices are in world space: an identity world matrix.
    S_MATRIX44 identity = {};
    identity.m[0][0] = identity.m[1][1] = identity.m[2][2] = identity.m[3][3] = 1.0f;
    CModelPartDrawer::SetBoneMatrix(0, identity);
    // White material colours with a specular power of 30, under a white colour scale: the scale
    // is the queue items' (a model's tint or colour fade) and must not carry over to the ground.
    static const float kWhite[4][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 30}};
    if (qel2::CShaderStateManager* manager = m_pLayerShader->GetStateManager()) {
        CModelPartDrawer::UploadBonePalette(manager->GetBlock(qel2::SSB_TRANSFORMS), 0, 1);
        manager->SetColourScale(kWhite[0]);
    }
    m_pLayerShader->SetMaterialSources(IsSafeGraphicsMode() ? kSafeMaterialMask : kMaterialMask, kWhite);
}

void CGameFieldHost::EndLayerPass() {}

// Leaves the layer shader's parameter-set-5 entry as pass 9 selected it: every terrain draw
// selects its own entry as it begins (SelectLayerParamSet), and the layer shaders of slots 9 to
// 11 serve no other draw, so no later draw inherits pass 9's choice, and every piece of pass 9
// keeps the entry that pass asked for. The sample data's terrain shader files (25, 31 and 32)
// have no set-5 entries at all, so with them neither pass changes the selection.
void CGameFieldHost::RestoreLayerEntry() {}

void CGameFieldHost::EndLayerShader()
{
    if (m_pLayerShader)
        m_pLayerShader->End();
    m_pLayerShader = nullptr;
    EndView();
    SetViewShader(VIEW_SLOT_STD, nullptr);
}

void CGameFieldHost::BindTerrainStream(const S_TERRAIN_STREAM& stream)
{
    qel2::CDX9GraphicsDevice* device = Device();
    if (!device)
        return;
    device->SetVertexStream(0, stream.pVertices, 36, 0);
    device->SetIndexStream(stream.pIndices);
    m_pStreamIndices = stream.pIndices;
}

void CGameFieldHost::DrawTerrainLayer(const S_TERRAIN_LAYER& layer, const S_MATRIX44& textureMatrix)
{
    qel2::CDX9GraphicsDevice* device = Device();
    qel2::CDX9IndexStream* indices = layer.pIndices ? layer.pIndices : m_pStreamIndices;
    if (!device || !m_pLayerShader || !indices || layer.nIndexCount < 3)
        return;
    if (layer.pIndices)
        device->SetIndexStream(layer.pIndices);
    CModelPartDrawer::SetShaderConstant(m_pLayerShader, 0, sizeof(textureMatrix), &textureMatrix, "sTexTransMat");
    m_pLayerShader->Commit();
    // The layer's own texture, over whatever the shader's material bound to the stage.
    qel2::S_DX9_TEX_ENTRY* texture = layer.pTextureEntry;
    if (!texture && layer.pTexture)
        texture = &layer.pTexture->GetEntry();
    device->SetTexContext(0, texture);
    device->DrawIndexed(kTriangleStrip, layer.nMinVertex, layer.nVertexCount, layer.nStartIndex, layer.nIndexCount);
}
