/*
 * Helpers shared by post-effect passes: they map source rectangles to texture coordinates, save
 * and restore the render states a chain changes, and begin or create its targets. A chain calls
 * Capture before the Disable methods and Restore at the end. InteriorRect and ScissorInterior
 * describe the same one-pixel inset, one for coordinates and one for clipping, so they must change
 * together.
 */
#include "Client/3D_Engine/PostEffect/PostEffectCommon.h"

namespace qel2 {

// Leaves out untouched when a texture is null. A null rectangle stands for the whole texture.
void CalcTexCoordRect(S_TEX_RECT& out, CDX9Texture* source, const S_PIXEL_RECT* r, CDX9Texture* dest,
                      const S_PIXEL_RECT* q)
{
    if (!source || !dest)
        return;
    const float sw = static_cast<float>(source->GetEntry().nWidth);
    const float sh = static_cast<float>(source->GetEntry().nHeight);
    const float dw = static_cast<float>(dest->GetEntry().nWidth);
    const float dh = static_cast<float>(dest->GetEntry().nHeight);
    S_TEX_RECT t = {0.0f, 0.0f, 1.0f, 1.0f};
    if (r) {
        t.uMin = static_cast<float>(r->x0) / sw;
        t.vMin = static_cast<float>(r->y0) / sh;
        // Equals x1 / sw: for x from 3 to 1363 in a 1366-wide source, u runs from 3/1366 to
        // 1363/1366.
        t.uMax = 1.0f - (sw - static_cast<float>(r->x1)) / sw;
        t.vMax = 1.0f - (sh - static_cast<float>(r->y1)) / sh;
    }
    if (q) {
        // Pushes the range outwards by the destination's margins, measured in its own size,
        // because the quad covers the whole target and not just q.
        t.uMin -= static_cast<float>(q->x0) / dw;
        t.vMin -= static_cast<float>(q->y0) / dh;
        t.uMax += (dw - static_cast<float>(q->x1)) / dw;
        t.vMax += (dh - static_cast<float>(q->y1)) / dh;
    }
    out = t;
}

void S_POST_EFFECT_STATE::Capture(CDX9GraphicsDevice* device)
{
    const S_DX9_RENDER_STATES& s = device->GetStates();
    bZWrite = s.bZWrite;
    bZEnable = s.bZEnable;
    // Just the first target's blend flag is kept, matching the index 0 used when disabling and
    // restoring.
    bAlphaBlend = s.abAlphaBlend[0];
    bAlphaTest = s.bAlphaTest;
    nBlendMode = s.nBlendMode;
    nAlphaFunc = s.nAlphaFunc;
    nAlphaRef = s.nAlphaRef;
}

void S_POST_EFFECT_STATE::DisableBlending(CDX9GraphicsDevice* device)
{
    device->SetAlphaBlendEnable(0, false);
    device->SetAlphaTestEnable(false);
}

void S_POST_EFFECT_STATE::DisableDepth(CDX9GraphicsDevice* device)
{
    device->SetZWriteEnable(false);
    device->SetZEnable(false);
}

void S_POST_EFFECT_STATE::Restore(CDX9GraphicsDevice* device)
{
    device->SetAlphaBlendEnable(0, bAlphaBlend != 0);
    device->SetAlphaTestEnable(bAlphaTest != 0);
    device->SetBlendMode(nBlendMode);
    device->SetAlphaFunc(nAlphaFunc, nAlphaRef);
    device->SetZWriteEnable(bZWrite != 0);
    device->SetZEnable(bZEnable != 0);
}

bool BeginPostEffectTarget(CDX9GraphicsDevice* device, CDX9Surface* surface, uint32_t clearFlags)
{
    if (!device || !surface)
        return false;
    // Keeps the current depth target; clearFlags selects what is cleared, to colour 0, depth 1 and
    // stencil 0.
    CDX9Surface* colors[1] = {surface};
    return device->BeginTarget(colors, device->GetCurrentDepthTarget(), 1, true, clearFlags, 0, 1.0f, 0);
}

S_PIXEL_RECT InteriorRect(CDX9Texture* t)
{
    const int32_t w = t->GetEntry().nWidth;
    const int32_t h = t->GetEntry().nHeight;
    // The far edges are exclusive: 342 x 194 gives 1, 1, 341, 193.
    return {1, 1, w - 1, h - 1};
}

void ScissorInterior(CDX9GraphicsDevice* device, CDX9Texture* t)
{
    const uint32_t w = t->GetEntry().nWidth;
    const uint32_t h = t->GetEntry().nHeight;
    device->SetScissorTestEnable(true);
    // Takes a width and height, not far corners: 342 x 194 gives 340 x 192. The test stops the
    // unsigned subtraction from wrapping on sides under 2.
    device->SetScissorRect({1, 1, w > 2 ? w - 2 : 0, h > 2 ? h - 2 : 0});
}

CDX9Texture* CreatePostEffectTarget(CDX9GraphicsDevice* device, uint32_t width, uint32_t height, int formatIndex)
{
    const int f = device->SelectRenderTargetFormat(formatIndex);
    if (f == kFormatNotInTable || width == 0 || height == 0)
        return nullptr;
    return device->CreateRenderTargetTexture(width, height, 1, f);
}

} // namespace qel2
