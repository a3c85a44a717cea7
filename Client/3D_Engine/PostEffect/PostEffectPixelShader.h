#pragma once
// The passes of the post-effect chains: one pixel program each, made once with the chain, and
// the handles of the constants it reads. The classes differ in their program and constant names
// and in the setters of their own constants.
#include "Client/3D_Engine/PostEffect/PostEffectCommon.h"
#include "Client/3D_Engine/PostEffect/PostEffectShaderCode.h"

namespace qel2 {

// A pass's program and constant names (up to three), in handle order.
struct S_POST_EFFECT_PASS_DESC {
    E_POST_EFFECT_PROGRAM eProgram;
    uint32_t nConstants;
    const char* apszNames[3];
};

} // namespace qel2

class CPostEffectPixelShaderBase : public qel2::CResource {
public:
    static constexpr uint32_t kMaxConstants = 3;

    // Allocates and initialises a pass of class T; null (everything released) on failure.
    template <class T> static T* Create(qel2::CDX9GraphicsDevice* device, qel2::IMemoryAllocator* allocator)
    {
        T* pass = qel2::NewPostEffectObject<T>(allocator);
        if (!pass)
            return nullptr;
        pass->m_pAllocator = allocator;
        pass->SetRefCount(1);
        if (!pass->Init(device)) {
            pass->Destroy();
            return nullptr;
        }
        device->AddRef();
        pass->m_pDevice = device;
        return pass;
    }

    CPostEffectPixelShaderBase() = default;
    ~CPostEffectPixelShaderBase() override;
    void Destroy() override;

    // The class's program and constant names.
    virtual const qel2::S_POST_EFFECT_PASS_DESC& GetDesc() const = 0;
    // Creates the program and looks its constants up.
    virtual bool Init(qel2::CDX9GraphicsDevice* device);
    // Nothing when the program exists; false when it cannot be made.
    bool CreateShader(qel2::CDX9GraphicsDevice* device, const DWORD* code);
    // False at the first name the program's constant table does not hold.
    bool LookupConstants(uint32_t count, D3DXHANDLE* handles, const char* const* names);
    // Makes the program current.
    void Bind(qel2::CDX9GraphicsDevice* device);

    D3DXHANDLE GetHandle(uint32_t i) const { return i < kMaxConstants ? m_ahConstants[i] : nullptr; }
    qel2::CDX9HLPixelShader* GetShader() const { return m_pShader; }

    // Setters of the bound program's constants by handle position; a handle that is 0 is skipped.
    void SetVector(qel2::CDX9GraphicsDevice* device, uint32_t i, const float v[4]);
    void SetFloat(qel2::CDX9GraphicsDevice* device, uint32_t i, float v);
    void SetFloat2(qel2::CDX9GraphicsDevice* device, uint32_t i, float x, float y);
    void SetVectorArray(qel2::CDX9GraphicsDevice* device, uint32_t i, uint32_t count, const float* v);
    void SetFloat2Array(qel2::CDX9GraphicsDevice* device, uint32_t i, uint32_t count, const float* v);
    void SetFloatArray(qel2::CDX9GraphicsDevice* device, uint32_t i, uint32_t count, const float* v);

protected:
    qel2::CDX9GraphicsDevice* m_pDevice = nullptr;
    qel2::IMemoryAllocator* m_pAllocator = nullptr;
    qel2::CDX9HLPixelShader* m_pShader = nullptr;
    D3DXHANDLE m_ahConstants[kMaxConstants] = {};
};

#define QEL2_POST_EFFECT_PASS(Name, Base) \
    class Name : public Base { \
    public: \
        const qel2::S_POST_EFFECT_PASS_DESC& GetDesc() const override; \
    }

// HDR chain passes.
QEL2_POST_EFFECT_PASS(CDownScale4x4_HDR, CPostEffectPixelShaderBase);
QEL2_POST_EFFECT_PASS(CDownScale4x4_NoLinear_HDR, CPostEffectPixelShaderBase);
QEL2_POST_EFFECT_PASS(CSampleLumInitial_HDR, CDownScale4x4_NoLinear_HDR);
QEL2_POST_EFFECT_PASS(CSampleLumIterative_HDR, CDownScale4x4_NoLinear_HDR);
QEL2_POST_EFFECT_PASS(CSampleLumFinal_HDR, CDownScale4x4_NoLinear_HDR);
QEL2_POST_EFFECT_PASS(CGaussBlur5x5_HDR, CPostEffectPixelShaderBase);
QEL2_POST_EFFECT_PASS(CBloom_HDR, CGaussBlur5x5_HDR);
QEL2_POST_EFFECT_PASS(CStarSource_HDR, CGaussBlur5x5_HDR);
QEL2_POST_EFFECT_PASS(CStar_HDR, CGaussBlur5x5_HDR);
QEL2_POST_EFFECT_PASS(CMergeStar_HDR, CPostEffectPixelShaderBase);
QEL2_POST_EFFECT_PASS(CMergeBloomStar_HDR, CPostEffectPixelShaderBase);

