/*
 * Stores lights of four kinds in one buffer and passes them on to a light set. The sections lie in
 * kind order, each as long as its capacity, with the ambient colour last, so one kind can be set
 * without moving the others. GetLightSet and SwitchLights hand out pointers into the buffer rather
 * than copies of the lights, so the context has to live as long as the light set uses them.
 */
#include "Client/3D_Engine/Scene/SceneContext.h"

#include <cstring>

#include "Client/3D_Engine/Scene/Scene.h"
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"

namespace qel2 {

namespace {

constexpr uint32_t kRecordBytes[LIGHT_KIND_COUNT] = {kDirectionalLightBytes, kPointLightBytes, kSpotLightBytes,
                                                     kHemisphereLightBytes};
constexpr uint32_t kShift[LIGHT_KIND_COUNT] = {0, 4, 8, 12};
constexpr uint32_t kMask[LIGHT_KIND_COUNT] = {15, 15, 15, 7};

}  // namespace

// The word 0x9023 holds 3 directional, 2 point, 0 spot and 1 hemisphere lights. The hemisphere
// mask is 7 because bit 15 marks the ambient colour.
uint32_t LightCountOf(uint32_t packed, int kind)
{
    return (packed >> kShift[kind]) & kMask[kind];
}

uint32_t LightBufferBytes(uint32_t capacity)
{
    uint32_t n = 0;
    for (int k = 0; k < LIGHT_KIND_COUNT; ++k)
        n += kRecordBytes[k] * LightCountOf(capacity, k);
    return n + ((capacity & kLightAmbientBit) ? kAmbientBytes : 0);
}

uint8_t* CSceneContext::GetSection(int kind) const
{
    // Offsets follow the capacity, not the current count, so a section never moves.
    // LIGHT_KIND_COUNT as the kind gives the end of the last section, where the ambient colour
    // lies.
    uint32_t offset = 0;
    for (int k = 0; k < kind; ++k)
        offset += kRecordBytes[k] * LightCountOf(m_nCapacity, k);
    return m_pBuffer + offset;
}

const S_VECTOR4* CSceneContext::GetAmbientSlot() const
{
    if (!(m_nCapacity & kLightAmbientBit))
        return nullptr;
    return reinterpret_cast<const S_VECTOR4*>(GetSection(LIGHT_KIND_COUNT));
}

void CSceneContext::Destroy()
{
    m_pScene->DestroyContext(this);
}

void CSceneContext::SetLights(int kind, uint32_t n, const void* records)
{
    const uint32_t capacity = LightCountOf(m_nCapacity, kind);
    if (n > capacity)
        n = capacity;
    // A null record pointer empties the kind instead of leaving a count with no new lights behind
    // it.
    if (n && !records)
        n = 0;
    m_nCount = static_cast<uint16_t>((m_nCount & ~(kMask[kind] << kShift[kind])) | (n << kShift[kind]));
    if (n)
        std::memcpy(GetSection(kind), records, size_t(n) * kRecordBytes[kind]);
}

void CSceneContext::SetDirectionalLights(uint32_t n, const void* records)
{
    SetLights(LIGHT_DIRECTIONAL, n, records);
}

void CSceneContext::SetHemisphereLights(uint32_t n, const void* records)
{
    SetLights(LIGHT_HEMISPHERE, n, records);
}

void CSceneContext::SetAmbient(const S_VECTOR4& color)
{
    if (!(m_nCapacity & kLightAmbientBit))
        return;
    m_nCount = static_cast<uint16_t>(m_nCount | kLightAmbientBit);
    std::memcpy(GetSection(LIGHT_KIND_COUNT), &color, sizeof(color));
}

const S_VECTOR4* CSceneContext::GetRecords(int kind) const
{
    return reinterpret_cast<const S_VECTOR4*>(GetSection(kind));
}

void CSceneContext::GetLightSet(S_LIGHT_SET* out) const
{
    for (int k = 0; k < LIGHT_KIND_COUNT; ++k) {
        LightCount(*out, k) = LightCountOf(m_nCount, k);
        LightRecords(*out, k) = GetRecords(k);
    }
    if (m_nCount & kLightAmbientBit)
        std::memcpy(&out->vAmbient, GetAmbientSlot(), sizeof(S_VECTOR4));
    else
        out->vAmbient = S_VECTOR4{0.0f, 0.0f, 0.0f, 0.0f};
}

// A kind is passed on when either context has lights of it, so a count of 0 also goes out and ends
// the previous context's lights. Kinds that neither context uses keep what the light set holds.
// The ambient colour follows the same rule and falls back to zero.
void CSceneContext::SwitchLights(S_LIGHT_SET* out, CShaderStateManager* manager, const CSceneContext* previous) const
{
    // The manager's change notice of each kind: it rebinds the kind's records and count row.
    static void (CShaderStateManager::*const kChanged[LIGHT_KIND_COUNT])(uint32_t, uint32_t) = {
        &CShaderStateManager::OnDirLightsChanged, &CShaderStateManager::OnPointLightsChanged,
        &CShaderStateManager::OnSpotLightsChanged, &CShaderStateManager::OnHemiLightsChanged};
    const uint32_t before = previous ? previous->m_nCount : 0;
    for (int k = 0; k < LIGHT_KIND_COUNT; ++k) {
        const uint32_t mine = LightCountOf(m_nCount, k);
        if (mine == 0 && LightCountOf(before, k) == 0)
            continue;
        LightCount(*out, k) = mine;
        LightRecords(*out, k) = GetRecords(k);
        if (manager)
            (manager->*kChanged[k])(0, mine);
    }
    if ((m_nCount | before) & kLightAmbientBit) {
        if (m_nCount & kLightAmbientBit)
            std::memcpy(&out->vAmbient, GetAmbientSlot(), sizeof(S_VECTOR4));
        else
            out->vAmbient = S_VECTOR4{0.0f, 0.0f, 0.0f, 0.0f};
        if (manager)
            manager->GetBlock(SSB_LIGHTING)->SetVector(LR_AMBIENT, &out->vAmbient.x);
    }
    if (manager)
        manager->SetLightsChanged();
}

}  // namespace qel2
