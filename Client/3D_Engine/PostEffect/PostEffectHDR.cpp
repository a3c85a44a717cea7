/*
 * Turns a scene drawn into an off-screen copy into a tone-mapped picture with bloom and star
 * streaks. CPostEffectHDR is the handle that owns the implementation. CreateSource must have made
 * the scene copy before Begin can redirect drawing into it; Render then pops that target and runs
 * the chain. The scene is reduced to a quarter, measured down to one luminance texel and blended
 * into an adapted value kept from frame to frame, which steers the bright passes feeding bloom and
 * star. Their merged result is laid over the scene copy in the target that was current before
 * Begin.
 */
#include "Client/3D_Engine/PostEffect/PostEffectHDR.h"

#include "Client/3D_Engine/PostEffect/SamplePatterns.h"

#include <cmath>
#include <initializer_list>

namespace qel2 {

namespace {

// The share of the gap to its target that an adapted value closes in one step.
float AdaptationRate(float step, float tau)
{
    // A zero or negative time constant means an immediate jump, and also keeps the division below
    // away from zero.
    if (tau <= 0.0f)
        return 1.0f;
    // Exponential decay makes the result independent of how time is sliced. With step 0.1 and tau
    // 0.5 the share is 1 - exp(-0.2), about 0.18; two steps of 0.05 leave exp(-0.1) twice, the
    // same remaining gap.
    return 1.0f - std::exp(-step / tau);
}

// Clears stages 0 to stages - 1, so a texture just read is no longer bound when a later pass draws
// into it; Direct3D 9 does not define reading a texture that is also the target.
void Unbind(CDX9GraphicsDevice* dev, uint32_t stages)
{
    for (uint32_t s = 0; s < stages; ++s)
        dev->SetTexContext(s, nullptr);
}

} // namespace

// On success the scene copy stays pushed as the target and the caller draws the scene into it;
// Render does the matching pop. Fails while there is no scene copy.
bool CPostEffectHDRBase::Begin(uint32_t clearFlags, uint32_t color, float z, uint32_t stencil)
{
    CDX9GraphicsDevice* dev = m_pDevice;
    CDX9Surface* scene = TopSurface(m_pSceneCopy);
    if (!dev || !scene)
        return false;
    // Until Adapt has run once, the adapted texture is filled with white so that its first read
    // finds defined contents. Index 0 is the right one, because Adapt swaps the pair before
    // reading index 1. The fill is popped at once, so the scene target is the only one left
    // pushed.
    if (m_bFirstFrame && m_apAdapted[0] && m_apAdapted[1]) {
        CDX9Surface* colors[1] = {TopSurface(m_apAdapted[0])};
        if (dev->BeginTarget(colors, dev->GetCurrentDepthTarget(), 1, true, kPassClearFlags, 0xFFFFFFFFu, 1.0f, 0))
            dev->PopTargets();
    }
    CDX9Surface* colors[1] = {scene};
    return dev->BeginTarget(colors, dev->GetCurrentDepthTarget(), 1, true, clearFlags, color, z, stencil);
}

bool CPostEffectHDRBase::RenderStar(CDX9GraphicsDevice* device)
{
    const S_STAR_TYPE& type = GetStarType(m_nStarType);
    // A star type with a closed gate, or a chain built without star textures, counts as success
    // with nothing drawn. The negated comparisons also turn away NaN.
    if (!m_apStar[0] || !(type.fGate1 > 0.0f) || !(type.fGate2 > 0.0f))
        return true;
    const S_STAR_LINES& lines = GetStarLines(static_cast<uint32_t>(type.nLineSet));
    FillStarColors(type.fColorMix, m_afStarColors);
    S_STAR_RUN run = {};
    run.pSource = m_pStarSource;
    // The lines are collected in the third star texture, the one Merge reads; the first two are
    // scratch for the passes of each line.
    run.pLineTarget = TopSurface(m_apStar[2]);
    run.apWork[0] = m_apStar[0];
    run.apWork[1] = m_apStar[1];
    run.nLines = lines.nLines;
    run.nPasses = lines.nPasses;
    run.fLength = lines.fSampleLength;
    run.fAttenuation = lines.fAttenuation;
    run.fRotation = lines.fInclination + type.fRotation;
    // The lines add up in one target, so each gets an equal share: 4 lines weigh 0.25 each. The
    // test avoids dividing by zero for an empty set.
    run.fLineWeight = lines.nLines > 0 ? 1.0f / static_cast<float>(lines.nLines) : 0.0f;
    run.bClampSource = false;
    const uint32_t savedBlend = device->GetStates().nBlendMode;
    // Adding ONE to ONE lets the lines accumulate. Blending itself must already be switched on,
    // which Render does around this call.
    device->SetBlendMode(kAddOneOneBlendMode);
    RunStarLines(device, run, m_afStarColors, m_pStarPass, nullptr, m_pVS8);
    device->SetBlendMode(savedBlend);
    device->SetTexContext(0, nullptr);
    return true;
}

CDX9PostEffectHDRImplement::~CDX9PostEffectHDRImplement()
{
    // Any of these may be null, since Init stops at the first object it cannot make and leaves the
    // rest to this destructor.
    CPostEffectPixelShaderBase* passes[] = {m_pFinal, m_pMergeBloomStar, m_pMergeStar, m_pStarPass, m_pStarSourcePass,
                                            m_pBloom, m_pBloomPass, m_pBlur5x5, m_pAdapt, m_pLumFinal,
                                            m_pLumIterative, m_pLumInitial, m_pDownScale};
    for (CPostEffectPixelShaderBase* p : passes)
        if (p)
            p->Release();
    for (CDX9Texture** t : {&m_pSceneCopy, &m_pQuarter, &m_pStarSource, &m_pBloomSource, &m_apLuminance[0],
                            &m_apLuminance[1], &m_apLuminance[2], &m_apLuminance[3], &m_pBloomResult, &m_pBloomWork,
                            &m_apStar[0], &m_apStar[1], &m_apStar[2], &m_pMergedBloom, &m_apAdapted[0],
                            &m_apAdapted[1]})
        ReleaseRef(*t);
    // The vertex shader objects came from Get rather than Create and are handed back through
    // ReleaseLocked. The casts give the list a single element type.
    for (CPostEffectVS* vs : {static_cast<CPostEffectVS*>(m_pVS), static_cast<CPostEffectVS*>(m_pVS16),
                              static_cast<CPostEffectVS*>(m_pVS8)})
        if (vs)
            vs->ReleaseLocked();
    // The device goes last, after the passes and textures made from it.
    ReleaseRef(m_pDevice);
}

void CDX9PostEffectHDRImplement::Destroy()
{
    // Read before the destructor runs, as the member is gone afterwards.
    IMemoryAllocator* allocator = m_pAllocator;
    this->~CDX9PostEffectHDRImplement();
    allocator->Free(this);
}

// Makes the targets whose sizes depend only on the screen, then the passes. The scene copy and its
// quarter wait for CreateSource, because their format is chosen there. After a failure the object
// is only fit to be destroyed.
bool CDX9PostEffectHDRImplement::Init(int32_t width, int32_t height, bool star, bool gamma, bool blueShift,
                                      int luminanceFormat)
{
    if (width <= 0 || height <= 0)
        return false;
    m_nWidth = width;
    m_nHeight = height;
    m_bStar = star;
    m_bGamma = gamma;
    m_bBlueShift = blueShift;
    m_nLuminanceFormat = luminanceFormat;
    m_bFirstFrame = 1;
    return CreateTargets() && CreatePasses();
}

bool CDX9PostEffectHDRImplement::CreateTargets()
{
    CDX9GraphicsDevice* dev = m_pDevice;
    // Both formats are checked before any texture is made, so an unsupported one fails without
    // leaving a partial set.
    if (dev->SelectRenderTargetFormat(9) == kFormatNotInTable ||
        dev->SelectRenderTargetFormat(m_nLuminanceFormat) == kFormatNotInTable)
        return false;
    // Rounding down to a multiple of 8 makes the quarter and eighth sizes whole. A width of 1366
    // becomes 1360, giving 340 and 170; a height of 768 stays, giving 192 and 96.
    m_nWidth8 = m_nWidth - m_nWidth % 8;
    m_nHeight8 = m_nHeight - m_nHeight % 8;
    const uint32_t qw = static_cast<uint32_t>(m_nWidth8 / 4);
    const uint32_t qh = static_cast<uint32_t>(m_nHeight8 / 4);
    const uint32_t ew = static_cast<uint32_t>(m_nWidth8 / 8);
    const uint32_t eh = static_cast<uint32_t>(m_nHeight8 / 8);
    for (int i = 0; i < 4; ++i) {
        // Sides grow by four per level: the shifts 6, 4, 2, 0 give 1, 4, 16 and 64. Level 3 is
        // thus the first measured and level 0 the final single texel.
        const uint32_t side = 64u >> (6 - 2 * i);
        if (!(m_apLuminance[i] = CreatePostEffectTarget(dev, side, side, m_nLuminanceFormat)))
            return false;
    }
    // Two are needed because each frame reads the previous adapted value while writing the new
    // one.
    for (CDX9Texture*& t : m_apAdapted)
        if (!(t = CreatePostEffectTarget(dev, 4, 4, m_nLuminanceFormat)))
            return false;
    // The two extra pixels form a one-pixel frame around the image. Passes clear it to 0 and the
    // scissor keeps drawing off it, so clamped taps beyond the edge fetch black instead of
    // smearing the edge pixels. The bloom result is the last of its chain and needs no frame.
    if (!(m_pStarSource = CreatePostEffectTarget(dev, qw + 2, qh + 2, 9)) ||
        !(m_pBloomSource = CreatePostEffectTarget(dev, ew + 2, eh + 2, 9)) ||
        !(m_pBloomWork = CreatePostEffectTarget(dev, ew + 2, eh + 2, 9)) ||
        !(m_pBloomResult = CreatePostEffectTarget(dev, ew, eh, 9)))
        return false;
    // Without star the textures stay null, and that is what Render, RenderStar and Merge test to
    // leave the effect out.
    if (m_bStar) {
        const uint32_t n = GetStarTextureCount() < 3 ? GetStarTextureCount() : 3;
        for (uint32_t i = 0; i < n; ++i)
            if (!(m_apStar[i] = CreatePostEffectTarget(dev, qw, qh, 9)))
                return false;
    }
    m_pMergedBloom = CreatePostEffectTarget(dev, qw, qh, 9);
    return m_pMergedBloom != nullptr;
}

bool CDX9PostEffectHDRImplement::CreatePasses()
{
    CDX9GraphicsDevice* d = m_pDevice;
    IMemoryAllocator* a = m_pAllocator;
    typedef CPostEffectPixelShaderBase P;
    // This choice must match the one in DownScaleScene: the linear pass is drawn with the 16-point
    // vertex shader, the other gets its 16 offsets as pixel-shader constants.
    if (UseLinearDownScale())
        m_pDownScale = P::Create<CDownScale4x4_HDR>(d, a);
    else
        m_pDownScale = P::Create<CDownScale4x4_NoLinear_HDR>(d, a);
    // Creation stops at the first failure; the passes already stored are released by the
    // destructor.
    if (!m_pDownScale || !(m_pLumInitial = P::Create<CSampleLumInitial_HDR>(d, a)) ||
        !(m_pLumIterative = P::Create<CSampleLumIterative_HDR>(d, a)) ||
        !(m_pLumFinal = P::Create<CSampleLumFinal_HDR>(d, a)) ||
        !(m_pAdapt = P::Create<CCalculateAdaptedLum_HDR>(d, a)) ||
        !(m_pBlur5x5 = P::Create<CGaussBlur5x5_HDR>(d, a)) || !(m_pBloomPass = P::Create<CBloomSource_HDR>(d, a)) ||
        !(m_pBloom = P::Create<CBloom_HDR>(d, a)) || !(m_pStarSourcePass = P::Create<CStarSource_HDR>(d, a)) ||
        !(m_pStarPass = P::Create<CStar_HDR>(d, a)) || !(m_pMergeStar = P::Create<CMergeStar_HDR>(d, a)) ||
        !(m_pMergeBloomStar = P::Create<CMergeBloomStar_HDR>(d, a)))
        return false;
    // Gamma and blue shift are fixed at creation and select one of four final shaders, so Final
    // needs no branch. The casts bring both arms of each choice to one type.
    if (m_bGamma)
        m_pFinal = m_bBlueShift ? static_cast<CFinal_HDR*>(P::Create<CFinalWithGammaCorrection_HDR>(d, a))
                                : static_cast<CFinal_HDR*>(P::Create<CFinalWithGammaNoBlueShift_HDR>(d, a));
    else
        m_pFinal = m_bBlueShift ? P::Create<CFinal_HDR>(d, a)
                                : static_cast<CFinal_HDR*>(P::Create<CFinalNoBlueShift_HDR>(d, a));
    return m_pFinal != nullptr;
}

bool CDX9PostEffectHDRImplement::CreateSource(int formatIndex)
{
    // Repeated calls are cheap, but an existing pair keeps its format even when another index is
    // passed.
    if (m_pSceneCopy && m_pQuarter)
        return true;
    const int f = m_pDevice->SelectRenderTargetFormat(formatIndex);
    if (f == kFormatNotInTable)
        return false;
    if (!m_pSceneCopy)
        m_pSceneCopy = m_pDevice->CreateRenderTargetTexture(static_cast<uint32_t>(m_nWidth),
                                                            static_cast<uint32_t>(m_nHeight), 1, f);
    if (m_pSceneCopy && !m_pQuarter)
        m_pQuarter = CreatePostEffectTarget(m_pDevice, static_cast<uint32_t>(m_nWidth8 / 4),
                                            static_cast<uint32_t>(m_nHeight8 / 4), f);
    // All or nothing: when one of the two cannot be made, the other is released too, so Begin
    // never starts a frame that could not be reduced.
    if (!m_pSceneCopy || !m_pQuarter) {
        ReleaseRef(m_pSceneCopy);
        ReleaseRef(m_pQuarter);
        return false;
    }
    return true;
}

// Each success pushes a target that the caller must pop; a failure pushes nothing, so the callers
// return or skip without popping.
bool CDX9PostEffectHDRImplement::BeginPass(CDX9GraphicsDevice* device, CDX9Surface* target)
{
    return BeginPostEffectTarget(device, target, kPassClearFlags);
}

bool CDX9PostEffectHDRImplement::DownScaleScene()
{
    CDX9GraphicsDevice* dev = m_pDevice;
    if (!m_pQuarter || !m_pSceneCopy || !m_pDownScale || !BeginPass(dev, TopSurface(m_pQuarter)))
        return false;
    // The part of the scene whose size divides by 8, centred. For a width of 1366 it runs from 3
    // to 1363, leaving out 3 pixels on either side, and maps exactly four scene pixels to each
    // quarter pixel.
    const S_PIXEL_RECT centred = {(m_nWidth - m_nWidth8) / 2, (m_nHeight - m_nHeight8) / 2,
                                  (m_nWidth - m_nWidth8) / 2 + m_nWidth8, (m_nHeight - m_nHeight8) / 2 + m_nHeight8};
    const bool linear = UseLinearDownScale();
    SetClampAddressing(m_pSceneCopy);
    if (linear)
        SetLinearSampling(m_pSceneCopy);
    else
        SetPointSampling(m_pSceneCopy);
    dev->SetTexContext(0, &m_pSceneCopy->GetEntry());
    m_pDownScale->Bind(dev);
    S_TEX_RECT rect = {0.0f, 0.0f, 1.0f, 1.0f};
    CalcTexCoordRect(rect, m_pSceneCopy, &centred, m_pQuarter, nullptr);
    if (linear) {
        // One scene texel in texture coordinates, from which the vertex shader object places its
        // taps. In the other branch the vertex shader has no part in that, and the pattern is
        // uploaded to the pass.
        m_pVS16->SetTexScale(1.0f / static_cast<float>(m_nWidth), 1.0f / static_cast<float>(m_nHeight));
        m_pVS16->DrawQuadRect(rect);
    } else {
        S_PE_VEC4 offsets[16];
        MakeGrid4x4Offsets(static_cast<float>(m_nWidth), static_cast<float>(m_nHeight), offsets);
        m_pDownScale->SetVectorArray(dev, 0, 16, offsets[0]);
        m_pVS->DrawQuadRect(rect);
    }
    dev->PopTargets();
    dev->SetTexContext(0, nullptr);
    return true;
}

void CDX9PostEffectHDRImplement::MeasureLuminance()
{
    CDX9GraphicsDevice* dev = m_pDevice;
    // Quarter scene into 64 x 64: nine taps a third of a texel of the 4 x 4 block apart.
    if (m_pLumInitial && BeginPass(dev, TopSurface(m_apLuminance[3]))) {
        SetLinearSampling(m_pQuarter);
        dev->SetTexContext(0, &m_pQuarter->GetEntry());
        m_pLumInitial->Bind(dev);
        // The nine offsets run from (-1/12, -1/12) through (0, 0) at index 4 to (1/12, 1/12), in
        // texture coordinates of the whole quarter image.
        S_PE_VEC4 offsets[9];
        int n = 0;
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j, ++n) {
                offsets[n][0] = static_cast<float>(i) / 12.0f;
                offsets[n][1] = static_cast<float>(j) / 12.0f;
                offsets[n][2] = 0.0f;
                offsets[n][3] = 0.0f;
            }
        m_pLumInitial->SetVectorArray(dev, 0, 9, offsets[0]);
        m_pVS->DrawQuadUV(0.0f, 0.0f, 1.0f, 1.0f);
        dev->PopTargets();
    }
    // 64 -> 16 -> 4 sums, then 4 -> 1 the statistics.
    for (int level = 3; level >= 1; --level) {
        // Each round reads one level and writes the next smaller: level 3 takes 64 to 16, level 2
        // takes 16 to 4, and level 1 takes 4 to 1 with the final pass. The order matters, since
        // each source is the target of the round before.
        CDX9Texture* src = m_apLuminance[level];
        CDX9Texture* dst = m_apLuminance[level - 1];
        CPostEffectPixelShaderBase* pass = level == 1 ? static_cast<CPostEffectPixelShaderBase*>(m_pLumFinal)
                                                      : static_cast<CPostEffectPixelShaderBase*>(m_pLumIterative);
        if (!pass || !BeginPass(dev, TopSurface(dst)))
            continue;
        SetPointSampling(src);
        dev->SetTexContext(0, &src->GetEntry());
        pass->Bind(dev);
        S_PE_VEC4 offsets[16];
        // The levels are square, so the width serves for both directions of the pattern.
        const float side = src->GetEntry().nWidth;
        MakeGrid4x4Offsets(side, side, offsets);
        pass->SetVectorArray(dev, 0, 16, offsets[0]);
        // The target is a single pixel, so all corners get the centre of the 4 x 4 source and the
        // 16 offsets alone spread the taps over it.
        if (level == 1)
            m_pVS->DrawQuadUV(0.5f, 0.5f, 0.5f, 0.5f);
        else
            m_pVS->DrawQuadUV(0.0f, 0.0f, 1.0f, 1.0f);
        dev->PopTargets();
    }
    dev->SetTexContext(0, nullptr);
}

