#pragma once
// The batch records a display-list buffer holds after Build, and what Build fills.
#include "Client/3D_Engine/Effect/EffectDrawState.h"
#include "Client/3D_Engine/Effect/EffectPrimitive.h"

#include <cstdint>

namespace qel2 {

// Engine primitive kinds of the batches.
constexpr uint32_t kEffectLineList = 1;
constexpr uint32_t kEffectTriangleStrip = 4;
constexpr uint32_t kEffectMaxBatchVertices = 4095;
constexpr uint32_t kEffectBlendCount = 5;
extern const uint32_t kEffectBlendWords[kEffectBlendCount];

// Set beside the shader state of a batch whose vertices are already in clip space.
constexpr uint32_t kBatchClipSpace = 0x80000000u;

struct S_EFFECT_BATCH {
    uint32_t nPacked;        // bits 0-2 kind, 3-5 blend, 6-7 stencil, 8-19 texture index, 20-31 count
    uint32_t nFirstVertex;
    uint32_t nShaderState;   // plus kBatchClipSpace
    const void* pTextureSet; // null: the white texture
};

// One batch record from the draw record's fields, each masked to its width.
S_EFFECT_BATCH PackEffectBatch(uint32_t kind, uint32_t blendIndex, uint32_t stencilMode, uint32_t textureIndex,
                               uint32_t vertexCount, uint32_t firstVertex, uint32_t shaderState, const void* textureSet);

// What Build fills: the mapped vertex memory (null when mapping failed), the batch array, the
// camera's view-projection and the lighting block.
struct S_EFFECT_BUILD_BUFFER {
    S_EFFECT_VERTEX* pVertices;
    uint32_t nStreamBytes;
    S_EFFECT_BATCH* pBatches;
    uint32_t nBatchCount;
    S_MATRIX44 viewProjection;
    S_EFFECT_DRAW_STATE drawState;
};

} // namespace qel2
