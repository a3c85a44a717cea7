#pragma once
// The map-object renderer of the field module: culls the field's placed objects against the
// slot camera, fades them by distance, sorts their parts into eleven queues by material kind and
// draws the queues in three sweeps (opaque, translucent, faded), the decal queues with a pushed
// depth range; a twelfth queue draws the far scenery. A queue that runs out of entries in the
// middle of a pass is drawn at once and the queues start again. Split by aspect:
// MapObjectRenderer.cpp (set-up, shaders, time, queues) and MapObjectRenderer_Submit.cpp (the
// passes and the per-object and per-part submission).
#include <cstdint>
#include <memory>
#include <vector>

#include "Client/Data/FieldScene.h"
#include "Client/Render/Field/MapObjectQueues.h"

namespace qel2 {
class CCamera;
class CShader;
} // namespace qel2
class CViewFrustum;

// The three variants of the field module.
enum EFieldVariant : int32_t {
    FIELD_VARIANT_SM2 = 0,   // vertex and pixel shader level 3
    FIELD_VARIANT_FIXED = 1, // fixed function
    FIELD_VARIANT_SM3 = 2,   // level 5 with high quality
};

// Passes (modes) of the map-object renderer.
enum EMapRenderMode : int32_t {
    MAP_MODE_WORLD = 1,
    MAP_MODE_WORLD_2 = 2,
    MAP_MODE_DEFERRED = 3,
    MAP_MODE_SCENERY = 5,
    MAP_MODE_SCENERY_DEPTH = 6,
    MAP_MODE_WATER = 7,
};

// View shader slots of the scene's render-pass list that the field passes bind.
enum EMapViewSlot : int32_t {
    VIEW_SLOT_STD = 0,
    VIEW_SLOT_STD_T0 = 5,
    VIEW_SLOT_SCENERY = 12,
    VIEW_SLOT_CWATER = 13,
    VIEW_SLOT_SWATER = 14,
    VIEW_SLOT_TRUNK = 15,
    VIEW_SLOT_LEAF = 16,
};

// Distances and switches of the graphics options that steer the per-object submission.
struct S_MAP_RENDER_SETTINGS {
    bool bDistanceFade = true;
    bool bSecondShader = true;
    float fSecondShaderDistance = 10000.0f;
    bool bAnimatedParts = true;
    float fAnimatedPartDistance = 10000.0f;
};

// What the map-object renderer needs around it: the slot cameras, the shader table, the view,
// the device states and the queues. The field module's host gives the game's; tests give
// recording fixtures.
class IMapRenderHost {
public:
    virtual ~IMapRenderHost() = default;
    // The camera of a slot 0..6, null when there is none.
    virtual qel2::CCamera* GetCamera(int32_t slot) = 0;
    // A new queue for index 0..11 sized (buckets, entries, items); null when it cannot be made.
    virtual std::unique_ptr<IMapQueue> CreateQueue(int32_t index, int32_t buckets, int32_t entries, int32_t items) = 0;
    // The scene context the queues are drawn with (acquired at Init, released at Release).
    virtual bool AcquireSceneContext() = 0;
    virtual void ReleaseSceneContext() = 0;
    // Begins the view with the camera and the scene context; false without them.
    virtual bool BeginView(const qel2::CCamera& camera) = 0;
    virtual void EndView() = 0;
    virtual IMapStateSink& GetStates() = 0;
    virtual void RestoreDefaultStates() = 0;
    // Shader of a shader-table slot, null when missing.
    virtual qel2::CShader* GetTableShader(int32_t slot) = 0;
    // Puts a shader into a view shader slot; the shader in a view slot, null when empty.
    virtual void SetViewShader(int32_t viewSlot, qel2::CShader* shader) = 0;
    virtual qel2::CShader* GetViewShader(int32_t viewSlot) = 0;
    // The far-scenery shader's world (x and z scaled by 20), view and projection.
    virtual void SetSceneryTransforms(const qel2::CCamera& camera) = 0;
    // Mode 7: the two water shaders get the water module's targets for this frame (nothing
    // without a water module).
    virtual void BindWaterTargets(qel2::CShader* cwater, qel2::CShader* swater)
    {
        (void)cwater, (void)swater;
    }
    // Advance the engine shader time (mode 1) and the water shaders' clocks (mode 7).
    virtual void AdvanceShaderTime(float step) = 0;
    virtual void AdvanceWaterClocks(float step) = 0;
    // The per-frame update of a sound-and-effect point.
    virtual void UpdateSoundEffectPoint(S_SOUND_EFFECT_POINT& point) = 0;
};