bool CDX9PostEffectHDRImplement::Adapt(const S_HDR_PARAMS& p)
{
    CDX9GraphicsDevice* dev = m_pDevice;
    if (!m_apAdapted[0] || !m_apAdapted[1] || !m_pAdapt)
        return false;
    // After the swap index 0 is the target of this frame and index 1 holds last frame's value.
    // Later steps can therefore read index 0 as the current value.
    CDX9Texture* t = m_apAdapted[0];
    m_apAdapted[0] = m_apAdapted[1];
    m_apAdapted[1] = t;
    if (!BeginPass(dev, TopSurface(m_apAdapted[0])))
        return false;
    SetPointSampling(m_apAdapted[1]);
    SetPointSampling(m_apLuminance[0]);
    dev->SetTexContext(0, &m_apAdapted[1]->GetEntry());
    dev->SetTexContext(1, &m_apLuminance[0]->GetEntry());
    m_pAdapt->Bind(dev);
    // With no earlier value to start from, a rate of 1 closes the whole gap, so the first frame
    // takes the measured luminance directly. The flag falls only here, which also ends the white
    // fill in Begin.
    if (m_bFirstFrame) {
        m_pAdapt->SetAdaptationParam(dev, 1.0f, 1.0f, 1.0f, 1.0f);
        m_bFirstFrame = 0;
    } else {
        // Each of the four components has its own time constant, so they may follow the scene at
        // different speeds.
        const float s = p.fAdaptationStep;
        m_pAdapt->SetAdaptationParam(dev, AdaptationRate(s, p.fTimeConstantX), AdaptationRate(s, p.fTimeConstantY),
                                     AdaptationRate(s, p.fTimeConstantZ), AdaptationRate(s, p.fTimeConstantW));
    }
    m_pAdapt->SetKeyValue(dev, p.fKeyValue, p.fMaxExposure, p.fMinExposure, p.fDeviationFactor);
    m_pAdapt->SetContrastAdaptation(dev, p.fContrastExponent, p.fContrastOffset);
    // The same coordinates at all corners give all 16 pixels of the target the same value, so a
    // reader may sample it anywhere.
    m_pVS->DrawQuadUV(0.5f, 0.5f, 0.5f, 0.5f);
    dev->PopTargets();
    Unbind(dev, 2);
    return true;
}

