/*
 * Drives Direct3D 9 fixed-function texture stages, fog and specular for a material whose layers
 * are combined without a pixel program. OnCreate reads the device limits, and the stage set is cut
 * to them each time one is selected or applied. Begin registers the shader with the state manager,
 * sets fog and specular, and marks the stage-count row dirty. Commit then programs the texture
 * stages if that row or another control row they depend on is dirty, and ends with the base
 * class's commit. Render and stage states go through the device's CDX9SentStates.
 */
#include "Client/3D_Engine/Shaders/DX9FixedPixelFuncShader.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Shaders/LightSet.h"
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"

#include <cmath>
#include <cstring>

namespace qel2 {

namespace {

// Layer operation codes 0 to 5 as Direct3D texture operations.
D3DTEXTUREOP MapOp(int32_t code)
{
    switch (code) {
    case 1: return D3DTOP_SELECTARG1;
    case 2: return D3DTOP_ADD;
    case 3: return D3DTOP_BLENDTEXTUREALPHA;
    case 4: return D3DTOP_MODULATE;
    case 5: return D3DTOP_MULTIPLYADD;
    default: return D3DTOP_SELECTARG2;
    }
}

// Clamped to 0..255 (NaN gives 0): a channel above 1 would spill into the next byte of the packed
// colour.
DWORD ChannelByte(float v)
{
    const float x = v * 255.0f;
    // Written as a negation because every comparison with NaN is false, so NaN takes this exit
    // together with zero and negatives.
    if (!(x > 0))
        return 0;
    return x >= 255.0f ? 255u : static_cast<DWORD>(x);
}

// Direct3D takes float render states as a DWORD with the same bits, so 1.0f is passed as
// 0x3F800000, not as 1.
DWORD FloatBits(float f)
{
    DWORD d;
    static_assert(sizeof(d) == sizeof(f), "float and DWORD differ");
    std::memcpy(&d, &f, sizeof(d));
    return d;
}

uint64_t Bit(int32_t row) { return uint64_t(1) << row; }

} // namespace

// Cuts the stage count to the device's texture limit and rebuilds the flags: bit 3 is kept, bits
// 0, 1 and 8 are forced on, the rest cleared. For example 0x0C becomes 0x10B. Running it twice
// changes nothing more.
void CDX9FixedPixelFuncShader::FitStageSet()
{
    if (m_StageSet.nStageCount > m_nMaxTextures)
        m_StageSet.nStageCount = m_nMaxTextures;
    m_StageSet.nFlags = (m_StageSet.nFlags & 0x08) | 0x103;
}

bool CDX9FixedPixelFuncShader::OnCreate()
{
    if (!CShader::OnCreate() || !m_pDevice || !m_pDevice->GetD3DDevice())
        return false;
    D3DCAPS9 caps = {};
    if (FAILED(m_pDevice->GetD3DDevice()->GetDeviceCaps(&caps)))
        return false;
    m_nMaxTextures = caps.MaxSimultaneousTextures;
    m_nMaxBlendStages = caps.MaxTextureBlendStages;
    // Without this cap ProgramTextureStages replaces multiply-add by a blend on texture alpha.
    m_bMultiplyAdd = (caps.TextureOpCaps & D3DTEXOPCAPS_MULTIPLYADD) ? 1 : 0;
    m_nSetPresence |= 1u << 8;
    FitStageSet();
    m_nShadowStage = -1;
    m_nNamedStageBase = 8;
    m_anSelected[4] = 0;
    return true;
}

bool CDX9FixedPixelFuncShader::SelectParamSet4(const S_SHADER_STAGE_SET& key)
{
    bool result = CShader::SelectParamSet4(key);
    // A key that wants more textures than the device has is still selected, but cut down and
    // reported as false: 10 stages on a device with 8 textures leave 8.
    if (m_nMaxTextures < key.nStageCount) {
        m_StageSet.nStageCount = m_nMaxTextures;
        result = false;
    }
    FitStageSet();
    return result;
}

bool CDX9FixedPixelFuncShader::ApplyParamSet4(int32_t index)
{
    CShader::ApplyParamSet4(index);
    FitStageSet();
    return true;
}

bool CDX9FixedPixelFuncShader::Begin()
{
    if (!CShader::Begin())
        return false;
    m_pManager->SetCurrentShader(this, m_pAccessoryBlock, m_apExtraBlocks[0], m_apExtraBlocks[1],
                                 m_pFile ? m_pFile->GetRowMask() : 0);
    CDX9SentStates* dev = &m_pDevice->GetSentStates();
    // Flushed before the first state change, so that geometry batched earlier is not drawn with
    // this shader's states.
    m_pDevice->FlushBatch();
    if (m_LightingSet.aWord[7] != 0)
        SetFixedFog();
    else
        dev->SetRenderState(D3DRS_FOGENABLE, m_pManager->IsFogAllowed() ? TRUE : FALSE);
    const S_PARAM_ROW* spec = m_pManager->GetBlock(SSB_MATERIAL)->GetRow(MR_SPEC_ON);
    dev->SetRenderState(D3DRS_SPECULARENABLE, spec && spec->value.i[0] ? TRUE : FALSE);
    CParamBlock* control = m_pManager->GetBlock(SSB_CONTROL);
    // Forces the next ProgramTextureStages past its early return, since the stages may still hold
    // another shader's setup. The other dirty bits are kept by the OR.
    control->SetDirtyMask(control->GetDirtyMask() | Bit(CR_STAGE_NUM));
    return true;
}

void CDX9FixedPixelFuncShader::SetFixedFog()
{
    const S_LIGHT_SET* lights = m_pManager->GetLightSet();
    if (!lights)
        return;
    const S_FOG& F = lights->fog;
    CDX9SentStates* dev = &m_pDevice->GetSentStates();
    // Commit reads this copy later to decide whether fog may be enabled.
    m_LightingSet.aWord[6] = static_cast<uint32_t>(F.nEnable);
    const int32_t mode = F.nEnable;
    const int32_t variant = static_cast<int32_t>(m_LightingSet.aWord[7]);
    // The manager reapplies fog only on a change of mode or variant; colour, distances and density
    // go to the device below on each call with a fog mode.
    if (m_pManager->GetFogMode() != mode || m_pManager->GetFogVariant() != variant) {
        m_pManager->SetFogMode(mode, variant);
        m_pManager->ApplyFog(&F);
    }
    // Packed as alpha, red, green, blue from the top byte down: r 1, g 0.5, b 0, a 1 gives
    // 0xFFFF7F00.
    const DWORD colour = (ChannelByte(F.afColor[3]) << 24) | (ChannelByte(F.afColor[0]) << 16) |
                         (ChannelByte(F.afColor[1]) << 8) | ChannelByte(F.afColor[2]);
    dev->SetRenderState(D3DRS_FOGCOLOR, colour);
    const float f = m_pManager->GetBlock(SSB_LIGHTING)->GetRow(LR_FOG)->value.f[0];
    switch (mode) {
    case 1:
        dev->SetRenderState(D3DRS_FOGSTART, FloatBits(F.fStart));
        dev->SetRenderState(D3DRS_FOGEND, FloatBits(F.fEnd));
        dev->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
        break;
    case 2:
        // Turns a base-2 falloff into Direct3D's base-e density, so f must not be positive. With f
        // = -0.01 the density is about 0.00693, and fog leaves half the colour at distance 100.
        dev->SetRenderState(D3DRS_FOGDENSITY, FloatBits(f * -std::log(2.0f)));
        dev->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_EXP);
        break;
    case 3:
        // The square root is needed because EXP2 squares distance times density. With f = -0.0001
        // half the colour is left at distance 100; a positive f would give NaN.
        dev->SetRenderState(D3DRS_FOGDENSITY, FloatBits(std::sqrt(f * -std::log(2.0f))));
        dev->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_EXP2);
        break;
    default:
        dev->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
        return;
    }
    dev->SetRenderState(D3DRS_FOGENABLE, m_pManager->IsFogAllowed() ? TRUE : FALSE);
}

