#pragma once
// The HDR chain: the brightness of the world image measured and an exposure adapted to it over
// time, bloom and star streaks from the exposed bright parts, and tone mapping of scene plus
// bloom onto the caller's target with a blue shift for dark scenes.
#include "Client/3D_Engine/PostEffect/PostEffectPixelShader.h"
#include "Client/3D_Engine/PostEffect/PostEffectVS.h"
#include "Client/3D_Engine/PostEffect/StarStreaks.h"

namespace qel2 {

struct S_HDR_PARAMS {
    float fReserved = 0.0f;
    float fKeyValue = 0.65f;
    float fDeviationFactor = 1.5f;
    float fBloomThreshold = 0.9f;
    float fBloomScale = 3.0f;
    float fStarThreshold = 1.0f;
    float fStarScale = 3.0f;
    float fAdaptationStep = 1.0f / 60.0f;
    float fTimeConstantY = 1.0f;
    float fTimeConstantZ = 0.2f;
    float fTimeConstantW = 1.5f;
    float fTimeConstantX = 0.5f;
    float fMaxExposure = 3.0f;
    float fMinExposure = 0.025f;
    float fContrastExponent = 0.5f;
    float fContrastOffset = 0.1f;
    float fBlueShiftB = 0.2f;
    float fBlueShiftA = 0.2f;
    float fBloomWeight = 0.4f;
    float fStarWeight = 0.35f;
    float fGammaDivisor = 1.0f;
};
static_assert(sizeof(S_HDR_PARAMS) == 84, "21 floats");

// Interface and state of the chain.
class CPostEffectHDRBase : public CResource {
public:
    // On the first frame clears the current adapted value to white; then makes the scene copy the
    // one colour target, cleared as asked. The chain's Render pops it.
    virtual bool Begin(uint32_t clearFlags, uint32_t color, float z, uint32_t stencil);
    virtual bool RenderStar(CDX9GraphicsDevice* device);
    virtual uint32_t GetStarTextureCount() const { return 3; }
    virtual bool BeginPass(CDX9GraphicsDevice* device, CDX9Surface* target) = 0;
    virtual uint32_t GetConstant13() const { return 13; }
    virtual bool UseLinearDownScale() const { return false; }

    // The star type whose gates, line set, rotation and colour mix the chain uses (the table's
    // entry 4 unless a test chooses another).
    void SetStarType(uint32_t index) { m_nStarType = index < kStarTypeCount ? index : 0; }

protected:
    CDX9GraphicsDevice* m_pDevice = nullptr;
    IMemoryAllocator* m_pAllocator = nullptr;
    uint8_t m_bFirstFrame = 1;
    uint32_t m_nStarType = kStarTypeInUse;
    CPostEffectVS* m_pVS = nullptr;
    CPostEffectVS_16Point* m_pVS16 = nullptr;
    CPostEffectVS_8Point* m_pVS8 = nullptr;
    CDX9Texture* m_pSceneCopy = nullptr;
    CDX9Texture* m_pStarSource = nullptr;
    CDX9Texture* m_apStar[3] = {};
    CDX9Texture* m_apAdapted[2] = {}; // current, previous
    CStar_HDR* m_pStarPass = nullptr;
    S_STAR_COLORS m_afStarColors = {};
};

class CDX9PostEffectHDRImplement : public CPostEffectHDRBase {
public:
    CDX9PostEffectHDRImplement() = default;
    ~CDX9PostEffectHDRImplement() override;
    void Destroy() override;

    bool Init(int32_t width, int32_t height, bool star, bool gamma, bool blueShift, int luminanceFormat);
    bool CreateTargets();
    bool CreatePasses();
    bool CreateSource(int formatIndex);
    bool BeginPass(CDX9GraphicsDevice* device, CDX9Surface* target) override;
    bool Render(const S_HDR_PARAMS& params);

    CDX9Texture* GetSceneCopy() const { return m_pSceneCopy; }
    CDX9Texture* GetQuarterScene() const { return m_pQuarter; }
    CDX9Texture* GetLuminance(uint32_t i) const { return i < 4 ? m_apLuminance[i] : nullptr; }
    CDX9Texture* GetAdapted() const { return m_apAdapted[0]; }
    CDX9Texture* GetStarSource() const { return m_pStarSource; }
    CDX9Texture* GetBloomSource() const { return m_pBloomSource; }
    CDX9Texture* GetBloomResult() const { return m_pBloomResult; }
    CDX9Texture* GetStarResult() const { return m_apStar[2]; }
    CDX9Texture* GetMergedBloom() const { return m_pMergedBloom; }
    CFinal_HDR* GetFinalPass() const { return m_pFinal; }
    bool IsFirstFrame() const { return m_bFirstFrame != 0; }
    int32_t GetReducedWidth() const { return m_nWidth8; }
    int32_t GetReducedHeight() const { return m_nHeight8; }

private:
    friend class CPostEffectHDR;
    bool DownScaleScene();
    void MeasureLuminance();
    bool Adapt(const S_HDR_PARAMS& params);
    void BrightPass(CDX9Texture* target, CPostEffectPixelShaderBase* pass, bool star, float scale, float threshold);
    bool Bloom();
    bool Merge(const S_HDR_PARAMS& params);
    void Final(const S_HDR_PARAMS& params);

    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_nWidth8 = 0;
    int32_t m_nHeight8 = 0;
    bool m_bStar = false;
    bool m_bGamma = false;
    bool m_bBlueShift = false;
    int m_nLuminanceFormat = 0;
    CDX9Texture* m_pQuarter = nullptr;
    CDX9Texture* m_pBloomSource = nullptr;
    CDX9Texture* m_apLuminance[4] = {}; // 1, 4, 16, 64 texels wide
    CDX9Texture* m_pBloomResult = nullptr;
    CDX9Texture* m_pBloomWork = nullptr;
    CDX9Texture* m_pMergedBloom = nullptr;
    CPostEffectPixelShaderBase* m_pDownScale = nullptr;
    CSampleLumInitial_HDR* m_pLumInitial = nullptr;
    CSampleLumIterative_HDR* m_pLumIterative = nullptr;
    CSampleLumFinal_HDR* m_pLumFinal = nullptr;
    CCalculateAdaptedLum_HDR* m_pAdapt = nullptr;
    CGaussBlur5x5_HDR* m_pBlur5x5 = nullptr;
    CBloomSource_HDR* m_pBloomPass = nullptr;
    CBloom_HDR* m_pBloom = nullptr;
    CStarSource_HDR* m_pStarSourcePass = nullptr;
    CMergeStar_HDR* m_pMergeStar = nullptr;
    CMergeBloomStar_HDR* m_pMergeBloomStar = nullptr;
    CFinal_HDR* m_pFinal = nullptr;
};

// The public chain object.
class CPostEffectHDR : public CResource {
public:
    static CPostEffectHDR* Create(CDX9GraphicsDevice* device, IMemoryAllocator* allocator, int32_t width,
                                  int32_t height, bool star, bool gamma, bool blueShift, int luminanceFormat);
    CPostEffectHDR() = default;
    ~CPostEffectHDR() override;
    void Destroy() override;

    bool CreateSource(int formatIndex) { return m_pImpl->CreateSource(formatIndex); }
    bool Render(const S_HDR_PARAMS& params) { return m_pImpl->Render(params); }
    // The caller begins a frame through the implementation's Begin.
    CDX9PostEffectHDRImplement* GetImplement() const { return m_pImpl; }

private:
    IMemoryAllocator* m_pAllocator = nullptr;
    CDX9PostEffectHDRImplement* m_pImpl = nullptr;
};

} // namespace qel2