// Extracts the bright parts of the quarter scene into a framed target. It relies on Adapt having
// run this frame, as the current adapted value is its second input. Without target or pass it
// draws nothing and reports nothing.
void CDX9PostEffectHDRImplement::BrightPass(CDX9Texture* target, CPostEffectPixelShaderBase* pass, bool star,
                                            float scale, float threshold)
{
    CDX9GraphicsDevice* dev = m_pDevice;
    if (!target || !pass || !BeginPass(dev, TopSurface(target)))
        return;
    ScissorInterior(dev, target);
    SetClampAddressing(m_pQuarter);
    SetPointSampling(m_pQuarter);
    SetPointSampling(m_apAdapted[0]);
    dev->SetTexContext(0, &m_pQuarter->GetEntry());
    dev->SetTexContext(1, &m_apAdapted[0]->GetEntry());
    pass->Bind(dev);
    const float w = target->GetEntry().nWidth;
    const float h = target->GetEntry().nHeight;
    if (star) {
        S_PE_VEC4 offsets[13];
        S_PE_VEC4 weights[13];
        MakeDiamondGaussTaps(w, h, offsets, weights, nullptr, 1.0f);
        pass->SetVectorArray(dev, 0, 13, offsets[0]);
        pass->SetVectorArray(dev, 1, 13, weights[0]);
        // Passing -threshold * scale as a bias lets one multiply-add compute (c - threshold) *
        // scale. A scale of 2 and a threshold of 0.8 give the pair (2, -1.6), which takes 1.0 to
        // 0.4. The slot is 2 here because offsets and weights fill 0 and 1; the other pattern has
        // no weights and uses slot 1.
        pass->SetFloat2(dev, 2, scale, -threshold * scale);
    } else {
        S_PE_VEC4 offsets[4];
        MakeGrid2x2Offsets(w, h, offsets);
        pass->SetVectorArray(dev, 0, 4, offsets[0]);
        pass->SetFloat2(dev, 1, scale, -threshold * scale);
    }
    const S_PIXEL_RECT inner = InteriorRect(target);
    S_TEX_RECT rect = {0.0f, 0.0f, 1.0f, 1.0f};
    // The quad covers the whole target, frame included, so the rectangle is widened until the
    // quarter scene lands exactly on the interior. For a star target 342 wide that is pixels 1 to
    // 340, one for each quarter pixel.
    CalcTexCoordRect(rect, m_pQuarter, nullptr, target, &inner);
    m_pVS->DrawQuadRect(rect);
    dev->SetScissorTestEnable(false);
    dev->PopTargets();
    Unbind(dev, 2);
}

