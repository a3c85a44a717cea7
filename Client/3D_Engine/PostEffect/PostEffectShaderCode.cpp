/*
 * Embeds the post-effect programs as constant word arrays and hands them out by enum value. The
 * arrays and the table over them are private to this unit, so GetPostEffectProgram is the one way
 * to reach them. Vertex and pixel programs share the table, and the caller has to create the kind
 * of shader that matches the value it asks for. The storage is static: the pointers stay valid and
 * are not to be freed.
 */
#include "Client/3D_Engine/PostEffect/PostEffectShaderCode.h"

// Each initialiser list is written by ShaderBuild from the source of the same name in ShaderCode/.
namespace qel2 {

namespace {

// The included text lands inside the braces, so it may hold only comma-separated words. The
// elements are 32 bits wide like DWORD, which is what callers cast the pointer to.
const uint32_t kPostEffectVS[] = {
#include "PostEffectVS.inc"
};
const uint32_t kPostEffectVS_16Point[] = {
#include "PostEffectVS_16Point.inc"
};
const uint32_t kPostEffectVS_8Point[] = {
#include "PostEffectVS_8Point.inc"
};
const uint32_t kBloomSource_HDR[] = {
#include "BloomSource_HDR.inc"
};
const uint32_t kBloom_HDR[] = {
#include "Bloom_HDR.inc"
};
const uint32_t kBrightPassFilter_BloomStar[] = {
#include "BrightPassFilter_BloomStar.inc"
};
const uint32_t kCalculateAdaptedLum_HDR[] = {
#include "CalculateAdaptedLum_HDR.inc"
};
const uint32_t kDownScale2x2_Linear[] = {
#include "DownScale2x2_Linear.inc"
};
const uint32_t kDownScale4x4[] = {
#include "DownScale4x4.inc"
};
const uint32_t kDownScale4x4_HDR[] = {
#include "DownScale4x4_HDR.inc"
};
const uint32_t kDownScale4x4_Linear[] = {
#include "DownScale4x4_Linear.inc"
};
const uint32_t kFinalBloomOffStarOff_BloomStar[] = {
#include "FinalBloomOffStarOff_BloomStar.inc"
};
const uint32_t kFinalBloomOffStarOn_BloomStar[] = {
#include "FinalBloomOffStarOn_BloomStar.inc"
};
const uint32_t kFinalBloomOnStarOff_BloomStar[] = {
#include "FinalBloomOnStarOff_BloomStar.inc"
};
const uint32_t kFinalBloomOnStarOn_BloomStar[] = {
#include "FinalBloomOnStarOn_BloomStar.inc"
};
const uint32_t kFinalNoBlueShift_HDR[] = {
#include "FinalNoBlueShift_HDR.inc"
};
const uint32_t kFinalWithGammaCorrection_HDR[] = {
#include "FinalWithGammaCorrection_HDR.inc"
};
const uint32_t kFinalWithGammaNoBlueShift_HDR[] = {
#include "FinalWithGammaNoBlueShift_HDR.inc"
};
const uint32_t kFinal_HDR[] = {
#include "Final_HDR.inc"
};
const uint32_t kGaussBlur[] = {
#include "GaussBlur.inc"
};
const uint32_t kGaussBlur5x5[] = {
#include "GaussBlur5x5.inc"
};
const uint32_t kGaussBlur5x5_HDR[] = {
#include "GaussBlur5x5_HDR.inc"
};
const uint32_t kMerge4[] = {
#include "Merge4.inc"
};
const uint32_t kMergeBloomStar_HDR[] = {
#include "MergeBloomStar_HDR.inc"
};
const uint32_t kSampleLumFinal_HDR[] = {
#include "SampleLumFinal_HDR.inc"
};
const uint32_t kSampleLumInitial_HDR[] = {
#include "SampleLumInitial_HDR.inc"
};
const uint32_t kSampleLumIterative_HDR[] = {
#include "SampleLumIterative_HDR.inc"
};
const uint32_t kStar[] = {
#include "Star.inc"
};
const uint32_t kStarSource_HDR[] = {
#include "StarSource_HDR.inc"
};
const uint32_t kStar_HDR[] = {
#include "Star_HDR.inc"
};

// The entries must stand in the order of E_POST_EFFECT_PROGRAM: kPostProgram_Merge4 is 22, so
// kMerge4 has to be entry 22, counted from 0. The fixed size rejects a surplus entry, but a
// forgotten one leaves a null at the end, and two swapped ones still compile.
const uint32_t* const kPrograms[kPostEffectProgramCount] = {
    kPostEffectVS,
    kPostEffectVS_16Point,
    kPostEffectVS_8Point,
    kBloomSource_HDR,
    kBloom_HDR,
    kBrightPassFilter_BloomStar,
    kCalculateAdaptedLum_HDR,
    kDownScale2x2_Linear,
    kDownScale4x4,
    kDownScale4x4_HDR,
    kDownScale4x4_Linear,
    kFinalBloomOffStarOff_BloomStar,
    kFinalBloomOffStarOn_BloomStar,
    kFinalBloomOnStarOff_BloomStar,
    kFinalBloomOnStarOn_BloomStar,
    kFinalNoBlueShift_HDR,
    kFinalWithGammaCorrection_HDR,
    kFinalWithGammaNoBlueShift_HDR,
    kFinal_HDR,
    kGaussBlur,
    kGaussBlur5x5,
    kGaussBlur5x5_HDR,
    kMerge4,
    kMergeBloomStar_HDR,
    kSampleLumFinal_HDR,
    kSampleLumInitial_HDR,
    kSampleLumIterative_HDR,
    kStar,
    kStarSource_HDR,
    kStar_HDR,
};

} // namespace

const uint32_t* GetPostEffectProgram(E_POST_EFFECT_PROGRAM program)
{
    // The enum is unsigned underneath, so one comparison covers both ends of the range. A value
    // out of range gives entry 0, the plain vertex program, which keeps the result non-null.
    return program < kPostEffectProgramCount ? kPrograms[program] : kPrograms[0];
}

} // namespace qel2
