/*
 * Runs a chain of image passes that turns a rendered scene into soft bloom and star streaks and
 * composes both with the scene in the caller's target. Create builds the reduced textures and pass
 * objects once, while the full-size source is made separately by CreateSource. For a frame, Begin
 * directs drawing into that source, then Render pops it and feeds each pass's texture to the next.
 * Passes share the device's blend, scissor and texture state, so each step puts back what it
 * changed before the next one starts.
 */
#include "Client/3D_Engine/PostEffect/PostEffectBloomStar.h"

#include <initializer_list>

namespace qel2 {

// Returns false without pushing a target while the source does not exist, so CreateSource has to
// succeed first. The scene is drawn against the depth target that is already current.
bool CPostEffectBloomStarBase::Begin(uint32_t clearFlags, uint32_t color, float z, uint32_t stencil)
{
    CDX9Surface* source = TopSurface(m_pSource);
    if (!m_pDevice || !source)
        return false;
    CDX9Surface* colors[1] = {source};
    return m_pDevice->BeginTarget(colors, m_pDevice->GetCurrentDepthTarget(), 1, true, clearFlags, color, z, stencil);
}

CDX9PostEffectBloomStar::~CDX9PostEffectBloomStar()
{
    for (CDX9Texture** t : {&m_pSource, &m_pQuarter, &m_pBright, &m_pBlurredBright, &m_pStarResult, &m_pBloomA,
                            &m_pBloomB, &m_pBloomResult})
        ReleaseRef(*t);
    for (CFinal_BloomStar*& f : m_apFinal)
        ReleaseRef(f);
    ReleaseRef(m_pMerge);
    ReleaseRef(m_pBrightPass);
    ReleaseRef(m_pStar);
    ReleaseRef(m_pBlur);
    ReleaseRef(m_pBlur5x5);
    ReleaseRef(m_pHalfDownScale);
    ReleaseRef(m_pDownScaleLinear);
    ReleaseRef(m_pDownScale);
    // The vertex shader comes from CPostEffectVS::Get rather than from a Create call, and is given
    // back through its own locked release. The member is cleared before the call, so it never
    // holds a released pointer.
    if (m_pVS) {
        CPostEffectVS* vs = m_pVS;
        m_pVS = nullptr;
        vs->ReleaseLocked();
    }
    // The device reference goes last, so the device outlives the textures and passes made from it.
    ReleaseRef(m_pDevice);
}

void CDX9PostEffectBloomStar::Destroy()
{
    // Copied out first because the destructor ends the life of the member, yet the memory must
    // still be freed through it.
    IMemoryAllocator* allocator = m_pAllocator;
    this->~CDX9PostEffectBloomStar();
    allocator->Free(this);
}

bool CDX9PostEffectBloomStar::Init(CDX9GraphicsDevice* device, IMemoryAllocator* allocator, int32_t width,
                                   int32_t height, uint32_t floatSource)
{
    if (width <= 0 || height <= 0)
        return false;
    m_nWidth = width;
    m_nHeight = height;
    // Must be set before the two calls below: it selects the texture formats and which down-scale
    // pass is built. Both calls use the device and allocator members, which Create fills in before
    // Init. Targets come first because the star pass reads the size and format of its result
    // texture.
    m_bFloatSource = floatSource;
    (void)device;
    (void)allocator;
    return CreateTargets() && CreatePasses();
}

bool CDX9PostEffectBloomStar::CreateTargets()
{
    CDX9GraphicsDevice* dev = m_pDevice;
    const int d = dev->SelectRenderTargetFormat(9);
    const int e = m_bFloatSource ? dev->SelectRenderTargetFormat(12) : d;
    if (e == kFormatNotInTable || d == kFormatNotInTable)
        return false;
    // Rounded down to a multiple of 8 so that the quarter and eighth sizes are whole: 1366 x 768
    // becomes 1360 x 768, with a quarter of 340 x 192 and an eighth of 170 x 96. A side under 8
    // rounds to 0, and target creation then fails.
    m_nWidth8 = m_nWidth - m_nWidth % 8;
    m_nHeight8 = m_nHeight - m_nHeight % 8;
    const uint32_t qw = static_cast<uint32_t>(m_nWidth8 / 4);
    const uint32_t qh = static_cast<uint32_t>(m_nHeight8 / 4);
    const uint32_t ew = static_cast<uint32_t>(m_nWidth8 / 8);
    const uint32_t eh = static_cast<uint32_t>(m_nHeight8 / 8);
    // The extra 2 in a size is a one-pixel border on each side, kept out of drawing by
    // ScissorInterior. The quarter, star result and bloom result have no border.
    struct {
        CDX9Texture** ppTexture;
        uint32_t nWidth, nHeight;
        int nFormat;
    } const targets[] = {
        {&m_pQuarter, qw, qh, e},
        {&m_pBright, qw + 2, qh + 2, d},
        {&m_pBlurredBright, qw + 2, qh + 2, d},
        {&m_pStarResult, qw, qh, d},
        {&m_pBloomA, ew + 2, eh + 2, 9},
        {&m_pBloomB, ew + 2, eh + 2, 9},
        {&m_pBloomResult, ew, eh, 9},
    };
    for (const auto& t : targets) {
        // Textures that already exist are kept, so a repeated call makes just the missing ones.
        if (*t.ppTexture)
            continue;
        *t.ppTexture = CreatePostEffectTarget(dev, t.nWidth, t.nHeight, t.nFormat);
        if (!*t.ppTexture)
            return false;
    }
    return true;
}

bool CDX9PostEffectBloomStar::CreatePasses()
{
    CDX9GraphicsDevice* dev = m_pDevice;
    IMemoryAllocator* a = m_pAllocator;
    // One of the two down-scale passes is made and the other pointer stays null; Render picks the
    // pass by that.
    if (UseLinearDownScale()) {
        m_pDownScaleLinear = CDownScale4x4_Linear::Create(dev, a);
        if (!m_pDownScaleLinear)
            return false;
    } else {
        m_pDownScale = CDownScale4x4::Create(dev, a);
        if (!m_pDownScale)
            return false;
    }
    if (!(m_pHalfDownScale = CDownScale2x2_Linear::Create(dev, a)) || !(m_pBlur5x5 = CGaussBlur5x5::Create(dev, a)) ||
        !(m_pBlur = CGaussBlur::Create(dev, a)))
        return false;
    CDX9Texture* star = m_pStarResult;
    m_pStar = CStar_Base::Create(dev, a, star->GetEntry().nWidth, star->GetEntry().nHeight, star->GetEntry().GetFormat());
    if (!m_pStar)
        return false;
    if (!(m_pBrightPass = CPostEffectPixelShaderBase::Create<CBrightPassFilter_BloomStar>(dev, a)) ||
        !(m_pMerge = CPostEffectPixelShaderBase::Create<CMerge_BloomStar>(dev, a)))
        return false;
    // The order is fixed by the index Render computes: add 2 when bloom is off and 1 when star is
    // off.
    m_apFinal[0] = CPostEffectPixelShaderBase::Create<CFinalBloomOnStarOn_BloomStar>(dev, a);
    m_apFinal[1] = CPostEffectPixelShaderBase::Create<CFinalBloomOnStarOff_BloomStar>(dev, a);
    m_apFinal[2] = CPostEffectPixelShaderBase::Create<CFinalBloomOffStarOn_BloomStar>(dev, a);
    m_apFinal[3] = CPostEffectPixelShaderBase::Create<CFinalBloomOffStarOff_BloomStar>(dev, a);
    return m_apFinal[0] && m_apFinal[1] && m_apFinal[2] && m_apFinal[3];
}

bool CDX9PostEffectBloomStar::CreateSource()
{
    if (m_pSource)
        return true;
    m_pSource = CreatePostEffectTarget(m_pDevice, static_cast<uint32_t>(m_nWidth), static_cast<uint32_t>(m_nHeight),
                                       SourceFormat());
    return m_pSource != nullptr;
}

bool CDX9PostEffectBloomStar::BeginPass(CDX9GraphicsDevice* device, CDX9Surface* target)
{
    return BeginPostEffectTarget(device, target, kPassClearFlags);
}

// Needs a preceding Begin, whose target it pops. Returns false when there is no source; a pass
// whose target cannot be begun is skipped together with its pop, so the target stack stays
// balanced.
bool CDX9PostEffectBloomStar::Render(const S_BLOOM_STAR_PARAMS& params)
{
    CDX9GraphicsDevice* dev = m_pDevice;
    dev->PopTargets();
    S_POST_EFFECT_STATE saved;
    // Captured before anything is disabled, since Restore has to bring back the caller's values.
    saved.Capture(dev);
    saved.DisableBlending(dev);
    saved.DisableDepth(dev);
    if (!m_pSource) {
        // Nothing to compose without the scene; the states go back as they were.
        saved.Restore(dev);
        return false;
    }

    // 1. The centred multiple-of-8 rectangle of the scene down to a quarter.
    const S_PIXEL_RECT centred = {(m_nWidth - m_nWidth8) / 2, (m_nHeight - m_nHeight8) / 2,
                                  (m_nWidth - m_nWidth8) / 2 + m_nWidth8, (m_nHeight - m_nHeight8) / 2 + m_nHeight8};
    if (BeginPass(dev, TopSurface(m_pQuarter))) {
        if (m_pDownScaleLinear)
            m_pDownScaleLinear->Apply(dev, m_pVS, m_pSource, &centred, m_pQuarter, nullptr);
        else
            m_pDownScale->Apply(dev, m_pVS, m_pSource, &centred, m_pQuarter, nullptr);
        dev->PopTargets();
    }
    dev->SetTexContext(0, nullptr);

    // 2. Bright pass into the bordered bright texture.
    if (BeginPass(dev, TopSurface(m_pBright))) {
        // Enabled after BeginPass has cleared, so the border keeps the clear value while the draw
        // touches the inside alone. It is switched off again before the pop, as the passes into
        // borderless targets must not inherit it.
        ScissorInterior(dev, m_pBright);
        SetPointSampling(m_pQuarter);
        dev->SetTexContext(0, &m_pQuarter->GetEntry());
        m_pBrightPass->Bind(dev);
        m_pBrightPass->SetFloat(dev, 0, params.fBrightScale);
        m_pBrightPass->SetFloat(dev, 1, params.fBrightThreshold);
        const S_PIXEL_RECT whole = {0, 0, m_pQuarter->GetEntry().nWidth, m_pQuarter->GetEntry().nHeight};
        const S_PIXEL_RECT inner = InteriorRect(m_pBright);
        S_TEX_RECT rect = {0.0f, 0.0f, 1.0f, 1.0f};
        // The quad spans the bordered target, so the coordinates are widened to land the whole
        // quarter image on the interior. With a 342-wide target, u runs from -1/342 to 1 + 1/342.
        CalcTexCoordRect(rect, m_pQuarter, &whole, m_pBright, &inner);
        m_pVS->DrawQuadRect(rect);
        dev->SetScissorTestEnable(false);
        dev->PopTargets();
    }
    dev->SetTexContext(0, nullptr);

    // 3. Blur into the blurred bright; 4. half down-scale into bloom A.
    const S_PIXEL_RECT blurredInner = InteriorRect(m_pBlurredBright);
    if (BeginPass(dev, TopSurface(m_pBlurredBright))) {
        ScissorInterior(dev, m_pBlurredBright);
        m_pBlur5x5->Apply(dev, m_pVS, m_pBright, nullptr, m_pBlurredBright, &blurredInner);
        dev->SetScissorTestEnable(false);
        dev->PopTargets();
    }
    dev->SetTexContext(0, nullptr);
    const S_PIXEL_RECT innerA = InteriorRect(m_pBloomA);
    const S_PIXEL_RECT innerB = InteriorRect(m_pBloomB);
    if (BeginPass(dev, TopSurface(m_pBloomA))) {
        ScissorInterior(dev, m_pBloomA);
        m_pHalfDownScale->Apply(dev, m_pVS, m_pBlurredBright, &blurredInner, m_pBloomA, &innerA);
        dev->SetScissorTestEnable(false);
        dev->PopTargets();
    }
    dev->SetTexContext(0, nullptr);

    // 5. Bloom: every pass clears its target, so under add ONE ONE it holds just that pass.
    if (params.bBloom) {
        // The three passes swap between two textures: A is blurred into B, B back into A, and A
        // into the result. The second overwrites the down-scaled image in A, so their order cannot
        // change.
        dev->SetAlphaBlendEnable(0, true);
        dev->SetBlendMode(kAddOneOneBlendMode);
        if (BeginPass(dev, TopSurface(m_pBloomB))) {
            ScissorInterior(dev, m_pBloomB);
            m_pBlur5x5->Apply(dev, m_pVS, m_pBloomA, &innerA, m_pBloomB, &innerB);
            dev->SetScissorTestEnable(false);
            dev->PopTargets();
        }
        if (BeginPass(dev, TopSurface(m_pBloomA))) {
            ScissorInterior(dev, m_pBloomA);
            m_pBlur->Apply(true, dev, m_pVS, m_pBloomB, &innerB, m_pBloomA, &innerA);
            dev->SetScissorTestEnable(false);
            dev->PopTargets();
        }
        if (BeginPass(dev, TopSurface(m_pBloomResult))) {
            m_pBlur->Apply(false, dev, m_pVS, m_pBloomA, &innerA, m_pBloomResult, nullptr);
            dev->PopTargets();
        }
        dev->SetTexContext(0, nullptr);
        dev->SetAlphaBlendEnable(0, false);
        dev->SetBlendMode(kStandardBlendMode);
    }

    // 6. Star streaks from the blurred bright.
    if (params.bStar) {
        dev->SetAlphaBlendEnable(0, true);
        dev->SetBlendMode(kAddOneOneBlendMode);
        // The star object is handed the result texture itself instead of a target begun here.
        // Blending is back to off and standard before AfterRender runs.
        m_pStar->Render(dev, m_pVS, m_pBlurredBright, m_pStarResult);
        dev->SetTexContext(0, nullptr);
        dev->SetAlphaBlendEnable(0, false);
        dev->SetBlendMode(kStandardBlendMode);
        m_pStar->AfterRender(dev, m_pVS, m_pStarResult);
    }

    // 7. Composition into the caller's target.
    SetPointSampling(m_pSource);
    dev->SetTexContext(0, &m_pSource->GetEntry());
    if (params.bStar) {
        SetLinearSampling(m_pStarResult);
        dev->SetTexContext(1, &m_pStarResult->GetEntry());
    }
    if (params.bBloom) {
        SetLinearSampling(m_pBloomResult);
        dev->SetTexContext(2, &m_pBloomResult->GetEntry());
    }
    // Bloom on with star off gives 0 + 1 = 1, the bloom-on, star-off variant. The variant must
    // match the flags because a switched-off effect has no texture bound at its stage.
    CFinal_BloomStar* final = m_apFinal[(params.bBloom ? 0 : 2) + (params.bStar ? 0 : 1)];
    final->Bind(dev);
    final->SetScales(dev, params.fBloomScale, params.fStarScale, params.fSceneScale);
    m_pVS->DrawQuadUV(0.0f, 0.0f, 1.0f, 1.0f);
    // Covers the three stages bound above, so the source is not still bound for reading when the
    // next Begin draws into it.
    for (uint32_t stage = 0; stage < 6; ++stage)
        dev->SetTexContext(stage, nullptr);

    saved.Restore(dev);
    return true;
}

CPostEffectBloomStar* CPostEffectBloomStar::Create(CDX9GraphicsDevice* device, IMemoryAllocator* allocator,
                                                   int32_t width, int32_t height, uint32_t floatSource)
{
    if (!device || !allocator)
        return nullptr;
    CPostEffectBloomStar* pub = NewPostEffectObject<CPostEffectBloomStar>(allocator);
    if (!pub)
        return nullptr;
    // Set before any failure path, because Destroy frees the object through this pointer.
    pub->m_pAllocator = allocator;
    pub->SetRefCount(1);
    CDX9PostEffectBloomStar* impl = NewPostEffectObject<CDX9PostEffectBloomStar>(allocator);
    if (!impl) {
        pub->Destroy();
        return nullptr;
    }
    impl->SetRefCount(1);
    impl->m_pAllocator = allocator;
    // The reference taken here is the one the implementation's destructor releases.
    device->AddRef();
    impl->m_pDevice = device;
    // Attached before the steps that can fail, so that destroying the public object also releases
    // a half-built implementation.
    pub->m_pImpl = impl;
    impl->m_pVS = CPostEffectVS::Get(device, allocator);
    if (!impl->m_pVS || !impl->Init(device, allocator, width, height, floatSource)) {
        pub->Destroy();
        return nullptr;
    }
    return pub;
}

CPostEffectBloomStar::~CPostEffectBloomStar()
{
    ReleaseRef(m_pImpl);
}

void CPostEffectBloomStar::Destroy()
{
    IMemoryAllocator* allocator = m_pAllocator;
    this->~CPostEffectBloomStar();
    allocator->Free(this);
}

} // namespace qel2
