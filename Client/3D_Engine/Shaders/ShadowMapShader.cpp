/*
 * Draws casters with a constant set matched to the device's alpha state and the current mapper's
 * map format. GetPassCount and Begin write these two values into the requested set and raise
 * kShaderSelectConstSet; Commit then makes the selection, so both must run before it. Begin also
 * binds the current mapper's parameter block, which may belong to another mapper than the one held
 * here. MapShadowStages packs the alpha layers onto the first stages and picks the stage variant
 * for that number.
 */
#include "Client/3D_Engine/Shaders/ShadowMapShader.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/3D_Engine/Scene/SceneServices.h"
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"

#include <cstring>

namespace qel2 {

namespace {

// A word past the end of the set, or a null set, reads as 0. An eight-byte set has words 0 and 1
// only. memcpy is used because the bytes need not be aligned for a uint32_t.
uint32_t Word(const uint8_t* set, uint32_t size, uint32_t w)
{
    uint32_t v = 0;
    if (set && 4 * (w + 1) <= size)
        std::memcpy(&v, set + 4 * w, 4);
    return v;
}

void SetWord(uint8_t* set, uint32_t size, uint32_t w, uint32_t v)
{
    if (set && 4 * (w + 1) <= size)
        std::memcpy(set + 4 * w, &v, 4);
}

} // namespace

// The flag keeps SetTextureLayers from choosing a stage variant by the full layer list.
CShadowMapShader::CShadowMapShader() { m_nFlags |= kShaderShadowMap; }

void CShadowMapShader::Destroy()
{
    if (m_pMapper) {
        // The member is cleared before the release, so a repeated Destroy has nothing left to
        // release.
        ISceneShadowMapper* m = m_pMapper;
        m_pMapper = nullptr;
        m->Release();
    }
    CShader::Destroy();
}

void CShadowMapShader::SetShadowMapper(ISceneShadowMapper* mapper)
{
    // Taking the new reference first keeps a mapper alive when it is set again over itself.
    if (mapper)
        mapper->AddRef();
    if (m_pMapper)
        m_pMapper->Release();
    m_pMapper = mapper;
}

// Besides counting passes, this records in word 0 whether casters need their textures and turns
// blending off. The alpha states are read before that, since blended casters also need their
// textures.
uint32_t CShadowMapShader::GetPassCount()
{
    const S_DX9_RENDER_STATES& s = m_pDevice->GetStates();
    const bool blend = s.abAlphaBlend[0] != 0;
    const uint32_t x = (s.bAlphaTest || blend) ? 1 : 0;
    const uint32_t size = m_pFile ? m_pFile->GetConstSetSize() : 0;
    if (m_pRequestedConstSet && (Word(m_pRequestedConstSet, size, 0) != 0) != (x != 0)) {
        SetWord(m_pRequestedConstSet, size, 0, x);
        m_nFlags |= kShaderSelectConstSet;
    }
    // Casters are drawn opaque into the map.
    if (blend)
        m_pDevice->SetAlphaBlendEnable(0, false);
    return CShader::GetPassCount();
}

bool CShadowMapShader::Begin()
{
    ISceneShadowMapper* current = m_pMapper ? m_pMapper->GetCurrentMapper() : nullptr;
    if (!current)
        return false;
    const uint32_t size = m_pFile ? m_pFile->GetConstSetSize() : 0;
    const int32_t kind = current->GetFormatKind();
    // Kind 5 leaves word 1 as it was. A new selection is asked for only when the kind really
    // differs.
    if (kind != 5 && m_pRequestedConstSet && Word(m_pRequestedConstSet, size, 1) != uint32_t(kind)) {
        SetWord(m_pRequestedConstSet, size, 1, uint32_t(kind));
        m_nFlags |= kShaderSelectConstSet;
    }
    // While another mapper is current its parameters are bound in place of the own ones.
    CParamBlock* own = m_pMapper->GetParamBlock();
    int slot = -1;
    // The current mapper's block stands in the array only for the SetCurrentShader call and no
    // reference is taken for it, so the own block must be put back before any return.
    if (current != m_pMapper) {
        for (int i = 0; i < 2; ++i)
            if (own && m_apExtraBlocks[i] == own)
                slot = i;
        if (slot >= 0)
            m_apExtraBlocks[slot] = current->GetParamBlock();
        // If this shader is already current, the manager and both programs are cleared first, so
        // the new blocks are bound from a clean start.
        if (m_pManager->GetCurrentShader() == this) {
            m_pManager->SetCurrentShader(nullptr, nullptr, nullptr, nullptr, 0);
            m_pManager->SetVertexProgram(nullptr);
            m_pManager->SetPixelProgram(nullptr);
        }
    }
    m_pManager->SetCurrentShader(this, m_pAccessoryBlock, m_apExtraBlocks[0], m_apExtraBlocks[1],
                                 m_pFile ? m_pFile->GetRowMask() : 0);
    if (slot >= 0)
        m_apExtraBlocks[slot] = own;
    if (!SetPassShaders(0)) {
        m_pManager->SetBlockSlot(SSB_ACCESSORY, nullptr);
        return false;
    }
    return true;
}

void CShadowMapShader::Commit()
{
    // The set is chosen first because the texture test below reads the current set, and the
    // programs are checked after both.
    if (m_nFlags & kShaderSelectConstSet)
        SelectConstantSet();
    const uint32_t size = m_pFile ? m_pFile->GetConstSetSize() : 0;
    // Without alpha testing or blending the casters need no textures.
    if (Word(m_pCurrentConstSet, size, 0) != 0)
        UpdateStageState();
    if (m_nFlags & kShaderCheckPrograms)
        SetPassShaders(m_nCurrentPass);
    m_pManager->Commit();
}

bool CShadowMapShader::IsStateCompatible(const uint8_t* constantSet, const uint8_t* requested)
{
    if (!CShader::IsStateCompatible(constantSet, requested))
        return false;
    const uint32_t size = m_pFile ? m_pFile->GetConstSetSize() : 0;
    // Word 0 counts only as zero or not, so 1 and 3 agree. The format kind must be equal.
    return (Word(constantSet, size, 0) != 0) == (Word(requested, size, 0) != 0) &&
           Word(constantSet, size, 1) == Word(requested, size, 1);
}

// Packs the layers that matter for alpha onto stages without gaps and returns the larger of the
// stages used and the variant's stages. No layers give 0, and layers without a texture context
// give empty stages.
int32_t CShadowMapShader::MapShadowStages()
{
    const S_SHADER_TEXTURE_LAYERS& L = m_Layers;
    uint32_t c = m_StageSet.nStageCount > 8 ? 8 : m_StageSet.nStageCount;
    if (L.nCount == 0)
        return 0;
    if (!m_pTextures) {
        for (uint32_t i = 0; i < c; ++i) {
            m_afStageCoords[i] = 0;
            m_apStageTextures[i] = nullptr;
        }
        return static_cast<int32_t>(c);
    }
    CParamBlock* control = m_pManager->GetBlock(SSB_CONTROL);
    const uint32_t k = L.aLayers[0].nSlot2;
    uint32_t i = 0;
    // Layer 0 takes stage 0 only as kind 1 or 4; otherwise the first matching later layer gets it.
    if (k == 1 || k == 4) {
        float v[4] = {1, 1, 0, 0};
        if (k == 4) {
            v[0] = -128.0f / 127.0f;
            v[1] = 255.0f / 128.0f;
            v[2] = 0;
            v[3] = 255.0f / 127.0f;
        }
        if (m_pFile->GetHeader().nPixelProfile < 0x10010)
            for (float& x : v)
                x *= 0.5f;
        control->SetVector(CR_SA_MAP, v);
        m_apStageTextures[0] = m_pTextures->GetEntry(L.aLayers[0].nTexture);
        m_afStageCoords[0] = float(L.aLayers[0].nCoord);
        i = 1;
    }
    // The stage index moves only when a layer is taken. If layers 0 and 2 qualify and layer 1 does
    // not, they land on stages 0 and 1.
    for (uint32_t l = 1; l < L.nCount && l < 8 && i < 8; ++l) {
        if (L.aLayers[l].nSlot2 != 1 || L.aLayers[l].nAlphaOp != 4)
            continue;
        m_apStageTextures[i] = m_pTextures->GetEntry(L.aLayers[l].nTexture);
        m_afStageCoords[i] = float(L.aLayers[l].nCoord);
        ++i;
    }
    control->SetFloat(CR_STAGE_NUM, float(i));
    const uint32_t f = m_StageSet.nFlags;
    // A new variant is needed when the current one has too few stages, has too many without flag
    // 0x01, or lacks 0x100 for kind 4. Two packed layers on a one-stage set ask for two stages.
    if (m_pFile->GetSetCount(4) > 1 && (c < i || (c > i && !(f & 0x01)) || (k == 4 && !(f & 0x100)))) {
        S_SHADER_STAGE_SET key = {};
        key.nFlags = k == 4 ? 0x100 : 0;
        key.nStageCount = i;
        for (uint32_t s = 0; s < i; ++s)
            key.aOps[s] = {4, 4};
        SelectParamSet4(key);
        // The selection may have changed m_StageSet, so the count is taken again before the
        // leftover stages are cleared.
        c = m_StageSet.nStageCount > 8 ? 8 : m_StageSet.nStageCount;
    }
    for (uint32_t s = i; s < c; ++s) {
        m_afStageCoords[s] = 0;
        m_apStageTextures[s] = nullptr;
    }
    return static_cast<int32_t>(i > c ? i : c);
}

} // namespace qel2
