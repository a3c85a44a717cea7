/*
 * Draws the game's effects for one camera slot, in a fixed order: engine effect instances, the
 * three precipitation fields, the effect lists, then the beams. Instances are gathered from the
 * effect-command task into its draw lists, recorded into its single draw buffer, drawn and
 * cleared, once for the pooled ones and once for the unpooled. Init has to run before the fields
 * and effect lists can appear. The task and the cameras fall back to the global ones when none are
 * set.
 */
#include "Client/Visual/Effects/EffectRenderModule.h"

#include <new>

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Effect/EffectDisplayList.h"
#include "Client/3D_Engine/Effect/EffectSystem.h"
#include "Client/3D_Engine/Shaders/LightSet.h"
#include "Client/3D_Engine/Scene/SceneContext.h"
#include "Client/Visual/Cameras/CameraTask.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Environment/LightPresets.h"
#include "Client/Visual/Effects/EffectCommandTask.h"
#include "Client/Visual/Cameras/GameCamera.h"
#include "Client/Visual/Effects/PrecipitationDrawObjects.h"

CGameEffectRenderModule::CGameEffectRenderModule(bool shaders) : m_bShaders(shaders) {}

CGameEffectRenderModule::~CGameEffectRenderModule()
{
    for (CPrecipitationDrawObject*& field : m_apFields) {
        delete field;
        field = nullptr;
    }
}

CEffectCommandTask& CGameEffectRenderModule::Task() const
{
    return m_pTask ? *m_pTask : g_EffectCommandTask;
}

// Can run again: each field object is replaced, and the effect list drops its active records as it
// is reset.
bool CGameEffectRenderModule::Init()
{
    CEffectCommandTask& task = Task();
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    bool ok = true;
    for (int i = 0; i < 3; ++i) {
        delete m_apFields[i];
        if (i == 0)
            m_apFields[i] = new (std::nothrow) CStreakFieldShader(&task.GetStreakField());
        else
            m_apFields[i] = new (std::nothrow) CFlakeFieldShader(&task.GetFlakeField(i));
        // Init stands before ok in the condition so that an earlier failure does not stop the
        // later fields from being set up.
        ok = m_apFields[i] && m_apFields[i]->Init(device, m_bShaders) && ok;
    }
    if (!task.GetEffectList().CreateEffectShaders(device))
        ok = false;
    return ok;
}

// Only the effect list's shaders and textures go here; the field objects stay until the destructor
// or the next Init.
void CGameEffectRenderModule::Release()
{
    Task().GetEffectList().ReleaseEffectShaders();
}

void CGameEffectRenderModule::CollectInstances(bool pooled)
{
    CEffectCommandTask& task = Task();
    auto add = [&](CEffectInstance* instance) {
        if (!instance)
            return;
        task.AddToDrawList(instance, 0);
        // The flag admits a hidden instance for one collection. With visible 0 and updated 1 it is
        // added now, and next time it is left out unless the flag has been set again.
        instance->m_nUpdatedThisFrame = 0;
    };
    if (pooled) {
        for (const auto& entry : task.GetHandleMap()) {
            CEffectInstance* instance = entry.second;
            if (instance && (instance->m_nVisible || instance->m_nUpdatedThisFrame))
                add(instance);
        }
        // Fading instances are added without the visibility test, so a hidden one still plays out
        // its fade.
        for (CEffectInstance* instance : task.GetFadingList())
            add(instance);
        return;
    }
    for (const auto& entry : task.GetUnpooledMap()) {
        CEffectInstance* instance = entry.second;
        if (instance && (instance->m_nVisible || instance->m_nUpdatedThisFrame))
            add(instance);
    }
}

// Returns false without drawing when the slot lies outside 0 to 6 or has no camera. A field that
// fails also gives false, but the rest is still drawn.
bool CGameEffectRenderModule::DrawEffects(int32_t cameraSlot)
{
    const CCameraTask* cameras = m_pCameras ? m_pCameras : &g_CameraTask;
    CGameCamera* camera = cameraSlot >= 0 && cameraSlot <= 6 ? cameras->GetCamera(cameraSlot) : nullptr;
    if (!camera)
        return false;
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    // Lit effects take the lights of this frame's time of day (the preset of the task's light
    // key), not the white a context left unfilled would give them.
    CEffectCommandTask& task = Task();
    ApplyLightPreset(task.GetSceneContextRef(), g_GraphicsTask.GetShading());
    // The live and fading effects are optional; the unpooled ones are always drawn.
    if (IsOptionalEffectsOn()) {
        CollectInstances(true);
        DrawEffectDrawList(0, device, *camera);
        DrawEffectDrawList(3, device, *camera);
    }
    // This fills the same draw lists as the pooled pass, so that pass must have drawn and cleared
    // them by now.
    CollectInstances(false);
    DrawEffectDrawList(0, device, *camera);
    DrawEffectDrawList(3, device, *camera);

    bool ok = true;
    // The fields must not write depth, or their particles would hide one another and the effects
    // drawn later.
    if (device)
        device->SetZWriteEnable(false);
    for (int i = 0; i < 3; ++i) {
        if (!task.IsFieldDrawn(i))
            continue;
        if (!m_apFields[i] || !m_apFields[i]->Draw(device, camera))
            ok = false;
    }
    if (device) {
        device->SetZWriteEnable(true);
        task.GetEffectList().DrawEffectLists(device, *camera);
    }
    // Beams between actors come after the effect lists, with the slot camera.
    if (device)
        task.GetFamilies().DrawBeams(device, *camera);
    return ok;
}

// Records one draw list into the shared buffer and draws it at once, since the next list reuses
// that buffer.
void CGameEffectRenderModule::DrawEffectDrawList(int index, qel2::CDX9GraphicsDevice* device, CGameCamera& camera)
{
    CEffectCommandTask& task = Task();
    const std::vector<CEffectInstance*>& list = task.GetDrawList(index);
    qel2::CEffectSystem* system = g_GraphicsTask.GetEffectSystem();
    qel2::CDX9EffectDisplayList* buffer = task.GetDrawBuffer();
    qel2::CSceneContext* context = task.GetSceneContextRef().As<qel2::CSceneContext>();
    if (list.empty() || !system || !buffer || !context || !device)
        return;
    // List 0 is fogged like the world around it; list 3 is not.
    const qel2::S_FOG fog = ShadingFog(g_GraphicsTask.GetShading());
    if (!system->BeginDisplayList(buffer, &camera, index == 0 ? &fog : nullptr, context))
        return;
    // An instance whose followed model is gone or still loading is left out: its particles
    // would stand frozen where the model last was.
    for (CEffectInstance* instance : list) {
        if (instance)
            instance->Draw(*buffer);
    }
    system->EndDisplayList();
    system->DrawDisplayList(buffer, 0);
    // Cleared only after drawing; otherwise the unpooled pass would draw the pooled instances a
    // second time.
    task.ClearDrawList(index);
}

// The caller owns the module and gets null when memory runs out. The shaders flag is only stored
// until Init passes it to the fields.
CRenderModule* CreateGameEffectModule(bool shaders)
{
    return new (std::nothrow) CGameEffectRenderModule(shaders);
}
