/*
 * Draws effect batches through Direct3D's fixed-function pipeline. Begin loads the camera
 * transforms, fog and stencil mask; BeginState then sets up the texture stages for one shader
 * state and picks the draw callback. That callback binds each batch's texture and blend mode and
 * draws it, with or without the stencil. EndState switches off a stencil left enabled, and End
 * restores the external vertex declaration and turns fog off. The stencil reference carries over
 * from batch to batch until the next Begin.
 */
#include "Client/3D_Engine/Effect/DX9FixedFuncEffectShader.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Device/DX9Texture.h"
#include "Client/3D_Engine/Effect/EffectMath.h"
#include "Client/3D_Engine/Effect/EffectRenderer.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace qel2 {

namespace {

// Engine comparison and stencil-operation indexes.
constexpr uint32_t kCmpNever = 0;
constexpr uint32_t kCmpEqual = 2;
constexpr uint32_t kCmpNotEqual = 5;
constexpr uint32_t kStencilKeep = 0;
constexpr uint32_t kStencilZero = 1;
constexpr uint32_t kStencilReplace = 2;

DWORD FloatWord(float f)
{
    // Direct3D takes float render states as the raw bits in a DWORD, so 1.0f is passed as
    // 0x3F800000 and not as 1.
    DWORD w;
    std::memcpy(&w, &f, 4);
    return w;
}

D3DMATRIX ToD3D(const S_MATRIX44& m)
{
    D3DMATRIX d;
    std::memcpy(&d, &m, sizeof(d));
    return d;
}

D3DMATRIX Identity()
{
    D3DMATRIX d = {};
    d._11 = d._22 = d._33 = d._44 = 1.0f;
    return d;
}

uint32_t ColorByte(float v)
{
    // Truncates, so 0.5 gives 127. Callers shift the result into a packed colour without masking
    // it, so v has to lie within 0 to 1.
    return static_cast<uint32_t>(TruncateToInt(v * 255.0f));
}

void Stage(CDX9SentStates* d, DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    d->SetTextureStageState(stage, type, value);
}

void ModulateTexture(CDX9SentStates* d, DWORD stage)
{
    Stage(d, stage, D3DTSS_COLOROP, D3DTOP_MODULATE);
    Stage(d, stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Stage(d, stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
    Stage(d, stage, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    Stage(d, stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    Stage(d, stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
}

// colour = diffuse x factor + (1 - diffuse) x texture; alpha modulated.
void LerpTexture(CDX9SentStates* d)
{
    Stage(d, 0, D3DTSS_COLOROP, D3DTOP_LERP);
    // COLORARG0 is the weight of the blend, and CURRENT at stage 0 means the diffuse colour. With
    // the white factor set in Begin, diffuse 0.25 over texture 0.4 gives 0.25 + 0.75 x 0.4 = 0.55.
    Stage(d, 0, D3DTSS_COLORARG0, D3DTA_CURRENT);
    Stage(d, 0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    Stage(d, 0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    Stage(d, 0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    Stage(d, 0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    Stage(d, 0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
}

// The cached bindings go first; the device itself is told too, since the 2D batch binds its
// pixel programs past the cache.
void UnbindShaders(CDX9GraphicsDevice* device)
{
    device->SetPixelShader(nullptr);
    device->SetVertexShader(nullptr);
    device->GetSentStates().SetPixelShader(nullptr);
    device->GetSentStates().SetVertexShader(nullptr);
}

void DrawCounted(CDX9GraphicsDevice* device, uint32_t kind, uint32_t first, uint32_t count)
{
    // A batch of no whole primitive draws nothing.
    if (CDX9GraphicsDevice::PrimitiveCount(kind, count) == 0)
        return;
    device->Draw(kind, first, count);
}

} // namespace

float CDX9FixedFuncEffectShader::FogDensity(float start, float end)
{
    static const float s_fK = std::log(0.05f);
    return end > start ? s_fK / (end - start) : FLT_MAX;
}

uint32_t CDX9FixedFuncEffectShader::NextStencilReference(uint32_t r, uint32_t k)
{
    // Steps through the non-zero values of a contiguous mask, since subtracting k adds its lowest
    // bit within the mask. With k = 15, 1 gives (1 - 15) & 15 = 2, and 15 is first replaced by 0
    // and gives 1. The value 0 is passed over because it stands for a cleared pixel.
    return ((r == k ? 0u : r) - k) & k;
}

bool CDX9FixedFuncEffectShader::Begin(CEffectRenderer* renderer, const S_CAMERA& camera, const S_EFFECT_FOG& fog,
                                      uint32_t stencilMask, uint32_t)
{
    CDX9GraphicsDevice* device = renderer->GetDevice();
    CDX9SentStates* d = &device->GetSentStates();
    UnbindShaders(device);
    m_nStencilMask = stencilMask;
    // Keeps the lowest bit of a contiguous mask as the first reference: 0x0F gives 0x01 and 0xF0
    // gives 0x10. A zero mask gives 0, and BeginState then chooses drawing without stencil.
    m_nStencilReference = stencilMask & ~(stencilMask << 1);

    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
    d->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
    d->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);

    // Only the address is kept, so the camera must stay alive until End; SetClipSpace reads its
    // matrices again.
    m_pCamera = &camera;
    m_bClipSpace = false;
    const D3DMATRIX view = ToD3D(camera.mView);
    const D3DMATRIX projection = ToD3D(camera.mProjection);
    const D3DMATRIX world = Identity();
    // Transforms are not among the values the sent-state cache holds, so they go straight to the
    // device.
    device->GetD3DDevice()->SetTransform(D3DTS_VIEW, &view);
    device->GetD3DDevice()->SetTransform(D3DTS_PROJECTION, &projection);
    device->GetD3DDevice()->SetTransform(D3DTS_WORLD, &world);

    // Fog mode 0 and any mode outside 1 to 3 leave this at NONE, which also turns fog off below.
    DWORD tableMode = D3DFOG_NONE;
    if (fog.nMode != 0) {
        m_nFogColor = ColorByte(fog.fAlpha) << 24 | ColorByte(fog.fRed) << 16 | ColorByte(fog.fGreen) << 8 |
                      ColorByte(fog.fBlue);
        d->SetRenderState(D3DRS_FOGCOLOR, m_nFogColor);
        const float density = FogDensity(fog.fStart, fog.fEnd);
        switch (fog.nMode) {
        case 1:
            d->SetRenderState(D3DRS_FOGSTART, FloatWord(fog.fStart));
            d->SetRenderState(D3DRS_FOGEND, FloatWord(fog.fEnd));
            tableMode = D3DFOG_LINEAR;
            break;
        case 2:
            d->SetRenderState(D3DRS_FOGDENSITY, FloatWord(density));
            tableMode = D3DFOG_EXP;
            break;
        case 3:
            d->SetRenderState(D3DRS_FOGDENSITY, FloatWord(density));
            tableMode = D3DFOG_EXP2;
            break;
        default:
            break;
        }
    }

    device->SetVertexDeclaration(renderer->GetBuiltinDeclaration());
    UnbindShaders(device);
    d->SetRenderState(D3DRS_FOGENABLE, tableMode != D3DFOG_NONE);
    d->SetRenderState(D3DRS_FOGTABLEMODE, tableMode);
    m_nSamplerStage = 0;
    return true;
}

void CDX9FixedFuncEffectShader::End(CEffectRenderer* renderer)
{
    CDX9GraphicsDevice* device = renderer->GetDevice();
    // Must come before the camera pointer is cleared, because SetClipSpace does nothing without a
    // camera.
    SetClipSpace(renderer, false);
    device->SetVertexDeclaration(renderer->GetExternalDeclaration());
    device->GetSentStates().SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->GetSentStates().SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
    m_pCamera = nullptr;
}

void CDX9FixedFuncEffectShader::SetClipSpace(CEffectRenderer* renderer, bool clipSpace)
{
    if (clipSpace == m_bClipSpace || !m_pCamera)
        return;
    m_bClipSpace = clipSpace;
    CDX9GraphicsDevice* device = renderer->GetDevice();
    const D3DMATRIX identity = Identity();
    // Identity transforms let vertices that are already in clip space pass through unchanged.
    const D3DMATRIX view = clipSpace ? identity : ToD3D(m_pCamera->mView);
    const D3DMATRIX projection = clipSpace ? identity : ToD3D(m_pCamera->mProjection);
    device->GetD3DDevice()->SetTransform(D3DTS_VIEW, &view);
    device->GetD3DDevice()->SetTransform(D3DTS_PROJECTION, &projection);
    // The vertices keep their w at offset 12, which the four-float position reads.
    device->SetVertexDeclaration(clipSpace ? renderer->GetExternalDeclaration() : renderer->GetBuiltinDeclaration());
}

void CDX9FixedFuncEffectShader::BeginState(CEffectRenderer* renderer, uint32_t shaderState)
{
    m_pfnDraw = m_nStencilMask != 0 ? static_cast<DrawCallback>(&CDX9FixedFuncEffectShader::DrawStencil)
                                    : static_cast<DrawCallback>(&CDX9FixedFuncEffectShader::DrawPlain);
    CDX9GraphicsDevice* device = renderer->GetDevice();
    CDX9SentStates* d = &device->GetSentStates();
    // The clip-space flag shares the word with the state number and has to be removed before the
    // number is compared.
    const uint32_t state = shaderState & ~kBatchClipSpace;
    if (state > 4) {
        // States of the programmable effect shader: nothing to draw here.
        m_pfnDraw = static_cast<DrawCallback>(&CDX9FixedFuncEffectShader::DrawNothing);
        d->SetRenderState(D3DRS_FOGCOLOR, m_nFogColor);
        return;
    }
    SetClipSpace(renderer, (shaderState & kBatchClipSpace) != 0);
    switch (state) {
    case 1:
        // State 1 uses two stages: stage 0 adds specular to diffuse and keeps the diffuse alpha,
        // then stage 1 multiplies the sum by the texture. The batch texture therefore binds to
        // sampler 1.
        Stage(d, 0, D3DTSS_COLOROP, D3DTOP_ADD);
        Stage(d, 0, D3DTSS_COLORARG1, D3DTA_SPECULAR);
        Stage(d, 0, D3DTSS_COLORARG2, D3DTA_CURRENT);
        Stage(d, 0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        Stage(d, 0, D3DTSS_ALPHAARG1, D3DTA_SPECULAR);
        Stage(d, 0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
        ModulateTexture(d, 1);
        // Stage 1 would otherwise read the second texture coordinate set by default.
        Stage(d, 1, D3DTSS_TEXCOORDINDEX, 0);
        // Disabling a stage's colour operation ends the cascade there, so settings left on later
        // stages have no effect.
        Stage(d, 2, D3DTSS_COLOROP, D3DTOP_DISABLE);
        device->SetTexContext(0, nullptr);
        device->SetTexContext(2, nullptr);
        m_nSamplerStage = 1;
        break;
    case 2:
    case 4:
        LerpTexture(d);
        Stage(d, 1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        device->SetTexContext(1, nullptr);
        m_nSamplerStage = 0;
        break;
    default:
        // States 0 and 3 multiply the texture by the diffuse colour in a single stage.
        ModulateTexture(d, 0);
        Stage(d, 1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        device->SetTexContext(1, nullptr);
        m_nSamplerStage = 0;
        break;
    }
    // States 3 and 4 fade into black fog.
    d->SetRenderState(D3DRS_FOGCOLOR, state >= 3 ? 0u : m_nFogColor);
}

void CDX9FixedFuncEffectShader::EndState(CEffectRenderer* renderer)
{
    CDX9GraphicsDevice* device = renderer->GetDevice();
    // DrawStencil switches the stencil per batch, so it is still on here only if the last batch to
    // set it used a stencil mode.
    if (m_nStencilMask != 0 && device->GetStates().bStencilEnable)
        device->SetStencilEnable(false);
}

// Both failure checks come before any device call, so a rejected batch changes no state and its
// caller skips the draw.
bool CDX9FixedFuncEffectShader::BindBatch(CEffectRenderer* renderer, const S_EFFECT_BATCH& batch)
{
    CDX9GraphicsDevice* device = renderer->GetDevice();
    const S_DX9_TEX_ENTRY* entry = nullptr;
    if (batch.pTextureSet) {
        // An index past the set's textures has nothing to show.
        entry = static_cast<const CDX9TexContext*>(batch.pTextureSet)->GetEntry(BatchTextureIndex(batch));
        if (!entry)
            return false;
    } else {
        entry = renderer->GetWhiteEntry();
    }
    const uint32_t blend = BatchBlend(batch);
    // Keeps the index inside the blend table read below.
    if (blend >= kEffectBlendCount)
        return false;
    // The stage was chosen by BeginState: 1 for shader state 1, otherwise 0.
    device->SetTexContext(m_nSamplerStage, entry);
    device->SetBlendMode(kEffectBlendWords[blend]);
    return true;
}

void CDX9FixedFuncEffectShader::DrawPlain(CEffectRenderer* renderer, const S_EFFECT_BATCH& batch)
{
    if (!BindBatch(renderer, batch))
        return;
    DrawCounted(renderer->GetDevice(), BatchKind(batch), batch.nFirstVertex, BatchVertexCount(batch));
}

void CDX9FixedFuncEffectShader::DrawStencil(CEffectRenderer* renderer, const S_EFFECT_BATCH& batch)
{
    if (!BindBatch(renderer, batch))
        return;
    CDX9GraphicsDevice* device = renderer->GetDevice();
    const uint32_t mode = BatchStencilMode(batch);
    const uint32_t kind = BatchKind(batch);
    const uint32_t first = batch.nFirstVertex;
    const uint32_t count = BatchVertexCount(batch);
    // Stencil mode 0 draws plainly even when a mask is set.
    device->SetStencilEnable(mode != 0);
    if (mode == 0) {
        DrawCounted(device, kind, first, count);
    } else if (mode == 1) {
        // Each pixel is drawn once: the stencil takes the reference where it is drawn.
        device->SetStencilFunc(kCmpNotEqual, m_nStencilReference, m_nStencilMask);
        // A drawn pixel now holds the reference and fails the not-equal test, so overlapping
        // triangles of the same batch do not blend twice.
        device->SetStencilOps(kStencilKeep, kStencilKeep, kStencilReplace);
        DrawCounted(device, kind, first, count);
        // A new reference lets the next batch draw over pixels this one marked.
        m_nStencilReference = NextStencilReference(m_nStencilReference, m_nStencilMask);
    } else {
        // Quad by quad: a hidden pass flips each covered pixel between the reference and 0, a
        // second draws where the reference is left and clears the stencil again. Only whole
        // quads inside the batch are drawn.
        device->SetStencilFunc(kCmpEqual, m_nStencilReference, m_nStencilMask);
        // The hidden pass overwrites the depth comparison, so the caller's one is kept and put
        // back before each visible pass.
        const uint32_t z = device->GetStates().nZFunc;
        // 64-bit sums cannot wrap when first and count are large.
        const int64_t end = int64_t(first) + int64_t(count);
        // Neighbouring quads share two vertices, hence the step of 2. With first 10 and count 8,
        // end is 18 and quads start at 10, 12 and 14; fewer than four vertices draw nothing.
        for (int64_t i = first; i + 4 <= end; i += 2) {
            device->SetZFunc(kCmpNever);
            // With depth set to never pass, a pixel that differs from the reference fails the
            // stencil test and takes it, while one that matches fails on depth and becomes 0. A
            // pixel covered twice by the quad thus ends at 0 and is not drawn.
            device->SetStencilOps(kStencilReplace, kStencilZero, kStencilZero);
            device->Draw(kEffectTriangleStrip, static_cast<uint32_t>(i), 4);
            device->SetZFunc(z);
            // Every outcome writes 0, so the next quad starts with clear pixels where this one
            // lay.
            device->SetStencilOps(kStencilZero, kStencilZero, kStencilZero);
            device->Draw(kEffectTriangleStrip, static_cast<uint32_t>(i), 4);
        }
    }
}

} // namespace qel2
