/*
 * Turns a pass class into a usable pixel program and feeds that program its constants. Init asks
 * the class for its descriptor through GetDesc, creates the program it names and resolves the
 * constant names into m_ahConstants. From then on a constant is known only by its position in the
 * descriptor, so the setters and the descriptor table at the end have to agree on that order. To
 * draw with a pass, a caller binds it and then sets its constants.
 */
#include "Client/3D_Engine/PostEffect/PostEffectPixelShader.h"

using namespace qel2;

// After a failed Init m_pDevice is still null, because Create takes the device reference only once
// Init has succeeded.
CPostEffectPixelShaderBase::~CPostEffectPixelShaderBase()
{
    ReleaseRef(m_pShader);
    ReleaseRef(m_pDevice);
}

void CPostEffectPixelShaderBase::Destroy()
{
    // The allocator is copied out first, since the member may not be read once the destructor has
    // run. The destructor is virtual, so the call also destroys the derived part.
    IMemoryAllocator* allocator = m_pAllocator;
    this->~CPostEffectPixelShaderBase();
    allocator->Free(this);
}

// GetDesc is pure virtual here, so this has to run after construction, as Create does it. On
// false, Create destroys the pass.
bool CPostEffectPixelShaderBase::Init(CDX9GraphicsDevice* device)
{
    const S_POST_EFFECT_PASS_DESC& d = GetDesc();
    if (!CreateShader(device, reinterpret_cast<const DWORD*>(GetPostEffectProgram(d.eProgram))))
        return false;
    return LookupConstants(d.nConstants, m_ahConstants, d.apszNames);
}

bool CPostEffectPixelShaderBase::CreateShader(CDX9GraphicsDevice* device, const DWORD* code)
{
    // A second call keeps the first program and ignores the code passed in.
    if (m_pShader)
        return true;
    m_pShader = device ? device->CreatePixelShader(code) : nullptr;
    return m_pShader != nullptr;
}

bool CPostEffectPixelShaderBase::LookupConstants(uint32_t count, D3DXHANDLE* handles, const char* const* names)
{
    // The handle array holds kMaxConstants entries, so a larger count is refused before anything
    // is written. A count of 0 succeeds as long as the program exists.
    if (!m_pShader || count > kMaxConstants)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        handles[i] = m_pShader->GetConstantByName(names[i]);
        // One name that cannot be found fails the whole pass, so renaming a constant in the shader
        // source means renaming it in the descriptor too. Handles found before it stay set.
        if (!handles[i])
            return false;
    }
    return true;
}

void CPostEffectPixelShaderBase::Bind(CDX9GraphicsDevice* device)
{
    device->SetPixelShader(m_pShader);
}

void CPostEffectPixelShaderBase::SetVector(CDX9GraphicsDevice* device, uint32_t i, const float v[4])
{
    // GetHandle also gives null for a position past the array, so setting a constant the pass
    // lacks does nothing. That lets callers treat variants of a pass alike.
    if (D3DXHANDLE h = GetHandle(i))
        device->SetPixelShaderVector(h, v);
}

void CPostEffectPixelShaderBase::SetFloat(CDX9GraphicsDevice* device, uint32_t i, float v)
{
    // A single float is sent as an array of one element.
    if (D3DXHANDLE h = GetHandle(i))
        device->SetPixelShaderFloatArray(h, 1, &v);
}

void CPostEffectPixelShaderBase::SetFloat2(CDX9GraphicsDevice* device, uint32_t i, float x, float y)
{
    const float v[2] = {x, y};
    if (D3DXHANDLE h = GetHandle(i))
        device->SetPixelShaderFloat2(h, v);
}

void CPostEffectPixelShaderBase::SetVectorArray(CDX9GraphicsDevice* device, uint32_t i, uint32_t count, const float* v)
{
    if (D3DXHANDLE h = GetHandle(i))
        device->SetPixelShaderVectorArray(h, count, v);
}

void CPostEffectPixelShaderBase::SetFloat2Array(CDX9GraphicsDevice* device, uint32_t i, uint32_t count, const float* v)
{
    if (D3DXHANDLE h = GetHandle(i))
        device->SetPixelShaderFloat2Array(h, count, v);
}