// Blurs the bright parts in three passes that swap two equal textures: source to work with the
// 13-tap diamond, work back to source along x, source to result along y. The bright-pass image is
// overwritten by the second pass, so nothing may need it later.
bool CDX9PostEffectHDRImplement::Bloom()
{
    CDX9GraphicsDevice* dev = m_pDevice;
    const S_STAR_TYPE& type = GetStarType(m_nStarType);
    // The star type gates bloom as well as the streaks; a closed gate is a success without
    // drawing.
    if (!(type.fGate1 > 0.0f) || !(type.fGate2 > 0.0f))
        return true;
    if (!m_pBlur5x5 || !m_pBloom || !m_pBloomSource || !m_pBloomWork || !m_pBloomResult)
        return false;
    const uint32_t savedBlend = dev->GetStates().nBlendMode;
    dev->SetBlendMode(kAddOneOneBlendMode);
    const S_PIXEL_RECT srcInner = InteriorRect(m_pBloomSource);
    const S_PIXEL_RECT workInner = InteriorRect(m_pBloomWork);
    S_TEX_RECT rect = {0.0f, 0.0f, 1.0f, 1.0f};
    // Source and work have the same size and frame, so this one rectangle serves both of the first
    // two passes, whichever way they go.
    CalcTexCoordRect(rect, m_pBloomSource, &srcInner, m_pBloomWork, &workInner);

    if (BeginPass(dev, TopSurface(m_pBloomWork))) {
        ScissorInterior(dev, m_pBloomWork);
        SetPointSampling(m_pBloomSource);
        dev->SetTexContext(0, &m_pBloomSource->GetEntry());
        m_pBlur5x5->Bind(dev);
        S_PE_VEC4 offsets[13];
        S_PE_VEC4 weights[13];
        MakeDiamondGaussTaps(m_pBloomSource->GetEntry().nWidth, m_pBloomSource->GetEntry().nHeight, offsets, weights,
                             nullptr, 1.0f);
        m_pBlur5x5->SetVectorArray(dev, 0, 13, offsets[0]);
        m_pBlur5x5->SetVectorArray(dev, 1, 13, weights[0]);
        m_pVS->DrawQuadRect(rect);
        dev->SetScissorTestEnable(false);
        dev->PopTargets();
    }
    S_PE_VEC4 offsets[16];
    S_PE_VEC4 weights[16];
    if (BeginPass(dev, TopSurface(m_pBloomSource))) {
        ScissorInterior(dev, m_pBloomSource);
        SetPointSampling(m_pBloomWork);
        dev->SetTexContext(0, &m_pBloomWork->GetEntry());
        m_pBloom->Bind(dev);
        // The arrays have 16 entries, of which the pass receives 15. They are filled again for the
        // vertical pass.
        MakeLineGaussTaps15(16, true, m_pBloomWork->GetEntry().nWidth, offsets, weights, 3.0f, 2.0f);
        m_pBloom->SetVectorArray(dev, 0, 15, offsets[0]);
        m_pBloom->SetVectorArray(dev, 1, 15, weights[0]);
        m_pVS->DrawQuadRect(rect);
        dev->SetScissorTestEnable(false);
        dev->PopTargets();
    }
    if (BeginPass(dev, TopSurface(m_pBloomResult))) {
        SetPointSampling(m_pBloomSource);
        dev->SetTexContext(0, &m_pBloomSource->GetEntry());
        m_pBloom->Bind(dev);
        // The height comes from the work texture although the source is read; CreateTargets gives
        // both the same size, as the rectangle below also relies on.
        MakeLineGaussTaps15(16, false, m_pBloomWork->GetEntry().nHeight, offsets, weights, 3.0f, 2.0f);
        m_pBloom->SetVectorArray(dev, 0, 15, offsets[0]);
        m_pBloom->SetVectorArray(dev, 1, 15, weights[0]);
        S_TEX_RECT last = {0.0f, 0.0f, 1.0f, 1.0f};
        // Maps the framed interior onto the whole unframed result, pixel for pixel, which drops
        // the frame.
        CalcTexCoordRect(last, m_pBloomWork, &workInner, m_pBloomResult, nullptr);
        m_pVS->DrawQuadRect(last);
        dev->PopTargets();
    }
    dev->SetTexContext(0, nullptr);
    dev->SetBlendMode(savedBlend);
    return true;
}

