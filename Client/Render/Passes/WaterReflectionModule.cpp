/*
 * Renders the images that water surfaces show into borrowed targets, by moving the scene's own
 * camera, drawing chosen passes under a clip plane and then putting the camera back. Each half
 * runs in the same order: check that it can render, borrow and bind targets, move the camera, set
 * the clip plane, draw, restore, unbind. The colour target stays held after a half ends so that
 * its texture can be sampled, until it is released or the half is rendered again. Device, caches
 * and shader table all come from the global graphics task. A small companion class looks up shader
 * constants for the water step.
 */
#include "Client/Render/Passes/WaterReflectionModule.h"

#include <new>

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Shaders/DX9Shader.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/3D_Engine/Scene/EngineMath.h"
#include "Client/Data/FieldScene.h"
#include "Client/Render/Field/FieldRenderModule.h"
#include "Client/Render/Field/GameFieldHost.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Shaders/ShaderTable.h"
#include "Client/Render/Shaders/WaterShader.h"

namespace {

// The engine's clear flags: colour, depth and stencil.
constexpr uint32_t kClearColour = 8;
constexpr uint32_t kClearDepthStencil = 16 | 32;
constexpr int kColourFormat = 1; // A8R8G8B8
constexpr int kDepthFormat = 5;  // D24S8
constexpr float kClipShift = 0.03f;
// Clip-plane word: plane 0 in state 2 (enabled).
constexpr uint32_t kClipPlane0 = 2;
// The four water shaders, in the order the passes visit them.
constexpr int32_t kWaterSlots[4] = {SHADER_SLOT_WATER_ANIM, SHADER_SLOT_WATER_SCROLL, SHADER_SLOT_WATER_ANIM_PROJ,
                                    SHADER_SLOT_WATER_SCROLL_PROJ};
// World passes of the field module drawn into the halves.
constexpr int32_t kFieldPassWorld = 1;
constexpr int32_t kFieldPassScenery = 5;
constexpr int32_t kFieldPassSceneryDepth = 6;
constexpr int32_t kFieldPassTerrainBlend = 9;
constexpr int32_t kActorPassOpaque = 1;

// Slots whose shader is absent or is not a water shader are passed over, so the callback gets only
// valid references.
template <class F> void ForEachWaterShader(F f)
{
    for (int32_t slot : kWaterSlots)
        if (CWaterShader* water = AsWaterShader(g_GraphicsTask.GetShaderTable().GetShader(slot)))
            f(*water);
}

void RestoreDefaults()
{
    if (qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice())
        device->SetDefaultRenderStates();
}

} // namespace

void MakeWaterClipPlane(float out[4], const S_MATRIX44& viewProjection, float h, bool keepAbove, bool eyeBelow)
{
    // The kept side is where the plane equation is positive. With h = 100 and keepAbove, a point
    // at y = 130 gives 130 - 100 = 30 and stays, while y = 70 gives -30 and is cut. Without
    // keepAbove both signs flip.
    const float world[4] = {0.0f, keepAbove ? 1.0f : -1.0f, 0.0f, keepAbove ? -h : h};
    S_MATRIX44 inverse;
    // Direct3D 9 takes user clip planes in clip space when a vertex shader is active, so the world
    // plane has to be transformed first.
    InvertMatrix44(&inverse, viewProjection);
    // Points go to clip space as p x VP, so the plane goes as VP^-1 x plane (column).
    for (int i = 0; i < 4; ++i)
        out[i] = inverse.m[i][0] * world[0] + inverse.m[i][1] * world[1] + inverse.m[i][2] * world[2] +
                 inverse.m[i][3] * world[3];
    // The shift is multiplied by the point's w, so it grows with distance. When positive it keeps
    // a thin strip beyond the water line; when negative it cuts slightly inside it.
    out[3] += eyeBelow ? -kClipShift : kClipShift;
}

// Releasing goes through the caches of g_GraphicsTask, so that object must still be alive when a
// module is destroyed.
CGameWaterReflectionModule::~CGameWaterReflectionModule()
{
    ReleaseHalf(m_Reflection);
    ReleaseHalf(m_Refraction);
}

qel2::CDX9Texture* CGameWaterReflectionModule::GetReflectionTexture() const
{
    return m_Reflection.colour.texture.As<qel2::CDX9Texture>();
}

qel2::CDX9Texture* CGameWaterReflectionModule::GetRefractionTexture() const
{
    return m_Refraction.colour.texture.As<qel2::CDX9Texture>();
}

