/*
 * Converts fog colours to the packed word Direct3D expects, stores the world-to-projection matrix
 * and counts the sampler stages a mask selects. These are stateless free functions: the fog path
 * runs from the float colour through ColorComponent and FogColorWord to the device's sent-state
 * record, and both sampler counts share one loop.
 */
#include "Client/3D_Engine/Shaders/ShaderStateHelpers.h"

#include <cstring>

#include "Client/3D_Engine/Device/DX9GraphicsDevice.h"
#include "Client/3D_Engine/Shaders/ShaderStateManager.h"

namespace qel2 {

namespace {

// value x 255 truncated toward zero; values far outside the colour range saturate instead of
// overflowing the conversion.
int32_t ColorComponent(float value)
{
    const float v = value * 255.0f;
    // Written as a negation so that NaN, which fails every comparison, also enters this branch and
    // becomes 0.
    if (!(v > -2147483520.0f))
        return v != v ? 0 : INT32_MIN;
    if (v >= 2147483520.0f)
        return INT32_MAX;
    return static_cast<int32_t>(v);
}

uint32_t CountSamplers(uint64_t mask, const S_SAMPLER_STAGES* table, uint32_t count, bool vertex)
{
    uint32_t n = 0;
    // The limit of 64 keeps the shift below within the width of the mask.
    for (uint32_t k = 0; k < count && k < 64; ++k) {
        if (!(mask & (uint64_t(1) << k)))
            continue;
        const int16_t stage = vertex ? table[k].nVertexStage : table[k].nPixelStage;
        if (stage >= 0)
            ++n;
    }
    return n;
}

}  // namespace

bool SetWorldToProjection(CParamBlock* transforms, const S_MATRIX44& m)
{
    // SetMatrix reports a change, so the result is inverted; a null block counts as unchanged.
    return !transforms || !transforms->SetMatrix(TR_W2P, &m.m[0][0]);
}

uint32_t FogColorWord(const float rgba[4])
{
    const uint32_t r = static_cast<uint32_t>(ColorComponent(rgba[0])) & 0xFF;
    const uint32_t g = static_cast<uint32_t>(ColorComponent(rgba[1])) & 0xFF;
    const uint32_t b = static_cast<uint32_t>(ColorComponent(rgba[2])) & 0xFF;
    // Alpha needs no mask because the shift by 24 drops its higher bits. Components wrap rather
    // than clamp: 0.5 gives 127, while 2.0 gives 510, which is stored as 254.
    const uint32_t a = static_cast<uint32_t>(ColorComponent(rgba[3]));
    return a << 24 | r << 16 | g << 8 | b;
}

HRESULT SetFogColorState(CDX9GraphicsDevice* device, const S_FOG& fog)
{
    if (!device || !device->GetD3DDevice())
        return E_FAIL;
    return device->GetSentStates().SetRenderState(D3DRS_FOGCOLOR, FogColorWord(fog.afColor));
}

uint32_t CountVertexSamplers(uint64_t mask, const S_SAMPLER_STAGES* table, uint32_t count)
{
    return table ? CountSamplers(mask, table, count, true) : 0;
}

uint32_t CountPixelSamplers(uint64_t mask, const S_SAMPLER_STAGES* table, uint32_t count)
{
    return table ? CountSamplers(mask, table, count, false) : 0;
}

}  // namespace qel2
