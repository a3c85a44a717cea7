/*
 * Fills scene contexts with ambient, hemisphere and directional lights taken from the frame's
 * shading record. A context is created with a key that stays as the id of its reference; applying
 * a preset turns that id into a kind, and ApplyPresetKind writes the lights for it. CModelLightSet
 * uses the same presets for a model, but blends between two copied sets of lights when its preset
 * changes. SetLightPreset prepares such a blend and Update, called with the elapsed time, carries
 * it out.
 */
#include "Client/Render/Environment/LightPresets.h"

#include <cstring>

#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/3D_Engine/Scene/SceneContext.h"
#include "Client/Render/Resources/KeyedObjectCache.h"

namespace {

// Light record kinds of a context's count word.
constexpr int kDirectionalKind = 0;
constexpr int kHemisphereKind = 3;

// The offset shifts only x, y and z; w passes through unchanged.
S_VECTOR4 WithOffset(const float offset[3], const S_VECTOR4& v)
{
    return {offset[0] + v.x, offset[1] + v.y, offset[2] + v.z, v.w};
}

void SetTwoLights(qel2::CSceneContext& c, const S_SHADING_DIR_LIGHT& a, const S_SHADING_DIR_LIGHT& b)
{
    const S_SHADING_DIR_LIGHT lights[2] = {a, b};
    c.SetDirectionalLights(2, lights);
}

// The count is capped at what the context was created for, so asking for 5 with room for 2 keeps
// 2. The kept records must fit the 768-byte buffer.
void SetActiveCount(qel2::CSceneContext& context, int kind, uint32_t recordBytes, uint32_t n)
{
    // Re-set the kind with its own records, so only the count changes.
    uint8_t copy[16 * 48];
    const uint32_t capacity = qel2::LightCountOf(context.GetCapacity(), kind);
    const uint32_t keep = n < capacity ? n : capacity;
    // With nothing to keep, the copy is skipped and the setter gets a null pointer with a count of
    // 0.
    if (keep)
        std::memcpy(copy, context.GetSection(kind), size_t(keep) * recordBytes);
    if (kind == kDirectionalKind)
        context.SetDirectionalLights(keep, keep ? copy : nullptr);
    else
        context.SetHemisphereLights(keep, keep ? copy : nullptr);
}

// Mixes x, y and z as w * b + k * a, where the caller passes k = 1 - w: with w = 0.25, 1 and 3
// give 0.75 + 0.75 = 1.5. The fourth component is not mixed but taken from keepW.
S_VECTOR4 Blend(const S_VECTOR4& a, const S_VECTOR4& b, float w, float k, float keepW)
{
    return {w * b.x + k * a.x, w * b.y + k * a.y, w * b.z + k * a.z, keepW};
}

} // namespace

// The key decides how many lights the context has room for, and is also stored as the reference's
// id, from which ApplyLightPreset later finds the preset. The handle is changed only on success.
bool CreateContextForKey(qel2::CScene* scene, S_LIGHT_HANDLE& handle, uint32_t key)
{
    if (!scene)
        return false;
    qel2::CSceneContext* context = scene->CreateContext(CSceneContextCache::CapacityForKey(static_cast<int32_t>(key)));
    if (!context)
        return false;
    handle.Ref.Attach(nullptr, key, context);
    return true;
}

bool CreateDefaultContext(qel2::CScene* scene, S_LIGHT_HANDLE& handle)
{
    if (!scene)
        return false;
    qel2::CSceneContext* context = scene->CreateContext(0x9002u);
    if (!context)
        return false;
    handle.Ref.Attach(nullptr, 0, context);
    return true;
}

void SetActiveDirectionalCount(qel2::CSceneContext& context, uint32_t n)
{
    SetActiveCount(context, kDirectionalKind, sizeof(S_SHADING_DIR_LIGHT), n);
}

void SetActiveHemisphereCount(qel2::CSceneContext& context, uint32_t n)
{
    SetActiveCount(context, kHemisphereKind, sizeof(S_HEMI_LIGHT), n);
}

