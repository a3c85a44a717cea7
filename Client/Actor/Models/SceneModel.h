#pragma once
// The scene model: one body attachment (the model object) with its own light context, a fade
// towards a target opacity, a glow pulse, bounds and a far flag, and its submission to the
// render queues for the opaque pass (1) and the alpha pass (3).
#include <cstdint>

#include "Client/Actor/Models/DeferredAttachment.h"
#include "Client/Actor/Models/ModelPlacement.h"
#include "Client/Render/Environment/LightPresets.h"

class CRenderQueue;

// Models beyond this distance take their second level of detail.
extern float g_fFarModelDistance;

// Item kind that submits nothing.
constexpr int32_t kSubmitNothing = 0x7FFFFFFF;
// State value of a queued model part: light mode 1, no fog.
constexpr int16_t kModelQueueState = 17;

class CSceneModel : public CModelPlacement {
public:
    CSceneModel();
    ~CSceneModel() override;
    CSceneModel(const CSceneModel&) = delete;
    CSceneModel& operator=(const CSceneModel&) = delete;

    virtual void Update(float dt) { (void)dt; }
    virtual void SetDrawAlpha(float alpha);
    virtual void GetCenterOffset(S_VECTOR4& out) const;
    virtual void UpdateBounds();
    // Queues the body for a bucket and item kind (0 opaque and alpha groups, 1 alpha only)
    // within a budget of render-queue entries (in/out). 0 when the budget is too small (nothing
    // is queued; the caller draws the queue and asks again), 1 otherwise.
    virtual int32_t SubmitParts(CRenderQueue& queue, int32_t bucket, int32_t kind, int32_t& budget);
    virtual int32_t Draw(int32_t pass, int32_t& budget, CRenderQueue& queue);
    virtual bool SetLightContext(uint32_t lightSet);
    virtual void UpdateFarFlag();

    void SetGlowPulse(int32_t on, float period, float phase, float strength);
    float GetGlowValue() const;
    void UpdateFadeAlpha(float dt);
    void UpdateGlowPulse(float dt);
    bool IsSolid() const { return m_fOpacity >= 1.0f && m_fTargetOpacity >= 1.0f; }

    CDeferredAttachment& GetBody() { return m_Body; }
    const CDeferredAttachment& GetBody() const { return m_Body; }
    qel2::CSceneContext* GetLightContext() const;

    CDeferredAttachment m_Body;
    S_LIGHT_HANDLE m_Light;
    S_VECTOR4 m_vGlowColour = {0.0f, 0.0f, 0.0f, 1.0f};
    S_VECTOR4 m_aBounds[2] = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    S_MATRIX44 m_mWorld;
    float m_fOpacity = 0.0f;        // fade alpha
    float m_fTargetOpacity = 1.0f;  // fade alpha target
    float m_fFadeDistance = 300.0f;
    float m_fGlowTimeLeft = 0.0f;
    float m_fGlowPeriod = 2.0f;
    float m_fGlowStrength = 0.0f;
    int32_t m_nGlowOn = 0;
    int32_t m_nVisible = 0;         // in view this frame (set by the actor task)
    int32_t m_nFar = 0;             // beyond the far distance

protected:
    // The body's submission and its cost check, shared with the model with parts.
    int32_t SubmitBody(CRenderQueue& queue, int32_t bucket, int32_t kind, int32_t& budget, int32_t reserve);
    bool CanSubmitBody(int32_t kind) const;
};
