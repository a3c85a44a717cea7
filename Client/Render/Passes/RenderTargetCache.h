#pragma once
// Render-target textures and surfaces that the passes of one frame borrow by size and format and
// give back, so that the same GPU objects are reused frame after frame. An entry is lent to one
// borrower at a time.
#include <cstdint>
#include <vector>

#include "Client/Data/Resources/ResourceRef.h"

namespace qel2 {
class CDX9GraphicsDevice;
class CDX9Surface;
} // namespace qel2

// A render-target texture and the surface a pass binds of it.
struct S_RENDER_TARGET {
    CResourceRef texture;
    qel2::CDX9Surface* pSurface = nullptr;
};

class CRenderTargetCache {
public:
    // Lends the first free entry of these four values, or makes a new one (false without a
    // usable device or when the texture cannot be made).
    bool Acquire(qel2::CDX9GraphicsDevice* device, S_RENDER_TARGET& out, uint32_t width, uint32_t height,
                 uint32_t levels, int formatIndex);
    // Frees the entry that holds the same texture and lets the caller's reference go.
    void Release(CResourceRef& ref);
    void Clear();
    std::size_t GetCount() const { return m_Entries.size(); }

private:
    struct S_ENTRY {
        int32_t nInUse;
        uint32_t nWidth, nHeight, nLevels;
        int32_t nFormat;
        S_RENDER_TARGET target;
    };
    std::vector<S_ENTRY> m_Entries;
};

class CSurfaceCache {
public:
    // Lends the first free colour or depth surface of these values, or makes a new one.
    bool Acquire(qel2::CDX9GraphicsDevice* device, CResourceRef& out, uint32_t width, uint32_t height, int formatIndex,
                 int multiSample);
    // Frees the entry that holds the same surface and lets the caller's reference go.
    void Release(CResourceRef& ref);
    // Takes the entry out of the cache; the caller's reference stays the caller's.
    void Remove(const CResourceRef& ref);
    void Clear();
    std::size_t GetCount() const { return m_Entries.size(); }

private:
    struct S_ENTRY {
        int32_t nInUse;
        uint32_t nWidth, nHeight;
        int32_t nFormat, nMultiSample;
        CResourceRef surface;
    };
    std::vector<S_ENTRY> m_Entries;
};
