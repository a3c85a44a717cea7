// The render-target stack, viewports and surfaces of CDX9GraphicsDevice.
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"

#include "Client/3D_Engine/Device/DX9GraphicsDeviceLocal.h"

#include <algorithm>

namespace qel2 {

namespace {

// Record layout on the stack: {has depth, colour count, depth, colours..., size word}.
constexpr uint32_t kRecHasDepth = 0;
// Readers start from the front of a record, but PopTargets finds the record below through the size
// word at index 3 + count, so both ends must agree on the count.
constexpr uint32_t kRecCount = 1;
constexpr uint32_t kRecDepth = 2;
constexpr uint32_t kRecColors = 3;

// Gives null both for an index at or past the record's count and for an entry that was pushed as
// null, so callers test the pointer and need no range check.
CDX9Surface* RecordColor(const uintptr_t* rec, uint32_t i)
{
    return i < rec[kRecCount] ? reinterpret_cast<CDX9Surface*>(rec[kRecColors + i]) : nullptr;
}

CDX9Surface* RecordDepth(const uintptr_t* rec)
{
    return reinterpret_cast<CDX9Surface*>(rec[kRecDepth]);
}

} // namespace

CDX9Surface* CDX9GraphicsDevice::GetDefaultDepthSurface() const
{
    return m_pDefaultDepth;
}

CDX9Surface* CDX9GraphicsDevice::GetBackBufferSurface(uint32_t i) const
{
    return i < m_nBackBufferCount ? m_apBackBuffers[i] : nullptr;
}

// Looks at the top record only: after a depth-only push no colour is reported until that push is
// popped. The surface is returned without an added reference.
CDX9Surface* CDX9GraphicsDevice::GetCurrentColorTarget(uint32_t i) const
{
    return m_pCurrentTargets ? RecordColor(m_pCurrentTargets, i) : nullptr;
}

CDX9Surface* CDX9GraphicsDevice::GetCurrentDepthTarget() const
{
    return m_pCurrentTargets ? RecordDepth(m_pCurrentTargets) : nullptr;
}

uint32_t CDX9GraphicsDevice::GetCurrentColorCount() const
{
    return m_pCurrentTargets ? static_cast<uint32_t>(m_pCurrentTargets[kRecCount]) : 0;
}

// Each PopTargets call flushes the batch and releases one record's surfaces; popping the bottom
// record sets m_pCurrentTargets to null and ends the loop. Once m_pTargetStack is null, PushRecord
// refuses any push.
void CDX9GraphicsDevice::ClearTargetStack()
{
    // Records still on the stack give their references back before the stack goes.
    while (m_pCurrentTargets)
        PopTargets();
    if (m_pTargetStack)
        m_Pool.Free(m_pTargetStack);
    m_pTargetStack = nullptr;
    m_nStackUsed = 0;
    m_nStackDepth = 0;
    m_pViewportSurface = nullptr;
}

// Chooses the surface whose viewport and scissor ApplyViewport sends: colour 0 of the top record,
// or its depth surface when there is no colour 0. m_pCurrentTargets must already be updated. The
// previous pointer is only compared, never followed, because PopTargets passes a surface it may
// just have released for the last time.
void CDX9GraphicsDevice::UpdateViewportSurface(CDX9Surface* previous, bool resetViewport)
{
    CDX9Surface* s = nullptr;
    if (m_pCurrentTargets) {
        s = RecordColor(m_pCurrentTargets, 0);
        if (!s)
            s = RecordDepth(m_pCurrentTargets);
    }
    m_pViewportSurface = s;
    // A reset changes the rectangle kept in the surface, so it must be sent again even if the
    // surface itself stays the same.
    if (resetViewport && s) {
        s->ResetViewport();
        m_bViewportDirty = true;
    } else if (s != previous) {
        m_bViewportDirty = true;
    }
}

bool CDX9GraphicsDevice::PushRecord(CDX9Surface* const* colors, uint32_t count, CDX9Surface* depth,
                                    bool resetViewport)
{
    // All refusals come before the flush and the first AddRef, so a failed push leaves the stack,
    // the references and the batch as they were.
    if (!m_pTargetStack || count > static_cast<uint32_t>(kMaxRenderTargets))
        return false;
    // Three words in front of the colours and one behind: two colours take 6 words, a depth-only
    // record takes 4.
    const uint32_t size = count + 4;
    if (m_nStackUsed + size > kTargetStackWords)
        return false;
    // Quads already batched belong to the targets they were drawn for.
    FlushBatch();
    CDX9Surface* previous = m_pViewportSurface;
    uintptr_t* rec = m_pTargetStack + m_nStackUsed;
    rec[kRecHasDepth] = depth ? 1 : 0;
    rec[kRecCount] = count;
    rec[kRecDepth] = reinterpret_cast<uintptr_t>(depth);
    if (depth)
        depth->AddRef();
    // Null entries are stored too, which keeps later colours at their own slot numbers. With a
    // count of 0 the array is never read, so PushDepthTarget can pass null for it.
    for (uint32_t i = 0; i < count; ++i) {
        rec[kRecColors + i] = reinterpret_cast<uintptr_t>(colors[i]);
        if (colors[i])
            colors[i]->AddRef();
    }
    // Two colours followed by a depth-only push leave 6 at index 5 and 4 at index 9, with
    // m_nStackUsed at 10.
    rec[kRecColors + count] = size;
    m_nStackUsed += size;
    m_pCurrentTargets = rec;
    ++m_nStackDepth;
    UpdateViewportSurface(previous, resetViewport);
    // Nothing is bound here. ApplyTargets does that when it next runs, so pushes and pops made
    // before then cost one round of device calls.
    m_bTargetsDirty = true;
    return true;
}

// A null array means the current colours again, and the caller's count is then replaced by the
// current one. Depth is not inherited: the new record has none, so ApplyTargets turns depth
// testing and writing off for it.
bool CDX9GraphicsDevice::PushColorTargets(CDX9Surface* const* colors, uint32_t count, bool resetViewport)
{
    CDX9Surface* current[kMaxRenderTargets] = {};
    if (!colors) {
        count = GetCurrentColorCount();
        for (uint32_t i = 0; i < count; ++i)
            current[i] = GetCurrentColorTarget(i);
        colors = current;
    }
    return PushRecord(colors, count, nullptr, resetViewport);
}

// The record holds no colours, so the depth surface also supplies the viewport. A null depth
// repeats the current one.
bool CDX9GraphicsDevice::PushDepthTarget(CDX9Surface* depth, bool resetViewport)
{
    if (!depth)
        depth = GetCurrentDepthTarget();
    return PushRecord(nullptr, 0, depth, resetViewport);
}

// Colours and depth are inherited independently, each only when its own argument is null.
// Inherited surfaces get a further reference from PushRecord, so every record can release its own.
bool CDX9GraphicsDevice::PushTargets(CDX9Surface* const* colors, CDX9Surface* depth, uint32_t count,
                                     bool resetViewport)
{
    CDX9Surface* current[kMaxRenderTargets] = {};
    if (!colors) {
        count = GetCurrentColorCount();
        for (uint32_t i = 0; i < count; ++i)
            current[i] = GetCurrentColorTarget(i);
        colors = current;
    }
    if (!depth)
        depth = GetCurrentDepthTarget();
    return PushRecord(colors, count, depth, resetViewport);
}

void CDX9GraphicsDevice::PopTargets()
{
    if (!m_pCurrentTargets || m_nStackUsed <= 1)
        return;
    // The batch has to go out while the record it was drawn for is still current and its surfaces
    // are still referenced.
    FlushBatch();
    uintptr_t* rec = m_pCurrentTargets;
    const uint32_t count = static_cast<uint32_t>(rec[kRecCount]);
    const uint32_t size = count + 4;
    CDX9Surface* previous = m_pViewportSurface;
    for (uint32_t i = 0; i < count; ++i)
        if (CDX9Surface* c = RecordColor(rec, i))
            c->Release();
    if (CDX9Surface* d = RecordDepth(rec))
        d->Release();
    m_nStackUsed -= size;
    // The word just below the new top is the size of the record underneath. With records of 6 and
    // 4 words, popping takes m_nStackUsed from 10 to 6, reads 6 at index 5 and lands on index 0.
    m_pCurrentTargets = m_nStackUsed > 1 ? m_pTargetStack + (m_nStackUsed - m_pTargetStack[m_nStackUsed - 1]) : nullptr;
    --m_nStackDepth;
    UpdateViewportSurface(previous, false);
    m_bViewportDirty = true;
    m_bTargetsDirty = true;
}

// On success the caller owes one PopTargets; on false nothing was pushed. The mask passes on only
// the low four clear flags, since this record has no depth surface to clear.
bool CDX9GraphicsDevice::BeginColorTarget(CDX9Surface* const* colors, uint32_t count, bool resetViewport,
                                          uint32_t clearFlags, uint32_t color)
{
    if (!m_bInScene || m_b2D)
        return false;
    if (!PushColorTargets(colors, count, resetViewport))
        return false;
    Clear(clearFlags & 0xF, color, 1.0f, 0);
    return true;
}

bool CDX9GraphicsDevice::BeginDepthTarget(CDX9Surface* depth, bool resetViewport, uint32_t clearFlags, float z,
                                          uint32_t stencil)
{
    if (!m_bInScene || m_b2D)
        return false;
    if (!PushDepthTarget(depth, resetViewport))
        return false;
    // Only bits 0x10 and 0x20 pass, the counterpart of the 0xF mask in BeginColorTarget: flags of
    // 0x3F arrive here as 0x30.
    Clear(clearFlags & 0x30, 0, z, stencil);
    return true;
}

bool CDX9GraphicsDevice::BeginTarget(CDX9Surface* const* colors, CDX9Surface* depth, uint32_t count,
                                     bool resetViewport, uint32_t clearFlags, uint32_t color, float z,
                                     uint32_t stencil)
{
    if (!m_bInScene || m_b2D)
        return false;
    // With no colours given and none to inherit, the work goes to the depth-only version, whose
    // mask drops the colour clear flags. The next test does the same for a missing depth surface.
    if (!colors && GetCurrentColorCount() == 0)
        return BeginDepthTarget(depth, resetViewport, clearFlags, z, stencil);
    if (!depth && !GetCurrentDepthTarget())
        return BeginColorTarget(colors, count, resetViewport, clearFlags, color);
    if (!PushTargets(colors, depth, count, resetViewport))
        return false;
    Clear(clearFlags, color, z, stencil);
    return true;
}

// Bit 0 of the stored flags stands for red, green and blue together (7) and bit 1 for alpha (8),
// so flags of 3 send 15. The applied copy is updated here, which keeps ApplyTargets from sending
// the same mask twice.
HRESULT CDX9GraphicsDevice::SendColorWrite(uint32_t slot)
{
    static const D3DRENDERSTATETYPE kStates[kMaxRenderTargets] = {D3DRS_COLORWRITEENABLE, D3DRS_COLORWRITEENABLE1,
                                                                 D3DRS_COLORWRITEENABLE2, D3DRS_COLORWRITEENABLE3};
    const uint32_t src = m_bIndependentWriteMasks ? slot : 0;
    const uint8_t flags = m_States.anColorWrite[src];
    const DWORD value = ((flags & 1) ? 7u : 0u) | ((flags & 2) ? 8u : 0u);
    m_States.anAppliedColorWrite[src] = flags;
    return m_Sent.SetRenderState(kStates[m_bIndependentWriteMasks ? slot : 0], value);
}

// Brings the device in line with the top record, sending only what differs from the applied
// copies. Those copies must change together with the device, or a needed call would be skipped.
void CDX9GraphicsDevice::ApplyTargets()
{
    if (!m_bTargetsDirty || !m_pD3DDevice)
        return;
    const uintptr_t* rec = m_pCurrentTargets;
    // With an empty stack the device keeps its last bindings.
    if (!rec) {
        m_bTargetsDirty = false;
        return;
    }
    CDX9Surface* depth = RecordDepth(rec);
    const uint32_t count = static_cast<uint32_t>(rec[kRecCount]);

    // Only the applied values are forced off; the wanted bZEnable and bZWrite stay, so the other
    // branch restores them once a record with depth is current.
    if (!depth) {
        if (m_States.bAppliedZEnable) {
            m_Sent.SetRenderState(D3DRS_ZENABLE, FALSE);
            m_States.bAppliedZEnable = 0;
        }
        if (m_States.bAppliedZWrite) {
            m_Sent.SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
            m_States.bAppliedZWrite = 0;
        }
    } else {
        if (m_States.bAppliedZEnable != m_States.bZEnable) {
            m_Sent.SetRenderState(D3DRS_ZENABLE, m_States.bZEnable ? TRUE : FALSE);
            m_States.bAppliedZEnable = m_States.bZEnable;
        }
        if (m_States.bAppliedZWrite != m_States.bZWrite) {
            m_Sent.SetRenderState(D3DRS_ZWRITEENABLE, m_States.bZWrite ? TRUE : FALSE);
            m_States.bAppliedZWrite = m_States.bZWrite;
        }
    }
    if (count > 0) {
        const uint32_t slots = m_bIndependentWriteMasks ? std::min<uint32_t>(count, m_nRenderTargetSlots) : 1;
        for (uint32_t i = 0; i < slots; ++i)
            if (m_States.anAppliedColorWrite[i] != m_States.anColorWrite[i])
                SendColorWrite(i);
    } else {
        bool any = false;
        // Zeroing the applied masks makes them differ from any non-zero wanted mask, so the next
        // record with colours sends its masks again.
        for (auto& a : m_States.anAppliedColorWrite) {
            any = any || a != 0;
            a = 0;
        }
        if (any)
            m_Sent.SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    }

    IDirect3DSurface9* d3dDepth = depth ? depth->m_pSurface : nullptr;
    if (d3dDepth != m_pAppliedDepth) {
        m_pD3DDevice->SetDepthStencilSurface(d3dDepth);
        m_pAppliedDepth = d3dDepth;
    }
    const uint32_t slots = std::min<uint32_t>(count, m_nRenderTargetSlots);
    for (uint32_t i = 0; i < slots; ++i) {
        CDX9Surface* c = RecordColor(rec, i);
        IDirect3DSurface9* s = c ? c->m_pSurface : nullptr;
        if (s && s != m_apAppliedColors[i]) {
            m_pD3DDevice->SetRenderTarget(i, s);
            m_apAppliedColors[i] = s;
            // Direct3D resets viewport and scissor to the whole target with slot 0.
            if (i == 0 && m_pViewportSurface) {
                m_bViewportDirty = true;
                m_pViewportSurface->m_bScissorDirty = true;
            }
        }
    }
    // Starts at slot 1 at the lowest, because Direct3D 9 does not accept a null render target in
    // slot 0. A depth-only record therefore leaves the old colour surface bound there, with colour
    // writes off.
    for (uint32_t i = std::max<uint32_t>(slots, 1); i < m_nAppliedColorCount; ++i) {
        if (m_apAppliedColors[i]) {
            m_pD3DDevice->SetRenderTarget(i, nullptr);
            m_apAppliedColors[i] = nullptr;
        }
    }
    if (slots > 0)
        m_nAppliedColorCount = slots;
    // Has to follow the SetRenderTarget calls, which would otherwise overwrite the viewport just
    // set.
    if (m_bViewportDirty)
        ApplyViewport();
    m_bTargetsDirty = false;
}

void CDX9GraphicsDevice::ApplyViewport()
{
    CDX9Surface* s = m_pViewportSurface;
    if (!s || !m_pD3DDevice)
        return;
    D3DVIEWPORT9 vp;
    vp.X = static_cast<DWORD>(s->m_Viewport.nX);
    vp.Y = static_cast<DWORD>(s->m_Viewport.nY);
    vp.Width = s->m_Viewport.nWidth;
    vp.Height = s->m_Viewport.nHeight;
    vp.MinZ = m_States.fMinZ;
    vp.MaxZ = m_States.fMaxZ;
    m_pD3DDevice->SetViewport(&vp);
    if (s->m_bScissorDirty) {
        // The surface stores position and size while RECT wants edges: x 10 with width 100 gives a
        // right edge of 110.
        const RECT r = {s->m_Scissor.nX, s->m_Scissor.nY, s->m_Scissor.nX + static_cast<LONG>(s->m_Scissor.nWidth),
                        s->m_Scissor.nY + static_cast<LONG>(s->m_Scissor.nHeight)};
        m_pD3DDevice->SetScissorRect(&r);
        s->m_bScissorDirty = false;
    }
    m_bViewportDirty = false;
    if (!m_p2DVertexShader)
        m_b2DChooseDecl = true;
}

IDirect3DSurface9* CDX9GraphicsDevice::CreateSurface(uint32_t width, uint32_t height, int formatIndex,
                                                     int multiSampleIndex)
{
    if (FormatFromIndex(formatIndex) == D3DFMT_UNKNOWN)
        return nullptr;
    S_DX9_HOOK_PARAMS p = {};
    p.nWidth = width;
    p.nHeight = height;
    p.nFormat = formatIndex;
    p.nMultiSample = multiSampleIndex;
    IDirect3DSurface9* s = nullptr;
    if (FAILED(CallHook(HOOK_SURFACE, reinterpret_cast<void**>(&s), p)))
        return nullptr;
    return s;
}

// Takes over the caller's reference to the surface: each failure path releases it, so the caller
// must not. The wrapper starts with a reference count of 1.
CDX9Surface* CDX9GraphicsDevice::WrapSurface(uint32_t width, uint32_t height, int formatIndex, int multiSampleIndex,
                                             IDirect3DSurface9* surface, CDX9Surface* next, bool listed)
{
    if (!surface)
        return nullptr;
    if (!CheckMultiSample(formatIndex, multiSampleIndex)) {
        surface->Release();
        return nullptr;
    }
    CDX9Surface* s = PoolNew<CDX9Surface>();
    if (!s) {
        surface->Release();
        return nullptr;
    }
    s->m_pDevice = this;
    s->m_nWidth = width;
    s->m_nHeight = height;
    s->Init(surface, formatIndex, multiSampleIndex);
    s->SetRefCount(1);
    // The new wrapper becomes the list head and next its successor, so next has to be the present
    // head, as CreateListedSurface passes it; otherwise entries would drop off the list.
    if (listed) {
        s->m_bListed = true;
        s->m_pNext = next;
        m_pSurfaces = s;
    }
    return s;
}

CDX9Surface* CDX9GraphicsDevice::CreateListedSurface(uint32_t width, uint32_t height, int formatIndex,
                                                     int multiSampleIndex)
{
    IDirect3DSurface9* s = CreateSurface(width, height, formatIndex, multiSampleIndex);
    if (!s)
        return nullptr;
    return WrapSurface(width, height, formatIndex, multiSampleIndex, s, m_pSurfaces, true);
}

// A surface that belongs to a texture is not destroyed here; its count goes back to 1 and the
// object lives on.
void CDX9GraphicsDevice::DestroySurface(CDX9Surface* s)
{
    if (s->m_bPartOfTexture) {
        s->SetRefCount(1);
        return;
    }
    if (s->m_bListed) {
        // Walking the links rather than the nodes lets the head be removed in the same way as any
        // later entry.
        for (CDX9Surface** pp = &m_pSurfaces; *pp; pp = &(*pp)->m_pNext) {
            if (*pp == s) {
                *pp = s->m_pNext;
                break;
            }
        }
    }
    SafeReleaseCom(s->m_pSurface);
    PoolDelete(s);
}

} // namespace qel2
