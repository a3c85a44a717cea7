// A shader's draw inputs: texture layers become a texture-stage variant, stage textures and
// coordinates; skinning and material colour sources pick their variants and fill the state
// manager's rows.
#include "Client/3D_Engine/Shaders/Shader.h"

#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/3D_Engine/Scene/SceneServices.h"
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"

#include <cstring>

namespace qel2 {

namespace {

// Fixed layers share the eight records of the layer list, so a variant that declares more stages
// is cut to this number before it indexes the arrays.
constexpr uint32_t kFixedStages = 8;

uint32_t Min(uint32_t a, uint32_t b) { return a < b ? a : b; }

} // namespace

// Copies the layer list, so the caller's list may change afterwards, and holds a reference on the
// texture context. Null layers give an empty list whose extra layer is -1, which later code reads
// as "none". The result is false only when a needed texture-stage variant could not be selected;
// the new layers and textures stay set even then.
bool CShader::SetTextureLayers(const S_SHADER_TEXTURE_LAYERS* layers, CDX9TexContext* textures, uint32_t indexOffset)
{
    // Stages that no later mapping fills must not show a texture of the previous layer list.
    for (uint32_t i = 0; i < 8; ++i)
        m_apStageTextures[i] = kStageUnchanged;
    if (layers) {
        m_Layers = *layers;
    } else {
        m_Layers = {};
        m_Layers.nExtraLayer = -1;
    }
    // Counts past the eight records would read outside the list.
    if (m_Layers.nCount > 8)
        m_Layers.nCount = 8;
    if (m_Layers.nFixed > 8)
        m_Layers.nFixed = 8;
    // The new reference is taken before the old one goes, so passing the context already held
    // cannot free it.
    if (textures)
        textures->AddRef();
    ReleaseRef(m_pTextures);
    m_pTextures = textures;
    // The offset moves the layers to a later run of entries in the context: texture 3 with offset
    // 16 reads entry 19. The sum is cut to 16 bits.
    if (indexOffset)
        for (uint32_t i = 0; i < 8; ++i)
            m_Layers.aLayers[i].nTexture = static_cast<uint16_t>(m_Layers.aLayers[i].nTexture + indexOffset);
    m_nFlags |= kShaderMapStages | kShaderApplyBindings;
    // With a single set there is nothing to choose. Shadow map shaders are left out because they
    // count only alpha layers and choose their variant in MapShadowStages.
    if (m_pFile && m_pFile->GetSetCount(4) > 1 && !(m_nFlags & kShaderShadowMap))
        return SelectTextureStageSet(textures != nullptr);
    return true;
}

// Keeps the current stage set if it can serve the layers and otherwise asks SelectParamSet4 for a
// match. The control rows are filled in both cases, even after a failed selection, from whichever
// set is then current. Needs a loaded file and a manager.
bool CShader::SelectTextureStageSet(bool haveTextures)
{
    const S_SHADER_TEXTURE_LAYERS& L = m_Layers;
    const uint32_t n = L.nFixed;
    const S_SHADER_STAGE_SET& S = m_StageSet;
    const uint32_t F = S.nFlags;
    const uint32_t c = S.nStageCount;
    const uint32_t kind = L.aLayers[0].nSlot2;
    const int32_t extra = L.nExtraLayer;

    // Flag 0x01 lets a set run with fewer layers than stages. Two fixed layers on a four-stage set
    // fit only with that flag.
    bool fits = (F & 0x01) ? c >= n : c == n;
    // A set whose first alpha operation is 0 serves only a first layer without one, and kind 2
    // counts as having none. Kind 4 also needs flag 0x100.
    if (fits && n > 0) {
        const int32_t e = kind == 2 ? 0 : L.aLayers[0].nAlphaOp;
        fits = (S.aOps[0].nAlpha != 0 || e == 0) && (kind != 4 || (F & 0x100));
    }
    // Without flag 0x02 the operations are part of the variant, so each further layer must match
    // exactly. With it they are passed at run time by UpdateTextureBlend below.
    if (fits && !(F & 0x02)) {
        for (uint32_t i = 1; i < n && i < 8 && fits; ++i)
            fits = L.aLayers[i].nColourOp == S.aOps[i].nColour && L.aLayers[i].nAlphaOp == S.aOps[i].nAlpha;
    }
    // No extra layer needs a set that can switch it off (0x10) or has none (neither 0x20 nor
    // 0x40). Layer 0 doubling as the extra layer needs 0x20, 0x40 or 0x100. A separate one needs
    // 0x20, and 0x80 too if its coordinate index is not 0.
    if (fits) {
        if (extra == -1)
            fits = (F & 0x10) || !(F & 0x60);
        else if (extra == 0 && n > 0)
            fits = (F & 0x160) != 0;
        else
            fits = (F & 0x20) && (extra < 0 || extra >= 8 || !L.aLayers[extra].nCoord || (F & 0x80));
    }
    bool result = true;
    if (!fits) {
        // The key uses the same bits as the tests above: 256 is 0x100, 64 is 0x40, 32 is 0x20 and
        // 160 is 0x20 with 0x80. Extra layer 3 with coordinate index 1 therefore asks for 160.
        S_SHADER_STAGE_SET key = {};
        if (extra == -1)
            key.nFlags = 0;
        else if (extra == 0 && n > 0)
            key.nFlags = kind == 4 ? 256 : 64;
        else
            key.nFlags = (extra < 8 && L.aLayers[extra].nCoord) ? 160 : 32;
        key.nStageCount = n;
        for (uint32_t i = 0; i < n && i < 8; ++i)
            key.aOps[i] = {L.aLayers[i].nColourOp, L.aLayers[i].nAlphaOp};
        result = SelectParamSet4(key);
    }

    CParamBlock* control = m_pManager->GetBlock(SSB_CONTROL);
    control->SetFloat(CR_STAGE_NUM, haveTextures ? float(n) : 0.0f);
    // Read again from m_StageSet, because the selection may have replaced the set that F was taken
    // from.
    const uint32_t flags = m_StageSet.nFlags;
    if (flags & 0x02) {
        S_TEXTURE_BLEND_PAIR pairs[8];
        for (uint32_t i = 0; i < 8; ++i)
            pairs[i] = {L.aLayers[i].nColourOp, L.aLayers[i].nAlphaOp};
        m_pManager->UpdateTextureBlend(L.nCount, pairs);
    }
    if (flags & 0x10) {
        static const float kNone[4] = {0, 0, 1, 1};
        static const float kFirst[4] = {0, 1, 0, 1};
        static const float kOther[4] = {1, 0, 1, 0};
        const float* v = extra == -1 ? kNone : (extra == 0 && n > 0 && (flags & 0x140)) ? kFirst : kOther;
        control->SetVector(CR_SP_MAP, v);
    }
    // Only the first layer's kind decides these values. Kind 4 gives about -1.008, 1.992, 0 and
    // 2.008 before any halving.
    if (flags & 0x102) {
        float v[4];
        const uint32_t firstKind = L.aLayers[0].nSlot2;
        if (firstKind == 4) {
            v[0] = -128.0f / 127.0f;
            v[1] = 255.0f / 128.0f;
            v[2] = 0;
            v[3] = 255.0f / 127.0f;
        } else if (firstKind == 2) {
            v[0] = 0, v[1] = 0, v[2] = 1, v[3] = 1;
        } else if (firstKind == 0) {
            v[0] = 1, v[1] = 0, v[2] = 1, v[3] = 0;
        } else {
            v[0] = 1, v[1] = 1, v[2] = 0, v[3] = 0;
        }
        // 1.x pixel programs read the values at half scale.
        if (m_pFile->GetHeader().nPixelProfile < 0x10010)
            for (float& x : v)
                x *= 0.5f;
        control->SetVector(CR_SA_MAP, v);
    }
    return result;
}

// Lays out fixed layers from stage 0, then the extra layer on stage c, then the shadow textures.
// It also sets m_nCoordSlotBase, which ApplyTextureBindings and UploadStageCoordinates add to
// their slots, so it must run before them. The returned count leaves out the extra layer.
int32_t CShader::MapTextureStages()
{
    const S_SHADER_TEXTURE_LAYERS& L = m_Layers;
    const uint32_t n = L.nFixed;
    const uint32_t c = Min(m_StageSet.nStageCount, kFixedStages);
    const uint32_t flags = m_StageSet.nFlags;
    m_afStageCoords[0] = 0.0f;
    if (m_pTextures) {
        const uint32_t fixed = Min(n, c);
        for (uint32_t i = 0; i < fixed; ++i) {
            m_afStageCoords[i] = float(L.aLayers[i].nCoord);
            m_apStageTextures[i] = m_pTextures->GetEntry(L.aLayers[i].nTexture);
        }
        // Stages the variant has beyond the layers get no texture. With two layers and four
        // stages, stages 2 and 3 get null and coordinates 2 and 3.
        for (uint32_t i = fixed; i < c; ++i) {
            m_afStageCoords[i] = float(i);
            m_apStageTextures[i] = nullptr;
        }
    }
    if ((flags & 0x20) && c < kFixedStages) {
        const int32_t extra = L.nExtraLayer;
        // Layer 0 is already on stage 0 when it doubles as the extra layer, so stage c stays empty
        // then.
        const bool none = !m_pTextures || extra < 0 || extra >= 8 || (extra == 0 && n > 0 && (flags & 0x140));
        m_apStageTextures[c] = none ? nullptr : m_pTextures->GetEntry(L.aLayers[extra].nTexture);
        if (flags & 0x80)
            m_afStageCoords[c] = extra >= 0 && extra < 8 ? float(L.aLayers[extra].nCoord) : 0.0f;
    }
    RefreshShadowStages();
    // The extra layer takes a coordinate slot of its own only with both 0x20 and 0x80. With c = 3
    // the named layers' slots start at 4 in that case, otherwise at 3.
    m_nCoordSlotBase = static_cast<int32_t>(c) + (((flags & 0xA0) == 0xA0) ? 1 : 0);
    return static_cast<int32_t>(c);
}

void CShader::RefreshShadowStages()
{
    // The shadow map (and, for filtered modes, the mapper's second texture) sit on the stages
    // after the layers. They are the mapper's current textures, read at every commit: the map is
    // a loan of the target cache, so an entry kept from an earlier frame may already be freed.
    if (m_nShadowStage < 0 || m_nShadowStage >= 16)
        return;
    const S_LIGHT_SET* lights = m_pManager->GetLightSet();
    const ISceneShadowMapper* mapper = lights ? lights->pShadowMapper : nullptr;
    // The second texture needs a stage of its own, so a shadow map on stage 15 goes without it.
    const bool second = (m_LightingSet.aWord[8] & 0x04) && m_nShadowStage + 1 < 16;
    if (!mapper) {
        // Without a mapper the stages keep what the device has.
        m_apStageTextures[m_nShadowStage] = kStageUnchanged;
        if (second)
            m_apStageTextures[m_nShadowStage + 1] = kStageUnchanged;
        return;
    }
    m_apStageTextures[m_nShadowStage] = mapper->GetMapTexEntry();
    if (second)
        m_apStageTextures[m_nShadowStage + 1] = mapper->GetSecondTexEntry();
}

// Puts the layers past the fixed ones on the stages the program names for them. One layer can feed
// two bindings, nSlot through the primary table and nSlot2 through the secondary one.
void CShader::ApplyTextureBindings()
{
    const S_SHADER_TEXTURE_LAYERS& L = m_Layers;
    for (uint32_t i = L.nFixed; i < L.nCount && i < 8; ++i) {
        const S_SHADER_TEXTURE_LAYER& layer = L.aLayers[i];
        S_DX9_TEX_ENTRY* texture = m_pTextures ? m_pTextures->GetEntry(layer.nTexture) : nullptr;
        S_SHADER_BINDING* entries[2] = {nullptr, nullptr};
        const uint32_t ids[2] = {layer.nSlot, layer.nSlot2};
        for (int k = 0; k < 2; ++k) {
            const uint32_t id = ids[k];
            // The low seven bits pick one of eight entries and the rest one of two groups. Id 130
            // is group 1, entry 2, so index 10; id 8 or 255 names no entry and is skipped.
            if ((id & 127) > 7 || (id >> 7) > 1)
                continue;
            entries[k] = &(k == 0 ? m_Bindings.aPrimary : m_Bindings.aSecondary)[(id & 127) + 8 * (id >> 7)];
        }
        for (S_SHADER_BINDING* b : entries) {
            if (!b)
                continue;
            b->nLayer = i;
            // Stores that land outside the sixteen entries have nowhere to go.
            const int32_t stage = m_nNamedStageBase + b->nRelativeStage;
            if (stage >= 0 && stage < 16)
                m_apStageTextures[stage] = texture;
            const int32_t coord = m_nCoordSlotBase + b->nCoordSlot;
            if (coord >= 0 && coord < 16)
                m_afStageCoords[coord] = float(layer.nCoord);
        }
    }
    if (m_Bindings.nHighestCoord)
        m_nFlags |= kShaderUploadCoords;
}

void CShader::UploadStageCoordinates()
{
    if (!(m_StageSet.nFlags & 0x208))
        return;
    // The limit of 8 comes first and the stage count second, so the stage count wins. Highest slot
    // 6 on base 4 gives 10, cut to 8.
    int32_t n = m_Bindings.nHighestCoord + m_nCoordSlotBase;
    if (n > 8)
        n = 8;
    if (n < m_nStageCount)
        n = m_nStageCount;
    m_pManager->SetStageCoordinates(m_afStageCoords, static_cast<uint32_t>(n < 0 ? 0 : n));
}

// Picks a skinning variant and sets the manager's blend state. A shader without skinning sets
// returns true and changes nothing. If no variant fits, the bones are cut to what the current set
// holds and the state is still set, with false as the result.
bool CShader::SetSkinning(uint32_t weights, uint32_t bones, uint8_t extraKey, uint32_t influences)
{
    if (!m_pFile || !m_pFile->GetSetCount(2))
        return true;
    bool result = true;
    if (m_pFile->GetSetCount(2) > 1) {
        const S_SHADER_SKINNING_SET& S = m_SkinningSet;
        // Flag 0x04 serves indexed and unindexed meshes alike, and 0x01 accepts a different weight
        // count. A set with more bones or influences than asked for will do, but one with 0x20
        // needs extraKey.
        const bool fits = ((S.nFlags & 0x04) || ((S.nBones != 0) == (bones != 0))) &&
                          (S.nBones >= bones || bones <= 1) &&
                          (S.nInfluences >= influences && (S.nInfluences == 0 || influences != 0)) &&
                          ((S.nFlags & 0x01) || S.nWeights == weights) && (extraKey != 0 || !(S.nFlags & 0x20));
        if (!fits) {
            const S_SHADER_SKINNING_SET key = {extraKey ? 0x20u : 0u, weights, bones, influences};
            if (!SelectParamSet2(key)) {
                result = false;
                bones = Min(bones, m_SkinningSet.nBones);
            }
        }
    } else {
        bones = Min(bones, m_SkinningSet.nBones);
    }
    // Must be read before bones is replaced. Unindexed blending uses one matrix more than it has
    // weights: three weights need four bones, so 12 float4.
    const bool indexed = bones != 0;
    if (!indexed)
        bones = weights + 1;
    // "mL2W" holds 192 float4: three per bone, at most 64 bones.
    if (bones > 64)
        bones = 64;
    m_pManager->SetBlendWeights(weights);
    m_pManager->SetBoneElementCount(3 * bones);
    m_pManager->SetMaterialIndexFlag(indexed);
    return result;
}

bool CShader::SetMaterialSources(uint32_t mask, const float colours[4][4])
{
    if (!m_pFile || !m_pFile->GetSetCount(3))
        return true;
    bool result = true;
    if (mask != m_MaterialSet.nValue && m_pFile->GetSetCount(3) > 1) {
        const uint32_t F = m_MaterialSet.nFlags;
        const uint32_t V = m_MaterialSet.nValue;
        // The set must cover every bit asked for and may have more. Bit 4k+1 is stricter: unless
        // flag k is set it must be equal, so for k = 2 bit 9 has to agree.
        bool fits = (V & mask) == mask;
        for (uint32_t k = 0; k < 4 && fits; ++k)
            if (!(F & (1u << k)))
                fits = ((V >> (4 * k + 1)) & 1) == ((mask >> (4 * k + 1)) & 1);
        if (!fits) {
            const S_SHADER_MATERIAL_SET key = {0, mask};
            result = SelectParamSet3(key);
        }
    }
    m_pManager->SetMaterialColours(mask, colours);
    return result;
}

} // namespace qel2
