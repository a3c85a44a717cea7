#pragma once
// STAND-IN for the world-rendering graphics task (4, 0): the interface the application core
// calls, with the least behaviour that lets start-up, the frame loop and shut-down run. No
// engine, device or drawing exists here; the world-rendering subsystem replaces this header.
#include <cstdint>

#include "Client/Data/UserOptions.h"
#include "Client/Render/GraphicsState.h"
#include "Client/StateTask.h"
#include "Shared/StandIn.h"

// The start-up record of the graphics and sound start.
struct S_GRAPHICS_STARTUP {
    void* hWnd;         // the main window
    int32_t nFullScreen;
    int32_t nWidth;
    int32_t nHeight;
    int32_t nWord;      // 1
};

class CGraphicsTask : public CStateTask, public IGraphicsState {
public:
    CGraphicsTask() : CStateTask(4, 0)
    {
        SetFlags(TASK_FLAG_KEPT | TASK_FLAG_SORTED);
        SetPriority(1007);
    }
    void UpdateState() override {}
    // Data sub-command 0 (payload 997, 6) prepares the scene; without a scene to prepare the
    // stand-in posts the stored completion message at once, so the root's start-up goes on.
    int HandleMessage(const S_TASK_MESSAGE& msg) override
    {
        if (msg.nKind == TASK_KIND_DATA && msg.nSubId == 0 && m_Completion.nClassCode != 0)
            PostTaskMessage(m_Completion);
        // Kind 0 attaches the static children and initialises them, kind 4 shows and
        // activates them; of the children only the camera task exists so far.
        if (msg.nKind == TASK_KIND_NONE) {
            AttachRenderTasks();
            return !m_pCameraTask || m_pCameraTask->HandleMessage(S_TASK_MESSAGE(4, 1, TASK_KIND_NONE, 0)) != 0;
        }
        if (msg.nKind == TASK_KIND_ENABLE && m_pCameraTask)
            m_pCameraTask->HandleMessage(S_TASK_MESSAGE(4, 1, TASK_KIND_ENABLE, 0));
        return 1;
    }
    // The children are hidden and deactivated, then destroyed (the kept ones only detached).
    void OnDestroy() override
    {
        if (m_pCameraTask)
            m_pCameraTask->HandleMessage(S_TASK_MESSAGE(4, 1, TASK_KIND_DISABLE, 0));
        DestroyChildren(1);
    }
    // The kept children with their priorities: camera (4, 1) 1001.
    void AttachRenderTasks()
    {
        if (!m_pCameraTask)
            return;
        m_pCameraTask->SetFlags(TASK_FLAG_KEPT);
        m_pCameraTask->SetPriority(1001);
        AddChild(m_pCameraTask);
    }
    // The camera task (4, 1) sits above world rendering; the game set-up installs it here.
    void SetCameraTask(CTaskNode* cameraTask) { m_pCameraTask = cameraTask; }
    // Without a device the back-buffer size is the display mode of the user option block.
    bool GetBackBufferSize(uint32_t& width, uint32_t& height) const override
    {
        CALYXO_STAND_IN("graphics task: no device, the back-buffer size is the display mode option");
        width = g_UserOptions.DisplayWidth > 0 ? static_cast<uint32_t>(g_UserOptions.DisplayWidth) : 0;
        height = g_UserOptions.DisplayHeight > 0 ? static_cast<uint32_t>(g_UserOptions.DisplayHeight) : 0;
        return width != 0 && height != 0;
    }
    // No zone is entered, so no shading record holds a water level: 0, no water.
    float GetWaterLevel() const override
    {
        CALYXO_STAND_IN("graphics task: no zone shading, the water level is 0 (no water)");
        return IGraphicsState::GetWaterLevel();
    }

    // 0 on success, else the engine error 1 to 10.
    int Create(const S_GRAPHICS_STARTUP& startup)
    {
        CALYXO_STAND_IN("graphics task: no 3D engine, the frame stays empty");
        return 0;
    }
    bool HasDevice() const { return false; }
    bool IsDeviceUsable() const { return false; }
    // Nonzero when the scene was begun; without a device nothing is begun.
    int BeginScene() { return 0; }
    void EndScene() {}
    int Present() { return 0; }
    bool IsGpuIdle() { return true; }
    void DrawBrightnessOverlay(int brightness) {}
    void DrawEffectScreenImages() {}
    void Shutdown() {}
    void SetCompletionMessage(const S_TASK_MESSAGE& msg) { m_Completion = msg; }
    // Root command 2: the mode words of the effect-command and scene render tasks become 0.
    void ResetModeWords() {}
    // Data sub-command 3: the flag words of the environment and scene render tasks become 1.
    void SetWorldFlagWords() {}

private:
    S_TASK_MESSAGE m_Completion;
    CTaskNode* m_pCameraTask = nullptr;
};

inline CGraphicsTask g_GraphicsTask;

// The environment, actor and field tasks are not built: there is nothing to switch on.
inline bool ActivateEnvironmentTask()
{
    CALYXO_STAND_IN("environment task: no time of day or weather, nothing to switch on");
    return false;
}
inline bool ActivateActorTask()
{
    CALYXO_STAND_IN("actor task: no actor models, nothing to switch on");
    return false;
}
inline bool ActivateFieldTask()
{
    CALYXO_STAND_IN("field task: no field, nothing to switch on");
    return false;
}
