#pragma once
// The graphics task (4, 0): owner of the 3D engine (Direct3D, engine system, device, scene) and
// parent of the per-frame world tasks. The application creates the engine through it at start,
// begins, ends and presents every frame through it and shuts it down at exit.
#include <cstdint>

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Effect/EffectSystem.h"
#include "Client/Data/Resources/ResourceRef.h"
#include "Client/Data/Formats/ZoneTable.h"
#include "Client/Render/Resources/KeyedObjectCache.h"
#include "Client/Render/Passes/RenderTargetCache.h"
#include "Client/Render/ScreenPicking.h"
#include "Client/Render/Environment/EnvironmentShading.h"
#include "Client/Render/GraphicsState.h"
#include "Client/Render/Shaders/ShaderTable.h"
#include "Client/Base/StateTask.h"

class CResourceManager;
class CZoneTableRequest;

namespace qel2 {
class CDX9System;
class CEffectObject;
class CScene;
} // namespace qel2

// The start record of the graphics and sound start.
struct S_GRAPHICS_STARTUP {
    void* hWnd;         // the main window
    int32_t nFullScreen;
    int32_t nWidth;
    int32_t nHeight;
    int32_t nWord;      // device type, 1 = hardware
};

// An effect object the graphics task made, with the two resources it was made from.
struct S_GRAPHICS_EFFECT_OBJECT {
    qel2::CEffectObject* pObject = nullptr;  // one reference, the holder's
    CResourceRef dataRef;                    // holds the qel2::CEffectData
    CResourceRef textureRef;                 // holds the qel2::CDX9TexContext, or is empty
};

// What the device reports about shaders, read by the render-module choice.
struct S_GRAPHICS_CAPS {
    int32_t nVertexProcessing; // 0 hardware, 1 software, 2 mixed, 3 not read
    int32_t nVsLevel;          // 5 shader model 3, 3 shader model 2, else 0
    int32_t nPsLevel;
    int32_t nHighQuality;
};

// Services of the program's other areas the task calls around a device reset and every frame;
// the game set-up installs them. Every hook may be left empty.
struct S_GRAPHICS_HOOKS {
    void (*pfnSetCameraAspects)(float aspect) = nullptr;
    void (*pfnOnDeviceLost)() = nullptr;   // cursor and post effects let their device objects go
    void (*pfnOnDeviceReset)() = nullptr;  // cursor images made again
    void (*pfnPrepareWindow)(int fullScreen, int width, int height) = nullptr;
    void (*pfnRestoreWindow)(int fullScreen, int width, int height) = nullptr;
    void (*pfnSaveWindowPosition)() = nullptr;
    void (*pfnUpdateSound)(float frames) = nullptr;
    // Zone entry: the map blocks are reset, then the terrain block set and (only after it
    // loaded) the object block set are loaded.
    void (*pfnLoadMapBlocks)(uint32_t terrainBlockSet, uint32_t objectBlockSet) = nullptr;
    void (*pfnEnterSoundArea)(uint32_t zone) = nullptr; // after a zone entry
    void (*pfnStopSound)() = nullptr;                  // shut-down, before the resources go
    void (*pfnReleaseSound)() = nullptr;               // shut-down, after the resources went
};

constexpr int kGraphicsFormatCount = 37;
constexpr int kGraphicsPassCount = 22;
extern const char* const kGraphicsPassNames[kGraphicsPassCount];

// i x 257 in every channel.
void BuildIdentityGammaRamp(D3DGAMMARAMP& ramp);
// The ramp of gamma option v (0..100, 50 the identity); false (ramp untouched) above 100.
bool BuildGammaRamp(int v, D3DGAMMARAMP& ramp);
// The brightness overlay of option v: false when nothing is drawn (50 or above 100), else the
// quad's colour as 0xAARRGGBB.
bool GetBrightnessOverlayColour(int v, uint32_t& argb);
// Index 0..36 of a Direct3D format in the engine's table; 37 for 0 or a format it lacks.
int FindFormatIndex(D3DFORMAT format);

// The effect-command task as the graphics task reaches it: the zone entry hands it the camera
// slot, and its screen fade and image are drawn over every frame after the brightness overlay.
class IEffectCommandHost {
public:
    virtual ~IEffectCommandHost() = default;
    virtual void SetCameraSlot(int32_t slot) = 0;
    virtual void DrawScreenOverlays(qel2::CDX9GraphicsDevice* device) = 0;
    // Starts effect <definition> in <category> placed by a world matrix (the marks a model
    // leaves); a host that makes no effects ignores it.
    virtual void PlaceEffect(int32_t definition, int32_t category, const S_MATRIX44& world)
    {
        (void)definition, (void)category, (void)world;
    }
    // Binds texture <index> of the effect texture set to sampler stage 0; false (nothing bound)
    // for a host without the set.
    virtual bool BindEffectTexture(uint32_t index, qel2::CDX9GraphicsDevice* device)
    {
        (void)index, (void)device;
        return false;
    }
};

