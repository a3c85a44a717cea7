/*
 * Forwards the actor render modules' requests to the graphics task, the actor task, the field
 * host, the user options and the model part drawer. Two things are kept here: a scene queue view,
 * through which the context, camera, shader slots and queue ranges pass, and a device state sink.
 * Modules built by CreateGameActorModule draw through one common host, so they share that view.
 * The device is fetched at each use instead of being stored. A slot's target goes through a hook
 * that has to be installed first; until then the request is dropped.
 */
#include "Client/Actor/Drawing/GameActorDrawHost.h"

#include <new>

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Device/DX9System.h"
#include "Client/Actor/ActorTask.h"
#include "Client/Actor/Models/ActorModel.h"
#include "Client/Actor/Models/EffectModel.h"
#include "Client/Data/FieldScene.h"
#include "Client/Data/UserOptions.h"
#include "Client/Render/Field/GameFieldHost.h"
#include "Client/Render/Environment/LightPresets.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Field/ModelPartDrawer.h"

namespace {

constexpr int kShadowOptionByte = 173; // 0 none, 1 blobs, 2 and 3 shadow maps

qel2::CDX9GraphicsDevice* Device()
{
    return g_GraphicsTask.GetDevice();
}

// The hook lives in a function-local static, made on first use, so it can be installed even while
// other files' statics are still being initialised. Returning a reference lets the setter and
// SetSlotTarget reach the same pointer.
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
    // Only built: the scene render task runs Init once the engine is there, and keeps the module
    // when that fails.
    return new (std::nothrow) CGameActorRenderModule(variant, GetGameActorDrawHost());
}

// The wrapper is tested before the Direct3D device inside it, because Device() may give null; a
// scene is required as well.
bool CGameActorDrawHost::HasDevice()
{
    qel2::CDX9GraphicsDevice* device = Device();
    return device && device->GetD3DDevice() && g_GraphicsTask.GetScene();
}

qel2::CCamera* CGameActorDrawHost::GetCamera(int32_t slot)
{
    return GetGameFieldHost().GetCamera(slot);
}

// The queue is given the engine's main heap, so this fails while the engine system does not exist.
bool CGameActorDrawHost::InitQueue(CRenderQueue& queue, int32_t buckets, int32_t entries, int32_t items)
{
    qel2::CDX9System* system = qel2::CDX9System::GetInstance();
    return system && queue.Init(&system->GetMainHeap(), buckets, entries, items);
}

bool CGameActorDrawHost::AcquireSceneContext()
{
    return m_View.AcquireContext();
}

void CGameActorDrawHost::ReleaseSceneContext()
{
    m_View.ReleaseContext();
}

bool CGameActorDrawHost::HasSceneContext()
{
    return m_View.HasContext();
}

bool CGameActorDrawHost::BeginView(const qel2::CCamera& camera)
{
    return m_View.Begin(camera);
}

void CGameActorDrawHost::EndView()
{
    m_View.End();
}

void CGameActorDrawHost::DrawRange(CRenderQueue& queue, bool alpha)
{
    CSceneQueueView::DrawRange(m_View.IsOpen() ? m_View.GetView() : nullptr, queue, alpha);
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
    m_View.SetShader(viewSlot, shader);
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

// Option values 0 and 1 answer false, since blobs use no shadow map; a value of 2 answers true
// only while the field scene is visible.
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

void CGameActorDrawHost::ApplyModelLightPreset(CActorModel& model)
{
    ApplyLightPreset(model.m_Light, g_GraphicsTask.GetShading());
}
