#pragma once
// The interface every effect batch is drawn through, and the records a display-list buffer
// hands to it: the fog record and the buffer itself.
#include "Client/3D_Engine/Scene/Camera.h"
#include "Client/3D_Engine/Effect/EffectBatch.h"

#include <cstdint>

namespace qel2 {

class CDX9VertexStream;
class CEffectRenderer;

// The fog of one buffer; its first seven words are those of the frame's S_FOG, whose enable
// word is the mode here.
struct S_EFFECT_FOG {
    float fRed, fGreen, fBlue, fAlpha;  // +0  0..1
    int32_t nMode;                      // +16 0 none, 1 linear, 2 exponential, 3 exponential squared
    float fStart;                       // +20
    float fEnd;                         // +24
    uint32_t anMore[9];                 // +28 copied along
};
static_assert(sizeof(S_EFFECT_FOG) == 64, "the fog record is sixteen words");

enum E_EFFECT_BUFFER_STATE : uint32_t {
    kBufferFree = 0,
    kBufferFilling = 1,
    kBufferReady = 2,
    kBufferDrawing = 3,
};

// One buffer of a display list: its dynamic vertex stream, what the renderer builds into it
// (locked vertices, batch records, lighting block), the frame's camera and fog.
struct S_EFFECT_LIST_BUFFER {
    CDX9VertexStream* pStream;
    uint32_t nState;
    uint32_t anListWords[2];     // copied from the list at Begin; the second goes to the shader
    S_EFFECT_BUILD_BUFFER build;
    S_CAMERA camera;
    S_EFFECT_FOG fog;
};

class IEffectShader {
public:
    // Called once per batch record between BeginState and EndState; BeginState chooses it.
    using DrawCallback = void (IEffectShader::*)(CEffectRenderer* renderer, const S_EFFECT_BATCH& batch);

    virtual bool Begin(CEffectRenderer* renderer, const S_CAMERA& camera, const S_EFFECT_FOG& fog,
                       uint32_t stencilMask, uint32_t extra) = 0;
    virtual void End(CEffectRenderer* renderer) = 0;
    virtual void BeginState(CEffectRenderer* renderer, uint32_t shaderState) = 0;
    virtual void EndState(CEffectRenderer* renderer) = 0;
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual ~IEffectShader() = default;

    void DrawBatch(CEffectRenderer* renderer, const S_EFFECT_BATCH& batch)
    {
        if (m_pfnDraw)
            (this->*m_pfnDraw)(renderer, batch);
    }

protected:
    DrawCallback m_pfnDraw = nullptr;
};

// Fields of a packed batch word.
constexpr uint32_t BatchKind(const S_EFFECT_BATCH& b) { return b.nPacked & 7u; }
constexpr uint32_t BatchBlend(const S_EFFECT_BATCH& b) { return (b.nPacked >> 3) & 7u; }
constexpr uint32_t BatchStencilMode(const S_EFFECT_BATCH& b) { return (b.nPacked >> 6) & 3u; }
constexpr uint32_t BatchTextureIndex(const S_EFFECT_BATCH& b) { return (b.nPacked >> 8) & 0xFFFu; }
constexpr uint32_t BatchVertexCount(const S_EFFECT_BATCH& b) { return b.nPacked >> 20; }

} // namespace qel2