// A world task the graphics task keeps (the field, the environment): zone entry hands it the
// message to post once its map change is done.
class CWorldTask : public CStateTask {
public:
    using CStateTask::CStateTask;
    void SetCompletionMessage(const S_TASK_MESSAGE& msg) { m_Completion = msg; }

protected:
    S_TASK_MESSAGE m_Completion;
};

class CGraphicsTask : public CStateTask, public IGraphicsState {
public:
    CGraphicsTask();
    ~CGraphicsTask() override;

    void UpdateState() override;
    int HandleMessage(const S_TASK_MESSAGE& msg) override;
    void OnDestroy() override;

    // 0 on success, else the engine error 1 to 10; what was made stays for Shutdown.
    int Create(const S_GRAPHICS_STARTUP& startup);
    void Shutdown();

    bool HasDevice() const { return m_pDevice != nullptr; }
    bool IsDeviceUsable() const { return m_pDevice && !m_pDevice->IsLost(); }
    qel2::CDX9GraphicsDevice* GetDevice() const { return m_pDevice; }
    qel2::CScene* GetScene() const { return m_pScene; }
    qel2::CEffectSystem* GetEffectSystem() const { return m_pEffectSystem; }
    // An effect object of the effect system from loaded effect data and a texture set (empty:
    // the white texture): pool A, the particle pool, tag 0, and the system camera in user slot 1
    // of every container. Any object out held is let go first; false (out's object null) without
    // effect system or data, or when the object cannot be made.
    bool CreateEffectObject(S_GRAPHICS_EFFECT_OBJECT& out, const CResourceRef& effectData,
                            const CResourceRef& textureSet);
    // The effect system's bucket count and pool sizes, read by Create (tests shrink or grow them).
    void SetEffectSystemParams(const qel2::S_EFFECT_SYSTEM_PARAMS& params) { m_EffectParams = params; }
    bool IsEngineReady() const { return m_nEngineReady != 0; }
    int GetAntialiasLevel() const { return m_nAntialiasLevel; }
    const qel2::S_DX9_PRESENT_DESC& GetPresentDesc() const { return m_Present; }
    const qel2::S_DX9_DEVICE_DESC& GetDeviceDesc() const { return m_DeviceDesc; }
    const D3DGAMMARAMP& GetGammaRamp() const { return m_GammaRamp; }
    // The LOD bias that every loaded texture takes into its sampler settings.
    float GetTextureBias() const { return m_fTextureBias; }
    bool IsResetPending() const { return m_nResetPending != 0; }
    // Render targets of the glare and water passes, of the cloud and shadow passes, and surfaces.
    CRenderTargetCache& GetTargetCache() { return m_TargetCache; }
    CRenderTargetCache& GetAuxTargetCache() { return m_AuxTargetCache; }
    CSurfaceCache& GetSurfaceCache() { return m_SurfaceCache; }
    CSceneContextCache& GetContextCache() { return m_ContextCache; }
    // Binding lent targets for a pass (inside the scene), each bind pushing a set that
    // RestoreRenderTargets pops again. Colour targets with the depth reference's surface, cleared
    // as asked; false without a device or a colour target.
    bool BindRenderTargets(qel2::CDX9Surface* const* colours, const CResourceRef& depthRef, uint32_t count,
                           uint32_t clearFlags, uint32_t colour, float z, uint32_t stencil);
    // The target's texture surface (kept in the record) with the depth reference's surface;
    // false when the texture has no surface or there is no depth surface.
    bool BindRenderTargetTexture(S_RENDER_TARGET& target, const CResourceRef& depthRef, uint32_t count,
                                 uint32_t clearFlags, uint32_t colour, float z, uint32_t stencil);
    // The target's texture surface alone; the device keeps its current depth surface.
    bool BindColourTarget(S_RENDER_TARGET& target, uint32_t count, uint32_t clearFlags, uint32_t colour);
    // The targets bound before the last bind again; 0 without a device.
    int RestoreRenderTargets();
    // The game's shader slots, built at Create after the scene.
    CShaderTable& GetShaderTable() { return m_ShaderTable; }

