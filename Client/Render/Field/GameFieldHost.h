#pragma once
// The field module's host in the running program: the slot cameras of the camera task (through
// a lookup the game set-up installs), the graphics task's device, scene and context cache, the
// installed field, and the queues the map-object renderer fills.
#include <cstdint>
#include <memory>

#include "Client/Data/Resources/ResourceRef.h"
#include "Client/Render/Field/DeviceStateSink.h"
#include "Client/Render/Field/FieldRenderModule.h"
#include "Client/Render/Passes/SceneQueueView.h"

namespace qel2 {
class CDX9VertexDeclaration;
class CShader;
} // namespace qel2
class CQueueDrawView;

// The camera of a slot 0..6 (null when there is none); installed by the game set-up.
using PFN_FIELD_CAMERA = qel2::CCamera* (*)(int32_t slot);
void SetFieldCameraLookup(PFN_FIELD_CAMERA lookup);
// Selects the terrain layer shader's parameter-set-5 entry of a terrain pass: the first for pass
// 1, the second for pass 9; a file without that entry keeps its selection.
void SelectLayerParamSet(qel2::CShader& shader, int32_t pass);

class CGameFieldHost : public IFieldDrawHost {
public:
    CGameFieldHost() = default;
    ~CGameFieldHost() override;

    qel2::CCamera* GetCamera(int32_t slot) override;
    IMapStateSink& GetStates() override { return m_States; }
    IFieldScene& GetScene() override;
    void ReleaseWaterTextures() override;

    // Map-object renderer.
    std::unique_ptr<IMapQueue> CreateQueue(int32_t index, int32_t buckets, int32_t entries, int32_t items) override;
    bool AcquireSceneContext() override;
    void ReleaseSceneContext() override;
    bool BeginView(const qel2::CCamera& camera) override;
    void EndView() override;
    void RestoreDefaultStates() override;
    qel2::CShader* GetTableShader(int32_t slot) override;
    void SetViewShader(int32_t viewSlot, qel2::CShader* shader) override;
    qel2::CShader* GetViewShader(int32_t viewSlot) override;
    void SetSceneryTransforms(const qel2::CCamera& camera) override;
    void AdvanceShaderTime(float step) override;
    void AdvanceWaterClocks(float step) override;
    void BindWaterTargets(qel2::CShader* cwater, qel2::CShader* swater) override;
    void UpdateSoundEffectPoint(S_SOUND_EFFECT_POINT& point) override;

    // Terrain layer renderer.
    bool CreateTerrainResources() override;
    void ReleaseTerrainResources() override;
    uint32_t BeginLayerShader(int32_t tableSlot, int32_t pass, const qel2::CCamera& camera) override;
    void BeginLayerPass(uint32_t index) override;
    void EndLayerPass() override;
    void RestoreLayerEntry() override;
    void EndLayerShader() override;
    void BindTerrainStream(const S_TERRAIN_STREAM& stream) override;
    void DrawTerrainLayer(const S_TERRAIN_LAYER& layer, const S_MATRIX44& textureMatrix) override;

    // The view the map-object queues draw into (made for the current device and scene).
    CQueueDrawView* GetQueueView();

private:
    static constexpr int32_t kSceneContextKey = 1024;
    static constexpr int kViewSlots = 17;
    CDeviceStateSink m_States;
    CSceneQueueView m_View{kSceneContextKey, kViewSlots};
    CResourceRef m_TerrainContext = {};
    qel2::CDX9VertexDeclaration* m_pTerrainDeclaration = nullptr;
    int32_t m_nTerrainUsers = 0;
    qel2::CShader* m_pLayerShader = nullptr;
    qel2::CDX9IndexStream* m_pStreamIndices = nullptr; // the bound stream's own indices
};

// The one host the game's field modules draw through.
CGameFieldHost& GetGameFieldHost();
