#pragma once
// The post-effect programs, assembled from ShaderCode/ at build time and compiled into the
// program: the three full-screen vertex programs and every pass's pixel program.
#include <cstdint>

namespace qel2 {

enum E_POST_EFFECT_PROGRAM : uint32_t {
    kPostProgram_PostEffectVS,
    kPostProgram_PostEffectVS_16Point,
    kPostProgram_PostEffectVS_8Point,
    kPostProgram_BloomSource_HDR,
    kPostProgram_Bloom_HDR,
    kPostProgram_BrightPassFilter_BloomStar,
    kPostProgram_CalculateAdaptedLum_HDR,
    kPostProgram_DownScale2x2_Linear,
    kPostProgram_DownScale4x4,
    kPostProgram_DownScale4x4_HDR,
    kPostProgram_DownScale4x4_Linear,
    kPostProgram_FinalBloomOffStarOff_BloomStar,
    kPostProgram_FinalBloomOffStarOn_BloomStar,
    kPostProgram_FinalBloomOnStarOff_BloomStar,
    kPostProgram_FinalBloomOnStarOn_BloomStar,
    kPostProgram_FinalNoBlueShift_HDR,
    kPostProgram_FinalWithGammaCorrection_HDR,
    kPostProgram_FinalWithGammaNoBlueShift_HDR,
    kPostProgram_Final_HDR,
    kPostProgram_GaussBlur,
    kPostProgram_GaussBlur5x5,
    kPostProgram_GaussBlur5x5_HDR,
    kPostProgram_Merge4,
    kPostProgram_MergeBloomStar_HDR,
    kPostProgram_SampleLumFinal_HDR,
    kPostProgram_SampleLumInitial_HDR,
    kPostProgram_SampleLumIterative_HDR,
    kPostProgram_Star,
    kPostProgram_StarSource_HDR,
    kPostProgram_Star_HDR,
    kPostEffectProgramCount
};

// The program's code words (end token included); never null.
const uint32_t* GetPostEffectProgram(E_POST_EFFECT_PROGRAM program);

} // namespace qel2
