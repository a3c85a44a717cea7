#pragma once
// The actor module's host in the running program: the graphics task's device, scene, context
// cache and shader table, the slot cameras of the field host's lookup, a queue view of its own
// for the actor passes' shader slots, the actor task's models, and the slot camera's target
// through a hook the game set-up installs.
#include <cstdint>
#include <vector>

#include "Client/Actor/Drawing/ActorRenderModule.h"
#include "Client/Render/Field/DeviceStateSink.h"
#include "Client/Render/Passes/SceneQueueView.h"

// Makes a camera slot (0..6) frame an actor; installed by the game set-up.
using PFN_SLOT_TARGET = void (*)(int32_t slot, int32_t actorId);
void SetActorSlotTargetHook(PFN_SLOT_TARGET hook);

class CGameActorDrawHost : public IActorDrawHost {
public:
    CGameActorDrawHost() = default;
    ~CGameActorDrawHost() override = default;
    CGameActorDrawHost(const CGameActorDrawHost&) = delete;
    CGameActorDrawHost& operator=(const CGameActorDrawHost&) = delete;

    bool HasDevice() override;
    qel2::CCamera* GetCamera(int32_t slot) override;
    bool InitQueue(CRenderQueue& queue, int32_t buckets, int32_t entries, int32_t items) override;
    bool AcquireSceneContext() override;
    void ReleaseSceneContext() override;
    bool HasSceneContext() override;
    bool BeginView(const qel2::CCamera& camera) override;
    void EndView() override;
    IMapStateSink& GetStates() override { return m_States; }
    void DrawRange(CRenderQueue& queue, bool alpha) override;
    void RestoreDefaultStates() override;
    void ResetDepthBias() override;
    qel2::CShader* GetTableShader(int32_t slot) override;
    void SetViewShader(int32_t viewSlot, qel2::CShader* shader) override;
    void SetSkinRowMode(int32_t mode) override;
    void SetLightOverride(bool on) override;
    void SubmitEffectModels(int32_t pass, CRenderQueue& queue) override;
    void SelectShadowVariant(bool withShadow) override;
    bool WantsShadowVariant() override;
    const std::vector<CActorModel*>& GetVisibleModels() override;
    CActorModel* FindModel(int32_t actorId) override;
    void SetSlotTarget(int32_t slot, int32_t actorId) override;
    void ApplyModelLightPreset(CActorModel& model) override;

private:
    static constexpr int32_t kSceneContextKey = 1024;
    static constexpr int kViewSlots = 22;

    CDeviceStateSink m_States;
    CSceneQueueView m_View{kSceneContextKey, kViewSlots};
};

// The one host the game's actor modules draw through.
CGameActorDrawHost& GetGameActorDrawHost();
// The game's actor module of a variant, made against the game's host and not yet initialised
// (Init); null when out of memory. The game set-up hands it to the render-module factory.
CRenderModule* CreateGameActorModule(EActorModuleVariant variant);