// Only a base of the bloom bright pass; never made by itself.
class CDownScale2x2_HDR : public CDownScale4x4_NoLinear_HDR {};
QEL2_POST_EFFECT_PASS(CBloomSource_HDR, CDownScale2x2_HDR);

class CCalculateAdaptedLum_HDR : public CPostEffectPixelShaderBase {
public:
    const qel2::S_POST_EFFECT_PASS_DESC& GetDesc() const override;
    void SetAdaptationParam(qel2::CDX9GraphicsDevice* device, float x, float y, float z, float w);
    void SetKeyValue(qel2::CDX9GraphicsDevice* device, float x, float y, float z, float w);
    // (a x -2, b x 0.1)
    void SetContrastAdaptation(qel2::CDX9GraphicsDevice* device, float a, float b);
};

class CFinal_HDR : public CPostEffectPixelShaderBase {
public:
    const qel2::S_POST_EFFECT_PASS_DESC& GetDesc() const override;
    // (b x d, -d, a, 1 / c); a divisor of 0 counts as 1 (no gamma).
    void SetBlueShiftParam(qel2::CDX9GraphicsDevice* device, float a, float b, float c, float d);
};
QEL2_POST_EFFECT_PASS(CFinalWithGammaCorrection_HDR, CFinal_HDR);
QEL2_POST_EFFECT_PASS(CFinalNoBlueShift_HDR, CFinal_HDR);
QEL2_POST_EFFECT_PASS(CFinalWithGammaNoBlueShift_HDR, CFinal_HDR);

// Bloom/star chain passes.
QEL2_POST_EFFECT_PASS(CBrightPassFilter_BloomStar, CPostEffectPixelShaderBase);
QEL2_POST_EFFECT_PASS(CMerge_BloomStar, CPostEffectPixelShaderBase);

// The final compositions; handles in the order bloom scale, star scale, scene scale of those the
// program reads.
class CFinal_BloomStar : public CPostEffectPixelShaderBase {
public:
    // Each scale is set when the pass has that constant.
    void SetScales(qel2::CDX9GraphicsDevice* device, float bloom, float star, float scene);

protected:
    virtual int BloomIndex() const { return -1; }
    virtual int StarIndex() const { return -1; }
    virtual int SceneIndex() const = 0;
};

#define QEL2_POST_EFFECT_FINAL(Name, Bloom, Star, Scene) \
    class Name : public CFinal_BloomStar { \
    public: \
        const qel2::S_POST_EFFECT_PASS_DESC& GetDesc() const override; \
\
    protected: \
        int BloomIndex() const override { return Bloom; } \
        int StarIndex() const override { return Star; } \
        int SceneIndex() const override { return Scene; } \
    }
QEL2_POST_EFFECT_FINAL(CFinalBloomOnStarOn_BloomStar, 0, 1, 2);
QEL2_POST_EFFECT_FINAL(CFinalBloomOnStarOff_BloomStar, 0, -1, 1);
QEL2_POST_EFFECT_FINAL(CFinalBloomOffStarOn_BloomStar, -1, 0, 1);
QEL2_POST_EFFECT_FINAL(CFinalBloomOffStarOff_BloomStar, -1, -1, 0);

// The shared passes of the reusable drivers and the bloom/star streaks.
QEL2_POST_EFFECT_PASS(CDownScale4x4_Common, CPostEffectPixelShaderBase);
QEL2_POST_EFFECT_PASS(CDownScale4x4_Linear_Common, CPostEffectPixelShaderBase);
QEL2_POST_EFFECT_PASS(CDownScale2x2_Linear_Common, CPostEffectPixelShaderBase);
QEL2_POST_EFFECT_PASS(CGaussBlur5x5_Common, CPostEffectPixelShaderBase);
QEL2_POST_EFFECT_PASS(CGaussBlur_Common, CPostEffectPixelShaderBase);
QEL2_POST_EFFECT_PASS(CStar_Common, CPostEffectPixelShaderBase);
