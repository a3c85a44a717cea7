#pragma once
// Star streaks: each bright point smeared along a few lines in three passes per line whose
// sample spacing grows eightfold, with colours fringing like a lens. The star-type and line-set
// tables, the colour table, the streak loop both chains share, and the bloom/star chain's
// streak driver.
#include "Client/3D_Engine/PostEffect/PostEffectPixelShader.h"
#include "Client/3D_Engine/PostEffect/PostEffectVS.h"

namespace qel2 {

struct S_STAR_TYPE {
    float fGate1;
    float fGate2;
    float afFurther1[3];
    int32_t nLineSet;
    float fRotation; // radians
    float fColorMix;
    float afFurther2[3];
};
static_assert(sizeof(S_STAR_TYPE) == 44, "eleven 32-bit values");

struct S_STAR_LINES {
    int32_t nLines;
    int32_t nPasses;
    float fSampleLength;
    float fAttenuation;
    float fInclination; // radians
    int32_t nFlag;      // not read
};
static_assert(sizeof(S_STAR_LINES) == 24, "six 32-bit values");

constexpr uint32_t kStarTypeCount = 5;
constexpr uint32_t kStarLineSetCount = 5;
constexpr uint32_t kStarTypeInUse = 4;
const S_STAR_TYPE& GetStarType(uint32_t i);
const S_STAR_LINES& GetStarLines(uint32_t i);

// Three rows of eight colours; row j belongs to s = (j + 1) / 3.
typedef float S_STAR_COLORS[3][8][4];
void FillStarColors(float mix, S_STAR_COLORS& out);

// One run of the streak loop.
struct S_STAR_RUN {
    CDX9Texture* pSource;      // bordered bright image
    CDX9Surface* pLineTarget;  // receives the last pass of every line
    CDX9Texture* apWork[2];
    int32_t nLines;
    int32_t nPasses;
    float fLength;
    float fAttenuation;
    float fRotation;
    float fLineWeight;
    bool bClampSource;
};

// Draws the streaks with the plain quad and CStar_Common (offsets as constants), or, when vs8 is
// given, with the 8-point quad carrying the offsets and CStar_HDR. The caller sets blending.
// Every pushed target is popped again; false (nothing left pushed) when a target cannot be set.
bool RunStarLines(CDX9GraphicsDevice* device, const S_STAR_RUN& run, const S_STAR_COLORS& colors,
                  CPostEffectPixelShaderBase* pass, CPostEffectVS* vs, CPostEffectVS_8Point* vs8);

// The bloom/star chain's streak driver with its own two working textures.
class CStar_Base : public CResource {
public:
    static constexpr uint32_t kMaxWorkTextures = 6;
    static CStar_Base* Create(CDX9GraphicsDevice* device, IMemoryAllocator* allocator, uint32_t width,
                              uint32_t height, int formatIndex);

    CStar_Base() = default;
    ~CStar_Base() override;
    void Destroy() override;
    // The caller has additive blending on and restores blending afterwards.
    virtual bool Render(CDX9GraphicsDevice* device, CPostEffectVS* vs, CDX9Texture* source, CDX9Texture* dest);
    virtual bool AfterRender(CDX9GraphicsDevice*, CPostEffectVS*, CDX9Texture*) { return true; }
    virtual bool CreatePass(CDX9GraphicsDevice* device, IMemoryAllocator* allocator);
    virtual uint32_t GetWorkTextureCount() const { return 2; }
    virtual CDX9Surface* GetLineTarget(CDX9Texture* dest, int32_t) const { return TopSurface(dest); }
    virtual float GetLineWeight(int32_t lines) const { return lines > 0 ? 1.0f / static_cast<float>(lines) : 0.0f; }

    CDX9Texture* GetWorkTexture(uint32_t i) const { return i < kMaxWorkTextures ? m_apWork[i] : nullptr; }

private:
    CDX9GraphicsDevice* m_pDevice = nullptr;
    IMemoryAllocator* m_pAllocator = nullptr;
    CStar_Common* m_pPass = nullptr;
    CDX9Texture* m_apWork[kMaxWorkTextures] = {};
    S_STAR_COLORS m_afColors = {};
};

} // namespace qel2