class CMapObjectRenderer {
public:
    CMapObjectRenderer(EFieldVariant variant, IMapRenderHost& host);
    virtual ~CMapObjectRenderer();
    CMapObjectRenderer(const CMapObjectRenderer&) = delete;
    CMapObjectRenderer& operator=(const CMapObjectRenderer&) = delete;

    // Binds the current mode's world shaders into the view; false when a required one is missing.
    virtual bool BindPassShaders();
    // Advances the current mode's clocks by seconds clamped to 1/120 .. 0.05.
    virtual void UpdateTime(float seconds);
    virtual void Release();
    // Mode 1, the scene context and the twelve queues; false when any is missing.
    virtual bool Init();
    // One pass of the field in the given mode; true on success.
    virtual bool Draw(int32_t mode, IFieldScene& scene, int32_t cameraSlot, bool update, float frameSeconds);

    // Starts every queue for a frame (allowance 2500 in modes 1-3, 20 in mode 7).
    bool BeginMapQueues();
    // Ends and draws every queue in the three sweeps.
    bool FlushMapQueues(int32_t cameraSlot);
    // Draws one ended queue with the camera; nothing for an empty queue.
    bool DrawMapQueue(int index, const qel2::CCamera& camera);
    // Pushes a part into a queue, drawing and restarting the queues first when it has no room.
    bool SubmitToMapQueue(int queue, S_FIELD_MODEL_PART& part, uint32_t bucket, int32_t itemKind);
    // Submits a part through the submit table; parts of a kind outside 0..44 are skipped.
    bool SubmitByKind(int32_t kind, S_FIELD_MODEL_PART& part, uint32_t bucket);
    bool SubmitMapObjectParts(IFieldModel& model, bool split, bool secondShader);
    bool SubmitMapObject(IFieldModel& model, float seconds, const qel2::CCamera& camera, const CViewFrustum& frustum,
                         bool update);

    S_MAP_RENDER_SETTINGS& Settings() { return m_Settings; }
    int32_t GetMode() const { return m_nMode; }
    EFieldVariant GetVariant() const { return m_nVariant; }
    IMapQueue* GetQueue(int index) { return index >= 0 && index < kMapQueueSlots ? m_apQueues[index].get() : nullptr; }
    // Parts not drawn because their material kind lies outside 0..44.
    uint32_t GetSkippedKinds() const { return m_nSkippedKinds; }
    uint32_t GetDeferredCount() const { return static_cast<uint32_t>(m_Deferred.size()); }
    uint32_t GetFadedCount() const { return static_cast<uint32_t>(m_Faded.size()); }
    uint32_t GetSpecialCount() const { return static_cast<uint32_t>(m_Special.size()); }

private:
    struct S_DEFERRED_PART {
        S_FIELD_MODEL_PART* pPart;
        int32_t nKind;
        uint32_t nBucket;
    };

    bool DrawFarScenery(IFieldScene& scene, int32_t cameraSlot);
    bool SubmitObjectsOfMode(IFieldScene& scene, int32_t cameraSlot, float frameSeconds, bool update);
    bool DrawQueueDepthPushed(int index, const qel2::CCamera& camera, float push);
    uint32_t BucketOf(const IFieldModel& model) const;

    EFieldVariant m_nVariant;
    IMapRenderHost& m_Host;
    S_MAP_RENDER_SETTINGS m_Settings;
    int32_t m_nMode = MAP_MODE_WORLD;
    int32_t m_nCameraSlot = 7;
    float m_fFar = 40000.0f;
    uint8_t m_nSkip = 0;
    bool m_bHasContext = false;
    uint32_t m_nSkippedKinds = 0;
    std::unique_ptr<IMapQueue> m_apQueues[kMapQueueSlots];
    std::vector<S_DEFERRED_PART> m_Deferred;
    std::vector<IFieldModel*> m_Faded;
    std::vector<IFieldModel*> m_Special;
};