bool CDX9PostEffectHDRImplement::Merge(const S_HDR_PARAMS& p)
{
    CDX9GraphicsDevice* dev = m_pDevice;
    // The pass has two inputs, so without star the work texture fills the second slot and its
    // weight is set to 0, which keeps it out of the sum.
    CDX9Texture* second = m_apStar[2] ? m_apStar[2] : m_pBloomWork;
    // BeginPass stands last in the test so that a missing object is found before a target is
    // pushed.
    if (!m_pMergedBloom || !m_pMergeBloomStar || !m_pBloomResult || !second ||
        !BeginPass(dev, TopSurface(m_pMergedBloom)))
        return false;
    m_pMergeBloomStar->Bind(dev);
    m_pMergeBloomStar->SetFloat2(dev, 0, p.fBloomWeight, m_apStar[2] ? p.fStarWeight : 0.0f);
    // The bloom image is half as wide and high as this target, so it is enlarged with bilinear
    // filtering.
    SetLinearSampling(m_pBloomResult);
    SetLinearSampling(second);
    dev->SetTexContext(0, &m_pBloomResult->GetEntry());
    dev->SetTexContext(1, &second->GetEntry());
    m_pVS->DrawQuadUV(0.0f, 0.0f, 1.0f, 1.0f);
    dev->PopTargets();
    Unbind(dev, 2);
    return true;
}