bool CGameWaterReflectionModule::BeginHalf(S_HALF& half, uint32_t size, uint32_t clearFlags, uint32_t colour)
{
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    if (!device)
        return false;
    // A half rendered twice in a frame gives its first target back before taking another.
    ReleaseHalf(half);
    if (!g_GraphicsTask.GetTargetCache().Acquire(device, half.colour, size, size, 1, kColourFormat))
        return false;
    if (!g_GraphicsTask.GetSurfaceCache().Acquire(device, half.depth, size, size, kDepthFormat, 0)) {
        g_GraphicsTask.GetTargetCache().Release(half.colour.texture);
        return false;
    }
    // From here on both resources are held, so a failed bind must give back the two of them, not
    // just the colour target.
    if (!g_GraphicsTask.BindRenderTargetTexture(half.colour, half.depth, 1, clearFlags, colour, 1.0f, 0)) {
        ReleaseHalf(half);
        return false;
    }
    return true;
}

void CGameWaterReflectionModule::EndHalf(S_HALF& half)
{
    // Targets are unbound before the depth surface goes back, so the cache never gets a surface
    // that is still bound here.
    g_GraphicsTask.RestoreRenderTargets();
    if (!half.depth.IsEmpty())
        g_GraphicsTask.GetSurfaceCache().Release(half.depth);
}

void CGameWaterReflectionModule::ReleaseHalf(S_HALF& half)
{
    // The lent target goes back to its cache, so the next frame finds the same entry free.
    if (!half.colour.texture.IsEmpty())
        g_GraphicsTask.GetTargetCache().Release(half.colour.texture);
    half.colour.pSurface = nullptr;
    if (!half.depth.IsEmpty())
        g_GraphicsTask.GetSurfaceCache().Release(half.depth);
}

void CGameWaterReflectionModule::ReleaseReflection()
{
    ReleaseHalf(m_Reflection);
}

void CGameWaterReflectionModule::ReleaseRefraction()
{
    ReleaseHalf(m_Refraction);
}

bool CGameWaterReflectionModule::CanRender(int32_t slot, CFieldRenderModule* field, qel2::CCamera*& camera,
                                           float& level) const
{
    if (!field)
        return false;
    // A level of exactly 0 stands for no water, so a surface at height 0 gets no images. The level
    // is written even when a later check fails; callers use it only after true.
    level = g_GraphicsTask.GetShading().fWaterLevel;
    if (level == 0.0f)
        return false;
    S_GRAPHICS_CAPS caps = {};
    if (!g_GraphicsTask.GetCaps(caps) || caps.nVsLevel < 3 || caps.nPsLevel < 3)
        return false;
    camera = GetGameFieldHost().GetCamera(slot);
    return camera != nullptr && g_GraphicsTask.GetDevice() != nullptr;
}

void CGameWaterReflectionModule::SetClipPlane(const qel2::CCamera& camera, float level, bool keepAbove, bool eyeBelow)
{
    qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice();
    float plane[4];
    // Reads the camera's current view-projection, so the camera must be moved and updated before
    // this call.
    MakeWaterClipPlane(plane, camera.mViewProjection, level, keepAbove, eyeBelow);
    device->SetClipPlane(0, plane);
    device->SetClipPlaneEnable(kClipPlane0);
    device->SetZEnable(false);
}

void CGameWaterReflectionModule::EndClip()
{
    if (qel2::CDX9GraphicsDevice* device = g_GraphicsTask.GetDevice())
        device->SetClipPlaneEnable(0);
}

bool CGameWaterReflectionModule::DrawReflection(int32_t slot, CSkyModule* sky, CActorRenderModule* actors,
                                                CFieldRenderModule* field)
{
    qel2::CCamera* camera = nullptr;
    float h = 0.0f;
    if (!CanRender(slot, field, camera, h))
        return false;
    // The colour is cleared too: where the sky draws nothing the image stays defined.
    if (!BeginHalf(m_Reflection, kTargetSize, kClearColour | kClearDepthStencil, 0xFF000000u))
        return false;
    const S_VECTOR4 eye = camera->vEye;
    const S_VECTOR4 target = camera->vTarget;
    const float fov = camera->fFov;
    // Taken from the saved eye, because mirroring moves the camera to the other side of the
    // surface.
    const bool eyeBelow = eye.y < h;
    // Mirrors heights about the water level: with h = 100, an eye at 130 goes to 70 and a target
    // at 110 goes to 90. x and z stay as they are.
    camera->vEye.y = 2.0f * h - eye.y;
    camera->vTarget.y = 2.0f * h - target.y;
    camera->Update(true, true);
    if (actors)
        GetFieldScene().RefreshVisibility(*camera);
    // The square target covers the horizontal view.
    camera->SetFov(fov * camera->fAspect);
    // The second update brings the widened view into the view-projection, which the clip plane and
    // the water shaders read next.
    camera->Update(true, true);

    SetClipPlane(*camera, h, !eyeBelow, eyeBelow);
    ForEachWaterShader([&](CWaterShader& water) { water.SetProjection(camera->mViewProjection); });

    if (sky) {
        sky->Draw(slot);
        // Default states are set again after each pass so that one pass's render states do not
        // carry over into the next.
        RestoreDefaults();
    }
    if (actors) {
        actors->DrawPass(kActorPassOpaque, slot);
        RestoreDefaults();
    }
    field->Draw(kFieldPassScenery, slot, false, 0.0f);
    RestoreDefaults();
    // Without an actor renderer the world pass is left out too, leaving only sky and scenery.
    if (actors) {
        field->Draw(kFieldPassWorld, slot, false, 0.0f);
        RestoreDefaults();
    }
    field->Draw(kFieldPassSceneryDepth, slot, false, 0.0f);
    RestoreDefaults();

    // The camera belongs to the scene, so later passes need it back exactly as it was. The early
    // returns above come before any change to it and need no restoring.
    camera->vEye = eye;
    camera->vTarget = target;
    camera->SetFov(fov);
    camera->Update(true, true);
    EndClip();
    EndHalf(m_Reflection);
    return true;
}

