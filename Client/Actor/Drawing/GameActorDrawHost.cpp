#include "Client/Actor/Drawing/GameActorDrawHost.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/3D_Engine/Scene/SceneContext.h"
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"
#include "Client/Actor/ActorTask.h"
#include "Client/Actor/Models/EffectModel.h"
#include "Client/Data/FieldScene.h"
#include "Client/Data/UserOptions.h"
#include "Client/Render/Field/GameFieldHost.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Environment/LightPresets.h"
#include "Client/Render/Field/ModelPartDrawer.h"
#include "Client/Render/Passes/QueueDrawView.h"

namespace {

constexpr int32_t kActorSceneContextKey = 1024;
constexpr int kShadowOptionByte = 173; // 0 none, 1 blobs, 2 and 3 shadow maps

qel2::CDX9GraphicsDevice* Device()
{
    return g_GraphicsTask.GetDevice();
}

PFN_SLOT_TARGET& SlotTargetHook()
{
    static PFN_SLOT_TARGET s_pfnHook = nullptr;
    return s_pfnHook;
}

} // namespace

void SetActorSlotTargetHook(PFN_SLOT_TARGET hook)
{
    SlotTargetHook() = hook;
}

CGameActorDrawHost& GetGameActorDrawHost()
{
    static CGameActorDrawHost s_Host;
    return s_Host;
}

CRenderModule* CreateGameActorModule(EActorModuleVariant variant)
{
    auto module = std::make_unique<CGameActorRenderModule>(variant, GetGameActorDrawHost());
    if (!module->Init())
        return nullptr;
    return module.release();
}

CGameActorDrawHost::~CGameActorDrawHost()
{
    m_nContextUsers = 1;
    ReleaseSceneContext();
}

bool CGameActorDrawHost::HasDevice()
{
    qel2::CDX9GraphicsDevice* device = Device();
    return device && device->GetD3DDevice() && g_GraphicsTask.GetScene();
}

qel2::CCamera* CGameActorDrawHost::GetCamera(int32_t slot)
{
    return GetGameFieldHost().GetCamera(slot);
}

bool CGameActorDrawHost::InitQueue(CRenderQueue& queue, int32_t buckets, int32_t entries, int32_t items)
{
    qel2::CDX9System* system = qel2::CDX9System::GetInstance();
    return system && queue.Init(&system->GetMainHeap(), buckets, entries, items);
}

bool CGameActorDrawHost::AcquireSceneContext()
{
    // A new module is made before the one it replaces goes: each holds its own count.
    if (!m_Context.Get()) {
        if (!g_GraphicsTask.GetContextCache().Acquire(kActorSceneContextKey, m_Context))
            return false;
    }
    ++m_nContextUsers;
    return true;
}

void CGameActorDrawHost::ReleaseSceneContext()
{
    if (m_nContextUsers > 0 && --m_nContextUsers == 0) {
        // The view holds references on the pass shaders: they go while the device still exists.
        EndView();
        m_pView.reset();
        for (qel2::CShader*& shader : m_apViewShaders)
            shader = nullptr;
        m_Context.Release();
    }
}

bool CGameActorDrawHost::HasSceneContext()
{
    return m_Context.Get() != nullptr;
}

CQueueDrawView* CGameActorDrawHost::GetQueueView()
{
    qel2::CDX9GraphicsDevice* device = Device();
    qel2::CShaderStateManager* manager = qel2::CShaderStateManager::GetInstance();
    if (!device || !manager)
        return nullptr;
    if (!m_pView || m_pView->GetDevice() != device || m_pView->GetStateManager() != manager) {
        m_pView = std::make_unique<CQueueDrawView>(device, manager);
        for (int i = 0; i < kViewSlots; ++i)
            m_pView->SetShader(i, m_apViewShaders[i]);
    }
    return m_pView.get();
}