void CPostEffectPixelShaderBase::SetFloatArray(CDX9GraphicsDevice* device, uint32_t i, uint32_t count, const float* v)
{
    if (D3DXHANDLE h = GetHandle(i))
        device->SetPixelShaderFloatArray(h, count, v);
}

void CCalculateAdaptedLum_HDR::SetAdaptationParam(CDX9GraphicsDevice* device, float x, float y, float z, float w)
{
    const float v[4] = {x, y, z, w};
    // Position 0 is g_AdaptationParam in this class's descriptor; the next two setters use
    // positions 1 and 2.
    SetVector(device, 0, v);
}

void CCalculateAdaptedLum_HDR::SetKeyValue(CDX9GraphicsDevice* device, float x, float y, float z, float w)
{
    const float v[4] = {x, y, z, w};
    SetVector(device, 1, v);
}

void CCalculateAdaptedLum_HDR::SetContrastAdaptation(CDX9GraphicsDevice* device, float a, float b)
{
    // For example, a = 0.5 and b = 0.1 are sent as (-1.0, 0.01).
    SetFloat2(device, 2, a * -2.0f, b * 0.1f);
}

void CFinal_HDR::SetBlueShiftParam(CDX9GraphicsDevice* device, float a, float b, float c, float d)
{
    // The fourth value is an exponent: a divisor of 0 would make it infinite, so it falls back to 1.
    const float v[4] = {b * d, -d, a, c != 0.0f ? 1.0f / c : 1.0f};
    // With a = 0.2, b = 0.2, c = 2 and d = 3 this sends (0.6, -3, 0.2, 0.5). CFinalNoBlueShift_HDR
    // inherits this setter but has no constants, so there the call has no effect.
    SetVector(device, 0, v);
}

void CFinal_BloomStar::SetScales(CDX9GraphicsDevice* device, float bloom, float star, float scene)
{
    // An index of -1 marks a scale the composition does not read, and it is tested before the cast
    // to unsigned. The scene scale needs no test, since each composition has one: at position 2
    // with both effects, 1 with one of them, 0 with none.
    if (BloomIndex() >= 0)
        SetFloat(device, static_cast<uint32_t>(BloomIndex()), bloom);
    if (StarIndex() >= 0)
        SetFloat(device, static_cast<uint32_t>(StarIndex()), star);
    SetFloat(device, static_cast<uint32_t>(SceneIndex()), scene);
}

// The name list goes through __VA_ARGS__ because braces do not shield commas from the
// preprocessor: {"a", "b"} arrives as two macro arguments. The descriptor is a function-local
// static, so the reference returned stays valid.
#define QEL2_PASS_DESC(Name, Program, ...) \
    const S_POST_EFFECT_PASS_DESC& Name::GetDesc() const \
    { \
        static const S_POST_EFFECT_PASS_DESC kDesc = {Program, __VA_ARGS__}; \
        return kDesc; \
    }

// The number must equal the count of names after it, at most three: a larger one would look up a
// null name. Reordering names changes which constant a setter reaches. Two passes may share a
// program, as CMergeStar_HDR and CMerge_BloomStar do with Merge4.
QEL2_PASS_DESC(CDownScale4x4_HDR, kPostProgram_DownScale4x4_HDR, 0, {})
QEL2_PASS_DESC(CDownScale4x4_NoLinear_HDR, kPostProgram_DownScale4x4, 1, {"g_vOffsets"})
QEL2_PASS_DESC(CSampleLumInitial_HDR, kPostProgram_SampleLumInitial_HDR, 1, {"g_vOffsets"})
QEL2_PASS_DESC(CSampleLumIterative_HDR, kPostProgram_SampleLumIterative_HDR, 1, {"g_vOffsets"})
QEL2_PASS_DESC(CSampleLumFinal_HDR, kPostProgram_SampleLumFinal_HDR, 1, {"g_vOffsets"})
QEL2_PASS_DESC(CCalculateAdaptedLum_HDR, kPostProgram_CalculateAdaptedLum_HDR, 3,
               {"g_AdaptationParam", "g_vKeyValue", "g_vContrastAdaptation"})
