#pragma once
// The programmable effect shader's assembled programs, compiled into the program from
// ShaderCode/ at build time.
#include <cstdint>

namespace qel2 {

enum E_EFFECT_VERTEX_PROGRAM : uint32_t {
    kEffVsSimple,
    kEffVsLocus,
    kEffVsRotationalSAQ,
    kEffVsParticle,
    kEffVsLODSprite,
    kEffVsSAQ,
    kEffVsCurve,
    kEffVsPolygon,
    kEffVertexProgramCount
};

enum E_EFFECT_PIXEL_PROGRAM : uint32_t {
    kEffPsSimple,
    kEffPsPixel,
    kEffPsTextureFetch,
    kEffPsConstantColor,
    kEffPsRotationalSAQ,
    kEffPsParticle,
    kEffPsLODSprite,
    kEffPsSAQ,
    kEffPsCurve,
    kEffPsPolygon,
    kEffPixelProgramCount
};

struct S_EFFECT_PROGRAM_CODE {
    const char* pszName;
    const uint32_t* pCode;
    uint32_t nWords;
};

extern const S_EFFECT_PROGRAM_CODE g_aEffectVertexPrograms[kEffVertexProgramCount];
extern const S_EFFECT_PROGRAM_CODE g_aEffectPixelPrograms[kEffPixelProgramCount];

} // namespace qel2
