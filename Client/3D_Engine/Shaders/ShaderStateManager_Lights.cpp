// The shader state manager's lights: the light set, changed records, extra lights, the main
// light and the packing of the light arrays for the programs' capacities.
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"

#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Shaders/DX9Shader.h"

#include <algorithm>
#include <cfloat>

namespace qel2 {

namespace {

constexpr int32_t kCountRow[4] = {CR_DIR_LIT, CR_POINT_LIT, CR_SPOT_LIT, CR_HEMI_LIT};
constexpr int32_t kRecordRow[4] = {LRR_DIR, LRR_POINT, LRR_SPOT, LRR_HEMI};
// The main-light kind that reduces each kind's count (hemisphere lights are never reduced).
constexpr int32_t kMainKindOf[4] = {1, 2, 3, -1};

} // namespace

// A kind's lights in the current set; none without records.
uint32_t CShaderStateManager::LightSetCount(int kind) const
{
    if (!m_pLightSet || !LightRecords(*m_pLightSet, kind))
        return 0;
    return LightCount(*m_pLightSet, kind);
}

// The kind's count row: its extra lights plus the light set's, less the main light. With no light of
// the main kind the sum would be -1 and a huge one would wrap in the 32-bit row, so it is clamped.
void CShaderStateManager::SetLightCountRow(int kind)
{
    int64_t n = int64_t(m_anExtraCount[kind]) + LightSetCount(kind);
    if (kMainKindOf[kind] == m_nMainLightKind)
        n -= 1;
    n = std::max<int64_t>(0, std::min<int64_t>(n, 0x7FFFFFFF));
    m_apOwn[SSB_CONTROL]->SetInt(kCountRow[kind], static_cast<int32_t>(n));
}

void CShaderStateManager::UpdateLightKind(int kind, uint32_t first, uint32_t count)
{
    CParamBlock* records = m_apOwn[SSB_LIGHT_RECORDS];
    const uint32_t total = LightSetCount(kind);
    const uint64_t bytes = uint64_t(total) * kLightSlots[kind] * sizeof(S_VECTOR4);
    records->SetArrayRef(kRecordRow[kind], const_cast<S_VECTOR4*>(m_pLightSet ? LightRecords(*m_pLightSet, kind) : nullptr),
                         static_cast<uint32_t>(std::min<uint64_t>(bytes, 0xFFFFFFF0u)));
    records->MarkRange(kRecordRow[kind], first * kLightSlots[kind], count * kLightSlots[kind]);
    SetLightCountRow(kind);
    m_bLightsChanged = true;
}

void CShaderStateManager::SetLightSet(const S_LIGHT_SET* lights)
{
    m_pLightSet = lights;
    for (int kind = 0; kind < 4; ++kind)
        UpdateLightKind(kind, 0, LightSetCount(kind));
    if (!lights)
        return;
    m_apOwn[SSB_LIGHTING]->SetVector(LR_AMBIENT, &lights->vAmbient.x);
    if (const S_CAMERA* camera = lights->pCamera) {
        m_apOwn[SSB_EYE]->SetVector(ER_EYE, &camera->vEye.x);
        const float range = camera->fFar - camera->fNear;
        // A camera with far equal to near would send an infinite constant; the largest finite one stands in.
        const float inv = range != 0 ? 1.0f / range : FLT_MAX;
        const float depth[4] = {inv, -camera->fNear * inv, range, camera->fNear};
        m_apOwn[SSB_EYE]->SetVector(ER_CAMERA_DEPTH, depth);
        m_apOwn[SSB_TRANSFORMS]->SetMatrix(TR_W2P, &camera->mViewProjection.m[0][0]);
    }
    ApplyFog(&lights->fog);
    m_bScatterDirty = true;
}

void CShaderStateManager::OnDirLightsChanged(uint32_t first, uint32_t count)
{
    UpdateLightKind(LIGHT_DIRECTIONAL, first, count);
    if (first == 0)
        m_bScatterDirty = true;
}

void CShaderStateManager::OnPointLightsChanged(uint32_t first, uint32_t count)
{
    UpdateLightKind(LIGHT_POINT, first, count);
}

void CShaderStateManager::OnSpotLightsChanged(uint32_t first, uint32_t count)
{
    UpdateLightKind(LIGHT_SPOT, first, count);
}

void CShaderStateManager::OnHemiLightsChanged(uint32_t first, uint32_t count)
{
    UpdateLightKind(LIGHT_HEMISPHERE, first, count);
    m_bScatterDirty = true;
}

// Extra lights of one kind, used after the light set's own; the record row is re-sent whole.
void CShaderStateManager::SetExtraLights(int kind, uint32_t count, const S_VECTOR4* records)
{
    m_anExtraCount[kind] = records ? count : 0;
    m_apExtra[kind] = records;
    SetLightCountRow(kind);
    m_apOwn[SSB_LIGHT_RECORDS]->MarkRange(kRecordRow[kind], 0, 0);
    m_bLightsChanged = true;
}

void CShaderStateManager::SetExtraDirLights(uint32_t count, const S_VECTOR4* records)
{
    SetExtraLights(LIGHT_DIRECTIONAL, count, records);
    // Scattering follows the first directional light, an extra one only when the set has none.
    if (LightSetCount(LIGHT_DIRECTIONAL) == 0)
        m_bScatterDirty = true;
}

void CShaderStateManager::SetExtraPointLights(uint32_t count, const S_VECTOR4* records)
{
    SetExtraLights(LIGHT_POINT, count, records);
}

void CShaderStateManager::SetExtraSpotLights(uint32_t count, const S_VECTOR4* records)
{
    SetExtraLights(LIGHT_SPOT, count, records);
}

void CShaderStateManager::SetExtraHemiLights(uint32_t count, const S_VECTOR4* records)
{
    SetExtraLights(LIGHT_HEMISPHERE, count, records);
    m_bScatterDirty = true;
}

void CShaderStateManager::SetMainLightKind(int32_t kind)
{
    if (kind < 0 || kind > 3)
        kind = 0;
    if (kind == m_nMainLightKind)
        return;
    const int32_t previous = m_nMainLightKind;
    m_nMainLightKind = kind;
    // The previous kind gets its full count back; the new kind is reduced at the next light update.
    if (previous >= 1 && previous <= 3) {
        const int k = previous - 1;
        const int64_t n = std::min<int64_t>(int64_t(m_anExtraCount[k]) + LightSetCount(k), 0x7FFFFFFF);
        m_apOwn[SSB_CONTROL]->SetInt(kCountRow[k], static_cast<int32_t>(n));
    }
}

// Sends one assembled light array to the programs that use the row, never past their declared
// lengths.
void CShaderStateManager::SendPacked(int32_t row, const S_VECTOR4* data, uint32_t count)
{
    CParamBlock* b = m_apOwn[SSB_LIGHTING];
    const S_PARAM_ROW* r = b->GetRow(row);
    if (!r || count == 0)
        return;
    IDirect3DDevice9* d = m_pDevice->GetStateDevice();
    CDX9ShaderConstTable* vp = b->GetBoundVertexProgram();
    CDX9ShaderConstTable* pp = b->GetBoundPixelProgram();
    if (r->hVertex && vp && vp->GetConstantTable() && r->nBoundVertex)
        vp->GetConstantTable()->SetVectorArray(d, r->hVertex, reinterpret_cast<const D3DXVECTOR4*>(data),
                                               std::min(count, r->nBoundVertex));
    if (r->hPixel && pp && pp->GetConstantTable() && r->nBoundPixel)
        pp->GetConstantTable()->SetVectorArray(d, r->hPixel, reinterpret_cast<const D3DXVECTOR4*>(data),
                                               std::min(count, r->nBoundPixel));
}

void CShaderStateManager::PackLights(uint32_t dirCap, uint32_t pointCap, uint32_t spotCap, uint32_t hemiCap)
{
    CParamBlock* lighting = m_apOwn[SSB_LIGHTING];
    CParamBlock* records = m_apOwn[SSB_LIGHT_RECORDS];
    const uint64_t packedRows = (uint64_t(0x3F) << LR_DIR);
    if (!m_bLightsChanged && !records->GetDirtyMask() && !(lighting->GetDirtyMask() & packedRows))
        return;
    const uint32_t caps[4] = {dirCap, pointCap, spotCap, hemiCap};
    const uint64_t used = lighting->GetBoundMask();
    const S_VECTOR4 eye = (m_pLightSet && m_pLightSet->pCamera) ? m_pLightSet->pCamera->vEye : S_VECTOR4{0, 0, 0, 0};

    // Slot s of light i of a kind: the light set's lights first, then the extra ones, then the fill.
    auto slotOf = [&](int kind, uint32_t i, uint32_t slot) -> const S_VECTOR4* {
        const uint32_t own = LightSetCount(kind);
        if (i < own)
            return LightRecords(*m_pLightSet, kind) + uint64_t(i) * kLightSlots[kind] + slot;
        if (i - own < m_anExtraCount[kind] && m_apExtra[kind])
            return m_apExtra[kind] + uint64_t(i - own) * kLightSlots[kind] + slot;
        return nullptr;
    };
    struct Part {
        int kind;
        uint32_t slot;
    };
    struct RowPlan {
        int32_t row;
        uint32_t capacity;
        S_VECTOR4 fill;
        Part parts[4];
        uint32_t partCount;
    };
    const RowPlan plans[] = {
        {LR_DIR, 24, {0, 1, 0, 0}, {{LIGHT_DIRECTIONAL, 0}, {LIGHT_SPOT, 1}, {LIGHT_HEMISPHERE, 0}}, 3},
        {LR_POS, 16, eye, {{LIGHT_POINT, 0}, {LIGHT_SPOT, 0}}, 2},
        {LR_COL, 32, {0, 0, 0, 0}, {{LIGHT_DIRECTIONAL, 1}, {LIGHT_POINT, 1}, {LIGHT_SPOT, 2}, {LIGHT_HEMISPHERE, 1}}, 4},
        {LR_AMB, 24, {0, 0, 0, 0}, {{LIGHT_POINT, 2}, {LIGHT_SPOT, 3}, {LIGHT_HEMISPHERE, 2}}, 3},
        {LR_ATT, 16, {1, 0, 0, 0}, {{LIGHT_POINT, 3}, {LIGHT_SPOT, 4}}, 2},
        {LR_COS, 8, {0, 0, 0, 0}, {{LIGHT_SPOT, 5}}, 1},
    };
    for (const RowPlan& plan : plans) {
        if (!(used & (uint64_t(1) << plan.row)))
            continue;
        // Capacities come from the shader file: never assemble more than the row holds.
        uint32_t n = 0;
        for (uint32_t p = 0; p < plan.partCount && n < plan.capacity; ++p) {
            const Part& part = plan.parts[p];
            for (uint32_t i = 0; i < caps[part.kind] && n < plan.capacity; ++i) {
                const S_VECTOR4* v = slotOf(part.kind, i, part.slot);
                m_aPacked[n++] = v ? *v : plan.fill;
            }
        }
        SendPacked(plan.row, m_aPacked, n);
    }
    lighting->ClearDirty(packedRows);
    records->SetDirtyMask(0);
    m_bLightsChanged = false;
}

} // namespace qel2
