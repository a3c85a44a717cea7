/*
 * Holds the effect shader's program code as constant word arrays and publishes it through two
 * tables, one for vertex and one for pixel programs. Each array is filled at compile time from an
 * included list, and Program wraps it with its name and length. The shader's CreatePrograms walks
 * both tables by index, so their order is part of the contract with the enums.
 */
#include "Client/3D_Engine/Effect/Shader/EffectShaderCode.h"

#include <cstddef>

// Each initialiser list is written by ShaderBuild from the source of the same name in ShaderCode/.
namespace qel2 {

namespace {

const uint32_t kEffSimpleVs[] = {
#include "EffSimple_vs.inc"
};
const uint32_t kEffLocusVs[] = {
#include "EffLocus_vs.inc"
};
const uint32_t kEffRotationalSAQVs[] = {
#include "EffRotationalSAQ_vs.inc"
};
const uint32_t kEffParticleVs[] = {
#include "EffParticle_vs.inc"
};
const uint32_t kEffLODSpriteVs[] = {
#include "EffLODSprite_vs.inc"
};
const uint32_t kEffSAQVs[] = {
#include "EffSAQ_vs.inc"
};
const uint32_t kEffCurveVs[] = {
#include "EffCurve_vs.inc"
};
const uint32_t kEffPolygonVs[] = {
#include "EffPolygon_vs.inc"
};
const uint32_t kEffSimplePs[] = {
#include "EffSimple_ps.inc"
};
const uint32_t kEffPixelPs[] = {
#include "EffPixel_ps.inc"
};
const uint32_t kEffTextureFetchPs[] = {
#include "EffTextureFetch_ps.inc"
};
const uint32_t kEffConstantColorPs[] = {
#include "EffConstantColor_ps.inc"
};
const uint32_t kEffRotationalSAQPs[] = {
#include "EffRotationalSAQ_ps.inc"
};
const uint32_t kEffParticlePs[] = {
#include "EffParticle_ps.inc"
};
const uint32_t kEffLODSpritePs[] = {
#include "EffLODSprite_ps.inc"
};
const uint32_t kEffSAQPs[] = {
#include "EffSAQ_ps.inc"
};
const uint32_t kEffCurvePs[] = {
#include "EffCurve_ps.inc"
};
const uint32_t kEffPolygonPs[] = {
#include "EffPolygon_ps.inc"
};

} // namespace

// Takes the array by reference so that N is deduced: the length counts 32-bit words, not bytes,
// and a three-word array gives 3.
template <size_t N>
constexpr S_EFFECT_PROGRAM_CODE Program(const char* name, const uint32_t (&code)[N])
{
    return {name, code, uint32_t(N)};
}

// The rows must follow E_EFFECT_VERTEX_PROGRAM. A row too many fails to compile, but a missing one
// leaves a zeroed entry with a null pCode at the end.
const S_EFFECT_PROGRAM_CODE g_aEffectVertexPrograms[kEffVertexProgramCount] = {
    Program("EffSimple", kEffSimpleVs),
    Program("EffLocus", kEffLocusVs),
    Program("EffRotationalSAQ", kEffRotationalSAQVs),
    Program("EffParticle", kEffParticleVs),
    Program("EffLODSprite", kEffLODSpriteVs),
    Program("EffSAQ", kEffSAQVs),
    Program("EffCurve", kEffCurveVs),
    Program("EffPolygon", kEffPolygonVs),
};

// Follows E_EFFECT_PIXEL_PROGRAM, whose numbering differs from the vertex one: EffRotationalSAQ is
// 4 here and 2 above.
const S_EFFECT_PROGRAM_CODE g_aEffectPixelPrograms[kEffPixelProgramCount] = {
    Program("EffSimple", kEffSimplePs),
    Program("EffPixel", kEffPixelPs),
    Program("EffTextureFetch", kEffTextureFetchPs),
    Program("EffConstantColor", kEffConstantColorPs),
    Program("EffRotationalSAQ", kEffRotationalSAQPs),
    Program("EffParticle", kEffParticlePs),
    Program("EffLODSprite", kEffLODSpritePs),
    Program("EffSAQ", kEffSAQPs),
    Program("EffCurve", kEffCurvePs),
    Program("EffPolygon", kEffPolygonPs),
};

} // namespace qel2