    // Nonzero when the scene was begun (cleared to black, depth 1, stencil 0).
    int BeginScene();
    void EndScene();
    int Present();
    // False while the GPU has not finished the frame before (the application skips a frame).
    bool IsGpuIdle();
    // The frame waited too long on the GPU: the event query is made again.
    void AbandonGpuWait();
    void DrawBrightnessOverlay(int brightness);
    // After the task tree is drawn: the brightness overlay, then the effect-command task's
    // screen fade and image.
    void DrawFrameOverlays(int brightness);

    bool GetCaps(S_GRAPHICS_CAPS& caps) const;
    bool CheckCaps(qel2::S_DX9_DEVICE_DESC& desc);
    bool CheckMultiSample(int formatIndex, int level) const;
    // The smaller of the asked level (antialias word 1 or 2, else 0) and the best one the
    // format supports.
    int SelectAntialiasLevel(int asked, int formatIndex) const;
    void ApplyGammaOption();
    void SaveGammaRamp();
    void ApplyWindowedOption();
    int RequestDisplayMode(int width, int height, int format);

    // The kept children and their priorities.
    void AttachRenderTasks();
    void SetCameraTask(CTaskNode* cameraTask) { m_apChildren[CHILD_CAMERA] = cameraTask; }
    // The actor task, kept as a child at priority 1004 once the graphics task starts.
    void SetActorTask(CTaskNode* actorTask) { m_apChildren[CHILD_ACTOR] = actorTask; }
    // The effect-command task (4, 5), kept as a child at priority 1005.
    void SetEffectTask(CTaskNode* effectTask, IEffectCommandHost* host = nullptr)
    {
        m_apChildren[CHILD_EFFECT] = effectTask;
        m_pEffectHost = host;
    }
    IEffectCommandHost* GetEffectHost() const { return m_pEffectHost; }
    // The field task (4, 3); the game set-up installs it before the children are attached.
    void SetFieldTask(CWorldTask* fieldTask)
    {
        m_pFieldTask = fieldTask;
        m_apChildren[CHILD_FIELD] = fieldTask;
    }
    CWorldTask* GetFieldTask() const { return m_pFieldTask; }
    void SetHooks(const S_GRAPHICS_HOOKS& hooks) { m_Hooks = hooks; }
    void SetCompletionMessage(const S_TASK_MESSAGE& msg) { m_ZoneReadyMessage = msg; }
    // Root command 2: the mode words (the camera slots the zone entry hands out) of the
    // effect-command and scene render tasks become 0.
    void ResetModeWords();
    // Data sub-command 3: the flag words of the environment and scene render tasks become 1.
    void SetWorldFlagWords();

    // The zone table record of a zone (the last one with its 16-bit id); false without a table.
    bool FindZoneRecord(uint32_t zone, S_ZONE_RECORD& out) const;
    // The manager the zone table is loaded through (the program's one by default).
    void SetResourceManager(CResourceManager* manager) { m_pResources = manager; }
    // The manager set above, or the program's one.
    CResourceManager& GetResourceManager() const;
    // Stops a zone entry in progress and lets the zone table go.
    void ReleaseZone();
    // True once a zone entry has stopped for good: the zone table could not be read or the
    // field refused to start, so its completion message will never come. The next entry clears it.
    bool HasZoneEntryFailed() const { return m_bZoneEntryFailed; }

    // What lies under a screen point among the categories whose mask bits are set (kind 5 when
    // nothing); the game's testers answer through the picking services.
    void PickAtScreenPoint(int32_t x, int32_t y, S_PICK_RESULT& out, uint32_t mask);
    void SetScreenPicking(IScreenPicking* picking) { m_pPicking = picking; }

    bool GetBackBufferSize(uint32_t& width, uint32_t& height) const override;
    // The size the back buffer will have once a pending mode change has run (the current size
    // when none is pending): a mode chosen and taken back before the next step compares with it.
    bool GetNextBackBufferSize(uint32_t& width, uint32_t& height) const;
    float GetWaterLevel() const override { return m_Shading.fWaterLevel; }
    // The scene's lights, fog and colour terms (start-up values until the environment task
    // writes them).
    S_ENVIRONMENT_SHADING& GetShading() { return m_Shading; }
    // Whether the environment task (4, 2) is attached and drawn.
    bool IsEnvironmentVisible() const;

