#pragma once
// Small pieces of the shader state that live with the engine maths: the world-to-projection row,
// the fog colour render state, and the sampler counts of a sampler mask.
#include <cstdint>

#include <d3d9.h>

#include "Client/3D_Engine/Shaders/LightSet.h"
#include "Client/3D_Engine/Math/VectorTypes.h"

class CParamBlock;

namespace qel2 {

class CDX9GraphicsDevice;

// Row 1 ("mW2P") of the state manager's transform block: copies m there and marks the row dirty
// when it differs (the block's exact matrix comparison). True when it was unchanged.
bool SetWorldToProjection(CParamBlock* transforms, const S_MATRIX44& m);

// D3DRS_FOGCOLOR word of a four-float colour: each component times 255, truncated toward zero,
// as a << 24 | r << 16 | g << 8 | b with r, g and b masked to 8 bits.
uint32_t FogColorWord(const float rgba[4]);
// Sends the fog record's colour as D3DRS_FOGCOLOR.
HRESULT SetFogColorState(CDX9GraphicsDevice* device, const S_FOG& fog);

// A sampler entry of the state manager: its vertex-stage and pixel-stage index, -1 for none.
struct S_SAMPLER_STAGES {
    int16_t nVertexStage;
    int16_t nPixelStage;
};

// Entries selected by bit k of the mask (k < count) that have a vertex (pixel) stage.
uint32_t CountVertexSamplers(uint64_t mask, const S_SAMPLER_STAGES* table, uint32_t count);
uint32_t CountPixelSamplers(uint64_t mask, const S_SAMPLER_STAGES* table, uint32_t count);

}  // namespace qel2
