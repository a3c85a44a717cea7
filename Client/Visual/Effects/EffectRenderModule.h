#pragma once
// Render module type 3 of the scene render task: draws, once a frame after the world and actor
// passes, everything the effect-command task keeps alive: the engine effects of its live, fading
// and unpooled instances through its draw lists and the engine's effect display list, its three
// precipitation fields, its pooled effect lists and the beams. It owns no effect state: it holds
// the task and the three precipitation draw objects.
#include <cstdint>

#include "Client/Render/Passes/RenderModules.h"

class CCameraTask;
class CEffectCommandTask;
class CGameCamera;
class CPrecipitationDrawObject;
namespace qel2 {
class CDX9GraphicsDevice;
} // namespace qel2

class CGameEffectRenderModule : public CEffectRenderModule {
public:
    // shaders: the shader-level-3 variant (the precipitation draw objects take their shader
    // set-up); otherwise their fixed-function one.
    explicit CGameEffectRenderModule(bool shaders);
    ~CGameEffectRenderModule() override;

    // Makes and initialises the three draw objects and the effect shaders; false when any of
    // them fails.
    bool Init() override;
    void Draw(int32_t cameraSlot) override { DrawEffects(cameraSlot); }
    void Release() override;

    // False when the slot has no camera or a precipitation draw object is missing or failed.
    bool DrawEffects(int32_t cameraSlot);
    // Draws draw list 0 or 3 of the task through the engine's effect display list and empties it.
    void DrawEffectDrawList(int index, qel2::CDX9GraphicsDevice* device, CGameCamera& camera);

    // Where the module finds its neighbours (the program's by default; tests install their own).
    void SetTask(CEffectCommandTask* task) { m_pTask = task; }
    void SetCameraTask(CCameraTask* cameras) { m_pCameras = cameras; }
    bool IsShaderVariant() const { return m_bShaders; }

private:
    CEffectCommandTask& Task() const;
    void CollectInstances(bool pooled);

    bool m_bShaders;
    CEffectCommandTask* m_pTask = nullptr;
    CCameraTask* m_pCameras = nullptr;
    CPrecipitationDrawObject* m_apFields[3] = {};
};

// The factory's maker (installed with SetEffectModuleCreator).
CRenderModule* CreateGameEffectModule(bool shaders);
