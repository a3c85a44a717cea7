#pragma once
// What every post-effect chain shares: texture and pixel rectangles and the arithmetic that maps
// one onto the other, the render states a chain saves around its passes, the sampler settings of
// a pass input, the way a pass targets a render texture, and engine objects made from a caller's
// allocator.
#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/MemoryAllocator.h"

#include <cstdint>
#include <new>

namespace qel2 {

// A texture-coordinate rectangle.
struct S_TEX_RECT {
    float uMin;
    float vMin;
    float uMax;
    float vMax;
};

// A pixel rectangle of a target; x1 and y1 exclusive.
struct S_PIXEL_RECT {
    int32_t x0;
    int32_t y0;
    int32_t x1;
    int32_t y1;
};

// The rectangle that, drawn over the whole destination, puts the source rectangle (the whole
// source when null) on the destination rectangle (the whole destination when null). With a null
// texture the output is left as it is.
void CalcTexCoordRect(S_TEX_RECT& out, CDX9Texture* source, const S_PIXEL_RECT* sourceRect, CDX9Texture* dest,
                      const S_PIXEL_RECT* destRect);

// The render states a chain captures before its passes and restores after them.
struct S_POST_EFFECT_STATE {
    uint8_t bZWrite;
    uint8_t bZEnable;
    uint8_t bAlphaBlend;
    uint8_t bAlphaTest;
    uint32_t nBlendMode;
    uint32_t nAlphaFunc;
    uint32_t nAlphaRef;

    void Capture(CDX9GraphicsDevice* device);
    void DisableBlending(CDX9GraphicsDevice* device);
    void DisableDepth(CDX9GraphicsDevice* device);
    void Restore(CDX9GraphicsDevice* device);
};

// Add with source ONE and destination ONE: every pass that blends clears its target first, so
// the target ends up holding exactly what was drawn (accumulating over several draws).
constexpr uint32_t kAddOneOneBlendMode = 0x00100100;
// Engine clear flags of a pass target: colour only.
constexpr uint32_t kPassClearFlags = 15;

// Sampler settings of a pass input, written into the texture's entry.
inline void SetPointSampling(CDX9Texture* t)
{
    t->SetFilters(0, 0, 0);
}
inline void SetLinearSampling(CDX9Texture* t)
{
    t->SetFilters(1, 1, 0);
}
inline void SetClampAddressing(CDX9Texture* t)
{
    t->GetEntry().nAddressUV = 0x11;
}

// The top-level surface of a render texture, or null.
inline CDX9Surface* TopSurface(CDX9Texture* t)
{
    return t ? t->GetLevelSurface(0) : nullptr;
}

// Makes the surface the one colour target over the current depth surface, viewport reset,
// cleared with the given flags to colour 0. False (nothing pushed) when it cannot.
bool BeginPostEffectTarget(CDX9GraphicsDevice* device, CDX9Surface* surface, uint32_t clearFlags);

// A bordered target's interior {1, 1, width - 1, height - 1}.
S_PIXEL_RECT InteriorRect(CDX9Texture* t);
// Scissor test on over the interior of a bordered target (the current one).
void ScissorInterior(CDX9GraphicsDevice* device, CDX9Texture* t);

// A render texture of one level in the selected format; null when the format does not resolve.
CDX9Texture* CreatePostEffectTarget(CDX9GraphicsDevice* device, uint32_t width, uint32_t height, int formatIndex);

// Engine objects of the post effects live in memory of the allocator that made them.
template <class T> T* NewPostEffectObject(IMemoryAllocator* allocator)
{
    void* mem = allocator ? allocator->AllocZeroed(sizeof(T)) : nullptr;
    return mem ? new (mem) T() : nullptr;
}
template <class T> void DeletePostEffectObject(T* object, IMemoryAllocator* allocator)
{
    object->~T();
    allocator->Free(object);
}

} // namespace qel2
