#pragma once
// The scene render task (4, 7): draws the 3D world once per frame below the graphics task and
// counts each drawn frame for the benchmark score.
#include <cstdint>

#include "Client/StateTask.h"

class CRenderModule;

class CSceneRenderTask : public CStateTask {
public:
    CSceneRenderTask();
    ~CSceneRenderTask() override;

    void UpdateState() override {}
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    void Draw() override;
    void OnDestroy() override {}

    int OnCommand(const S_TASK_MESSAGE& msg);
    int ApplyDetailOption();

    // Current camera slot of the camera task, 0..6; 7 means none.
    int GetCameraSlot() const { return m_nCameraSlot; }
    void SetCameraSlot(int slot) { m_nCameraSlot = slot; }
    int GetDetailMode() const { return m_nDetailMode; }
    void SetTintOverlay(int on) { m_nTintOverlay = on; }
    // Whether the camera task holds a camera in a slot; installed by the game set-up.
    void SetCameraQuery(bool (*hasCamera)(int slot)) { m_pfnHasCamera = hasCamera; }

private:
    int32_t m_nCameraSlot = 7;
    int32_t m_nDetailMode = 0;
    int32_t m_nTintOverlay = 0;
    bool (*m_pfnHasCamera)(int slot) = nullptr;
    // Modules made through the factory, by module type: sky, field, actor, effect, -, markers.
    CRenderModule* m_apModules[6] = {};
    bool CreateModule(int type);
    // The field module's world passes while the field is visible.
    void DrawField();
    void DestroyModule(int type);
};

extern CSceneRenderTask g_SceneRenderTask;

// The benchmark's frame count: while counting runs, each drawn scene adds one and raises the
// highest count seen.
void CountBenchmarkFrame();
void SetBenchmarkFrameCounting(bool on);
void ResetBenchmarkFrameCount();
int32_t GetBenchmarkFrameCount();
int32_t GetBenchmarkFrameCountMax();
