#pragma once
// Textures, render-target textures and texture contexts (lists of texture entries).
#include "Client/3D_Engine/Resource.h"

#include <d3d9.h>

#include <cstdint>

namespace qel2 {

class CDX9GraphicsDevice;
class CDX9Surface;

// The unit that sampler stages bind.
struct S_DX9_TEX_ENTRY {
    IDirect3DBaseTexture9* pTexture; // null when empty
    uint8_t* pExtra;                 // first extra record of the texture, or null
    uint8_t nAddressUV;              // bits 0-3 U, bits 4-7 V
    uint8_t nAddressW;               // bits 0-3
    uint8_t nFilter;                 // bits 0-3 magnification, bits 4-7 minification
    uint8_t nMipFilter;              // bits 0-3
    int8_t nMaxAnisotropy;           // index 0-7
    int8_t nMaxMipLevel;
    uint8_t nDroppedLevels;          // levels dropped at load
    uint8_t nUnused;
    float fMipLodBias;
    uint32_t nFurther;               // compared by SetTexContext, never sent
    uint16_t nWidth;
    uint16_t nHeight;
    uint16_t nDepth;                 // 1 2D, 6 cube, the depth of a volume
    uint16_t nFormatWord;            // bits 0-7 format index, 8-10 type, 11-15 level count

    int GetFormat() const { return nFormatWord & 0xFF; }
    int GetType() const { return (nFormatWord >> 8) & 7; }
    int GetLevels() const { return (nFormatWord >> 11) & 31; }
};

enum ETextureType : int { TEXTURE_2D = 0, TEXTURE_CUBE = 1, TEXTURE_VOLUME = 2 };

class CDX9Texture : public CResource {
public:
    void Destroy() override;
    S_DX9_TEX_ENTRY& GetEntry() { return m_Entry; }
    // Magnification, minification and mip filter indices of the texture's entry (0 point or
    // none, 1 linear), read by the next SetTexContext.
    void SetFilters(uint32_t mag, uint32_t min, uint32_t mip)
    {
        m_Entry.nFilter = static_cast<uint8_t>((mag & 0xF) | ((min & 0xF) << 4));
        m_Entry.nMipFilter = static_cast<uint8_t>(mip & 0xF);
    }
    IDirect3DTexture9* GetTexture2D() const { return static_cast<IDirect3DTexture9*>(m_Entry.pTexture); }
    bool IsRenderTarget() const { return m_bRenderTarget; }
    // Level surfaces of a render-target texture.
    CDX9Surface* GetLevelSurface(uint32_t level) const;
    uint32_t GetLevelCount() const { return m_nLevelSurfaces; }
    // Locks a whole level: mode 0 read-only, 1 write (no-overwrite for a render target), 2 plain.
    // Returns the pitch; the caller unlocks with IDirect3DTexture9::UnlockRect.
    int LockRect(void** bits, uint32_t level, int mode);

private:
    friend class CDX9GraphicsDevice;
    CDX9Texture() = default;
    ~CDX9Texture() override = default;
    CDX9GraphicsDevice* m_pDevice = nullptr;
    S_DX9_TEX_ENTRY m_Entry = {};
    bool m_bRenderTarget = false;
    CDX9Texture* m_pNextRenderTarget = nullptr;
    CDX9Surface* m_pLevelSurfaces = nullptr; // follows the object in the same block
    uint32_t m_nLevelSurfaces = 0;
};

// One pool block: header, entries, then the extra area.
class S_DX9_GD_TEX_CTX_LIST : public CResource {
public:
    void Destroy() override;
    uint32_t GetEntryCount() const { return m_nEntryCount; }
    S_DX9_TEX_ENTRY* GetEntries() const { return m_pEntries; }
    uint8_t* GetExtraArea() const { return m_pExtra; }
    uint32_t GetExtraSize() const { return m_nExtraSize; }

private:
    friend class CDX9GraphicsDevice;
    S_DX9_GD_TEX_CTX_LIST() = default;
    ~S_DX9_GD_TEX_CTX_LIST() override = default;
    CDX9GraphicsDevice* m_pDevice = nullptr;
    S_DX9_GD_TEX_CTX_LIST* m_pPrev = nullptr;
    S_DX9_GD_TEX_CTX_LIST* m_pNext = nullptr;
    uint32_t m_nEntryCount = 0;
    S_DX9_TEX_ENTRY* m_pEntries = nullptr;
    uint8_t* m_pExtra = nullptr;
    uint32_t m_nExtraSize = 0;
};

class CDX9TexContext : public CResource {
public:
    void Destroy() override;
    uint32_t GetTextureCount() const { return m_nTextureCount; }
    S_DX9_TEX_ENTRY* GetEntry(uint32_t i) const { return i < m_nTextureCount ? m_ppEntries[i] : nullptr; }
    S_DX9_GD_TEX_CTX_LIST* GetList() const { return m_pList; }

private:
    friend class CDX9GraphicsDevice;
    CDX9TexContext() = default;
    ~CDX9TexContext() override = default;
    CDX9GraphicsDevice* m_pDevice = nullptr;
    uint32_t m_nTextureCount = 0;
    S_DX9_GD_TEX_CTX_LIST* m_pList = nullptr;
    S_DX9_TEX_ENTRY** m_ppEntries = nullptr; // follows the object
};

} // namespace qel2
