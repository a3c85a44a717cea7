/*
 * Draws one filtering quad at a time from a source texture into the target that is already
 * current. Each driver owns one pixel-shader pass and follows the same path: work out the source
 * rectangle, bind source and pass, upload the tap offsets and weights where the pass takes them,
 * draw. Offsets are computed anew in each call from the source's size, so one driver serves
 * sources of different sizes. Only the draw goes through the caller's vertex shader object, which
 * the driver does not keep.
 */
#include "Client/3D_Engine/PostEffect/PostEffectDrivers.h"

#include "Client/3D_Engine/PostEffect/SamplePatterns.h"

namespace qel2 {

CPostEffectDriverBase::~CPostEffectDriverBase()
{
    ReleaseRef(m_pPass);
    ReleaseRef(m_pDevice);
}

void CPostEffectDriverBase::Destroy()
{
    // The pointer is copied out first because the destructor ends the life of the member that
    // holds it, and the memory can be freed only afterwards.
    IMemoryAllocator* allocator = m_pAllocator;
    this->~CPostEffectDriverBase();
    allocator->Free(this);
}

template <class DRIVER, class PASS>
DRIVER* CPostEffectDriverBase::CreateDriver(CDX9GraphicsDevice* device, IMemoryAllocator* allocator)
{
    if (!device || !allocator)
        return nullptr;
    DRIVER* d = NewPostEffectObject<DRIVER>(allocator);
    if (!d)
        return nullptr;
    // The allocator is stored before anything can fail, since Destroy reads it to free the object.
    d->m_pAllocator = allocator;
    d->SetRefCount(1);
    d->m_pPass = CPostEffectPixelShaderBase::Create<PASS>(device, allocator);
    if (!d->m_pPass) {
        d->Destroy();
        return nullptr;
    }
    // The device reference is taken last, so a driver whose pass could not be made has none to
    // give back. The caller receives the single reference set above.
    device->AddRef();
    d->m_pDevice = device;
    return d;
}

void CPostEffectDriverBase::Prepare(CDX9GraphicsDevice* device, CDX9Texture* source, const S_PIXEL_RECT* sourceRect,
                                    CDX9Texture* dest, const S_PIXEL_RECT* destRect, bool linear, S_TEX_RECT& rect)
{
    // The whole texture is the default, because CalcTexCoordRect leaves its output alone when a
    // texture is null. The source itself must not be null: its entry is written and bound below.
    rect = {0.0f, 0.0f, 1.0f, 1.0f};
    CalcTexCoordRect(rect, source, sourceRect, dest, destRect);
    if (linear)
        SetLinearSampling(source);
    else
        SetPointSampling(source);
    // Taps near an edge reach outside the texture; clamping gives them the edge texel instead of
    // the opposite side.
    SetClampAddressing(source);
    device->SetTexContext(0, &source->GetEntry());
    m_pPass->Bind(device);
}

CDownScale4x4* CDownScale4x4::Create(CDX9GraphicsDevice* device, IMemoryAllocator* allocator)
{
    return CreateDriver<CDownScale4x4, CDownScale4x4_Common>(device, allocator);
}

bool CDownScale4x4::Apply(CDX9GraphicsDevice* device, CPostEffectVS* vs, CDX9Texture* source,
                          const S_PIXEL_RECT* sourceRect, CDX9Texture* dest, const S_PIXEL_RECT* destRect)
{
    S_TEX_RECT rect;
    Prepare(device, source, sourceRect, dest, destRect, false, rect);
    S_PE_VEC4 offsets[16];
    MakeGrid4x4Offsets(source->GetEntry().nWidth, source->GetEntry().nHeight, offsets);
    m_pPass->SetVectorArray(device, 0, 16, offsets[0]);
    vs->DrawQuadRect(rect);
    return true;
}

CDownScale4x4_Linear* CDownScale4x4_Linear::Create(CDX9GraphicsDevice* device, IMemoryAllocator* allocator)
{
    return CreateDriver<CDownScale4x4_Linear, CDownScale4x4_Linear_Common>(device, allocator);
}

bool CDownScale4x4_Linear::Apply(CDX9GraphicsDevice* device, CPostEffectVS* vs, CDX9Texture* source,
                                 const S_PIXEL_RECT* sourceRect, CDX9Texture* dest, const S_PIXEL_RECT* destRect)
{
    S_TEX_RECT rect;
    Prepare(device, source, sourceRect, dest, destRect, true, rect);
    // One source texel in texture coordinates. When four texels shrink to one pixel, the pixel
    // centre lies at 2.0 within a block spanning 0 to 4, so the taps fall at 1.0 and 3.0, on the
    // borders between texels 0|1 and 2|3. Each bilinear fetch then averages 2 x 2 texels, and four
    // fetches cover all 16.
    const float x = 1.0f / source->GetEntry().nWidth;
    const float y = 1.0f / source->GetEntry().nHeight;
    const S_PE_VEC4 offsets[4] = {{-x, -y, 0, 0}, {x, -y, 0, 0}, {-x, y, 0, 0}, {x, y, 0, 0}};
    m_pPass->SetVectorArray(device, 0, 4, offsets[0]);
    vs->DrawQuadRect(rect);
    return true;
}

CDownScale2x2_Linear* CDownScale2x2_Linear::Create(CDX9GraphicsDevice* device, IMemoryAllocator* allocator)
{
    return CreateDriver<CDownScale2x2_Linear, CDownScale2x2_Linear_Common>(device, allocator);
}

bool CDownScale2x2_Linear::Apply(CDX9GraphicsDevice* device, CPostEffectVS* vs, CDX9Texture* source,
                                 const S_PIXEL_RECT* sourceRect, CDX9Texture* dest, const S_PIXEL_RECT* destRect)
{
    S_TEX_RECT rect;
    Prepare(device, source, sourceRect, dest, destRect, true, rect);
    // No offsets are uploaded: at half size the pixel centre falls on the corner shared by four
    // texels, where one bilinear fetch averages them.
    vs->DrawQuadRect(rect);
    return true;
}

CGaussBlur5x5* CGaussBlur5x5::Create(CDX9GraphicsDevice* device, IMemoryAllocator* allocator)
{
    return CreateDriver<CGaussBlur5x5, CGaussBlur5x5_Common>(device, allocator);
}

bool CGaussBlur5x5::Apply(CDX9GraphicsDevice* device, CPostEffectVS* vs, CDX9Texture* source,
                          const S_PIXEL_RECT* sourceRect, CDX9Texture* dest, const S_PIXEL_RECT* destRect)
{
    S_TEX_RECT rect;
    Prepare(device, source, sourceRect, dest, destRect, false, rect);
    S_PE_VEC4 offsets[13];
    float weights[13];
    MakeDiamondGaussTaps(source->GetEntry().nWidth, source->GetEntry().nHeight, offsets, nullptr, weights, 1.0f);
    // This pass takes its offsets as pairs, so x and y are packed tightly and the other two
    // components dropped. Weights go up as plain floats, hence the null for the four-component
    // weights above.
    float pairs[13][2];
    for (int i = 0; i < 13; ++i) {
        pairs[i][0] = offsets[i][0];
        pairs[i][1] = offsets[i][1];
    }
    m_pPass->SetFloat2Array(device, 0, 13, pairs[0]);
    m_pPass->SetFloatArray(device, 1, 13, weights);
    vs->DrawQuadRect(rect);
    return true;
}

CGaussBlur* CGaussBlur::Create(CDX9GraphicsDevice* device, IMemoryAllocator* allocator)
{
    return CreateDriver<CGaussBlur, CGaussBlur_Common>(device, allocator);
}

bool CGaussBlur::Apply(bool horizontal, CDX9GraphicsDevice* device, CPostEffectVS* vs, CDX9Texture* source,
                       const S_PIXEL_RECT* sourceRect, CDX9Texture* dest, const S_PIXEL_RECT* destRect)
{
    S_TEX_RECT rect;
    Prepare(device, source, sourceRect, dest, destRect, true, rect);
    S_PE_VEC4 offsets[8];
    S_PE_VEC4 weights[8];
    // Only the size along the blurred axis matters. A blur in both directions takes two calls, the
    // second reading what the first drew.
    const float size = horizontal ? source->GetEntry().nWidth : source->GetEntry().nHeight;
    MakePairedLineGaussTaps7(8, horizontal, size, offsets, weights, 3.0f, 2.0f);
    // The arrays have room for 8 entries, but the pass receives 7 of each.
    m_pPass->SetVectorArray(device, 0, 7, offsets[0]);
    m_pPass->SetVectorArray(device, 1, 7, weights[0]);
    vs->DrawQuadRect(rect);
    return true;
}

} // namespace qel2