    // Direct3D calls that tests replace to fake what the hardware reports.
    struct S_D3D_HOOKS {
        HRESULT (*pfnGetDeviceCaps)(IDirect3D9* d3d, UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) = nullptr;
        HRESULT (*pfnCheckMultiSample)(IDirect3D9* d3d, D3DFORMAT format, BOOL windowed, D3DMULTISAMPLE_TYPE type) = nullptr;
    };
    void SetD3DHooks(const S_D3D_HOOKS& hooks) { m_D3DHooks = hooks; }
    // The Direct3D object the next Create uses (made there when none is set; the task takes the
    // reference and releases it at shutdown); returns the one held before. Tests hand in a
    // wrapper that records what the device receives.
    IDirect3D9* ExchangeDirect3D(IDirect3D9* d3d)
    {
        IDirect3D9* previous = m_DeviceDesc.pD3D;
        m_DeviceDesc.pD3D = d3d;
        return previous;
    }

private:
    enum { CHILD_FIELD, CHILD_CAMERA, CHILD_ENVIRONMENT, CHILD_ACTOR, CHILD_EFFECT, CHILD_SCENE, CHILD_COUNT };

    class CResolver : public qel2::IDX9DeviceLostResolver {
    public:
        explicit CResolver(CGraphicsTask& task) : m_Task(task) {}
        void OnLost(qel2::CDX9GraphicsDevice* device) override;
        void OnReset(qel2::CDX9GraphicsDevice* device) override;

    private:
        CGraphicsTask& m_Task;
    };

    bool CreateEventQuery();
    void ReleaseEventQuery();
    int SendToChild(int child, int kind);
    int SendToChild(int child, const S_TASK_MESSAGE& msg);
    int OnCommand(const S_TASK_MESSAGE& msg);
    int OnStateEntered(const S_TASK_MESSAGE& msg);
    int RequestZoneTable(uint32_t zone, int32_t slot);
    int OnZoneTableLoaded(uint32_t zone, int32_t slot);
    int LoadZoneEnvironment(uint32_t zone, int32_t slot);
    int FinishZoneEntry(uint32_t zone, int32_t slot);
    void DeleteZoneRequest();
    friend class CZoneTableRequest;
    HRESULT QueryDeviceCaps(IDirect3D9* d3d, UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) const;

    qel2::CDX9GraphicsDevice* m_pDevice = nullptr;
    qel2::CDX9System* m_pSystem = nullptr;
    qel2::CScene* m_pScene = nullptr;
    qel2::CEffectSystem* m_pEffectSystem = nullptr;
    qel2::S_EFFECT_SYSTEM_PARAMS m_EffectParams = {1024, 8u * 1048576u, 2u * 1048576u, 8u * 1048576u};
    int32_t m_nEngineReady = 0;
    S_TASK_MESSAGE m_ZoneReadyMessage;
    IDirect3DQuery9* m_pEventQuery = nullptr;
    int32_t m_nQueryIssued = 0;
    int32_t m_nAntialiasLevel = 0;
    qel2::S_DX9_PRESENT_DESC m_Present = {640, 480, 2, 0, 5, 1, 9, 0, 640, 480, 0};
    qel2::S_DX9_DEVICE_DESC m_DeviceDesc;
    int32_t m_nSavedFullScreen = 0;
    int32_t m_nSavedHeight = 0;
    int32_t m_nSavedWidth = 0;
    int32_t m_nSavedFormat = 0x7fffffff;
    int32_t m_nResetPending = 0;
    CResolver m_Resolver;
    S_ENVIRONMENT_SHADING m_Shading;
    float m_fTextureBias = -1.5f;
    D3DGAMMARAMP m_SavedGammaRamp;
    D3DGAMMARAMP m_GammaRamp;
    CTaskNode* m_apChildren[CHILD_COUNT] = {};
    S_GRAPHICS_HOOKS m_Hooks;
    S_D3D_HOOKS m_D3DHooks;
    void* m_pEngineHeap = nullptr;
    CResourceRef m_ZoneTable;
    bool m_bZoneEntryFailed = false;
    CRenderTargetCache m_TargetCache;
    CRenderTargetCache m_AuxTargetCache;
    CSurfaceCache m_SurfaceCache;
    CSceneContextCache m_ContextCache;
    CShaderTable m_ShaderTable;
    CZoneTableRequest* m_pZoneRequest = nullptr;
    CResourceManager* m_pResources = nullptr;
    CWorldTask* m_pFieldTask = nullptr;
    IScreenPicking* m_pPicking = nullptr;
    IEffectCommandHost* m_pEffectHost = nullptr;
};

extern CGraphicsTask g_GraphicsTask;

// Switch on the world tasks; false when the task does not take the message.
bool ActivateEnvironmentTask();
bool ActivateActorTask();
bool ActivateFieldTask();
