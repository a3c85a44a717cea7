#pragma once
// Effect models: the small animated models some effects carry (the body of a flying
// projectile). They are not actors: the effect code places each by a position and a direction,
// the registry orients and poses them once a frame from one 2 MB frame arena and hands them to
// the actor renderer's passes beside the actor models.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Client/Actor/Drawing/RenderScratch.h"
#include "Client/Actor/Models/SceneModel.h"

class CEffectModel : public CSceneModel {
public:
    static constexpr int32_t kModelKind = 8;

    CEffectModel();
    ~CEffectModel() override;

    // Written by the effect code; the registry's next frame step applies them.
    S_VECTOR4 m_vDirection = {0.0f, 0.0f, 1.0f, 0.0f};
    int32_t m_anReserved[2] = {0, 0};
    // The middle of the model's x extent: the model is centred on it along its own x axis.
    float m_fCentreX = 0.0f;
    // The registry's key of the model, by which effects follow it; never 0.
    int32_t m_nKey = 0;
};

class CEffectModelRegistry {
public:
    static constexpr uint32_t kArenaBytes = 0x200000;
    static constexpr uint32_t kLightSet = 2048;

    CEffectModelRegistry();
    ~CEffectModelRegistry();
    CEffectModelRegistry(const CEffectModelRegistry&) = delete;
    CEffectModelRegistry& operator=(const CEffectModelRegistry&) = delete;

    // Takes the frame arena (false when that fails) and empties the set.
    bool Init();
    // Deletes every registered model, empties the set and frees the arena.
    void Shutdown();
    bool IsReady() const { return m_pArena != nullptr; }

    // A new model of a model file and a texture file, registered; null when it cannot be made.
    CEffectModel* Create(int32_t modelId, int32_t textureId);
    // Unregisters the model (when it is registered), releases its resources and deletes it;
    // null does nothing (0).
    int Destroy(CEffectModel* model);

    // Per frame: every model takes the scene context of its light holder, its node matrices
    // from the arena (emptied first) and its world transform from its position and direction.
    void UpdateAll();
    // Every registered model submits itself for an actor pass into the queue.
    void SubmitAll(int32_t pass, CRenderQueue& queue);

    // The model of a key, or null.
    CEffectModel* Find(int32_t key) const;
    size_t GetCount() const { return m_Models.size(); }

    // The world transform of a model centred at x = centreX along its own x axis, turned so that
    // its x axis runs along the direction, and placed at the position (row vectors): a local
    // point p goes to p x P x R x M.
    static S_MATRIX44 OrientationMatrix(const S_VECTOR4& position, const S_VECTOR4& direction, float centreX);

private:
    std::set<CEffectModel*> m_Models;
    std::map<int32_t, CEffectModel*> m_Keys;
    std::unique_ptr<uint8_t[]> m_pArena;
    S_RENDER_SCRATCH m_Arena;
    int32_t m_nNextKey = 1;
};

// The one registry of the program.
extern CEffectModelRegistry g_EffectModelRegistry;

// The world matrix of something at a position that points along a direction (an effect that
// flies without a body): x = up x direction normalised, or (1, 0, 0) when that is exactly zero;
// y = direction x x normalised; rows x, y, direction (as given) and the position (w = 1), after
// the effect models' fixed turn.
S_MATRIX44 MatrixFromDirectionUp(const S_VECTOR4& position, const S_VECTOR4& direction);

// The registry's operations by the names the effect code uses.
CEffectModel* CreateEffectModel(int32_t modelId, int32_t textureId);
int DestroyEffectModel(CEffectModel* model);