QEL2_PASS_DESC(CGaussBlur5x5_HDR, kPostProgram_GaussBlur5x5_HDR, 2, {"g_vOffsetsGauss", "g_vWeights"})
QEL2_PASS_DESC(CBloomSource_HDR, kPostProgram_BloomSource_HDR, 2, {"g_vOffsets", "g_BrightPassFilter"})
QEL2_PASS_DESC(CBloom_HDR, kPostProgram_Bloom_HDR, 2, {"g_vOffsets", "g_vWeights"})
QEL2_PASS_DESC(CStarSource_HDR, kPostProgram_StarSource_HDR, 3, {"g_vOffsetsGauss", "g_vWeights", "g_BrightPassFilter"})
QEL2_PASS_DESC(CStar_HDR, kPostProgram_Star_HDR, 2, {"g_vWeights", "g_fStarWeight"})
QEL2_PASS_DESC(CMergeStar_HDR, kPostProgram_Merge4, 0, {})
QEL2_PASS_DESC(CMergeBloomStar_HDR, kPostProgram_MergeBloomStar_HDR, 1, {"g_vBloomScale"})
QEL2_PASS_DESC(CFinal_HDR, kPostProgram_Final_HDR, 1, {"g_BlueShiftParam"})
QEL2_PASS_DESC(CFinalWithGammaCorrection_HDR, kPostProgram_FinalWithGammaCorrection_HDR, 1, {"g_BlueShiftParam"})
QEL2_PASS_DESC(CFinalNoBlueShift_HDR, kPostProgram_FinalNoBlueShift_HDR, 0, {})
QEL2_PASS_DESC(CFinalWithGammaNoBlueShift_HDR, kPostProgram_FinalWithGammaNoBlueShift_HDR, 1, {"g_BlueShiftParam"})
QEL2_PASS_DESC(CBrightPassFilter_BloomStar, kPostProgram_BrightPassFilter_BloomStar, 2,
               {"g_fBrightScale", "g_fBrightThreshold"})
QEL2_PASS_DESC(CMerge_BloomStar, kPostProgram_Merge4, 0, {})
QEL2_PASS_DESC(CFinalBloomOnStarOn_BloomStar, kPostProgram_FinalBloomOnStarOn_BloomStar, 3,
               {"g_fBloomScale", "g_fStarScale", "g_fSceneScale"})
QEL2_PASS_DESC(CFinalBloomOnStarOff_BloomStar, kPostProgram_FinalBloomOnStarOff_BloomStar, 2,
               {"g_fBloomScale", "g_fSceneScale"})
QEL2_PASS_DESC(CFinalBloomOffStarOn_BloomStar, kPostProgram_FinalBloomOffStarOn_BloomStar, 2,
               {"g_fStarScale", "g_fSceneScale"})
QEL2_PASS_DESC(CFinalBloomOffStarOff_BloomStar, kPostProgram_FinalBloomOffStarOff_BloomStar, 1, {"g_fSceneScale"})
QEL2_PASS_DESC(CDownScale4x4_Common, kPostProgram_DownScale4x4, 1, {"g_vOffsets"})
QEL2_PASS_DESC(CDownScale4x4_Linear_Common, kPostProgram_DownScale4x4_Linear, 1, {"g_vOffsets"})
QEL2_PASS_DESC(CDownScale2x2_Linear_Common, kPostProgram_DownScale2x2_Linear, 0, {})
QEL2_PASS_DESC(CGaussBlur5x5_Common, kPostProgram_GaussBlur5x5, 2, {"g_vGaussOffsets", "g_fGaussWeights"})
QEL2_PASS_DESC(CGaussBlur_Common, kPostProgram_GaussBlur, 2, {"g_vOffsets", "g_vWeights"})
QEL2_PASS_DESC(CStar_Common, kPostProgram_Star, 3, {"g_vOffsets", "g_vWeights", "g_fStarWeight"})
