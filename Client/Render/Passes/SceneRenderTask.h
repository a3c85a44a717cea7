#pragma once
// The scene render task (4, 7): draws the 3D world once per frame below the graphics task, in
// one fixed order of module passes, and counts each drawn frame for the benchmark score.
#include <cstdint>

#include "Client/Base/StateTask.h"

class CRenderModule;
class CFieldRenderModule;
class CSkyModule;
class CActorRenderModule;
class CEffectRenderModule;
class CMarkerRenderModule;
class CShadowModule;
class CWaterReflectionModule;
class CWaterStepModule;
class CWorldOverlay;
class IRenderModuleSource;

namespace qel2 {
class CCamera;
}

class CSceneRenderTask : public CStateTask {
public:
    CSceneRenderTask();
    ~CSceneRenderTask() override;

    void UpdateState() override {}
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    void Draw() override;
    void OnDestroy() override;

    int OnInit();
    int OnCommand(const S_TASK_MESSAGE& msg);

    // The option appliers: each reads its byte of the user options; 1 unless said.
    // Shadow quality 0..3 (0 for any other value).
    int ApplyShadowOption();
    // The field and actor renderers made again for the current quality.
    int RebuildWorldRenderers();
    // Other characters 0..2 (0 for any other value).
    int ApplyDetailOption();
    int ApplyGlareOption();
    int ApplyPostEffectOption();
    int ApplyScatteringOption();

    // Draws one actor for the camera of a slot after fitting that camera to the viewport.
    int DrawActorInSlot(int32_t actorId, int32_t cameraSlot);

    // Current camera slot of the camera task, 0..6; 7 means none.
    int GetCameraSlot() const { return m_nCameraSlot; }
    void SetCameraSlot(int slot) { m_nCameraSlot = slot; }
    int GetDetailMode() const { return m_nDetailMode; }
    void SetTintOverlay(int on) { m_nTintOverlay = on; }
    int GetTintOverlay() const { return m_nTintOverlay; }
    bool IsDrawingTransparent() const { return m_nDrawingTransparent != 0; }
    // The glare switch and post-effect mode (0 none, 1 bloom and star, 2 HDR) of the world target
    // passes.
    bool GetGlare() const;
    int GetPostEffectMode() const;
    // The water quality the option pages copy here: 0 flat, 1 reflection, 2 and up refraction too.
    void SetWaterQuality(int quality) { m_nWaterQuality = quality; }
    int32_t GetWaterQuality() const { return m_nWaterQuality; }
    // Set at start-up to leave the water module out.
    void SetNoWater(bool on) { m_bNoWater = on; }

    // The camera of a slot of the camera task (null: none); installed by the game set-up.
    void SetCameraLookup(qel2::CCamera* (*lookup)(int slot)) { m_pfnCamera = lookup; }
    // Where modules come from; null restores the factory table.
    void SetModuleSource(IRenderModuleSource* source);

    CFieldRenderModule* GetFieldRenderer() const { return m_pField; }
    CSkyModule* GetSky() const { return m_pSky; }
    CActorRenderModule* GetActorRenderer() const { return m_pActors; }
    CEffectRenderModule* GetEffectRenderer() const { return m_pEffects; }
    CShadowModule* GetShadowModule() const { return m_pShadow; }
    CWaterReflectionModule* GetWaterModule() const { return m_pWater; }
    CWaterStepModule* GetWaterStepModule() const { return m_pWaterStep; }
    CWorldOverlay* GetOverlay() const { return m_pOverlay; }
    CMarkerRenderModule* GetMarkers() const { return m_pMarkers; }

private:
    int32_t m_nCameraSlot = 7;
    int32_t m_nDetailMode = 0;
    int32_t m_nTintOverlay = 0;
    int32_t m_nDrawingTransparent = 0;
    int32_t m_nWaterQuality = 0;
    bool m_bNoWater = false;
    qel2::CCamera* (*m_pfnCamera)(int slot) = nullptr;
    IRenderModuleSource* m_pSource = nullptr;

    CSkyModule* m_pSky = nullptr;
    CFieldRenderModule* m_pField = nullptr;
    CActorRenderModule* m_pActors = nullptr;
    CEffectRenderModule* m_pEffects = nullptr;
    CShadowModule* m_pShadow = nullptr;
    CWaterStepModule* m_pWaterStep = nullptr;
    CWaterReflectionModule* m_pWater = nullptr;
    CWorldOverlay* m_pOverlay = nullptr;
    CMarkerRenderModule* m_pMarkers = nullptr;

    IRenderModuleSource& Source() const;
    int SendSelf(int32_t subId, int32_t p0 = 0);
    // Creates a module of a factory type into its member; false when none was made.
    bool CreateModule(int32_t type);
    // Puts a made module of the member's kind in place of the member's old one.
    template <typename T> bool Replace(CRenderModule* made, T*& member, int32_t destroyCommand);
    void SetShadowMode(int32_t mode);
    void DestroyModule(int32_t subId);
    void DrawWater();
    void DrawTint();
    // The world target onto the back buffer, once, with the overlay over the world.
    void FinishWorldTarget(int32_t cameraSlot);
};

extern CSceneRenderTask g_SceneRenderTask;

// The benchmark's frame count: while counting runs, each drawn scene adds one and raises the
// best count (the highest count since the program started; a reset keeps it).
void CountBenchmarkFrame();
void SetBenchmarkFrameCounting(bool on);
bool IsBenchmarkFrameCounting();
void ResetBenchmarkFrameCount();
uint32_t GetBenchmarkFrameCount();
uint32_t GetBenchmarkFrameCountMax();
// The score numbers over the world: the world overlay calls DrawFrameCounter last inside its 2-D
// batch; the benchmark's score module installs what it draws (nothing until then).
void SetFrameCounterDrawer(void (*pfnDraw)());
void DrawFrameCounter();
