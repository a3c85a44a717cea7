// The state manager's rows that follow a shader's draw inputs: material colour sources, blend
// weights, bone-matrix count and stage coordinates.
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"

#include <cstring>

namespace qel2 {

// Turns a draw's inputs into rows of the manager's own blocks, which Commit sends later.
// SetMaterialColours rewrites source flags and default colours only when the mask changes, then
// takes the supplied colour for each nibble whose lowest bit is set; null colours stop it after
// the mask step. SetBlendWeights and SetStageCoordinates skip values the rows already hold, while
// SetBoneElementCount trims the pending range.
void CShaderStateManager::SetMaterialColours(uint32_t mask, const float colours[4][4])
{
    CParamBlock* mat = m_apOwn[SSB_MATERIAL];
    static const float kWhite[4] = {1, 1, 1, 1};
    static const float kBlack[4] = {0, 0, 0, 1};
    if (mask != m_nMaterialMask) {
        const uint32_t old = m_nMaterialMask;
        if ((mask & 0xFF) != (old & 0xFF)) {
            const float s1 = (mask & 0x02) ? 1.0f : 0.0f;
            const float s5 = (mask & 0x20) ? 1.0f : 0.0f;
            // Each flag sits beside its complement in one row: mask 0x21 has bit 0x20 but not
            // 0x02, giving {0, 1, 0, 1}.
            const float src[4] = {s1, s5, 1 - s5, 1 - s1};
            mat->SetVector(MR_DIFF_SRC, src);
            if (!(mask & 0x01)) {
                // The remembered colour must turn white along with the row, or a later
                // SetDiffuseColour with the old colour would match and leave the row white.
                std::memcpy(m_afLastDiffuse, kWhite, sizeof(kWhite));
                ApplyMaterialColour(MR_DIFF, kWhite);
            }
            if (!(mask & 0x10)) {
                std::memcpy(m_afLastAmbient, kWhite, sizeof(kWhite));
                ApplyMaterialColour(MR_AMB, kWhite);
            }
        }
        if ((mask & 0xFF00) != (old & 0xFF00)) {
            mat->SetInt(MR_SPEC_ON, static_cast<int32_t>((mask >> 8) & 0xF));
            const float src[4] = {(mask & 0x200) ? 1.0f : 0.0f, (mask & 0x2000) ? 1.0f : 0.0f, 0, 0};
            mat->SetVector(MR_MAT_SRC, src);
            if (!(mask & 0x100))
                mat->SetVector(MR_SPEC, kBlack);
            if (!(mask & 0x1000))
                mat->SetVector(MR_EMIS, kBlack);
        }
        m_nMaterialMask = mask;
    }
    if (!colours)
        return;
    if (mask & 0x01)
        SetDiffuseColour(colours[0]);
    if (mask & 0x10)
        SetAmbientColour(colours[1]);
    if (mask & 0x100)
        mat->SetVector(MR_SPEC, colours[2]);
    if (mask & 0x1000)
        mat->SetVector(MR_EMIS, colours[3]);
}

void CShaderStateManager::SetBlendWeights(uint32_t weights)
{
    if (weights > 3)
        weights = 3;
    CParamBlock* c = m_apOwn[SSB_CONTROL];
    const S_PARAM_ROW* loop = c->GetRow(CR_BONE_LOOP);
    // The three rows are written together below, so the loop count stands for them all. Two
    // weights give skin {1, 0} and mask {1, 1, 0, 0}.
    if (loop && loop->value.i[0] == static_cast<int32_t>(weights))
        return;
    c->SetInt(CR_BONE_LOOP, static_cast<int32_t>(weights));
    const int32_t skin[2] = {static_cast<int32_t>((weights >> 1) & 1), static_cast<int32_t>(weights & 1)};
    c->SetValueArray(CR_SKIN, 0, 2, skin);
    const float mask[4] = {weights > 0 ? 1.0f : 0.0f, weights > 1 ? 1.0f : 0.0f, weights > 2 ? 1.0f : 0.0f, 0.0f};
    c->SetVector(CR_WMASK, mask);
}

void CShaderStateManager::SetBoneElementCount(uint32_t elements)
{
    constexpr uint32_t kMax = sizeof(m_aL2W) / sizeof(m_aL2W[0]);
    if (elements > kMax)
        elements = kMax;
    CParamBlock* t = m_apOwn[SSB_TRANSFORMS];
    S_PARAM_ROW* r = t->GetRow(TR_L2W);
    if (!r)
        return;
    r->nElements = elements;
    // With elements 30 to 89 dirty, a limit of 60 keeps 30 to 59; a limit of 30 or less leaves
    // nothing to send.
    if (elements <= r->nDirtyFirst) {
        r->nDirtyFirst = 0;
        r->nDirtyCount = 0;
        t->ClearDirty(uint64_t(1) << TR_L2W);
    } else if (r->nDirtyFirst + r->nDirtyCount > elements) {
        r->nDirtyCount = elements - r->nDirtyFirst;
    }
}

void CShaderStateManager::SetStageCoordinates(const float coords[8], uint32_t count)
{
    if (count > 8)
        count = 8;
    const float* held = &m_aTexIdx[0].x;
    bool differs = false;
    // Only the first count values decide, but one difference writes all eight, so coords must hold
    // eight floats even for a smaller count.
    for (uint32_t i = 0; i < count && !differs; ++i)
        differs = held[i] != coords[i];
    if (differs)
        m_apOwn[SSB_CONTROL]->SetVectorArray(CR_TEX_IDX, 0, 2, coords);
}

} // namespace qel2