// Begins no target of its own: the earlier steps have popped theirs, so it draws into the one that
// was current before Begin.
void CDX9PostEffectHDRImplement::Final(const S_HDR_PARAMS& p)
{
    CDX9GraphicsDevice* dev = m_pDevice;
    // The scene copy is read texel by texel, while the merged glow at about a quarter of its size
    // is smoothed as it is enlarged. The adapted value sits in stage 3, hence the four stages
    // unbound below.
    SetPointSampling(m_pSceneCopy);
    SetLinearSampling(m_pMergedBloom);
    SetPointSampling(m_apAdapted[0]);
    dev->SetTexContext(0, &m_pSceneCopy->GetEntry());
    dev->SetTexContext(1, &m_pMergedBloom->GetEntry());
    dev->SetTexContext(3, &m_apAdapted[0]->GetEntry());
    m_pFinal->Bind(dev);
    m_pFinal->SetBlueShiftParam(dev, p.fBlueShiftA, p.fBlueShiftB, p.fGammaDivisor, 0.25f);
    m_pVS->DrawQuadUV(0.0f, 0.0f, 1.0f, 1.0f);
    Unbind(dev, 4);
}

bool CDX9PostEffectHDRImplement::Render(const S_HDR_PARAMS& p)
{
    CDX9GraphicsDevice* dev = m_pDevice;
    // Matches the push left by Begin, so a successful Begin must come first. From here on the
    // caller's target is current whenever no step has its own.
    dev->PopTargets();
    S_POST_EFFECT_STATE saved;
    saved.Capture(dev);
    saved.DisableBlending(dev);
    saved.DisableDepth(dev);
    // A step that misses its target or pass stops the frame; every step pops what it pushed.
    if (!DownScaleScene())
        return false;
    MeasureLuminance();
    if (!Adapt(p))
        return false;
    BrightPass(m_pStarSource, m_pStarSourcePass, true, p.fStarScale, p.fStarThreshold);
    BrightPass(m_pBloomSource, m_pBloomPass, false, p.fBloomScale, p.fBloomThreshold);
    // Blending is on for bloom and star alone, each of which selects additive mode and puts the
    // old mode back. The merge and the final pass must overwrite, so it goes off again before
    // them.
    dev->SetAlphaBlendEnable(0, true);
    if (!Bloom())
        return false;
    if (m_apStar[0])
        RenderStar(dev);
    dev->SetAlphaBlendEnable(0, false);
    if (!Merge(p) || !m_pFinal)
        return false;
    Final(p);
    // The captured states return only after the final draw, which still needs blending and depth
    // off.
    saved.Restore(dev);
    return true;
}

