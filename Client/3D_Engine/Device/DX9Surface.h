#pragma once
// A Direct3D surface with the viewport and scissor rectangle used when drawing into it.
#include "Client/3D_Engine/Resource.h"

#include <d3d9.h>

#include <cstdint>

namespace qel2 {

class CDX9GraphicsDevice;

// {width, height, x, y}: the order in which callers hand a viewport over.
struct S_DX9_VIEWPORT {
    uint32_t nWidth;
    uint32_t nHeight;
    int32_t nX;
    int32_t nY;
};

struct S_DX9_RECT {
    int32_t nX;
    int32_t nY;
    uint32_t nWidth;
    uint32_t nHeight;
};

class CDX9Surface : public CResource {
public:
    void Destroy() override;

    // Takes the surface (its reference), the format and multisample indices; reads the size.
    void Init(IDirect3DSurface9* surface, int formatIndex, int multiSampleIndex);
    void ResetViewport();
    void SetViewport(const S_DX9_VIEWPORT& viewport);

    IDirect3DSurface9* GetSurface() const { return m_pSurface; }
    uint32_t GetWidth() const { return m_nWidth; }
    uint32_t GetHeight() const { return m_nHeight; }
    int GetFormat() const { return m_nFormat; }
    int GetMultiSample() const { return m_nMultiSample; }
    const S_DX9_RECT& GetViewport() const { return m_Viewport; }
    const S_DX9_RECT& GetScissor() const { return m_Scissor; }
    bool IsListed() const { return m_bListed; }
    bool IsPartOfTexture() const { return m_bPartOfTexture; }

private:
    friend class CDX9GraphicsDevice;
    friend class CDX9Texture;
    CDX9Surface() = default;
    ~CDX9Surface() override = default;

    CDX9GraphicsDevice* m_pDevice = nullptr;
    IDirect3DSurface9* m_pSurface = nullptr;
    CDX9Surface* m_pNext = nullptr;
    int m_nMultiSample = 0;
    int m_nFormat = 0;
    uint32_t m_nWidth = 0;
    uint32_t m_nHeight = 0;
    bool m_bListed = false;
    bool m_bPartOfTexture = false;
    S_DX9_RECT m_Viewport = {};
    S_DX9_RECT m_Scissor = {};
    bool m_bScissorDirty = false;
};

} // namespace qel2
