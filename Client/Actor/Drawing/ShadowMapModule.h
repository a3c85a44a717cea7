#pragma once
// The shadow-map module (shadow mode 1): once a frame it picks the shadow casters around the
// view, lets the game shadow mapper fit the light's view to them, and draws them with the
// shadow-caster shader into a 1024 x 1024 map lent by the render-target caches. The receiving
// shaders then look the map up through the mapper, which the module registers with the scene.
#include <cstdint>
#include <vector>

#include "Client/3D_Engine/Shaders/ShadowMapper.h"
#include "Client/Data/Resources/ResourceRef.h"
#include "Client/Render/Passes/RenderModules.h"
#include "Client/Render/Passes/RenderQueue.h"
#include "Client/Render/Passes/RenderTargetCache.h"

class CActorModel;
class CFieldBoxTable;
class CGameShadowMapper;
class IFieldModel;
class IFieldScene;
class CQueueDrawView;

namespace qel2 {
class CShader;
} // namespace qel2

// The casters are taken from a cube of this half size around the view.
constexpr float kShadowVolumeHalf = 1750.0f;
constexpr float kShadowVolumeStraightDown = 3500.0f;
constexpr int32_t kShadowMapSide = 1024;
constexpr int32_t kShadowQueueBuckets = 1024;
constexpr int32_t kShadowQueueEntries = 8192;
constexpr int32_t kShadowQueueItems = 10000;
// The view's pass slot the shadow caster is bound to ("SHADOW").
constexpr int32_t kShadowViewSlot = 6;

// The box the casters are taken from, for a camera at eye looking at target. playerY is the
// local player's model height, or null without a player model.
void ComputeShadowVolume(const S_VECTOR4& eye, const S_VECTOR4& target, const float* playerY, S_VECTOR4& min,
                         S_VECTOR4& max);
// The world-space box of a caster record (through its matrix when it has one).
void WorldBoxOf(const qel2::S_SHADOW_BOX& box, S_VECTOR4& min, S_VECTOR4& max);
// True when two world boxes overlap (touching counts).
bool ShadowBoxesOverlap(const S_VECTOR4& aMin, const S_VECTOR4& aMax, const S_VECTOR4& bMin, const S_VECTOR4& bMax);
// The box a character casts from: its bounds through its world matrix; a model without body
// metrics (an empty box) takes the box of its node positions, grown by kCasterBoneMargin.
constexpr float kCasterBoneMargin = 30.0f;
qel2::S_SHADOW_BOX CasterBoxOf(CActorModel& model);
// Actor ids that never cast a shadow (4096..4145 and 16384).
bool IsShadowlessActorId(int32_t id);

// A map object's box is taken as flat (no caster) when its height is within this of zero.
constexpr float kFlatCasterHeight = 0.0011920929f;
// Queues the parts of a placed object's model that cast shadows (material kinds 0-5 and 18-23)
// while the budget of primitive groups lasts, each part only when its groups fit what is left;
// the budget shrinks by what was queued. False (nothing queued) for a flat box.
bool SubmitModelToShadow(IFieldModel& model, CRenderQueue& queue, int32_t bucket, int32_t itemKind, int32_t& budget);

class CShadowMapModule : public CShadowModule {
public:
    CShadowMapModule();
    ~CShadowMapModule() override;
    CShadowMapModule(const CShadowMapModule&) = delete;
    CShadowMapModule& operator=(const CShadowMapModule&) = delete;

    // The queue, the caster shader and the mapper (its parameters 1.0 and 0.003, "sbias" w 0.5),
    // the mapper registered with the scene and the receivers' depth fade 0..3500; false without
    // a queue or a mapper.
    bool Init() override;
    // The caster pass: false only without the slot camera or the caster shader.
    bool Draw(int32_t cameraSlot, CActorRenderModule* actors, CFieldRenderModule* field) override;
    void Release() override;
    // White at depth 0.99 over every texel inside the one-texel border that no caster covered,
    // drawn through the effects' default texture.
    void FillEmptyTexels(int32_t cameraSlot) override;
    // Borrows the map for this frame: an A8R8G8B8 colour map with a D24S8 depth surface; false
    // (nothing held) when either cannot be had.
    bool CreateTarget() override;
    // The mapper drops the map and both go back to their caches.
    void ReleaseTarget() override;
    void SetMapperBias(float value) override;

    // This frame's caster counts (tests and benches).
    uint32_t GetActorCasterCount() const { return m_nActorCasters; }
    // Placed objects of the field's blocks and models of its object map in the volume.
    uint32_t GetObjectCasterCount() const { return m_nObjectCasters; }
    uint32_t GetModelCasterCount() const { return m_nModelCasters; }
    uint32_t GetSubmittedCasterCount() const { return m_nSubmitted; }
    const S_VECTOR4& GetVolumeMin() const { return m_Volume.vMin; }
    const S_VECTOR4& GetVolumeMax() const { return m_Volume.vMax; }
    bool IsTargetReady() const { return m_bTargetReady; }
    const S_RENDER_TARGET& GetTarget() const { return m_Target; }
    CShadowQueue& GetQueue() { return m_Queue; }

private:
    struct S_OBJECT_CASTER {
        IFieldModel* pModel;
        qel2::S_SHADOW_BOX box;
    };
    bool DrawQueueIntoMap(const qel2::CCamera& camera);
    // The field's placed objects (the culled blocks' objects, then the object map) whose boxes
    // reach into the volume, each written into the next record of its box table while the
    // table has room; a flat box clears its record and casts nothing.
    void CollectObjectCasters(IFieldScene& scene, CFieldRenderModule& field);
    void AddObjectCaster(IFieldModel& model, CFieldBoxTable& table, uint32_t& next,
                         std::vector<S_OBJECT_CASTER>& casters);
    // Submits the casters that pass the mapper's bounds test while the budget lasts.
    void SubmitObjectCasters(const std::vector<S_OBJECT_CASTER>& casters, int32_t& budget, bool open);

    CShadowQueue m_Queue;
    bool m_bQueueReady = false;
    qel2::CShader* m_pShader = nullptr;
    CGameShadowMapper* m_pMapper = nullptr;
    S_RENDER_TARGET m_Target;
    CResourceRef m_Depth;
    bool m_bTargetReady = false;
    qel2::S_SHADOW_BOX m_Volume = {};
    CResourceRef m_Context;
    CQueueDrawView* m_pView = nullptr;
    std::vector<S_OBJECT_CASTER> m_ObjectCasters;
    std::vector<S_OBJECT_CASTER> m_ModelCasters;
    uint32_t m_nActorCasters = 0;
    uint32_t m_nObjectCasters = 0;
    uint32_t m_nModelCasters = 0;
    uint32_t m_nSubmitted = 0;
};

// The game's shadow-map module, made and not yet initialised (Init); null when out of memory.
// The game set-up hands it to the render-module factory.
CRenderModule* CreateGameShadowMapModule();