bool CGameActorDrawHost::BeginView(const qel2::CCamera& camera)
{
    qel2::CScene* scene = g_GraphicsTask.GetScene();
    qel2::CSceneContext* context = m_Context.As<qel2::CSceneContext>();
    if (!scene || !context || m_bViewOpen)
        return false;
    CQueueDrawView* view = GetQueueView();
    if (!view)
        return false;
    // Models with a light set of their own replace these lights item by item; the default
    // context carries the world's lights of this frame, and the view the shading record's fog.
    const S_ENVIRONMENT_SHADING& shading = g_GraphicsTask.GetShading();
    LoadWorldLights(*context, shading);
    const qel2::S_FOG fog = ShadingFog(shading);
    m_bViewOpen = scene->Begin(camera, &fog, context);
    if (m_bViewOpen) {
        view->SetFog(fog);
        view->SetDefaultContext(context);
    }
    return m_bViewOpen;
}

void CGameActorDrawHost::EndView()
{
    if (!m_bViewOpen)
        return;
    if (m_pView)
        m_pView->EndCurrentShader();
    if (qel2::CScene* scene = g_GraphicsTask.GetScene())
        scene->End();
    m_bViewOpen = false;
}

void CGameActorDrawHost::DrawRange(CRenderQueue& queue, bool alpha)
{
    CQueueDrawView* view = m_bViewOpen ? GetQueueView() : nullptr;
    const int32_t count = alpha ? queue.AlphaDrawCount() : queue.OpaqueDrawCount();
    if (!view || count <= 0)
        return;
    S_QUEUE_DRAW_STATE state = {};
    ResetPartDrawCache(&state.part);
    state.nPassKind = alpha ? 1 : 0;
    DrawQueueRange(*view, count, alpha ? queue.AlphaDrawFirst() : queue.OpaqueDrawFirst(), &state);
}

void CGameActorDrawHost::RestoreDefaultStates()
{
    m_States.RestoreDefaultStates();
}

void CGameActorDrawHost::ResetDepthBias()
{
    if (qel2::CDX9GraphicsDevice* device = Device())
        device->SetDepthBias(0.0f, 0.0f);
}

qel2::CShader* CGameActorDrawHost::GetTableShader(int32_t slot)
{
    return g_GraphicsTask.GetShaderTable().GetShader(slot);
}

void CGameActorDrawHost::SetViewShader(int32_t viewSlot, qel2::CShader* shader)
{
    if (viewSlot < 0 || viewSlot >= kViewSlots)
        return;
    m_apViewShaders[viewSlot] = shader;
    if (m_pView)
        m_pView->SetShader(viewSlot, shader);
}

void CGameActorDrawHost::SetSkinRowMode(int32_t mode)
{
    CModelPartDrawer::SetSkinRowMode(mode);
}

void CGameActorDrawHost::SetLightOverride(bool on)
{
    CModelPartDrawer::SetLightOverride(on);
}

void CGameActorDrawHost::SubmitEffectModels(int32_t pass, CRenderQueue& queue)
{
    g_EffectModelRegistry.SubmitAll(pass, queue);
}

void CGameActorDrawHost::SelectShadowVariant(bool withShadow)
{
    g_GraphicsTask.GetShaderTable().SelectShadowVariant(withShadow);
}

bool CGameActorDrawHost::WantsShadowVariant()
{
    const uint8_t shadows = g_UserOptions.OptionBytes[kShadowOptionByte];
    return shadows != 0 && shadows != 1 && GetFieldScene().IsVisible();
}

const std::vector<CActorModel*>& CGameActorDrawHost::GetVisibleModels()
{
    return g_ActorTask.GetDrawList();
}

CActorModel* CGameActorDrawHost::FindModel(int32_t actorId)
{
    return g_ActorTask.FindActorModel(actorId);
}

void CGameActorDrawHost::SetSlotTarget(int32_t slot, int32_t actorId)
{
    if (PFN_SLOT_TARGET hook = SlotTargetHook())
        hook(slot, actorId);
}