CPostEffectHDR* CPostEffectHDR::Create(CDX9GraphicsDevice* device, IMemoryAllocator* allocator, int32_t width,
                                       int32_t height, bool star, bool gamma, bool blueShift, int luminanceFormat)
{
    if (!device || !allocator)
        return nullptr;
    CPostEffectHDR* pub = NewPostEffectObject<CPostEffectHDR>(allocator);
    if (!pub)
        return nullptr;
    // Set first, because each failure path below ends in Destroy, which frees the handle through
    // it.
    pub->m_pAllocator = allocator;
    pub->SetRefCount(1);
    CDX9PostEffectHDRImplement* impl = NewPostEffectObject<CDX9PostEffectHDRImplement>(allocator);
    if (!impl) {
        pub->Destroy();
        return nullptr;
    }
    impl->SetRefCount(1);
    impl->m_pAllocator = allocator;
    device->AddRef();
    impl->m_pDevice = device;
    // The handle takes over the implementation's one reference before the steps that can fail, so
    // destroying the handle also releases whatever Init had made by then. Device and allocator are
    // set before Init because it creates everything through them.
    pub->m_pImpl = impl;
    impl->m_pVS = CPostEffectVS::Get(device, allocator);
    impl->m_pVS16 = CPostEffectVS_16Point::Get(device, allocator);
    impl->m_pVS8 = CPostEffectVS_8Point::Get(device, allocator);
    if (!impl->m_pVS || !impl->m_pVS16 || !impl->m_pVS8 ||
        !impl->Init(width, height, star, gamma, blueShift, luminanceFormat)) {
        pub->Destroy();
        return nullptr;
    }
    return pub;
}

CPostEffectHDR::~CPostEffectHDR()
{
    // Gives up the reference taken over in Create; the targets and passes go with the
    // implementation, not with the handle.
    ReleaseRef(m_pImpl);
}

void CPostEffectHDR::Destroy()
{
    IMemoryAllocator* allocator = m_pAllocator;
    this->~CPostEffectHDR();
    allocator->Free(this);
}

} // namespace qel2