namespace {

// Kinds 2, 3, 7 and 8 add the caller's offset to the ambient, while the rest ignore it. HemiLight1
// goes with vPointOffset0 and HemiLight0 with vPointOffset1, so a new kind should keep these pairs
// together.
void ApplyPresetKind(qel2::CSceneContext* c, int32_t kind, const float o[3], const S_ENVIRONMENT_SHADING& e)
{
    switch (kind) {
    case 1: {
        c->SetAmbient({0.0f, 0.0f, 0.0f, 1.0f});
        // Two black lights replace the old ones, so the directional count stays at two while their
        // colour is zero.
        const S_SHADING_DIR_LIGHT dark = {{0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
        SetTwoLights(*c, dark, dark);
        break;
    }
    case 2:
        c->SetAmbient(WithOffset(o, e.vPointOffset0));
        c->SetHemisphereLights(1, &e.HemiLight1);
        SetTwoLights(*c, e.aDirLights[2], e.aDirLights[3]);
        break;
    case 3:
    case 8:
        c->SetAmbient(WithOffset(o, e.vPointOffset1));
        c->SetHemisphereLights(1, &e.HemiLight0);
        SetTwoLights(*c, e.aDirLights[4], e.aDirLights[5]);
        break;
    // Kind 4 is kind 7 without the offset, just as kind 5 is kind 3 without it.
    case 4:
        c->SetAmbient(e.vPointOffset0);
        c->SetHemisphereLights(1, &e.HemiLight1);
        SetTwoLights(*c, e.aDirLights[0], e.aDirLights[1]);
        break;
    case 5:
        c->SetAmbient(e.vPointOffset1);
        c->SetHemisphereLights(1, &e.HemiLight0);
        SetTwoLights(*c, e.aDirLights[4], e.aDirLights[5]);
        break;
    case 6:
        // Only the counts drop to zero here; the ambient stays as it was.
        SetActiveHemisphereCount(*c, 0);
        SetActiveDirectionalCount(*c, 0);
        break;
    case 7:
        c->SetAmbient(WithOffset(o, e.vPointOffset0));
        c->SetHemisphereLights(1, &e.HemiLight1);
        SetTwoLights(*c, e.aDirLights[0], e.aDirLights[1]);
        break;
    case 10: {
        c->SetAmbient(e.vAmbientColour1);
        SetActiveHemisphereCount(*c, 0);
        const S_SHADING_DIR_LIGHT light = {{0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
        c->SetDirectionalLights(1, &light);
        break;
    }
    case 11: {
        c->SetAmbient(e.vAmbientColour0);
        const S_SHADING_DIR_LIGHT light = {{0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
        c->SetDirectionalLights(1, &light);
        break;
    }
    // The values are fixed, so this kind looks the same whatever the shading record or the offset
    // holds.
    case 12: {
        c->SetAmbient({1.0f, 0.0f, 0.0f, 1.0f});
        const S_HEMI_LIGHT hemi = {{0.0f, 1.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}};
        c->SetHemisphereLights(1, &hemi);
        const S_SHADING_DIR_LIGHT red = {{1.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f}};
        SetTwoLights(*c, red, red);
        break;
    }
    default:
        // Kind 9 and unknown kinds keep the context as it is.
        break;
    }
}

} // namespace

void ApplyLightPreset(S_LIGHT_HANDLE& handle, const S_ENVIRONMENT_SHADING& e)
{
    if (auto* c = handle.Ref.As<qel2::CSceneContext>())
        ApplyPresetKind(c, LightPresetOfKey(handle.Ref.GetId()), handle.afOffset, e);
}

// A bare reference carries no offset, so zeros are used; kinds 4 and 7 then give the same result.
void ApplyLightPreset(const CResourceRef& context, const S_ENVIRONMENT_SHADING& e)
{
    const float none[3] = {0.0f, 0.0f, 0.0f};
    if (auto* c = context.As<qel2::CSceneContext>())
        ApplyPresetKind(c, LightPresetOfKey(context.GetId()), none, e);
}

// Applies kind 4 directly, without looking at any key.
void LoadWorldLights(qel2::CSceneContext& context, const S_ENVIRONMENT_SHADING& e)
{
    const float none[3] = {0.0f, 0.0f, 0.0f};
    ApplyPresetKind(&context, 4, none, e);
}

qel2::S_FOG ShadingFog(const S_ENVIRONMENT_SHADING& e)
{
    qel2::S_FOG fog = {};
    fog.Set(e.Fog.nMode, e.Fog.fStart, e.Fog.fEnd, e.Fog.vColour);
    return fog;
}

// Asking for the current preset again does nothing, so a running blend is not restarted.
void CModelLightSet::SetLightPreset(int32_t preset, const S_ENVIRONMENT_SHADING& e)
{
    if (preset == m_nCurrent)
        return;
    // Preset 12 is made its own predecessor, which ends the function below and lets Update apply
    // it at once without a blend.
    m_nPrevious = preset == 12 ? 12 : m_nCurrent;
    m_nCurrent = preset;
    if (m_nPrevious == m_nCurrent)
        return;
    // The preset being left picks the pair: leaving 2 blends from its lights to those of 3, and
    // leaving 3 does the reverse. The lights are copied, so later changes to the shading record do
    // not reach a blend in progress.
    switch (m_nPrevious) {
    case 2:
        m_HemiA = e.HemiLight1;
        m_HemiB = e.HemiLight0;
        m_aDirA[0] = e.aDirLights[2];
        m_aDirA[1] = e.aDirLights[3];
        m_aDirB[0] = e.aDirLights[4];
        m_aDirB[1] = e.aDirLights[5];
        m_fWeight = 0.0f;
        m_nEnabled = 1;
        break;
    case 3:
        m_HemiA = e.HemiLight0;
        m_HemiB = e.HemiLight1;
        m_aDirA[0] = e.aDirLights[4];
        m_aDirA[1] = e.aDirLights[5];
        m_aDirB[0] = e.aDirLights[2];
        m_aDirB[1] = e.aDirLights[3];
        m_fWeight = 0.0f;
        m_nEnabled = 1;
        break;
    case 12:
        // A full weight makes the next Update close the blend instead of starting one.
        m_fWeight = 1.0f;
        m_nEnabled = 0;
        break;
    default:
        return;
    }
    // This sets the w components for the whole blend: Update recomputes x, y and z but hands each
    // output's own w back to Blend, so they stay those of B.
    m_HemiOut = m_HemiB;
    m_aDirOut[0] = m_aDirB[0];
    m_aDirOut[1] = m_aDirB[1];
}

void CModelLightSet::Update(float dt, const S_ENVIRONMENT_SHADING& e)
{
    auto* c = m_Context.As<qel2::CSceneContext>();
    if (!c)
        return;
    if (m_nCurrent == m_nPrevious || m_nCurrent == 12) {
        // The static presets are those of the context presets with the set's ambient as offset.
        const float offset[3] = {m_vAmbient.x, m_vAmbient.y, m_vAmbient.z};
        // Static presets are written again on every update, so they follow the shading record as
        // it changes. Other presets leave the context alone.
        if (m_nCurrent == 2 || m_nCurrent == 3 || m_nCurrent == 12)
            ApplyPresetKind(c, m_nCurrent, offset, e);
        return;
    }
    // Blending from A to B; a finished blend makes the next update static.
    if (m_fWeight >= 1.0f) {
        // Clamping stops an overshoot: a weight of 1.2 would make k -0.2 and push the result past
        // B. This last blended update shows exactly B.
        m_fWeight = 1.0f;
        m_nPrevious = m_nCurrent;
    }
    const float w = m_fWeight;
    const float k = 1.0f - w;
    m_HemiOut.vDifference = Blend(m_HemiA.vDifference, m_HemiB.vDifference, w, k, m_HemiOut.vDifference.w);
    m_HemiOut.vSum = Blend(m_HemiA.vSum, m_HemiB.vSum, w, k, m_HemiOut.vSum.w);
    for (int i = 0; i < 2; ++i) {
        m_aDirOut[i].vDirection = Blend(m_aDirA[i].vDirection, m_aDirB[i].vDirection, w, k, m_aDirOut[i].vDirection.w);
        m_aDirOut[i].vColour = Blend(m_aDirA[i].vColour, m_aDirB[i].vColour, w, k, m_aDirOut[i].vColour.w);
    }
    // The weight grows after it is used, so the first update shows pure A. With a speed of 0.5 and
    // dt = 1, the weights used are 0, 0.5 and 1, and the fourth update is static.
    m_fWeight += m_fSpeed * dt;
    c->SetAmbient(m_vAmbient);
    c->SetHemisphereLights(1, &m_HemiOut);
    c->SetDirectionalLights(2, m_aDirOut);
}
