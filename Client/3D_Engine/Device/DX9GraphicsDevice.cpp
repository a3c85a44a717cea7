/*
 * Owns the single Direct3D 9 device and carries it through creation, reset, frames and loss.
 * Create only prepares the object, its memory pool and the creation hooks; the first Reset makes
 * the device itself, and later ones release default-pool resources, reset it and build them again.
 * The hook table lets a caller replace the functions that make buffers, surfaces and textures.
 * BeginScene and EndScene bracket a frame by pushing and popping the default targets, and Present
 * then shows it and runs a non-full Reset once a lost device can be reset.
 */
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"

#include "Client/3D_Engine/Device/DX9GraphicsDeviceLocal.h"
#include "Client/3D_Engine/Device/DX9System.h"

#include <algorithm>
#include <cstring>

namespace qel2 {

// Set and cleared under the engine lock; while it is set, Create hands out this object instead of
// making another.
CDX9GraphicsDevice* CDX9GraphicsDevice::s_pInstance = nullptr;

namespace {

// Default creation functions of the hook table.
HRESULT HookVertexBuffer(void** out, const S_DX9_HOOK_PARAMS* p, uintptr_t)
{
    // Kind 1 is dynamic and goes to the default pool, because Direct3D refuses dynamic usage in
    // the managed pool. The price is that such a buffer must be released before a device reset and
    // made again after it, while managed ones survive.
    const bool dynamic = (p->nKind == 1);
    return p->pDevice->CreateVertexBuffer(p->nSize, dynamic ? (D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC) : 0, 0,
                                          dynamic ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED,
                                          reinterpret_cast<IDirect3DVertexBuffer9**>(out), nullptr);
}

HRESULT HookVertexBuffer28(void** out, const S_DX9_HOOK_PARAMS* p, uintptr_t)
{
    // Here nSize counts 28-byte units rather than bytes: 100 asks for 2800 bytes.
    const bool dynamic = (p->nKind == 1);
    return p->pDevice->CreateVertexBuffer(p->nSize * 28, dynamic ? (D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC) : 0, 0,
                                          dynamic ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED,
                                          reinterpret_cast<IDirect3DVertexBuffer9**>(out), nullptr);
}

HRESULT HookIndexBuffer(void** out, const S_DX9_HOOK_PARAMS* p, uintptr_t)
{
    const bool dynamic = (p->nKind == 1);
    // Only 2 selects 32-bit indices; any other value falls back to 16-bit. nSize is in bytes
    // either way.
    const D3DFORMAT fmt = p->nFormat == 2 ? D3DFMT_INDEX32 : D3DFMT_INDEX16;
    DWORD usage = D3DUSAGE_POINTS;
    if (dynamic)
        usage |= D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC;
    return p->pDevice->CreateIndexBuffer(p->nSize, usage, fmt, dynamic ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED,
                                         reinterpret_cast<IDirect3DIndexBuffer9**>(out), nullptr);
}

HRESULT HookSurface(void** out, const S_DX9_HOOK_PARAMS* p, uintptr_t)
{
    const D3DFORMAT fmt = FormatFromIndex(p->nFormat);
    auto** s = reinterpret_cast<IDirect3DSurface9**>(out);
    // Depth formats need a different Direct3D call. The FALSE in that call keeps the depth
    // contents from being discarded, while in the render target call below it makes the surface
    // not lockable.
    if (IsDepthFormat(p->nFormat))
        return p->pDevice->CreateDepthStencilSurface(p->nWidth, p->nHeight, fmt, MultiSampleFromIndex(p->nMultiSample),
                                                     0, FALSE, s, nullptr);
    return p->pDevice->CreateRenderTarget(p->nWidth, p->nHeight, fmt, MultiSampleFromIndex(p->nMultiSample), 0, FALSE,
                                          s, nullptr);
}

HRESULT HookTexture(void** out, const S_DX9_HOOK_PARAMS* p, uintptr_t)
{
    return p->pDevice->CreateTexture(p->nWidth, p->nHeight, p->nLevels, 0, FormatFromIndex(p->nFormat), D3DPOOL_MANAGED,
                                     reinterpret_cast<IDirect3DTexture9**>(out), nullptr);
}

HRESULT HookCubeTexture(void** out, const S_DX9_HOOK_PARAMS* p, uintptr_t)
{
    // A cube has one edge length, so nWidth alone sets the size and nHeight is ignored.
    return p->pDevice->CreateCubeTexture(p->nWidth, p->nLevels, 0, FormatFromIndex(p->nFormat), D3DPOOL_MANAGED,
                                         reinterpret_cast<IDirect3DCubeTexture9**>(out), nullptr);
}

HRESULT HookVolumeTexture(void** out, const S_DX9_HOOK_PARAMS* p, uintptr_t)
{
    return p->pDevice->CreateVolumeTexture(p->nWidth, p->nHeight, p->nDepth, p->nLevels, 0, FormatFromIndex(p->nFormat),
                                           D3DPOOL_MANAGED, reinterpret_cast<IDirect3DVolumeTexture9**>(out), nullptr);
}

HRESULT HookRenderTargetTexture(void** out, const S_DX9_HOOK_PARAMS* p, uintptr_t)
{
    // The format is asked about first, as kind 0 for a 2D texture, and no creation is tried when
    // it is refused. -1 is negative and so counts as a failed HRESULT.
    if (!p->pOwner->CheckRenderTargetFormat(0, p->nFormat, p->nFlag))
        return -1;
    // Direct3D allows render target and depth stencil usage only in the default pool, so these
    // textures do not survive a device reset.
    return p->pDevice->CreateTexture(p->nWidth, p->nHeight, p->nLevels, FormatUsage(p->nFormat),
                                     FormatFromIndex(p->nFormat), D3DPOOL_DEFAULT,
                                     reinterpret_cast<IDirect3DTexture9**>(out), nullptr);
}

HRESULT HookCubeRenderTargetTexture(void** out, const S_DX9_HOOK_PARAMS* p, uintptr_t)
{
    if (!p->pOwner->CheckRenderTargetFormat(1, p->nFormat, p->nFlag))
        return -1;
    return p->pDevice->CreateCubeTexture(p->nWidth, p->nLevels, FormatUsage(p->nFormat), FormatFromIndex(p->nFormat),
                                         D3DPOOL_DEFAULT, reinterpret_cast<IDirect3DCubeTexture9**>(out), nullptr);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Creation and destruction

CDX9GraphicsDevice* CDX9GraphicsDevice::Create(CDX9System* system, S_DX9_DEVICE_DESC* desc,
                                               IMemoryAllocator* allocator)
{
    if (!system || !desc)
        return nullptr;
    system->EnterEngineLock();
    // A second call shares the existing device: it gains a reference, and the new description and
    // allocator are ignored.
    if (s_pInstance) {
        s_pInstance->AddRef();
        CDX9GraphicsDevice* dev = s_pInstance;
        system->LeaveEngineLock();
        return dev;
    }
    IMemoryAllocator* alloc = allocator ? allocator : &system->GetMainHeap();
    // The minimum is written back into the caller's description. The device keeps that description
    // by pointer, so it has to outlive the device.
    if (desc->nPoolSize < 1024)
        desc->nPoolSize = 1024;
    const uint32_t objectSize = PoolObjectSize(sizeof(CDX9GraphicsDevice));
    // Object and pool share one block, with the pool starting at objectSize, so a single Free
    // returns both. The comparison keeps the 32-bit sum from wrapping to a small size.
    void* mem = (desc->nPoolSize <= 0xFFFFFFFFu - objectSize) ? alloc->AllocZeroed(objectSize + desc->nPoolSize) : nullptr;
    if (!mem) {
        system->LeaveEngineLock();
        return nullptr;
    }
    auto* dev = new (mem) CDX9GraphicsDevice();
    s_pInstance = dev;
    dev->m_Pool.Init(static_cast<uint8_t*>(mem) + objectSize, desc->nPoolSize, kPoolAlignShift, kPoolMinClassShift,
                     kPoolBucketCount);
    dev->m_pDesc = desc;
    dev->m_pAllocator = alloc;
    dev->m_pSystem = system;
    // Either way the device ends up with a reference of its own, which Destroy releases: one added
    // to a supplied object, or the one Direct3DCreate9 returns.
    if (desc->pD3D) {
        desc->pD3D->AddRef();
        dev->m_pD3D = desc->pD3D;
    } else {
        dev->m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
        if (dev->m_pD3D) {
            // The description holds its own reference; its owner releases it.
            dev->m_pD3D->AddRef();
            desc->pD3D = dev->m_pD3D;
        }
    }
    // Undone by hand, since Destroy would also release the system, whose reference is taken only
    // further down. The pool is reset while the object holding it still exists.
    if (!dev->m_pD3D) {
        dev->m_Pool.Reset();
        dev->~CDX9GraphicsDevice();
        alloc->Free(mem);
        s_pInstance = nullptr;
        system->LeaveEngineLock();
        return nullptr;
    }
    dev->m_nRefCount = 1;
    system->AddRef();
    dev->InstallDefaultHooks();
    system->LeaveEngineLock();
    return dev;
}

void CDX9GraphicsDevice::Destroy()
{
    // Copied out because the member is gone once the destructor has run, yet the lock must still
    // be left and the reference dropped. The release comes after leaving the lock, as it could be
    // the last one.
    CDX9System* system = m_pSystem;
    system->EnterEngineLock();
    // The full release drops bound resources and the target stack while the pool and the device
    // they came from still exist.
    ReleaseDeviceObjects(true);
    m_Pool.Reset();
    SafeReleaseCom(m_pD3DDevice);
    m_Sent.Attach(nullptr);
    m_SentDevice.Attach(nullptr, &m_Sent);
    SafeReleaseCom(m_pD3D);
    IMemoryAllocator* alloc = m_pAllocator;
    this->~CDX9GraphicsDevice();
    alloc->Free(this);
    s_pInstance = nullptr;
    system->LeaveEngineLock();
    system->Release();
}

void CDX9GraphicsDevice::InstallDefaultHooks()
{
    // The default functions ignore their context argument, so 0 will do.
    m_aHooks[HOOK_VERTEX_BUFFER] = {HookVertexBuffer, 0};
    m_aHooks[HOOK_INDEX_BUFFER] = {HookIndexBuffer, 0};
    m_aHooks[HOOK_SURFACE] = {HookSurface, 0};
    m_aHooks[HOOK_TEXTURE] = {HookTexture, 0};
    m_aHooks[HOOK_RENDER_TARGET_TEXTURE] = {HookRenderTargetTexture, 0};
    m_aHooks[HOOK_CUBE_TEXTURE] = {HookCubeTexture, 0};
    m_aHooks[HOOK_VOLUME_TEXTURE] = {HookVolumeTexture, 0};
    m_aHooks[HOOK_VERTEX_BUFFER_28] = {HookVertexBuffer28, 0};
    m_aHooks[HOOK_CUBE_RENDER_TARGET_TEXTURE] = {HookCubeRenderTargetTexture, 0};
}

void CDX9GraphicsDevice::SetHook(EDX9CreationHook hook, PFN_DX9_CREATE_HOOK fn, uintptr_t context)
{
    // A null function is accepted here; CallHook then fails with D3DERR_INVALIDCALL for that kind
    // of resource.
    if (hook >= 0 && hook < HOOK_COUNT)
        m_aHooks[hook] = {fn, context};
}

HRESULT CDX9GraphicsDevice::CallHook(EDX9CreationHook hook, void** out, S_DX9_HOOK_PARAMS& params)
{
    *out = nullptr;
    // Refused until Reset has created the device. As the output is cleared first, a refused call
    // leaves a null pointer and not a stale one.
    if (!m_pD3DDevice || !m_aHooks[hook].pfnCreate)
        return D3DERR_INVALIDCALL;
    // Callers fill in only the resource's own fields; device and owner are set here for every
    // hook, and the render target hooks need the owner for their format check.
    params.pDevice = m_pD3DDevice;
    params.pOwner = this;
    return m_aHooks[hook].pfnCreate(out, &params, m_aHooks[hook].nContext);
}

HRESULT CDX9GraphicsDevice::CreateVertexBufferFor(IDirect3DVertexBuffer9** out, uint32_t size, int kind)
{
    S_DX9_HOOK_PARAMS p = {};
    p.nSize = size;
    p.nKind = kind;
    return CallHook(HOOK_VERTEX_BUFFER, reinterpret_cast<void**>(out), p);
}

HRESULT CDX9GraphicsDevice::CreateIndexBufferFor(IDirect3DIndexBuffer9** out, uint32_t size, int indexFormat,
                                                 int kind)
{
    S_DX9_HOOK_PARAMS p = {};
    p.nSize = size;
    p.nFormat = indexFormat;
    p.nKind = kind;
    return CallHook(HOOK_INDEX_BUFFER, reinterpret_cast<void**>(out), p);
}

bool CDX9GraphicsDevice::CheckRenderTargetFormat(int kind, int formatIndex, int flag)
{
    // Kind 0 is a 2D texture and 1 a cube. A non-zero flag is refused outright, so a default hook
    // that passes one on creates nothing.
    if ((kind != 0 && kind != 1) || flag != 0 || !m_pD3D)
        return false;
    const D3DFORMAT fmt = FormatFromIndex(formatIndex);
    if (fmt == D3DFMT_UNKNOWN)
        return false;
    // The question is put for an X8R8G8B8 display mode, whatever mode is current. FormatUsage
    // makes a depth format such as D16 be tested as depth stencil rather than as a render target.
    return SUCCEEDED(m_pD3D->CheckDeviceFormat(m_nAdapter, m_pDesc->eDeviceType, D3DFMT_X8R8G8B8,
                                               FormatUsage(formatIndex),
                                               kind == 0 ? D3DRTYPE_TEXTURE : D3DRTYPE_CUBETEXTURE, fmt));
}

bool CDX9GraphicsDevice::CheckMultiSample(int formatIndex, int multiSampleIndex)
{
    const D3DFORMAT fmt = FormatFromIndex(formatIndex);
    if (fmt == D3DFMT_UNKNOWN || !m_pD3D)
        return false;
    // Two separate answers are needed: whether the format supports this sample count in windowed
    // or full-screen mode, and whether it can be used as a surface at all.
    if (FAILED(m_pD3D->CheckDeviceMultiSampleType(m_nAdapter, m_pDesc->eDeviceType, fmt, m_pDesc->bWindowed ? TRUE : FALSE,
                                                  MultiSampleFromIndex(multiSampleIndex), nullptr)))
        return false;
    return SUCCEEDED(m_pD3D->CheckDeviceFormat(m_nAdapter, m_pDesc->eDeviceType, D3DFMT_X8R8G8B8,
                                               IsDepthFormat(formatIndex) ? D3DUSAGE_DEPTHSTENCIL : 0,
                                               D3DRTYPE_SURFACE, fmt));
}

// ---------------------------------------------------------------------------------------------
// Reset

void CDX9GraphicsDevice::ReleaseDeviceObjects(bool full)
{
    // Only a full release drops the bound streams, shaders, default targets and the quad index
    // buffer. A non-full one keeps them: the wrappers get new video memory later, and the quad
    // buffer is in the managed pool, which survives a device reset.
    if (full) {
        ReleaseRef(m_pIndexStream);
        for (auto& s : m_aStreams) {
            ReleaseRef(s.pStream);
            s.nStride = 0;
            s.nOffset = 0;
        }
        ReleaseRef(m_pDeclaration);
        ReleaseRef(m_pVertexShader);
        ReleaseRef(m_pPixelShader);
        ReleaseRef(m_p2DVertexShader);
        ReleaseRef(m_pCustom2DPixelShader);
        ReleaseRef(m_pSaved2DVertexShader);
        ReleaseRef(m_pSaved2DPixelShader);
        ReleaseDefaultTargets();
        SafeReleaseCom(m_pQuadIndexBuffer);
        m_nQuadCount = 0;
    }
    // The vertex pointer stands for both locks, so both buffers are unlocked together, and before
    // they are released below.
    if (m_pLockedVertices) {
        m_p2DVertexBuffer->Unlock();
        m_p2DIndexBuffer->Unlock();
        m_pLockedVertices = nullptr;
        m_pLockedIndices = nullptr;
    }
    m_pApplied2DPixelShader = nullptr;
    // Released in both modes: the two buffers live in the default pool and would make a device
    // reset fail, and Create2DObjects makes the whole set again.
    SafeReleaseCom(m_p2DDeclPretransformed);
    SafeReleaseCom(m_p2DDeclTransformed);
    SafeReleaseCom(m_p2DVertexBuffer);
    SafeReleaseCom(m_p2DIndexBuffer);
    ClearTargetStack();
}

void CDX9GraphicsDevice::ReleaseDefaultTargets()
{
    if (!m_bHaveDefaultTargets)
        return;
    ReleaseRef(m_pDefaultDepth);
    for (uint32_t i = 0; i < m_nBackBufferCount; ++i)
        ReleaseRef(m_apBackBuffers[i]);
    m_nBackBufferCount = 0;
    m_bHaveDefaultTargets = false;
}

void CDX9GraphicsDevice::ReleaseVideoMemory(bool full)
{
    // Releases just the Direct3D objects and keeps the engine wrappers in their lists, so pointers
    // to the wrappers stay valid and RecreateVideoMemory can refill them from their recorded
    // sizes. A single default-pool reference left over makes the Direct3D reset fail.
    for (CDX9Surface* s = m_pSurfaces; s; s = s->m_pNext)
        SafeReleaseCom(s->m_pSurface);
    for (CDX9Texture* t = m_pRenderTargetTextures; t; t = t->m_pNextRenderTarget) {
        // Each level surface keeps its texture alive, so releasing the texture alone would not
        // free it.
        for (uint32_t i = 0; i < t->m_nLevelSurfaces; ++i)
            SafeReleaseCom(t->m_pLevelSurfaces[i].m_pSurface);
        SafeReleaseCom(t->m_Entry.pTexture);
    }
    // After a full release the default targets are already gone; otherwise their wrappers stay and
    // lose just the surface.
    if (!full && m_bHaveDefaultTargets) {
        if (m_pDefaultDepth)
            SafeReleaseCom(m_pDefaultDepth->m_pSurface);
        for (uint32_t i = 0; i < m_nBackBufferCount; ++i)
            if (m_apBackBuffers[i])
                SafeReleaseCom(m_apBackBuffers[i]->m_pSurface);
    }
    for (CDX9VertexStream* s = m_pDynamicVertexStreams; s; s = s->m_pNext)
        SafeReleaseCom(s->m_pBuffer);
    for (CDX9IndexStream* s = m_pDynamicIndexStreams; s; s = s->m_pNext)
        SafeReleaseCom(s->m_pBuffer);
}

bool CDX9GraphicsDevice::RecreateVideoMemory(bool full)
{
    // A surface or render target texture that cannot be made again is skipped without failing the
    // call, unlike the default targets and dynamic buffers further down.
    for (CDX9Surface* s = m_pSurfaces; s; s = s->m_pNext) {
        S_DX9_HOOK_PARAMS p = {};
        p.nWidth = s->m_nWidth;
        p.nHeight = s->m_nHeight;
        p.nFormat = s->m_nFormat;
        p.nMultiSample = s->m_nMultiSample;
        if (FAILED(CallHook(HOOK_SURFACE, reinterpret_cast<void**>(&s->m_pSurface), p)))
            s->m_pSurface = nullptr; // left empty; its owner sees a null surface
    }
    for (CDX9Texture* t = m_pRenderTargetTextures; t; t = t->m_pNextRenderTarget) {
        IDirect3DTexture9* tex = nullptr;
        const int fmt = t->m_Entry.GetFormat();
        const HRESULT hr = m_pD3DDevice->CreateTexture(t->m_Entry.nWidth, t->m_Entry.nHeight, t->m_nLevelSurfaces,
                                                       FormatUsage(fmt), FormatFromIndex(fmt), D3DPOOL_DEFAULT, &tex,
                                                       nullptr);
        if (FAILED(hr))
            continue;
        t->m_Entry.pTexture = tex;
        // GetSurfaceLevel adds a reference, which the level's wrapper then holds until
        // ReleaseVideoMemory.
        for (uint32_t i = 0; i < t->m_nLevelSurfaces; ++i)
            tex->GetSurfaceLevel(i, &t->m_pLevelSurfaces[i].m_pSurface);
    }
    // Reset stores the new m_PresentDesc before it calls this, so the default targets take the new
    // size rather than the one they had.
    if (!full && m_bHaveDefaultTargets) {
        if (m_pDefaultDepth) {
            S_DX9_HOOK_PARAMS p = {};
            p.nWidth = m_PresentDesc.nDepthWidth;
            p.nHeight = m_PresentDesc.nDepthHeight;
            p.nFormat = static_cast<int32_t>(m_PresentDesc.nDepthFormat);
            p.nMultiSample = static_cast<int32_t>(m_PresentDesc.nMultiSample);
            if (FAILED(CallHook(HOOK_SURFACE, reinterpret_cast<void**>(&m_pDefaultDepth->m_pSurface), p)))
                return false;
            m_pDefaultDepth->m_nWidth = p.nWidth;
            m_pDefaultDepth->m_nHeight = p.nHeight;
            m_pDefaultDepth->ResetViewport();
        }
        for (uint32_t i = 0; i < m_nBackBufferCount; ++i) {
            CDX9Surface* bb = m_apBackBuffers[i];
            if (!bb || FAILED(m_pD3DDevice->GetBackBuffer(0, i, D3DBACKBUFFER_TYPE_MONO, &bb->m_pSurface)))
                return false;
            // The presentation size may have changed.
            bb->m_nWidth = m_PresentDesc.nWidth;
            bb->m_nHeight = m_PresentDesc.nHeight;
            bb->ResetViewport();
        }
    }
    for (CDX9VertexStream* s = m_pDynamicVertexStreams; s; s = s->m_pNext)
        if (FAILED(CreateVertexBufferFor(&s->m_pBuffer, s->m_nSize, 1)))
            return false;
    for (CDX9IndexStream* s = m_pDynamicIndexStreams; s; s = s->m_pNext) {
        S_DX9_HOOK_PARAMS p = {};
        // The byte size is worked out again from the element count: 300 indices of 2 bytes give
        // 600. Kind 1 asks for a dynamic buffer.
        p.nSize = s->m_nElementSize * s->m_nElementCount;
        p.nFormat = s->m_nFormat == D3DFMT_INDEX32 ? 2 : 1;
        p.nKind = 1;
        if (FAILED(CallHook(HOOK_INDEX_BUFFER, reinterpret_cast<void**>(&s->m_pBuffer), p)))
            return false;
    }
    return true;
}

bool CDX9GraphicsDevice::Create2DObjects()
{
    // Both layouts describe the same 28-byte vertex: 16 bytes of position data, a colour at 16 and
    // a texture coordinate at 20. With POSITIONT Direct3D takes the four floats as already
    // transformed; the second layout splits them into a position and a blend weight for a vertex
    // shader.
    const D3DVERTEXELEMENT9 pre[] = {{0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
                                     {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
                                     {0, 20, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
                                     D3DDECL_END()};
    const D3DVERTEXELEMENT9 xf[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                    {0, 12, D3DDECLTYPE_FLOAT1, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDWEIGHT, 0},
                                    {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
                                    {0, 20, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
                                    D3DDECL_END()};
    if (FAILED(m_pD3DDevice->CreateVertexDeclaration(pre, &m_p2DDeclPretransformed)) ||
        FAILED(m_pD3DDevice->CreateVertexDeclaration(xf, &m_p2DDeclTransformed)))
        return false;
    if (FAILED(m_pD3DDevice->CreateVertexBuffer(k2DVertexBufferBytes, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0,
                                                D3DPOOL_DEFAULT, &m_p2DVertexBuffer, nullptr)))
        return false;
    if (FAILED(m_pD3DDevice->CreateIndexBuffer(k2DIndexBufferBytes, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC,
                                               D3DFMT_INDEX16, D3DPOOL_DEFAULT, &m_p2DIndexBuffer, nullptr)))
        return false;
    return true;
}

bool CDX9GraphicsDevice::CreateQuadIndexBuffer()
{
    const uint32_t quads = m_pDesc->nQuadCount;
    // A buffer of the right size is kept, which is the usual case after a non-full reset.
    if (m_pQuadIndexBuffer && m_nQuadCount == quads)
        return true;
    if (!m_pQuadIndexBuffer && quads == 0) {
        m_nQuadCount = 0;
        return true;
    }
    SafeReleaseCom(m_pQuadIndexBuffer);
    m_nQuadCount = 0;
    // 16-bit indices reach 4 x 16384 - 1 at most.
    if (quads == 0 || quads > 16384)
        return false;
    // Six 16-bit indices per quad make 12 bytes.
    if (FAILED(m_pD3DDevice->CreateIndexBuffer(quads * 12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &m_pQuadIndexBuffer,
                                               nullptr)))
        return false;
    void* p = nullptr;
    if (FAILED(m_pQuadIndexBuffer->Lock(0, 0, &p, 0))) {
        SafeReleaseCom(m_pQuadIndexBuffer);
        return false;
    }
    auto* idx = static_cast<uint16_t*>(p);
    for (uint32_t i = 0; i < quads; ++i) {
        // Quad i uses vertices 4i to 4i+3 as two triangles that share a diagonal. Quad 1 gets 4,
        // 5, 6 and 4, 6, 7.
        const uint16_t v = static_cast<uint16_t>(4 * i);
        idx[6 * i + 0] = v;
        idx[6 * i + 1] = static_cast<uint16_t>(v + 1);
        idx[6 * i + 2] = static_cast<uint16_t>(v + 2);
        idx[6 * i + 3] = v;
        idx[6 * i + 4] = static_cast<uint16_t>(v + 2);
        idx[6 * i + 5] = static_cast<uint16_t>(v + 3);
    }
    m_pQuadIndexBuffer->Unlock();
    m_nQuadCount = quads;
    return true;
}

bool CDX9GraphicsDevice::CreateDefaultTargets()
{
    const uint32_t dw = m_PresentDesc.nDepthWidth, dh = m_PresentDesc.nDepthHeight;
    const int ms = static_cast<int>(m_PresentDesc.nMultiSample);
    IDirect3DSurface9* depth = CreateSurface(dw, dh, FORMAT_D24S8, ms);
    // Set before the outcome is known, so that after a failure ReleaseDefaultTargets still takes
    // down the part that was made.
    m_bHaveDefaultTargets = true;
    m_pDefaultDepth = depth ? WrapSurface(dw, dh, FORMAT_D24S8, ms, depth, nullptr, false) : nullptr;
    if (!m_pDefaultDepth)
        return false;
    m_nBackBufferCount = m_PresentDesc.nBackBufferCount;
    for (uint32_t i = 0; i < m_nBackBufferCount; ++i) {
        IDirect3DSurface9* bb = nullptr;
        if (FAILED(m_pD3DDevice->GetBackBuffer(0, i, D3DBACKBUFFER_TYPE_MONO, &bb)))
            return false;
        m_apBackBuffers[i] = WrapSurface(m_PresentDesc.nWidth, m_PresentDesc.nHeight,
                                         static_cast<int>(m_PresentDesc.nFormat), ms, bb, nullptr, false);
        if (!m_apBackBuffers[i])
            return false;
    }
    return true;
}

bool CDX9GraphicsDevice::Reset(const S_DX9_PRESENT_DESC& in, bool full)
{
    // Work on a copy: Present passes m_PresentDesc itself, and that must keep its old values until
    // the device has accepted the new ones, so that a failed attempt can be repeated.
    S_DX9_PRESENT_DESC d = in;
    if (d.nFormat != FORMAT_A8R8G8B8 && d.nFormat != FORMAT_X8R8G8B8)
        d.nFormat = FORMAT_A8R8G8B8;
    d.nDepthFormat = FORMAT_D24S8;
    // COPY swapping allows one back buffer only. With the other effects 0 becomes 2, 1 to 3 are
    // kept and 4 is rejected below.
    if (m_pDesc->eSwapEffect == D3DSWAPEFFECT_COPY)
        d.nBackBufferCount = 1;
    else if (d.nBackBufferCount < 1)
        d.nBackBufferCount = 2;
    // Direct3D 9 allows three back buffers; the default target record has room for that.
    if (d.nBackBufferCount > D3DPRESENT_BACK_BUFFERS_MAX)
        return false;
    // Direct3D needs a depth surface at least as large as the target in use. Going from 1024 to
    // 800 wide with a depth width of 1024 keeps 1024.
    d.nDepthWidth = std::max(d.nDepthWidth, d.nWidth);
    d.nDepthHeight = std::max(d.nDepthHeight, d.nHeight);

    // Up to here a rejected description changes nothing. From here on the old resources are gone,
    // whether or not the rest succeeds.
    ReleaseDeviceObjects(full);
    ReleaseVideoMemory(full);

    UINT adapter = m_nAdapter;
    if (!m_pD3DDevice) {
        // A negative adapter number picks the last one. The choice is made only when there is no
        // device yet, as an existing one cannot change adapter.
        adapter = m_pDesc->nAdapter < 0 ? m_pD3D->GetAdapterCount() - 1 : static_cast<UINT>(m_pDesc->nAdapter);
    }
    D3DCAPS9 caps = {};
    if (SUCCEEDED(m_pD3D->GetDeviceCaps(adapter, m_pDesc->eDeviceType, &caps))) {
        // At least one slot is assumed even if the driver reports none, and never more than
        // kMaxRenderTargets. If the caps query fails, the earlier values stay.
        m_nRenderTargetSlots = std::min<int>(std::max<int>(static_cast<int>(caps.NumSimultaneousRTs), 1), kMaxRenderTargets);
        m_bIndependentWriteMasks = (caps.PrimitiveMiscCaps & D3DPMISCCAPS_INDEPENDENTWRITEMASKS) != 0;
        m_TextureLimits = {static_cast<uint32_t>(caps.MaxTextureWidth), static_cast<uint32_t>(caps.MaxTextureHeight),
                           static_cast<uint32_t>(caps.MaxVolumeExtent)};
        m_nVertexShaderVersion = static_cast<uint32_t>(caps.VertexShaderVersion);
        m_nPixelShaderVersion = static_cast<uint32_t>(caps.PixelShaderVersion);
    }

    // ReleaseDeviceObjects cleared the old stack, so a new one starts with a single zero word in
    // use and no current targets.
    m_pTargetStack = static_cast<uintptr_t*>(m_Pool.Alloc(kTargetStackWords * sizeof(uintptr_t)));
    if (!m_pTargetStack)
        return false;
    m_pTargetStack[0] = 0;
    m_nStackUsed = 1;
    m_pCurrentTargets = nullptr;
    m_nStackDepth = 0;
    m_pViewportSurface = nullptr;

    // The targets bound before a device reset do not stay bound, so the record of what was applied
    // must be emptied with them.
    m_pAppliedDepth = nullptr;
    for (auto& c : m_apAppliedColors)
        c = nullptr;
    m_nAppliedColorCount = 0;

    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = d.nWidth;
    pp.BackBufferHeight = d.nHeight;
    pp.BackBufferFormat = FormatFromIndex(static_cast<int>(d.nFormat));
    pp.BackBufferCount = d.nBackBufferCount;
    pp.MultiSampleType = MultiSampleFromIndex(static_cast<int>(d.nMultiSample));
    pp.MultiSampleQuality = 0;
    pp.SwapEffect = m_pDesc->eSwapEffect;
    pp.hDeviceWindow = m_pDesc->hDeviceWindow;
    pp.Windowed = m_pDesc->bWindowed ? TRUE : FALSE;
    // The depth surface is made separately in CreateDefaultTargets, since it may be larger than
    // the back buffer.
    pp.EnableAutoDepthStencil = FALSE;
    pp.Flags = 0;
    // Direct3D requires a refresh rate of 0 for a windowed device.
    pp.FullScreen_RefreshRateInHz = m_pDesc->bWindowed ? 0 : m_pDesc->nRefreshRate;
    // 0 turns waiting for the display off; other values become one bit each: 1 gives 1, 2 gives 2
    // and 3 gives 4, which is D3DPRESENT_INTERVAL_THREE.
    pp.PresentationInterval = d.nInterval == 0 ? D3DPRESENT_INTERVAL_IMMEDIATE : (1u << (d.nInterval - 1));

    if (m_pD3DDevice) {
        // Whether or not it succeeds, a reset leaves the device's states unknown.
        m_Sent.Forget();
        if (FAILED(m_pD3DDevice->Reset(&pp)))
            return false;
    } else {
        m_nAdapter = adapter;
        if (FAILED(m_pD3D->CreateDevice(adapter, m_pDesc->eDeviceType, m_pDesc->hFocusWindow, m_pDesc->dwBehaviorFlags,
                                        &pp, &m_pD3DDevice)) ||
            !m_pD3DDevice) {
            m_pD3DDevice = nullptr;
            return false;
        }
        // Both state objects need the new device pointer. A plain reset keeps the same pointer, so
        // that path only forgets what was sent.
        m_Sent.Attach(m_pD3DDevice);
        m_SentDevice.Attach(m_pD3DDevice, &m_Sent);
        ResetStateCache();
    }

    if (!Create2DObjects())
        return false;
    if (!CreateQuadIndexBuffer())
        return false;
    // Stored only after the device has accepted it, but before the default targets and
    // RecreateVideoMemory, which read their sizes from here.
    m_PresentDesc = d;
    // The targets are missing on the first call and after a full reset. A non-full reset keeps
    // their wrappers and leaves the refilling to RecreateVideoMemory.
    if (!m_bHaveDefaultTargets && !CreateDefaultTargets())
        return false;

    m_PresentDesc.nWord6 = 9;
    m_nBatchVertices = m_nBatchIndices = m_nBatchTriangles = 0;
    m_nFirstVertex = m_nFirstIndex = 0;
    D3DDISPLAYMODE mode = {};
    if (SUCCEEDED(m_pD3DDevice->GetDisplayMode(0, &mode)))
        m_fRefreshRate = static_cast<float>(mode.RefreshRate);

    if (!RecreateVideoMemory(full))
        return false;
    ApplyAllStates();
    return true;
}

// ---------------------------------------------------------------------------------------------
// The frame

bool CDX9GraphicsDevice::BeginScene(uint32_t clearFlags, uint32_t color, float z, uint32_t stencil)
{
    // A lost device refuses the frame, so a caller must check the result before drawing.
    if (m_bLost || m_bInScene || !m_pD3DDevice || !m_bHaveDefaultTargets)
        return false;
    if (FAILED(m_pD3DDevice->BeginScene()))
        return false;
    m_bInScene = true;
    m_nDrawCalls = 0;
    m_nBatchFlushes = 0;
    // The frame draws to back buffer 0 and the default depth until EndScene pops this record. It
    // is pushed before the clear, which works on the current targets.
    CDX9Surface* bb = m_apBackBuffers[0];
    PushRecord(&bb, 1, m_pDefaultDepth, true);
    Clear(clearFlags, color, z, stencil);
    return true;
}

void CDX9GraphicsDevice::EndScene()
{
    if (!m_bInScene)
        return;
    // 2D mode is closed while the scene is still open, and before the counters are copied as the
    // finished frame's figures.
    if (m_b2D)
        End2D();
    m_pD3DDevice->EndScene();
    m_nLastDrawCalls = m_nDrawCalls;
    m_nLastBatchFlushes = m_nBatchFlushes;
    PopTargets();
    m_bInScene = false;
}

void CDX9GraphicsDevice::Clear(uint32_t clearFlags, uint32_t color, float z, uint32_t stencil)
{
    if (clearFlags == 0 || !m_pD3DDevice)
        return;
    ApplyTargets();
    FlushBatch();
    // Bits 3, 4 and 5 of the engine flags move down onto Direct3D's target, depth and stencil
    // bits: 0x18 becomes 3, colour and depth.
    m_pD3DDevice->Clear(0, nullptr, (clearFlags >> 3) & 7, SwapRedBlue(color), z, stencil);
}

void CDX9GraphicsDevice::Present()
{
    const int64_t t0 = GetPerformanceCount();
    if (m_pD3DDevice) {
        const HRESULT hr = m_pD3DDevice->Present(m_pDesc->pSourceRect, m_pDesc->pDestRect, m_pDesc->hDestWindowOverride,
                                                 nullptr);
        const bool lostNow = (hr == D3DERR_DEVICELOST);
        // m_bLost keeps this path open after a failed Reset, so later calls try again until one
        // succeeds. TestCooperativeLevel answers D3DERR_DEVICENOTRESET only once the device can be
        // reset; before that nothing is done.
        if (lostNow || m_bLost) {
            if (m_pD3DDevice->TestCooperativeLevel() == D3DERR_DEVICENOTRESET) {
                // OnLost runs before the reset, when default-pool resources must be given up, and
                // OnReset runs only after a successful one.
                IDX9DeviceLostResolver* resolver = m_pDesc->pResolver;
                if (lostNow && resolver)
                    resolver->OnLost(this);
                const bool ok = Reset(m_PresentDesc, false);
                m_bLost = !ok;
                if (ok && resolver)
                    resolver->OnReset(this);
            }
        } else {
            // After a good present the wrappers fetch their back buffers again. GetBackBuffer adds
            // a reference that the wrapper takes over, so the old surface is released; if the
            // fetch fails, the old one stays.
            for (uint32_t i = 0; i < m_nBackBufferCount; ++i) {
                IDirect3DSurface9* bb = nullptr;
                if (!m_apBackBuffers[i] || FAILED(m_pD3DDevice->GetBackBuffer(0, i, D3DBACKBUFFER_TYPE_MONO, &bb)))
                    continue;
                SafeReleaseCom(m_apBackBuffers[i]->m_pSurface);
                m_apBackBuffers[i]->m_pSurface = bb;
            }
        }
    }
    // Measured in performance counter ticks, not seconds, and includes any reset done above.
    m_nLastPresentDuration = GetPerformanceCount() - t0;
}

} // namespace qel2
