/*
 * Keeps pools of render-target textures and of surfaces, and lends them out by exact match of
 * size, format and levels or sample type. Acquire first looks for a free matching entry and only
 * then asks the device for a new object, which joins the pool already marked as lent. Release
 * finds the entry by the object's pointer and marks it free, so the object stays in the pool for
 * the next borrower. Entries leave only through Clear or, for surfaces, Remove.
 */
#include "Client/Render/Passes/RenderTargetCache.h"

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Device/DX9Surface.h"
#include "Client/3D_Engine/Device/DX9Texture.h"

namespace {

// A lost or not yet reset Direct3D 9 device answers TestCooperativeLevel with an error, so nothing
// new is created on it. Entries already pooled are lent without this check.
bool IsUsable(qel2::CDX9GraphicsDevice* device)
{
    return device && device->GetD3DDevice() && device->GetD3DDevice()->TestCooperativeLevel() == D3D_OK;
}

} // namespace

bool CRenderTargetCache::Acquire(qel2::CDX9GraphicsDevice* device, S_RENDER_TARGET& out, uint32_t width,
                                 uint32_t height, uint32_t levels, int formatIndex)
{
    for (S_ENTRY& e : m_Entries) {
        if (e.nInUse || e.nWidth != width || e.nHeight != height || e.nLevels != levels || e.nFormat != formatIndex)
            continue;
        out.texture = e.target.texture;
        out.pSurface = nullptr;
        e.nInUse = 1;
        return true;
    }
    if (!IsUsable(device))
        return false;
    qel2::CDX9Texture* texture = device->CreateRenderTargetTexture(width, height, levels, formatIndex);
    if (!texture)
        return false;
    texture->GetEntry().nAddressUV = 0x11; // clamp in both directions
    S_ENTRY entry = {1, width, height, levels, formatIndex, {}};
    entry.target.texture.Attach(nullptr, 0, texture);
    m_Entries.push_back(entry);
    out.texture = m_Entries.back().target.texture;
    out.pSurface = nullptr;
    return true;
}

// The caller's reference is let go even when no entry matches, for example after Clear has emptied
// the pool.
void CRenderTargetCache::Release(CResourceRef& ref)
{
    for (S_ENTRY& e : m_Entries)
        if (e.nInUse && e.target.texture.Get() == ref.Get()) {
            e.nInUse = 0;
            break;
        }
    ref.Release();
}

// Lent entries are dropped as well, so a borrower that releases later finds no entry to free.
void CRenderTargetCache::Clear()
{
    m_Entries.clear();
}

bool CSurfaceCache::Acquire(qel2::CDX9GraphicsDevice* device, CResourceRef& out, uint32_t width, uint32_t height,
                            int formatIndex, int multiSample)
{
    for (S_ENTRY& e : m_Entries) {
        if (e.nInUse || e.nWidth != width || e.nHeight != height || e.nFormat != formatIndex ||
            e.nMultiSample != multiSample)
            continue;
        out = e.surface;
        e.nInUse = 1;
        return true;
    }
    if (!IsUsable(device))
        return false;
    qel2::CDX9Surface* surface = device->CreateListedSurface(width, height, formatIndex, multiSample);
    if (!surface)
        return false;
    S_ENTRY entry = {1, width, height, formatIndex, multiSample, {}};
    entry.surface.Attach(nullptr, 0, surface);
    m_Entries.push_back(entry);
    out = m_Entries.back().surface;
    return true;
}

void CSurfaceCache::Release(CResourceRef& ref)
{
    for (S_ENTRY& e : m_Entries)
        if (e.nInUse && e.surface.Get() == ref.Get()) {
            e.nInUse = 0;
            break;
        }
    ref.Release();
}

// The entry is erased whether it is lent or free; a later Acquire of the same values has to find
// another entry or create one.
void CSurfaceCache::Remove(const CResourceRef& ref)
{
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it)
        if (it->surface.Get() == ref.Get()) {
            m_Entries.erase(it);
            return;
        }
}

void CSurfaceCache::Clear()
{
    m_Entries.clear();
}
