/*
 * Drives one model's fade, glow pulse and light context, and queues its body for drawing. The fade
 * and pulse updates change opacity and remaining glow time, which Draw and GetGlowValue later
 * read. Draw picks the pass, sets the alpha and goes through SubmitParts to SubmitBody, which
 * charges the queue budget; a return of 0 asks the caller to draw the queue and try again.
 */
#include "Client/Actor/Models/SceneModel.h"

#include "Client/3D_Engine/Scene/SceneContext.h"
#include "Client/Actor/Models/ActorModelMath.h"
#include "Client/Render/GraphicsTask.h"
#include "Client/Render/Passes/RenderQueue.h"

float g_fFarModelDistance = 3200.0f;

CSceneModel::CSceneModel()
{
    m_mWorld = IdentityMatrix();
}

CSceneModel::~CSceneModel()
{
    // The body lets go of the context before the reference is released, so it never points at a
    // context already given up.
    m_Body.SetSceneContext(nullptr);
    m_Light.Ref.Release();
}

qel2::CSceneContext* CSceneModel::GetLightContext() const
{
    return m_Light.Ref.As<qel2::CSceneContext>();
}

bool CSceneModel::SetLightContext(uint32_t lightSet)
{
    // When creation fails below, the body stays without a light context; the old one is not
    // restored.
    m_Body.SetSceneContext(nullptr);
    m_Light.Ref.Release();
    // CreateContextForKey makes an ambient-only context for the keys of light kind 9.
    if (!CreateContextForKey(g_GraphicsTask.GetScene(), m_Light, lightSet))
        return false;
    m_Body.SetSceneContext(GetLightContext());
    return GetLightContext() != nullptr;
}

void CSceneModel::SetDrawAlpha(float alpha)
{
    m_Body.m_fDrawAlpha = alpha;
}

void CSceneModel::GetCenterOffset(S_VECTOR4& out) const
{
    out = {0.0f, 0.0f, 0.0f, 1.0f};
}

void CSceneModel::UpdateBounds()
{
    m_Body.GetModelBox(m_aBounds[0], m_aBounds[1]);
    Mat44FromTranslation(&m_mWorld, m_vPosition);
}

void CSceneModel::UpdateFarFlag()
{
    m_nFar = m_fCameraDistance > g_fFarModelDistance ? 1 : 0;
}

// The phase shortens only the first cycle: period 2 and phase 0.5 start with 1.5 left. A pulse
// already running keeps its remaining time, so repeated calls do not restart it.
void CSceneModel::SetGlowPulse(int32_t on, float period, float phase, float strength)
{
    m_nGlowOn = on;
    if (!on)
        return;
    m_fGlowPeriod = period;
    m_fGlowStrength = strength;
    if (m_fGlowTimeLeft <= 0.0f && period >= phase)
        m_fGlowTimeLeft = period - phase;
}

float CSceneModel::GetGlowValue() const
{
    if (m_fGlowPeriod <= 0.0f)
        return 0.0f;
    float c = m_fGlowTimeLeft / m_fGlowPeriod;
    c = c > 1.0f ? 1.0f : c;
    return m_fGlowStrength * (m_fGlowTimeLeft < m_fGlowPeriod * 0.5f ? c : 1.0f - c);
}

// Opacity moves by dt and stops exactly on the target, so 0.95 with a step of 0.1 ends at 1.0,
// which IsSolid needs. A negative dt moves nothing.
void CSceneModel::UpdateFadeAlpha(float dt)
{
    const float step = dt > 0.0f ? dt : 0.0f;
    if (m_fOpacity < m_fTargetOpacity)
        m_fOpacity = m_fOpacity + step >= m_fTargetOpacity ? m_fTargetOpacity : m_fOpacity + step;
    else if (m_fOpacity > m_fTargetOpacity)
        m_fOpacity = m_fOpacity - step <= m_fTargetOpacity ? m_fTargetOpacity : m_fOpacity - step;
}

void CSceneModel::UpdateGlowPulse(float dt)
{
    if (!m_nGlowOn) {
        m_fGlowTimeLeft = 0.0f;
        return;
    }
    if (m_fGlowTimeLeft > 0.0f) {
        m_fGlowTimeLeft -= dt;
        if (m_fGlowTimeLeft <= 0.0f)
            m_fGlowTimeLeft = m_fGlowPeriod;
    }
}

bool CSceneModel::CanSubmitBody(int32_t kind) const
{
    return kind != kSubmitNothing && m_fOpacity != 0.0f && m_Body.m_nShown != 0 && m_Body.HasModel() &&
           m_Body.HasTexture() && m_Body.HasNodeMatrices();
}

int32_t CSceneModel::SubmitBody(CRenderQueue& queue, int32_t bucket, int32_t kind, int32_t& budget, int32_t reserve)
{
    const int32_t cost = static_cast<int32_t>(m_Body.GetLevelGroupCount(m_Body.GetLevel()));
    // The parts' cost is counted with the body's: a model whose parts would not fit pushes
    // nothing, so a resubmission after the queue was drawn does not draw the body twice.
    if (budget < cost + reserve)
        return 0;
    m_Body.PushToQueue(queue, bucket, kind, kModelQueueState);
    budget -= cost;
    return 1;
}

int32_t CSceneModel::SubmitParts(CRenderQueue& queue, int32_t bucket, int32_t kind, int32_t& budget)
{
    // Nothing to draw counts as done: returning 0 here would make the caller draw the queue and
    // ask again in vain.
    if (!CanSubmitBody(kind))
        return 1;
    return SubmitBody(queue, bucket, kind, budget, 0);
}

int32_t CSceneModel::Draw(int32_t pass, int32_t& budget, CRenderQueue& queue)
{
    const bool solid = IsSolid();
    if (pass == 1 && solid) {
        SetDrawAlpha(1.0f);
        return SubmitParts(queue, static_cast<int32_t>(m_nDistanceLevel), 0, budget);
    }
    if (pass == 3 && !solid) {
        SetDrawAlpha(m_fOpacity);
        return SubmitParts(queue, static_cast<int32_t>(m_nDistanceLevel), 1, budget);
    }
    // Any other combination still goes through SubmitParts, where kSubmitNothing queues nothing
    // and leaves the budget as it is.
    return SubmitParts(queue, static_cast<int32_t>(m_nDistanceLevel), kSubmitNothing, budget);
}
