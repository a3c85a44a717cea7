// The render-state cache, bindings, shader constants and draws of CDX9GraphicsDevice.
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"

#include "Client/3D_Engine/Device/DX9GraphicsDeviceLocal.h"

#include <d3dx9shader.h>

#include <algorithm>
#include <cstring>

namespace qel2 {

namespace {

// Keeps a cached copy of the pipeline state a Direct3D 9 device should have, so that unchanged
// settings are mostly not sent again. Setters compare with the cache, usually flush batched draws
// so those still use the old state, store the value, then send it through m_Sent. Small helpers
// turn the engine's table indices and packed words into Direct3D constants. Bindings follow the
// same path and hold references on streams, declarations and shaders. Draws apply the targets
// first. After a device reset ApplyAllStates replays the cache, which is why setters store a value
// even where they don't send it.
DWORD CompareValue(uint32_t index)
{
    // Direct3D numbers its comparisons from 1 (NEVER) to 8 (ALWAYS) in the same order as the
    // indices, so adding is enough: index 3 gives LESSEQUAL, 4 gives GREATER. An index above 7
    // falls back to ALWAYS, so an unknown test passes.
    return index < 8 ? static_cast<DWORD>(D3DCMP_NEVER + index) : static_cast<DWORD>(D3DCMP_ALWAYS);
}

// The table leaves out Direct3D's wrapping increment and decrement, so the index can't simply be
// added to a base as in CompareValue. Index 2 is REPLACE, index 5 is INVERT, and from 6 up the
// stencil value is kept.
DWORD StencilOpValue(uint32_t index)
{
    static const DWORD kOps[] = {D3DSTENCILOP_KEEP, D3DSTENCILOP_ZERO, D3DSTENCILOP_REPLACE,
                                 D3DSTENCILOP_INCRSAT, D3DSTENCILOP_DECRSAT, D3DSTENCILOP_INVERT};
    return index < 6 ? kOps[index] : static_cast<DWORD>(D3DSTENCILOP_KEEP);
}

DWORD BlendOpValue(uint32_t index)
{
    static const DWORD kOps[] = {D3DBLENDOP_ADD, D3DBLENDOP_SUBTRACT, D3DBLENDOP_REVSUBTRACT, D3DBLENDOP_MIN,
                                 D3DBLENDOP_MAX};
    return index < 5 ? kOps[index] : static_cast<DWORD>(D3DBLENDOP_ADD);
}

// Takes a six-bit field cut out of the blend mode word, so values 11 to 63 can arrive and become
// ONE. Index 4 is SRCALPHA and 5 is INVSRCALPHA.
DWORD BlendFactorValue(uint32_t index)
{
    static const DWORD kFactors[] = {D3DBLEND_ZERO,         D3DBLEND_ONE,        D3DBLEND_SRCCOLOR,
                                     D3DBLEND_INVSRCCOLOR,  D3DBLEND_SRCALPHA,   D3DBLEND_INVSRCALPHA,
                                     D3DBLEND_DESTCOLOR,    D3DBLEND_INVDESTCOLOR, D3DBLEND_DESTALPHA,
                                     D3DBLEND_INVDESTALPHA, D3DBLEND_SRCALPHASAT};
    return index < 11 ? kFactors[index] : static_cast<DWORD>(D3DBLEND_ONE);
}

DWORD AddressValue(uint32_t index)
{
    static const DWORD kModes[] = {D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP, D3DTADDRESS_MIRROR, D3DTADDRESS_BORDER};
    // Masking keeps the index inside the four-entry table for whatever nibble a caller passes: 5
    // becomes 1, CLAMP.
    return kModes[index & 3];
}

DWORD FilterValue(uint32_t index)
{
    static const DWORD kFilters[] = {D3DTEXF_POINT, D3DTEXF_LINEAR, D3DTEXF_ANISOTROPIC};
    return index < 3 ? kFilters[index] : static_cast<DWORD>(D3DTEXF_LINEAR);
}

// Indices are shifted by one against FilterValue, because 0 here means no mipmapping: index 1 is
// POINT here but LINEAR there. The two functions can't be swapped.
DWORD MipFilterValue(uint32_t index)
{
    static const DWORD kFilters[] = {D3DTEXF_NONE, D3DTEXF_POINT, D3DTEXF_LINEAR};
    return index < 3 ? kFilters[index] : static_cast<DWORD>(D3DTEXF_NONE);
}

// The argument is a table index, not the anisotropy itself: 3 gives 6 and 7 gives 16. It is signed
// because entries store it as a signed byte; a negative or too large index gives 1.
DWORD AnisotropyValue(int32_t index)
{
    static const DWORD kValues[] = {1, 2, 4, 6, 8, 10, 12, 16};
    return (index >= 0 && index < 8) ? kValues[index] : 1u;
}

// SetRenderState and SetSamplerState take a DWORD even for float states, so the bit pattern must
// be passed, not a converted number: 1.0f goes out as 0x3F800000, not as 1. memcpy does this
// without breaking the aliasing rules.
DWORD FloatBits(float f)
{
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
}

// Maps 0 to 5 onto point list through triangle fan, in Direct3D's order. There is no range check
// here; the draw methods refuse a type above 5 before they call it.
D3DPRIMITIVETYPE PrimitiveValue(uint32_t index)
{
    return static_cast<D3DPRIMITIVETYPE>(D3DPT_POINTLIST + index);
}

// Squeezes six four-bit fields, one for each clip plane, into Direct3D's one bit per plane. Bit 1
// of field k lands on bit k, so 0x22 becomes 1 | 2 = 3, which enables planes 0 and 1.
DWORD PackClipWord(uint32_t word)
{
    DWORD v = 0;
    for (uint32_t k = 0; k < 6; ++k) {
        const uint32_t field = (word >> (4 * k)) & 0xF;
        // Field 0 has to move right by one place, which a shift by k - 1 can't express: k is
        // unsigned and would wrap.
        v |= (k == 0) ? (field >> 1) : (field << (k - 1));
    }
    return v;
}

// Copies an entry's sampler settings as four words, so that SetTexContext can compare them at
// once. The first two copies each start at a one-byte field and take the three bytes behind it
// too, so the order of fields in S_DX9_TEX_ENTRY matters. In word 0, bytes 0 to 3 are address UV,
// address W, filter and mip filter; in word 1, byte 0 is the anisotropy index and byte 1 the
// highest mip level.
void EntryWords(const S_DX9_TEX_ENTRY* e, uint32_t words[4])
{
    std::memcpy(&words[0], &e->nAddressUV, 4);
    std::memcpy(&words[1], &e->nMaxAnisotropy, 4);
    std::memcpy(&words[2], &e->fMipLodBias, 4);
    words[3] = e->nFurther;
}

// Byte 0 is the lowest: ByteOf(0x11223344, 1) is 0x33. On a little-endian machine this matches the
// memory order that EntryWords copies.
uint8_t ByteOf(uint32_t word, int i)
{
    return static_cast<uint8_t>(word >> (8 * i));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Render states

HRESULT CDX9GraphicsDevice::SetAlphaBlendEnable(uint32_t slot, bool enable)
{
    // Wraps the slot into the four cached entries instead of refusing it, so slot 5 uses entry 1.
    slot &= 3;
    const uint8_t v = enable ? 1 : 0;
    return SetCachedRenderState(m_States.abAlphaBlend[slot], v, D3DRS_ALPHABLENDENABLE, v);
}

HRESULT CDX9GraphicsDevice::SetScissorTestEnable(bool enable)
{
    const uint8_t v = enable ? 1 : 0;
    return SetCachedRenderState(m_States.bScissorTest, v, D3DRS_SCISSORTESTENABLE, v);
}

// Depth test and depth write: the wanted value is always cached, but a target set without a
// depth surface keeps both off on the device; the applied value is what the device has.
HRESULT CDX9GraphicsDevice::SetDepthState(uint8_t& wanted, uint8_t& applied, bool enable, D3DRENDERSTATETYPE state)
{
    const uint8_t v = enable ? 1 : 0;
    // The comparison is with the wanted value, not the applied one. Asking again for a value that
    // is held back for lack of a depth surface therefore does nothing.
    if (wanted == v)
        return D3D_OK;
    FlushBatch();
    wanted = v;
    // The applied value is left alone here, so the two fields may differ until the wanted value is
    // sent. With no target set bound at all, the value goes straight to the device.
    if (m_pCurrentTargets && !GetCurrentDepthTarget())
        return D3D_OK;
    applied = v;
    return m_Sent.SetRenderState(state, v ? TRUE : FALSE);
}

HRESULT CDX9GraphicsDevice::SetZEnable(bool enable)
{
    return SetDepthState(m_States.bZEnable, m_States.bAppliedZEnable, enable, D3DRS_ZENABLE);
}

HRESULT CDX9GraphicsDevice::SetZWriteEnable(bool enable)
{
    return SetDepthState(m_States.bZWrite, m_States.bAppliedZWrite, enable, D3DRS_ZWRITEENABLE);
}

HRESULT CDX9GraphicsDevice::SetZFunc(uint32_t cmp)
{
    if (m_States.nZFunc == cmp)
        return D3D_OK;
    FlushBatch();
    // The cache holds the engine's index, not the Direct3D constant; ApplyAllStates converts it
    // again when it replays the state.
    m_States.nZFunc = static_cast<uint8_t>(cmp);
    return m_Sent.SetRenderState(D3DRS_ZFUNC, CompareValue(cmp));
}

HRESULT CDX9GraphicsDevice::SetAlphaTestEnable(bool enable)
{
    const uint8_t v = enable ? 1 : 0;
    return SetCachedRenderState(m_States.bAlphaTest, v, D3DRS_ALPHATESTENABLE, v);
}

HRESULT CDX9GraphicsDevice::SetAlphaFunc(uint32_t cmp, uint32_t reference)
{
    // Deliberately flushes even when nothing changes.
    FlushBatch();
    HRESULT hr = D3D_OK;
    if (m_States.nAlphaFunc != cmp) {
        m_States.nAlphaFunc = static_cast<uint8_t>(cmp);
        hr = m_Sent.SetRenderState(D3DRS_ALPHAFUNC, CompareValue(cmp));
    }
    if (m_States.nAlphaRef != reference) {
        m_States.nAlphaRef = static_cast<uint8_t>(reference);
        hr = m_Sent.SetRenderState(D3DRS_ALPHAREF, reference & 0xFF);
    }
    // When both states change, this is the result of the reference value, the last one sent; when
    // neither changes it is D3D_OK.
    return hr;
}

HRESULT CDX9GraphicsDevice::SetColorWriteEnable(uint32_t slot, bool color, bool alpha)
{
    if (slot >= static_cast<uint32_t>(kMaxRenderTargets))
        return D3DERR_INVALIDCALL;
    // Without independent write masks, all slots share entry 0, so a call for slot 2 changes the
    // mask of slot 0. The slot is checked first, so an invalid one is still refused in that mode.
    const uint32_t s = m_bIndependentWriteMasks ? slot : 0;
    // Bit 0 stands for the colour channels and bit 1 for alpha: both on gives 3, the value
    // ResetStateCache starts slot 0 with.
    const uint8_t v = static_cast<uint8_t>((color ? 1 : 0) | (alpha ? 2 : 0));
    if (m_States.anColorWrite[s] == v)
        return D3D_OK;
    FlushBatch();
    m_States.anColorWrite[s] = v;
    // With no colour surface in the current target set there is nothing to mask, so the value is
    // only remembered.
    if (m_pCurrentTargets && GetCurrentColorCount() == 0)
        return D3D_OK;
    return SendColorWrite(s);
}

// The mode packs three indices: the operation in bits 0 to 3, the source factor in bits 8 to 13
// and the destination factor in bits 20 to 25. For example 0x500400 holds operation 0 (ADD),
// source 4 (SRCALPHA) and destination 5 (INVSRCALPHA). Only the parts that differ from the old
// mode are sent; a change in other bits flushes and is cached but sends nothing.
HRESULT CDX9GraphicsDevice::SetBlendMode(uint32_t mode)
{
    const uint32_t old = m_States.nBlendMode;
    if (old == mode)
        return D3D_OK;
    FlushBatch();
    m_States.nBlendMode = mode;
    HRESULT hr = D3D_OK;
    if ((old & 0xF) != (mode & 0xF))
        hr = m_Sent.SetRenderState(D3DRS_BLENDOP, BlendOpValue(mode & 0xF));
    if (((old >> 8) & 0x3F) != ((mode >> 8) & 0x3F))
        hr = m_Sent.SetRenderState(D3DRS_SRCBLEND, BlendFactorValue((mode >> 8) & 0x3F));
    if (((old >> 20) & 0x3F) != ((mode >> 20) & 0x3F))
        hr = m_Sent.SetRenderState(D3DRS_DESTBLEND, BlendFactorValue((mode >> 20) & 0x3F));
    return hr;
}

HRESULT CDX9GraphicsDevice::SetScissorRect(const S_DX9_RECT& rect)
{
    FlushBatch();
    CDX9Surface* s = m_pViewportSurface;
    if (!s)
        return D3DERR_INVALIDCALL;
    // The rectangle is kept on the viewport surface, not in m_States, so each surface has its own.
    s->m_Scissor = rect;
    s->m_bScissorDirty = true;
    if (m_bViewportDirty)
        return D3D_OK; // goes out with the viewport
    // Direct3D wants edges, not a size: x 10, y 20, width 100, height 50 becomes left 10, top 20,
    // right 110, bottom 70.
    const RECT r = {rect.nX, rect.nY, rect.nX + static_cast<LONG>(rect.nWidth), rect.nY + static_cast<LONG>(rect.nHeight)};
    s->m_bScissorDirty = false;
    return m_pD3DDevice->SetScissorRect(&r);
}

// Goes through the setters, so the cache stays in step with the device. The numbers are engine
// indices: alpha function 4 is GREATER, here with reference 100, and depth function 3 is
// LESSEQUAL. The alpha function is prepared although the test itself is off, so enabling the test
// later is enough.
void CDX9GraphicsDevice::SetDefaultRenderStates()
{
    SetAlphaBlendEnable(0, true);
    SetBlendMode(kStandardBlendMode);
    SetAlphaTestEnable(false);
    SetAlphaFunc(4, 100);
    SetZEnable(true);
    SetZFunc(3);
    SetStencilEnable(false);
    SetFillMode(D3DFILL_SOLID);
    SetCullMode(D3DCULL_NONE);
    SetShadeMode(D3DSHADE_GOURAUD);
    SetColorWriteEnable(0, true, true);
    SetZWriteEnable(true);
    SetPixelFunction(4, nullptr);
    ReleaseRef(m_pCustom2DPixelShader);
}

// Cull, fill and shade modes are already Direct3D values, so they are cached and sent unchanged,
// without a table like the one for stencil operations.
HRESULT CDX9GraphicsDevice::SetCullMode(uint32_t mode)
{
    return SetCachedRenderState(m_States.nCullMode, mode, D3DRS_CULLMODE, mode);
}

HRESULT CDX9GraphicsDevice::SetFillMode(uint32_t mode)
{
    return SetCachedRenderState(m_States.nFillMode, mode, D3DRS_FILLMODE, mode);
}

HRESULT CDX9GraphicsDevice::SetShadeMode(uint32_t mode)
{
    return SetCachedRenderState(m_States.nShadeMode, mode, D3DRS_SHADEMODE, mode);
}

// The cache compares and keeps the unpacked word, while the device gets the packed bits;
// ApplyAllStates packs the word again.
HRESULT CDX9GraphicsDevice::SetClipPlaneEnable(uint32_t clipWord)
{
    return SetCachedRenderState(m_States.nClipWord, clipWord, D3DRS_CLIPPLANEENABLE, PackClipWord(clipWord));
}

HRESULT CDX9GraphicsDevice::SetClipPlane(uint32_t index, const float plane[4])
{
    if (index >= 6)
        return D3DERR_INVALIDCALL;
    // Compares bits, not numbers: 0.0 and -0.0 count as different and cause a harmless resend,
    // while a plane holding the same NaN bits counts as unchanged.
    if (std::memcmp(m_States.afClipPlanes[index], plane, sizeof(float) * 4) == 0)
        return D3D_OK;
    FlushBatch();
    std::memcpy(m_States.afClipPlanes[index], plane, sizeof(float) * 4);
    // Planes don't pass through m_Sent, so the comparison above is the only filter against
    // repeated sends.
    return m_pD3DDevice->SetClipPlane(index, plane);
}

HRESULT CDX9GraphicsDevice::SetPointSize(float size)
{
    return SetCachedRenderState(m_States.fPointSize, size, D3DRS_POINTSIZE, FloatBits(size));
}

HRESULT CDX9GraphicsDevice::SetPointSpriteEnable(bool enable)
{
    const uint32_t v = enable ? 1 : 0;
    return SetCachedRenderState(m_States.bPointSprite, v, D3DRS_POINTSPRITEENABLE, v);
}

HRESULT CDX9GraphicsDevice::SetStencilEnable(bool enable)
{
    const uint8_t v = enable ? 1 : 0;
    return SetCachedRenderState(m_States.bStencilEnable, v, D3DRS_STENCILENABLE, v);
}

HRESULT CDX9GraphicsDevice::SetStencilFunc(uint32_t cmp, uint32_t reference, uint32_t mask)
{
    // Flushes before looking for changes, so a call with the same three values still ends the
    // batch. The states themselves go out only where they differ.
    FlushBatch();
    HRESULT hr = D3D_OK;
    if (m_States.nStencilFunc != cmp) {
        m_States.nStencilFunc = static_cast<uint8_t>(cmp);
        hr = m_Sent.SetRenderState(D3DRS_STENCILFUNC, CompareValue(cmp));
    }
    if (m_States.nStencilRef != reference) {
        m_States.nStencilRef = reference;
        hr = m_Sent.SetRenderState(D3DRS_STENCILREF, reference);
    }
    if (m_States.nStencilMask != mask) {
        m_States.nStencilMask = mask;
        hr = m_Sent.SetRenderState(D3DRS_STENCILMASK, mask);
    }
    return hr;
}

// The arguments are StencilOpValue indices in Direct3D's order: stencil test failed, depth test
// failed, both passed. (0, 0, 2) keeps the value on either failure and replaces it on a pass.
HRESULT CDX9GraphicsDevice::SetStencilOps(uint32_t fail, uint32_t zfail, uint32_t pass)
{
    FlushBatch();
    HRESULT hr = D3D_OK;
    if (m_States.nStencilFail != fail) {
        m_States.nStencilFail = static_cast<uint8_t>(fail);
        hr = m_Sent.SetRenderState(D3DRS_STENCILFAIL, StencilOpValue(fail));
    }
    if (m_States.nStencilZFail != zfail) {
        m_States.nStencilZFail = static_cast<uint8_t>(zfail);
        hr = m_Sent.SetRenderState(D3DRS_STENCILZFAIL, StencilOpValue(zfail));
    }
    if (m_States.nStencilPass != pass) {
        m_States.nStencilPass = static_cast<uint8_t>(pass);
        hr = m_Sent.SetRenderState(D3DRS_STENCILPASS, StencilOpValue(pass));
    }
    return hr;
}

HRESULT CDX9GraphicsDevice::SetStencilWriteMask(uint32_t mask)
{
    return SetCachedRenderState(m_States.nStencilWriteMask, mask, D3DRS_STENCILWRITEMASK, mask);
}

HRESULT CDX9GraphicsDevice::SetDepthBiasMode(uint32_t mode)
{
    // Any nonzero mode counts as on, so changing from 1 to 2 does nothing.
    const uint8_t m = mode ? 1 : 0;
    if (m_States.nDepthBiasMode == m)
        return D3D_OK;
    FlushBatch();
    m_States.nDepthBiasMode = m;
    // Switching off sends zero for both biases but keeps the cached ones, so switching on again
    // restores them without another SetDepthBias. Zero needs no FloatBits, since 0.0f has all bits
    // clear.
    m_Sent.SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, m ? FloatBits(m_States.fSlopeScaleDepthBias) : 0);
    return m_Sent.SetRenderState(D3DRS_DEPTHBIAS, m ? FloatBits(m_States.fDepthBias) : 0);
}

HRESULT CDX9GraphicsDevice::SetDepthBias(float slopeScale, float bias)
{
    if (m_States.fSlopeScaleDepthBias == slopeScale && m_States.fDepthBias == bias)
        return D3D_OK;
    m_States.fSlopeScaleDepthBias = slopeScale;
    m_States.fDepthBias = bias;
    // While the mode is off the device holds zero biases, so the new values are only stored. No
    // flush is needed because nothing changes for batched draws; SetDepthBiasMode sends the values
    // later.
    if (!m_States.nDepthBiasMode)
        return D3D_OK;
    FlushBatch();
    m_Sent.SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, FloatBits(slopeScale));
    return m_Sent.SetRenderState(D3DRS_DEPTHBIAS, FloatBits(bias));
}

// Sends nothing itself: the range is stored, and both the viewport and the targets are marked
// dirty. SetViewport, by contrast, applies its values at once.
void CDX9GraphicsDevice::SetViewportDepthRange(float minZ, float maxZ)
{
    m_States.fMinZ = minZ;
    m_States.fMaxZ = maxZ;
    m_bViewportDirty = true;
    m_bTargetsDirty = true;
}

// Joins two sources: the rectangle belongs to the viewport surface, the depth range to the cached
// states. Without a surface it returns false and leaves the output as it was.
bool CDX9GraphicsDevice::GetViewport(S_DX9_VIEWPORT_RECORD& out) const
{
    const CDX9Surface* s = m_pViewportSurface;
    if (!s)
        return false;
    const S_DX9_RECT& v = s->GetViewport();
    out = {static_cast<uint32_t>(v.nWidth), static_cast<uint32_t>(v.nHeight), v.nX, v.nY, m_States.fMinZ,
           m_States.fMaxZ};
    return true;
}

void CDX9GraphicsDevice::SetViewport(const S_DX9_VIEWPORT_RECORD& viewport)
{
    FlushBatch();
    CDX9Surface* s = m_pViewportSurface;
    // Without a viewport surface the whole call is dropped, the depth range included.
    if (!s)
        return;
    s->SetViewport({viewport.nWidth, viewport.nHeight, viewport.nX, viewport.nY});
    m_States.fMinZ = viewport.fMinZ;
    m_States.fMaxZ = viewport.fMaxZ;
    m_bViewportDirty = true;
    ApplyViewport();
}

// ---------------------------------------------------------------------------------------------
// Bindings

HRESULT CDX9GraphicsDevice::SetVertexStream(uint32_t slot, CDX9VertexStream* stream, uint32_t stride,
                                            uint32_t offset)
{
    if (slot >= static_cast<uint32_t>(kMaxVertexStreams))
        return D3DERR_INVALIDCALL;
    S_DX9_STREAM_BINDING& b = m_aStreams[slot];
    // Stride and offset are part of the comparison, since the same buffer bound at another offset
    // is a different source for the device.
    if (b.pStream == stream && b.nStride == stride && b.nOffset == offset)
        return D3D_OK;
    // The new reference is taken before the old one is released. When the same stream is bound
    // again with another stride, releasing first could drop its last reference and destroy it.
    if (stream)
        stream->AddRef();
    ReleaseRef(b.pStream);
    b.pStream = stream;
    b.nStride = stride;
    b.nOffset = offset;
    // A null stream only clears the cached binding; no call goes to the device.
    if (!stream)
        return D3D_OK;
    stream->m_nStride = static_cast<uint16_t>(stride);
    return m_Sent.SetStreamSource(slot, stream->m_pBuffer, offset, stride);
}

// Clearing the declaration sends nothing, but it does stop drawing: the draw methods return D3D_OK
// without a draw while m_pDeclaration is null.
HRESULT CDX9GraphicsDevice::SetVertexDeclaration(CDX9VertexDeclaration* decl)
{
    if (m_pDeclaration == decl)
        return D3D_OK;
    if (decl)
        decl->AddRef();
    ReleaseRef(m_pDeclaration);
    m_pDeclaration = decl;
    if (!decl)
        return D3D_OK;
    return m_Sent.SetVertexDeclaration(decl->m_pDecl);
}

HRESULT CDX9GraphicsDevice::SetIndexStream(CDX9IndexStream* stream)
{
    if (m_pIndexStream == stream)
        return D3D_OK;
    if (stream)
        stream->AddRef();
    ReleaseRef(m_pIndexStream);
    m_pIndexStream = stream;
    // Unlike a vertex stream, a null index stream is passed on, so the device lets go of the old
    // buffer.
    return m_Sent.SetIndices(stream ? stream->m_pBuffer : nullptr);
}

HRESULT CDX9GraphicsDevice::SetVertexShader(CDX9HLVertexShader* shader)
{
    if (m_pVertexShader == shader)
        return D3D_OK;
    FlushBatch();
    ReleaseRef(m_pVertexShader);
    const HRESULT hr = m_Sent.SetVertexShader(shader ? shader->m_pShader : nullptr);
    // The reference is taken and the shader remembered only once the device has accepted it. The
    // constant setters and the replay after a reset read this member. A null shader is valid and
    // selects the fixed-function pipeline.
    if (SUCCEEDED(hr) && shader) {
        shader->AddRef();
        m_pVertexShader = shader;
    }
    return hr;
}

HRESULT CDX9GraphicsDevice::SetPixelShader(CDX9HLPixelShader* shader)
{
    if (m_pPixelShader == shader)
        return D3D_OK;
    FlushBatch();
    ReleaseRef(m_pPixelShader);
    const HRESULT hr = m_Sent.SetPixelShader(shader ? shader->m_pShader : nullptr);
    if (SUCCEEDED(hr) && shader) {
        shader->AddRef();
        m_pPixelShader = shader;
    }
    return hr;
}

// Binds an entry's texture and sends the sampler states that changed. The four cached words record
// the settings last taken over for the stage, independent of which texture is bound. The return
// value is that of SetTexture; results of the sampler calls are not reported.
HRESULT CDX9GraphicsDevice::SetTexContext(uint32_t stage, const S_DX9_TEX_ENTRY* e)
{
    if (stage >= static_cast<uint32_t>(kSamplerStages))
        return D3DERR_INVALIDCALL;
    S_DX9_SAMPLER_CACHE& c = m_aSamplers[stage];
    if (!e) {
        FlushBatch();
        // The cached words stay, because removing a texture doesn't change the stage's sampler
        // states. The next entry is compared with them as usual.
        c.pTexture = nullptr;
        c.pEntry = nullptr;
        return m_Sent.SetTexture(stage, nullptr);
    }
    uint32_t w[4];
    EntryWords(e, w);
    const bool same = std::memcmp(w, c.anWords, sizeof(w)) == 0;
    if (c.pTexture == e->pTexture && same) {
        // Two entries can share a texture and settings. The newer one must still be remembered,
        // because ApplyAllStates reads the texture from it and ForgetSamplerEntries searches by
        // its address.
        c.pEntry = e;
        return D3D_OK;
    }
    FlushBatch();
    HRESULT hr = m_Sent.SetTexture(stage, e->pTexture);
    // The fourth word has no sampler state of its own: a difference there alone leads only to the
    // SetTexture above and to the update of the cached words.
    if (!same) {
        if (ByteOf(w[0], 0) != ByteOf(c.anWords[0], 0) || ByteOf(w[0], 1) != ByteOf(c.anWords[0], 1)) {
            // The low nibble is U and the high nibble V: 0x21 clamps U (1) and mirrors V (2).
            m_Sent.SetSamplerState(stage, D3DSAMP_ADDRESSU, AddressValue(e->nAddressUV & 0xF));
            m_Sent.SetSamplerState(stage, D3DSAMP_ADDRESSV, AddressValue(e->nAddressUV >> 4));
            if (e->GetType() == TEXTURE_VOLUME)
                m_Sent.SetSamplerState(stage, D3DSAMP_ADDRESSW, AddressValue(e->nAddressW & 0xF));
        }
        if (ByteOf(w[0], 2) != ByteOf(c.anWords[0], 2) || ByteOf(w[0], 3) != ByteOf(c.anWords[0], 3)) {
            // The low nibble is magnification and the high one minification: 0x21 gives linear
            // magnification and anisotropic minification.
            m_Sent.SetSamplerState(stage, D3DSAMP_MAGFILTER, FilterValue(e->nFilter & 0xF));
            m_Sent.SetSamplerState(stage, D3DSAMP_MINFILTER, FilterValue(e->nFilter >> 4));
            m_Sent.SetSamplerState(stage, D3DSAMP_MIPFILTER, MipFilterValue(e->nMipFilter & 0xF));
        }
        if (ByteOf(w[1], 1) != ByteOf(c.anWords[1], 1))
            m_Sent.SetSamplerState(stage, D3DSAMP_MAXMIPLEVEL,
                                          static_cast<DWORD>(std::max<int>(e->nMaxMipLevel, 0)));
        if (ByteOf(w[1], 0) != ByteOf(c.anWords[1], 0))
            m_Sent.SetSamplerState(stage, D3DSAMP_MAXANISOTROPY, AnisotropyValue(e->nMaxAnisotropy));
        // The old bias is taken back out of its cached bits so that the comparison is between
        // numbers; 0.0 and -0.0 count as equal here.
        float oldBias;
        std::memcpy(&oldBias, &c.anWords[2], 4);
        if (oldBias != e->fMipLodBias)
            m_Sent.SetSamplerState(stage, D3DSAMP_MIPMAPLODBIAS, FloatBits(e->fMipLodBias));
        std::memcpy(c.anWords, w, sizeof(w));
    }
    c.pTexture = e->pTexture;
    c.pEntry = e;
    return hr;
}

void CDX9GraphicsDevice::ClearSamplerStage(uint32_t stage, uint32_t& mask)
{
    // The first stage cleared flushes the batch that may still draw with the texture.
    if (!mask)
        FlushBatch();
    // Records the stage as a bit, stage 3 as 8. This also makes the mask nonzero, so further
    // stages cleared in the same pass don't flush again.
    mask |= 1u << stage;
    m_aSamplers[stage].pTexture = nullptr;
    m_aSamplers[stage].pEntry = nullptr;
    // The cache is cleared even when there is no device, so no stage keeps a pointer to a texture
    // or entry that is going away.
    if (m_pD3DDevice)
        m_Sent.SetTexture(stage, nullptr);
}

// Returns the stages cleared as a bit mask: a texture bound to stages 0 and 2 gives 5, and one not
// bound gives 0.
uint32_t CDX9GraphicsDevice::UnbindTexture(IDirect3DBaseTexture9* texture)
{
    // Empty stages hold a null texture, so a null argument would otherwise match each of them.
    if (!texture)
        return 0;
    uint32_t mask = 0;
    for (uint32_t i = 0; i < static_cast<uint32_t>(kSamplerStages); ++i) {
        if (m_aSamplers[i].pTexture != texture)
            continue;
        ClearSamplerStage(i, mask);
    }
    return mask;
}

uint32_t CDX9GraphicsDevice::ForgetSamplerEntries(const S_DX9_TEX_ENTRY* first, uint32_t count)
{
    if (!first || count == 0)
        return 0;
    // An entry whose Direct3D texture went in a reset no longer matches the cached texture, so
    // the entry itself is looked for: a reset re-applies the stages from their entries.
    uint32_t mask = 0;
    for (uint32_t i = 0; i < static_cast<uint32_t>(kSamplerStages); ++i) {
        const S_DX9_TEX_ENTRY* e = m_aSamplers[i].pEntry;
        // The range is half open: with count 2, the entries first and first + 1 match. Call this
        // before the entries' memory is released, because ApplyAllStates follows the pointers that
        // remain.
        if (!e || e < first || e >= first + count)
            continue;
        ClearSamplerStage(i, mask);
    }
    return mask;
}

// ---------------------------------------------------------------------------------------------
// Shader constants

HRESULT CDX9GraphicsDevice::SetVertexShaderVector(D3DXHANDLE handle, const float v[4])
{
    // The handle is resolved by the constant table of the bound shader, so the shader has to be
    // set before its constants. With no shader or no table the call is refused.
    if (!m_pVertexShader || !m_pVertexShader->m_pConstantTable)
        return D3DERR_INVALIDCALL;
    // The table writes its registers through m_SentDevice instead of m_pD3DDevice. The cast relies
    // on D3DXVECTOR4 being four consecutive floats.
    return m_pVertexShader->m_pConstantTable->SetVector(&m_SentDevice, handle,
                                                        reinterpret_cast<const D3DXVECTOR4*>(v));
}

HRESULT CDX9GraphicsDevice::SetVertexShaderMatrix(D3DXHANDLE handle, const float m[16])
{
    if (!m_pVertexShader || !m_pVertexShader->m_pConstantTable)
        return D3DERR_INVALIDCALL;
    return m_pVertexShader->m_pConstantTable->SetMatrix(&m_SentDevice, handle,
                                                        reinterpret_cast<const D3DXMATRIX*>(m));
}

HRESULT CDX9GraphicsDevice::SetPixelShaderVector(D3DXHANDLE handle, const float v[4])
{
    if (!m_pPixelShader || !m_pPixelShader->m_pConstantTable)
        return D3DERR_INVALIDCALL;
    return m_pPixelShader->m_pConstantTable->SetVector(&m_SentDevice, handle,
                                                       reinterpret_cast<const D3DXVECTOR4*>(v));
}

// ---------------------------------------------------------------------------------------------
// Draws

uint32_t CDX9GraphicsDevice::PrimitiveCount(uint32_t type, uint32_t n)
{
    switch (type) {
    case 0:
        return n;
    case 1:
        return n / 2;
    case 2:
        // Strips and fans share vertices, hence the subtraction. The checks stop the unsigned
        // result from wrapping to about four billion when there are too few vertices.
        return n > 0 ? n - 1 : 0;
    case 3:
        return n / 3;
    case 4:
    case 5:
        return n > 1 ? n - 2 : 0;
    default:
        return 0;
    }
}

// Applies pending target changes first, even if nothing is drawn afterwards. A missing declaration
// counts as success with no draw, while a bad type is an error; neither raises the draw counter.
HRESULT CDX9GraphicsDevice::Draw(uint32_t type, uint32_t startVertex, uint32_t vertexCount)
{
    ApplyTargets();
    if (!m_pDeclaration)
        return D3D_OK;
    if (type > 5)
        return D3DERR_INVALIDCALL;
    ++m_nDrawCalls;
    return m_pD3DDevice->DrawPrimitive(PrimitiveValue(type), startVertex, PrimitiveCount(type, vertexCount));
}

// The base vertex is fixed at 0, so indices refer directly to the bound streams. minVertex and
// vertexCount describe the range of vertices the indices may touch; the primitive count comes from
// indexCount.
HRESULT CDX9GraphicsDevice::DrawIndexed(uint32_t type, uint32_t minVertex, uint32_t vertexCount, uint32_t startIndex,
                                        uint32_t indexCount)
{
    ApplyTargets();
    if (!m_pDeclaration)
        return D3D_OK;
    if (type > 5)
        return D3DERR_INVALIDCALL;
    ++m_nDrawCalls;
    return m_pD3DDevice->DrawIndexedPrimitive(PrimitiveValue(type), 0, minVertex, vertexCount, startIndex,
                                              PrimitiveCount(type, indexCount));
}

HRESULT CDX9GraphicsDevice::DrawInstanced(uint32_t type, uint32_t instanceCount)
{
    ApplyTargets();
    if (!m_pDeclaration)
        return D3D_OK;
    // The vertex range and index count come from the bound index stream; without one the draw
    // would read through a null pointer, so it is refused.
    if (type > 5 || !m_pIndexStream)
        return D3DERR_INVALIDCALL;
    ++m_nDrawCalls;
    // Lists the stream slots the declaration uses, ended by 0xFF unless all places are filled; the
    // loops check the bound before they read.
    const uint8_t* streams = m_pDeclaration->m_anStreams;
    for (int i = 0; i < kMaxVertexStreams && streams[i] != 0xFF; ++i) {
        const CDX9VertexStream* s = m_aStreams[streams[i]].pStream;
        // Frequency class 0 marks a stream with per-instance data, which advances once per
        // instance. Other streams, and slots with nothing bound, count as geometry to be repeated
        // instanceCount times.
        const bool instanceData = s && s->m_nFrequencyClass == 0;
        m_pD3DDevice->SetStreamSourceFreq(streams[i], instanceData ? (D3DSTREAMSOURCE_INSTANCEDATA | 1u)
                                                                   : (D3DSTREAMSOURCE_INDEXEDDATA | instanceCount));
    }
    // Draws the whole index stream from index 0, using the vertex range stored with it.
    const HRESULT hr = m_pD3DDevice->DrawIndexedPrimitive(
        PrimitiveValue(type), 0, m_pIndexStream->m_nMinVertexIndex, m_pIndexStream->m_nVertexCount, 0,
        PrimitiveCount(type, m_pIndexStream->m_nElementCount));
    // The frequencies stay on the device after the draw, so they must go back to 1; otherwise a
    // later ordinary draw from these slots would still be treated as instanced.
    for (int i = 0; i < kMaxVertexStreams && streams[i] != 0xFF; ++i)
        m_pD3DDevice->SetStreamSourceFreq(streams[i], 1);
    return hr;
}

// ---------------------------------------------------------------------------------------------
// Whole-cache operations

void CDX9GraphicsDevice::ResetStateCache()
{
    S_DX9_RENDER_STATES& s = m_States;
    s = S_DX9_RENDER_STATES{};
    s.nCullMode = D3DCULL_NONE;
    s.nFillMode = D3DFILL_SOLID;
    s.nShadeMode = D3DSHADE_GOURAUD;
    // Comparison functions are stored as indices, so 7 here, and in the alpha and depth functions
    // below, means ALWAYS. With full masks, an enabled stencil test therefore passes until it is
    // configured.
    s.nStencilFunc = 7;
    s.nStencilMask = 0xFFFFFFFFu;
    s.nStencilWriteMask = 0xFFFFFFFFu;
    s.nAlphaFunc = 7;
    s.nZFunc = 7;
    s.bZWrite = 1;
    s.nBlendMode = kStandardBlendMode;
    s.anColorWrite[0] = 3;
    s.fPointSize = 1.0f;
    s.fMinZ = 0.0f;
    s.fMaxZ = 1.0f;
    for (auto& c : m_aSamplers)
        c = S_DX9_SAMPLER_CACHE{};
}

// Replays the cached bindings, samplers and render states onto a device that has just been reset,
// repeating the conversions of the setters. A state added to the cache needs a line here as well,
// or it is lost at the next reset.
void CDX9GraphicsDevice::ApplyAllStates()
{
    if (!m_pD3DDevice)
        return;
    // The reset put every state back to Direct3D's defaults: nothing is known to be held, so
    // everything below reaches the device.
    m_Sent.Forget();
    CDX9SentStates* d = &m_Sent;
    if (m_pDeclaration)
        d->SetVertexDeclaration(m_pDeclaration->m_pDecl);
    d->SetIndices(m_pIndexStream ? m_pIndexStream->m_pBuffer : nullptr);
    for (uint32_t i = 0; i < static_cast<uint32_t>(kMaxVertexStreams); ++i) {
        const S_DX9_STREAM_BINDING& b = m_aStreams[i];
        if (b.pStream)
            d->SetStreamSource(i, b.pStream->m_pBuffer, b.nOffset, b.nStride);
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(kSamplerStages); ++i) {
        S_DX9_SAMPLER_CACHE& c = m_aSamplers[i];
        // A stage without an entry gets no texture, but its sampler states below are still sent
        // from the cached words.
        if (c.pEntry) {
            // Render-target textures get new Direct3D objects in a reset; the entry has them.
            c.pTexture = c.pEntry->pTexture;
            d->SetTexture(i, c.pTexture);
        }
        // The settings come from the cached words because a stage may have no entry. The bytes
        // follow the layout from EntryWords: 0x21 in byte 0 of the first word again means clamp U
        // and mirror V.
        const uint32_t a = c.anWords[0], b = c.anWords[1];
        float bias;
        std::memcpy(&bias, &c.anWords[2], 4);
        d->SetSamplerState(i, D3DSAMP_ADDRESSU, AddressValue(ByteOf(a, 0) & 0xF));
        d->SetSamplerState(i, D3DSAMP_ADDRESSV, AddressValue(ByteOf(a, 0) >> 4));
        d->SetSamplerState(i, D3DSAMP_ADDRESSW, AddressValue(ByteOf(a, 1) & 0xF));
        d->SetSamplerState(i, D3DSAMP_MAGFILTER, FilterValue(ByteOf(a, 2) & 0xF));
        d->SetSamplerState(i, D3DSAMP_MINFILTER, FilterValue(ByteOf(a, 2) >> 4));
        d->SetSamplerState(i, D3DSAMP_MIPFILTER, MipFilterValue(ByteOf(a, 3) & 0xF));
        // ByteOf returns an unsigned byte, so the cast restores the sign: 0xFF is level -1, which
        // becomes 0, rather than 255. The anisotropy index below needs the same cast.
        d->SetSamplerState(i, D3DSAMP_MAXMIPLEVEL, static_cast<DWORD>(std::max<int>(static_cast<int8_t>(ByteOf(b, 1)), 0)));
        d->SetSamplerState(i, D3DSAMP_MAXANISOTROPY, AnisotropyValue(static_cast<int8_t>(ByteOf(b, 0))));
        d->SetSamplerState(i, D3DSAMP_MIPMAPLODBIAS, FloatBits(bias));
        // The border colour has no cached value; it is set to transparent black here for stages
        // that use border addressing.
        d->SetSamplerState(i, D3DSAMP_BORDERCOLOR, 0);
    }
    d->SetVertexShader(m_pVertexShader ? m_pVertexShader->m_pShader : nullptr);
    d->SetPixelShader(m_pPixelShader ? m_pPixelShader->m_pShader : nullptr);

    S_DX9_RENDER_STATES& s = m_States;
    d->SetRenderState(D3DRS_CULLMODE, s.nCullMode);
    d->SetRenderState(D3DRS_FILLMODE, s.nFillMode);
    d->SetRenderState(D3DRS_SHADEMODE, s.nShadeMode);
    d->SetRenderState(D3DRS_SCISSORTESTENABLE, s.bScissorTest);
    d->SetRenderState(D3DRS_STENCILFUNC, CompareValue(s.nStencilFunc));
    d->SetRenderState(D3DRS_STENCILREF, s.nStencilRef);
    d->SetRenderState(D3DRS_STENCILMASK, s.nStencilMask);
    d->SetRenderState(D3DRS_STENCILFAIL, StencilOpValue(s.nStencilFail));
    d->SetRenderState(D3DRS_STENCILZFAIL, StencilOpValue(s.nStencilZFail));
    d->SetRenderState(D3DRS_STENCILPASS, StencilOpValue(s.nStencilPass));
    d->SetRenderState(D3DRS_STENCILWRITEMASK, s.nStencilWriteMask);
    d->SetRenderState(D3DRS_STENCILENABLE, s.bStencilEnable);
    d->SetRenderState(D3DRS_ALPHAFUNC, CompareValue(s.nAlphaFunc));
    d->SetRenderState(D3DRS_ALPHAREF, s.nAlphaRef);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, s.bAlphaTest);
    d->SetRenderState(D3DRS_ZFUNC, CompareValue(s.nZFunc));
    d->SetRenderState(D3DRS_ZENABLE, s.bZEnable ? TRUE : FALSE);
    // The wanted value has just been sent, so the applied one is made equal; the depth write flag
    // below is handled the same way.
    s.bAppliedZEnable = s.bZEnable;
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, s.abAlphaBlend[0]);
    d->SetRenderState(D3DRS_BLENDOP, BlendOpValue(s.nBlendMode & 0xF));
    d->SetRenderState(D3DRS_SRCBLEND, BlendFactorValue((s.nBlendMode >> 8) & 0x3F));
    d->SetRenderState(D3DRS_DESTBLEND, BlendFactorValue((s.nBlendMode >> 20) & 0x3F));
    d->SetRenderState(D3DRS_ZWRITEENABLE, s.bZWrite ? TRUE : FALSE);
    s.bAppliedZWrite = s.bZWrite;
    // Without independent masks only entry 0 is in use, as in SetColorWriteEnable, so one send is
    // enough.
    const int slots = m_bIndependentWriteMasks ? m_nRenderTargetSlots : 1;
    for (int i = 0; i < slots; ++i)
        SendColorWrite(static_cast<uint32_t>(i));
    d->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, s.nDepthBiasMode ? FloatBits(s.fSlopeScaleDepthBias) : 0);
    d->SetRenderState(D3DRS_DEPTHBIAS, s.nDepthBiasMode ? FloatBits(s.fDepthBias) : 0);
    d->SetRenderState(D3DRS_CLIPPLANEENABLE, PackClipWord(s.nClipWord));
    // All six planes are sent, enabled or not, because SetClipPlane skips a plane equal to the
    // cached one and would never restore it.
    for (DWORD i = 0; i < 6; ++i)
        m_pD3DDevice->SetClipPlane(i, s.afClipPlanes[i]);
    d->SetRenderState(D3DRS_POINTSIZE, FloatBits(s.fPointSize));
    d->SetRenderState(D3DRS_POINTSPRITEENABLE, s.bPointSprite);
}

} // namespace qel2