void CDX9FixedPixelFuncShader::ProgramTextureStages()
{
    CParamBlock* control = m_pManager->GetBlock(SSB_CONTROL);
    if (!(control->GetDirtyMask() & (Bit(CR_STAGE_NUM) | Bit(CR_TEX_BLEND) | Bit(CR_SA_MAP))))
        return;
    CDX9SentStates* dev = &m_pDevice->GetSentStates();
    m_pDevice->FlushBatch();
    const S_SHADER_TEXTURE_LAYERS& L = m_Layers;
    const uint32_t k = L.aLayers[0].nSlot2;
    // In stage 0 D3DTA_CURRENT means the vertex colour, so the SELECTARG2 case takes alpha from
    // the vertex and ignores the texture's.
    const DWORD a0 = k == 4 ? D3DTOP_MODULATE2X : k == 1 ? D3DTOP_MODULATE : D3DTOP_SELECTARG2;
    uint32_t n = L.nFixed;
    if (n == 0) {
        // A disabled colour operation ends the stage chain here, so higher stages need no change.
        dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
    } else if (n == 1) {
        dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
        dev->SetTextureStageState(0, D3DTSS_ALPHAOP, a0);
        dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
        dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    } else {
        if (n > m_StageSet.nStageCount)
            n = m_StageSet.nStageCount;
        if (n > 8)
            n = 8;
        // Stays true while the later layers only multiply or pass the colour on; then the vertex
        // colour can be multiplied in at stage 0. An add breaks this: with vertex 0.5 and textures
        // 0.4 and 0.2, multiplying first gives 0.4, multiplying last gives 0.3.
        bool simple = true;
        for (uint32_t i = 1; i < n; ++i) {
            D3DTEXTUREOP c = MapOp(L.aLayers[i].nColourOp);
            D3DTEXTUREOP a = MapOp(L.aLayers[i].nAlphaOp);
            if (c == D3DTOP_MULTIPLYADD) {
                // Multiply-add computes argument 0 plus argument 1 times argument 2, so it needs a
                // third argument, here the texture's alpha spread over the colour channels.
                if (m_bMultiplyAdd)
                    dev->SetTextureStageState(i, D3DTSS_COLORARG0, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE);
                else
                    c = D3DTOP_BLENDTEXTUREALPHA;
                simple = false;
            }
            if (a == D3DTOP_MULTIPLYADD) {
                if (m_bMultiplyAdd)
                    dev->SetTextureStageState(i, D3DTSS_ALPHAARG0, D3DTA_TEXTURE);
                else
                    a = D3DTOP_BLENDTEXTUREALPHA;
                simple = false;
            }
            auto plain = [](D3DTEXTUREOP op) { return op == D3DTOP_MODULATE || op == D3DTOP_SELECTARG2; };
            if (!plain(c) || !plain(a))
                simple = false;
            dev->SetTextureStageState(i, D3DTSS_COLOROP, c);
            dev->SetTextureStageState(i, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            dev->SetTextureStageState(i, D3DTSS_COLORARG2, D3DTA_CURRENT);
            dev->SetTextureStageState(i, D3DTSS_ALPHAOP, a);
            dev->SetTextureStageState(i, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
            dev->SetTextureStageState(i, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
        }
        dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
        dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
        dev->SetTextureStageState(0, D3DTSS_ALPHAOP, a0);
        if (simple) {
            dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        } else {
            dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
            // The vertex colour is applied once at the end; never past the device's last stage.
            if (n < m_nMaxBlendStages && n < 8) {
                // Multiplies the colour by the vertex colour and passes alpha through. With three
                // layers this is stage 3, and n becomes 4 so that stage 4 is the one disabled.
                dev->SetTextureStageState(n, D3DTSS_COLOROP, D3DTOP_MODULATE);
                dev->SetTextureStageState(n, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
                dev->SetTextureStageState(n, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
                dev->SetTextureStageState(n, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
                dev->SetTextureStageState(n, D3DTSS_COLORARG2, D3DTA_CURRENT);
                dev->SetTextureStageState(n, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
                ++n;
            }
        }
        if (n < m_nMaxBlendStages && n < 8) {
            dev->SetTextureStageState(n, D3DTSS_COLOROP, D3DTOP_DISABLE);
            dev->SetTextureStageState(n, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        }
    }
    // Each stage in use, the added one included, reads the texture coordinate set of its own
    // number.
    for (uint32_t i = 0; i < n; ++i)
        dev->SetTextureStageState(i, D3DTSS_TEXCOORDINDEX, i);
}

void CDX9FixedPixelFuncShader::Commit()
{
    CDX9SentStates* dev = &m_pDevice->GetSentStates();
    CParamBlock* mat = m_pManager->GetBlock(SSB_MATERIAL);
    if (mat->GetDirtyMask() & Bit(MR_SPEC_ON)) {
        m_pDevice->FlushBatch();
        dev->SetRenderState(D3DRS_SPECULARENABLE, mat->GetRow(MR_SPEC_ON)->value.i[0] ? TRUE : FALSE);
    }
    ProgramTextureStages();
    // Fog needs both a non-zero mode, as stored by SetFixedFog, and the manager's permission.
    if (m_LightingSet.aWord[7] != 0 && (m_pManager->GetBlock(SSB_LIGHTING)->GetDirtyMask() & Bit(LR_FOG)))
        dev->SetRenderState(D3DRS_FOGENABLE,
                            (m_LightingSet.aWord[6] != 0 && m_pManager->IsFogAllowed()) ? TRUE : FALSE);
    // Kept last because the tests above must see the dirty masks as the setters left them.
    CShader::Commit();
}

} // namespace qel2
