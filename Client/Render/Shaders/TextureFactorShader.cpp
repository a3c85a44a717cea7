/*
 * Packs a float colour into one 32-bit word and, after the base commit, sends it with a small
 * depth bias and the stage 0 blend set-up. Without a device it stops after the base commit.
 */
#include "Client/Render/Shaders/TextureFactorShader.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"

#include <cstring>

namespace {

constexpr float kDepthBias = -0.0001f;

// A value outside 0..1 would spill into the next channel of the packed colour (and NaN has no
// defined conversion), so the byte is clamped.
uint32_t Channel(float value)
{
    const float scaled = value * 255.0f;
    // Written negated so that NaN, which fails the comparison, also gives 0.
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255u : static_cast<uint32_t>(scaled);
}

} // namespace

uint32_t TextureFactorOf(const float colour[4])
{
    return Channel(colour[3]) << 24 | Channel(colour[0]) << 16 | Channel(colour[1]) << 8 | Channel(colour[2]);
}

void CTextureFactorShader::Commit()
{
    qel2::CShader::Commit();
    qel2::CDX9SentStates* d3d = m_pDevice && m_pDevice->GetD3DDevice() ? &m_pDevice->GetSentStates() : nullptr;
    if (!d3d)
        return;
    m_pDevice->FlushBatch();
    d3d->SetRenderState(D3DRS_TEXTUREFACTOR, TextureFactorOf(m_afColour));
    // The state takes a DWORD, so the float's bits are copied; converting the value would give 0.
    DWORD bias = 0;
    std::memcpy(&bias, &kDepthBias, sizeof(bias));
    d3d->SetRenderState(D3DRS_DEPTHBIAS, bias);
    d3d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d3d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d3d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    d3d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    // Colour is the factor alone; alpha is texture times factor, so 0.5 and 0.5 give 0.25.
    d3d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    d3d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}