bool CGameWaterReflectionModule::DrawRefraction(int32_t slot, CSkyModule* sky, CActorRenderModule* actors,
                                                CFieldRenderModule* field)
{
    (void)sky;
    qel2::CCamera* camera = nullptr;
    float h = 0.0f;
    if (!CanRender(slot, field, camera, h))
        return false;
    // The colour is cleared as for the reflection: the cached target would otherwise still hold its
    // earlier image wherever this pass draws nothing, and that would show in the water.
    if (!BeginHalf(m_Refraction, kTargetSize, kClearColour | kClearDepthStencil, 0xFF000000u))
        return false;
    // A full copy serves both as the source for the refracted camera and as the record to restore
    // from.
    const qel2::CCamera copy(*camera);
    const bool eyeBelow = copy.vEye.y < h;
    MakeRefractedCamera(*camera, copy, h);
    if (actors) {
        camera->Update(true, true);
        GetFieldScene().RefreshVisibility(*camera);
    }
    // What lies below the surface stays (above, with the eye under water).
    SetClipPlane(*camera, h, eyeBelow, eyeBelow);
    // Must be stored before the restore below, whose update rebuilds the camera's matrix.
    m_mRefractionViewProjection = camera->mViewProjection;
    // The range runs from the surface to 2000 units under it: with h = 100, from 100 down to
    // -1900.
    ForEachWaterShader([&](CWaterShader& water) { water.SetDepthRange(h, h - 2000.0f); });
    // Without an actor renderer nothing is drawn, yet the half still succeeds and leaves an opaque
    // black image.
    if (actors) {
        field->Draw(kFieldPassTerrainBlend, slot, false, 0.0f);
        RestoreDefaults();
    }
    camera->vEye = copy.vEye;
    camera->vTarget = copy.vTarget;
    camera->SetFov(copy.fFov);
    camera->fOrthoZoom = copy.fOrthoZoom;
    camera->Update(true, true);
    EndClip();
    EndHalf(m_Refraction);
    return true;
}

// The clear done while binding is the whole image. It uses the reflection's own slot, so it
// replaces any earlier reflection and is read through the same getter. Neither a water level nor
// shader support is checked.
bool CGameWaterReflectionModule::DrawFlatReflection(uint32_t argb)
{
    const uint32_t colour = qel2::CDX9GraphicsDevice::SwapRedBlue(argb);
    if (!BeginHalf(m_Reflection, kFlatSize, kClearColour | kClearDepthStencil, colour))
        return false;
    EndHalf(m_Reflection);
    return true;
}

bool CGameWaterStepModule::Setup()
{
    // Cleared first so that a failed repeat leaves no handles from earlier programs.
    m_hFirst = nullptr;
    m_hSecond = nullptr;
    const CShaderTable& table = g_GraphicsTask.GetShaderTable();
    const qel2::CDX9HLPixelShader* first = table.GetPixelProgram(SHADER_SLOT_WATER_STEP);
    const qel2::CDX9HLPixelShader* second = table.GetPixelProgram(SHADER_SLOT_WATER_STEP + 1);
    if (!first || !second)
        return false;
    m_hFirst = first->GetConstantByName("g_step");
    m_hSecond = second->GetConstantByName("g_step");
    // Only the first handle decides success, so the second can still be null after true and users
    // of it must check.
    return m_hFirst != nullptr;
}

CRenderModule* CreateWaterReflectionModule()
{
    // Gives null instead of throwing when memory runs out, so the result must be checked.
    return new (std::nothrow) CGameWaterReflectionModule();
}

CRenderModule* CreateWaterStepModule()
{
    return new (std::nothrow) CGameWaterStepModule();
}
