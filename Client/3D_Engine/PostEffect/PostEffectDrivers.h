#pragma once
// Reusable pass drivers: down-scales and blurs that bring their own pass, sample pattern and
// source sampling. The caller has begun the pass on the destination (and set its scissor).
#include "Client/3D_Engine/PostEffect/PostEffectPixelShader.h"
#include "Client/3D_Engine/PostEffect/PostEffectVS.h"

namespace qel2 {

class CPostEffectDriverBase : public CResource {
public:
    CPostEffectDriverBase() = default;
    ~CPostEffectDriverBase() override;
    void Destroy() override;
    CPostEffectPixelShaderBase* GetPass() const { return m_pPass; }

protected:
    template <class DRIVER, class PASS> static DRIVER* CreateDriver(CDX9GraphicsDevice* device, IMemoryAllocator* allocator);
    // Rectangle, source settings, bind, pass; the caller then uploads the pattern and draws.
    void Prepare(CDX9GraphicsDevice* device, CDX9Texture* source, const S_PIXEL_RECT* sourceRect, CDX9Texture* dest,
                 const S_PIXEL_RECT* destRect, bool linear, S_TEX_RECT& rect);

    CDX9GraphicsDevice* m_pDevice = nullptr;
    IMemoryAllocator* m_pAllocator = nullptr;
    CPostEffectPixelShaderBase* m_pPass = nullptr;
};

// 16 point taps over a 4 x 4 block.
class CDownScale4x4 : public CPostEffectDriverBase {
public:
    static CDownScale4x4* Create(CDX9GraphicsDevice* device, IMemoryAllocator* allocator);
    bool Apply(CDX9GraphicsDevice* device, CPostEffectVS* vs, CDX9Texture* source, const S_PIXEL_RECT* sourceRect,
               CDX9Texture* dest, const S_PIXEL_RECT* destRect);
};

// 4 bilinear taps over a 4 x 4 block.
class CDownScale4x4_Linear : public CPostEffectDriverBase {
public:
    static CDownScale4x4_Linear* Create(CDX9GraphicsDevice* device, IMemoryAllocator* allocator);
    bool Apply(CDX9GraphicsDevice* device, CPostEffectVS* vs, CDX9Texture* source, const S_PIXEL_RECT* sourceRect,
               CDX9Texture* dest, const S_PIXEL_RECT* destRect);
};

// One bilinear tap over a 2 x 2 block.
class CDownScale2x2_Linear : public CPostEffectDriverBase {
public:
    static CDownScale2x2_Linear* Create(CDX9GraphicsDevice* device, IMemoryAllocator* allocator);
    bool Apply(CDX9GraphicsDevice* device, CPostEffectVS* vs, CDX9Texture* source, const S_PIXEL_RECT* sourceRect,
               CDX9Texture* dest, const S_PIXEL_RECT* destRect);
};

// The 13-tap diamond, point sampled.
class CGaussBlur5x5 : public CPostEffectDriverBase {
public:
    static CGaussBlur5x5* Create(CDX9GraphicsDevice* device, IMemoryAllocator* allocator);
    bool Apply(CDX9GraphicsDevice* device, CPostEffectVS* vs, CDX9Texture* source, const S_PIXEL_RECT* sourceRect,
               CDX9Texture* dest, const S_PIXEL_RECT* destRect);
};

// The paired 7-tap line along x or y, bilinear.
class CGaussBlur : public CPostEffectDriverBase {
public:
    static CGaussBlur* Create(CDX9GraphicsDevice* device, IMemoryAllocator* allocator);
    bool Apply(bool horizontal, CDX9GraphicsDevice* device, CPostEffectVS* vs, CDX9Texture* source,
               const S_PIXEL_RECT* sourceRect, CDX9Texture* dest, const S_PIXEL_RECT* destRect);
};

} // namespace qel2
