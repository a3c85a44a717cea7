#pragma once
// The actor render module (render module type 2): once a frame it collects the actor task's
// visible models (at most 1024, none that has faded out), and in the later world passes every
// collected model submits its parts into one of six render queues, which is drawn with its
// pass's render states and the camera of the current slot. It also draws one actor into a
// camera slot (the character preview). Everything around it (device, view, shader table, slot
// cameras, the actor task) is reached through a draw host; the game's host is
// GameActorDrawHost.h.
#include <cstdint>
#include <vector>

#include "Client/Render/Field/MapObjectQueues.h"
#include "Client/Render/Passes/RenderModules.h"
#include "Client/Render/Passes/RenderQueue.h"

namespace qel2 {
class CCamera;
class CShader;
} // namespace qel2
class CActorModel;

constexpr int kActorQueueCount = 6;
constexpr int32_t kMaxCollectedActors = 1024;

// One collected model and its distance to the camera.
struct S_COLLECTED_ACTOR {
    CActorModel* pModel;
    float fDistance;
};

class IActorDrawHost {
public:
    virtual ~IActorDrawHost() = default;
    // The device and the scene exist.
    virtual bool HasDevice() = 0;
    // The camera of a slot 0..6, null when there is none.
    virtual qel2::CCamera* GetCamera(int32_t slot) = 0;
    // Makes a queue ready with the given sizes; false when it cannot.
    virtual bool InitQueue(CRenderQueue& queue, int32_t buckets, int32_t entries, int32_t items) = 0;
    // The scene context the queues are drawn with (acquired at Init, released at Release).
    virtual bool AcquireSceneContext() = 0;
    virtual void ReleaseSceneContext() = 0;
    virtual bool HasSceneContext() = 0;
    // Begins the view with the camera and the scene context; false without them.
    virtual bool BeginView(const qel2::CCamera& camera) = 0;
    virtual void EndView() = 0;
    virtual IMapStateSink& GetStates() = 0;
    // Draws the opaque or the alpha range of an ended queue into the view.
    virtual void DrawRange(CRenderQueue& queue, bool alpha) = 0;
    virtual void RestoreDefaultStates() = 0;
    virtual void ResetDepthBias() = 0;
    // Shader of a shader-table slot (null when missing), and the view's pass shader slots.
    virtual qel2::CShader* GetTableShader(int32_t slot) = 0;
    virtual void SetViewShader(int32_t viewSlot, qel2::CShader* shader) = 0;
    // Which shader rows receive a part's skin colours (0 shader rows, 1 fixed-function rows).
    virtual void SetSkinRowMode(int32_t mode) = 0;
    // While on, the model parts take their light records from the scene context.
    virtual void SetLightOverride(bool on) = 0;
    // The camera-facing effect models submit themselves for a pass.
    virtual void SubmitEffectModels(int32_t pass, CRenderQueue& queue) = 0;
    // The shader table's shadow variants: switched off for the preview and back after it.
    virtual void SelectShadowVariant(bool withShadow) = 0;
    virtual bool WantsShadowVariant() = 0;
    // The actor task's visible models in its order, and a model by actor id (null when none).
    virtual const std::vector<CActorModel*>& GetVisibleModels() = 0;
    virtual CActorModel* FindModel(int32_t actorId) = 0;
    // The slot's camera takes the actor as its target.
    virtual void SetSlotTarget(int32_t slot, int32_t actorId) = 0;
    // Fills the model's own scene context by the light preset of its key from this frame's
    // shading, before the model is drawn.
    virtual void ApplyModelLightPreset(CActorModel& model) = 0;
};

class CGameActorRenderModule : public CActorRenderModule {
public:
    CGameActorRenderModule(EActorModuleVariant variant, IActorDrawHost& host) : m_nVariant(variant), m_Host(host) {}
    ~CGameActorRenderModule() override;
    CGameActorRenderModule(const CGameActorRenderModule&) = delete;
    CGameActorRenderModule& operator=(const CGameActorRenderModule&) = delete;

    // Binds the shaders of a pass into the view; false when one the pass needs is missing.
    // Passes other than 1, 2, 3, 4 and 8 bind nothing and succeed.
    bool BindActorShaders(int32_t pass);
    // Sets up the six queues and acquires the scene context; true when all of it is there.
    bool Init() override;
    void Release() override;
    void DrawPass(int32_t pass, int32_t cameraSlot) override { Draw(pass, cameraSlot); }
    // One pass: 0 collects, 1, 3, 4 and 8 draw their queue (0, 3, 4, 2), others draw nothing.
    // False when the pass's shaders or the scene context are missing.
    bool Draw(int32_t pass, int32_t cameraSlot);
    // Draws one actor with queue 1 into the camera of slot 0..6; 1 when drawn.
    int DrawActorInSlot(int32_t actorId, int32_t cameraSlot) override;

    EActorModuleVariant GetVariant() const { return m_nVariant; }
    CRenderQueue* GetQueue(int index) { return index >= 0 && index < kActorQueueCount ? &m_aQueues[index] : nullptr; }
    // This frame's collected models (the shadow pass reads them too).
    const S_COLLECTED_ACTOR* GetCollected() const { return m_Collected.data(); }
    int32_t GetCollectedCount() const { return static_cast<int32_t>(m_Collected.size()); }
    int32_t GetAlphaReference() const { return m_nAlphaReference; }
    // Models that did not fit an empty queue and were left out of a pass.
    uint32_t GetSkippedCount() const { return m_nSkipped; }

private:
    void Collect();
    // Passes 1 and 8 (queue 0 or 2) and pass 4 (queue 4): every collected model into one queue,
    // drawn and restarted whenever a model does not fit what is left of it.
    void DrawCollected(int32_t pass, int queueIndex, int32_t cameraSlot, bool lastToFirst, bool lightOverride);
    // Pass 3: each fading model alone, with its own alpha reference.
    void DrawFading(int32_t cameraSlot);
    // Ends the queue and draws it with the slot camera.
    void FlushQueue(int queueIndex, int32_t cameraSlot, bool lightOverride);
    void DrawQueueStates(int queueIndex);
    bool BindGroup(int32_t firstViewSlot, int32_t tableSlot);

    EActorModuleVariant m_nVariant;
    IActorDrawHost& m_Host;
    CRenderQueue m_aQueues[kActorQueueCount];
    std::vector<S_COLLECTED_ACTOR> m_Collected;
    int32_t m_nAlphaReference = 0;
    uint32_t m_nSkipped = 0;
    bool m_bHasContext = false;
};
