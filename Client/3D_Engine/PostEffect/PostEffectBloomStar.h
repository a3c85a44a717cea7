#pragma once
// The bloom/star chain: the bright parts of the world image at a quarter of the screen size,
// spread into a soft bloom at an eighth and into star streaks at a quarter, added back to the
// image with fixed weights.
#include "Client/3D_Engine/PostEffect/PostEffectDrivers.h"
#include "Client/3D_Engine/PostEffect/StarStreaks.h"

namespace qel2 {

struct S_BLOOM_STAR_PARAMS {
    float fBrightScale = 1.0f;
    float fBrightThreshold = 0.5f;
    float fBloomScale = 0.5f;
    float fStarScale = 1.0f;
    float fSceneScale = 1.0f;
    uint8_t bBloom = 1;
    uint8_t bStar = 1;
};

// Interface and state of the chain.
class CPostEffectBloomStarBase : public CResource {
public:
    // Makes the source the one colour target, cleared as asked; the chain's Render pops it.
    virtual bool Begin(uint32_t clearFlags, uint32_t color, float z, uint32_t stencil);
    virtual bool BeginPass(CDX9GraphicsDevice* device, CDX9Surface* target) = 0;
    virtual bool UseLinearDownScale() const { return m_bFloatSource == 0; }

protected:
    CDX9GraphicsDevice* m_pDevice = nullptr;
    IMemoryAllocator* m_pAllocator = nullptr;
    uint32_t m_bFloatSource = 0;
    CDX9Texture* m_pSource = nullptr;
};

class CDX9PostEffectBloomStar : public CPostEffectBloomStarBase {
public:
    CDX9PostEffectBloomStar() = default;
    ~CDX9PostEffectBloomStar() override;
    void Destroy() override;

    bool Init(CDX9GraphicsDevice* device, IMemoryAllocator* allocator, int32_t width, int32_t height,
              uint32_t floatSource);
    bool CreateTargets();
    bool CreatePasses();
    bool CreateSource();
    bool BeginPass(CDX9GraphicsDevice* device, CDX9Surface* target) override;
    bool Render(const S_BLOOM_STAR_PARAMS& params);

    CDX9Texture* GetSource() const { return m_pSource; }
    CDX9Texture* GetQuarterScene() const { return m_pQuarter; }
    CDX9Texture* GetBright() const { return m_pBright; }
    CDX9Texture* GetBlurredBright() const { return m_pBlurredBright; }
    CDX9Texture* GetStarResult() const { return m_pStarResult; }
    CDX9Texture* GetBloomResult() const { return m_pBloomResult; }
    CDX9Texture* GetBloomA() const { return m_pBloomA; }
    CDX9Texture* GetBloomB() const { return m_pBloomB; }
    int32_t GetReducedWidth() const { return m_nWidth8; }
    int32_t GetReducedHeight() const { return m_nHeight8; }

private:
    friend class CPostEffectBloomStar;
    int SourceFormat() const { return m_bFloatSource ? 12 : 9; }

    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_nWidth8 = 0;
    int32_t m_nHeight8 = 0;
    CPostEffectVS* m_pVS = nullptr;
    CDownScale4x4* m_pDownScale = nullptr;
    CDownScale4x4_Linear* m_pDownScaleLinear = nullptr;
    CDownScale2x2_Linear* m_pHalfDownScale = nullptr;
    CGaussBlur5x5* m_pBlur5x5 = nullptr;
    CGaussBlur* m_pBlur = nullptr;
    CStar_Base* m_pStar = nullptr;
    CBrightPassFilter_BloomStar* m_pBrightPass = nullptr;
    CMerge_BloomStar* m_pMerge = nullptr;
    CFinal_BloomStar* m_apFinal[4] = {};
    CDX9Texture* m_pQuarter = nullptr;
    CDX9Texture* m_pBright = nullptr;
    CDX9Texture* m_pBlurredBright = nullptr;
    CDX9Texture* m_pStarResult = nullptr;
    CDX9Texture* m_pBloomA = nullptr;
    CDX9Texture* m_pBloomB = nullptr;
    CDX9Texture* m_pBloomResult = nullptr;
};

// The public chain object.
class CPostEffectBloomStar : public CResource {
public:
    static CPostEffectBloomStar* Create(CDX9GraphicsDevice* device, IMemoryAllocator* allocator, int32_t width,
                                        int32_t height, uint32_t floatSource);
    CPostEffectBloomStar() = default;
    ~CPostEffectBloomStar() override;
    void Destroy() override;

    // Makes the source when it is missing; false when it cannot be made.
    bool CreateSource() { return m_pImpl->CreateSource(); }
    bool Begin(uint32_t clearFlags, uint32_t color, float z, uint32_t stencil)
    {
        return m_pImpl->Begin(clearFlags, color, z, stencil);
    }
    bool Render(const S_BLOOM_STAR_PARAMS& params) { return m_pImpl->Render(params); }
    CDX9PostEffectBloomStar* GetImplement() const { return m_pImpl; }

private:
    IMemoryAllocator* m_pAllocator = nullptr;
    CDX9PostEffectBloomStar* m_pImpl = nullptr;
};

} // namespace qel2
