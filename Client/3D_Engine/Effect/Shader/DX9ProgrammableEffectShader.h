#pragma once
// The programmable effect shader: draws every effect batch with vertex and pixel programs
// (vs_2_0 / ps_2_0) carried inside the program. A display list created with it draws through
// the renderer's external vertex declaration (a four-float position whose fourth component is
// the draw mode's extra value); without it a list keeps the built-in fixed-function shader.
// CreateProgrammableEffectShader makes that choice: it gives null on a device that cannot run
// the programs, and the caller then passes null to CreateDisplayList.
//
// Shader states and their programs (vertex / pixel):
//   0, 3    EffSimple / EffSimple            texture x diffuse (3: into black fog)
//   1       EffSimple / EffPixel             (diffuse + second colour) x texture
//   2, 4    EffSimple / EffTextureFetch      diffuse + (1 - diffuse) x texture (4: black fog)
//   5       EffSimple / EffConstantColor     diffuse only (no draw mode uses it)
//   6-13    EffRotationalSAQ                 angle in w: the texture turned in the quad; the
//                                            second alpha (second colour's red) fades it
//   14, 17  EffParticle                      half width in w: a lit round sprite
//   15, 16  EffLODSprite                     corner directions in the second colour: a sprite
//                                            lit per pixel with a rounded normal
//   18      EffSAQ                           encoded axes in both colours: an oriented quad
//                                            lit on both faces
//   19, 20  EffCurve                         key colour in w, palette page in u
//   21-24   EffPolygon                       encoded face normal in the second colour: a
//                                            face-lit polygon
//   above   nothing is drawn
// States 0-4 give the fixed-function pictures. Clip-space batches use EffLocus, which takes
// the position as it stands (identity view and projection), with the state's pixel program.
//
// Constants: vertex c0-c3 the transposed view-projection, c5 and c6 the fog coefficients and
// the mode selector; pixel c1 the view-space direction toward the light, c2 the light colour,
// c3 the ambient, c4 the world-space direction toward the light, all from the renderer's
// lighting block of its latest build (the buffer being drawn was the one built last).
#include "Client/3D_Engine/Effect/DX9FixedFuncEffectShader.h"
#include "Client/3D_Engine/Effect/Shader/EffectShaderCode.h"

#include <cstdint>

namespace qel2 {

class CDX9GraphicsDevice;
class CDX9HLPixelShader;
class CDX9HLVertexShader;

class CDX9ProgrammableEffectShader : public CDX9FixedFuncEffectShader {
public:
    static constexpr uint32_t kStateCount = 25;
    struct S_STATE_PROGRAMS {
        uint32_t nVertexProgram;
        uint32_t nPixelProgram;
    };
    // The programs of each shader state; later states draw nothing.
    static const S_STATE_PROGRAMS s_aStatePrograms[kStateCount];

    bool Begin(CEffectRenderer* renderer, const S_CAMERA& camera, const S_EFFECT_FOG& fog, uint32_t stencilMask,
               uint32_t extra) override;
    void End(CEffectRenderer* renderer) override;
    void BeginState(CEffectRenderer* renderer, uint32_t shaderState) override;
    // Counted: the creator holds one reference, every display list given the shader another.
    int32_t AddRef() override { return ++m_nRefCount; }
    int32_t Release() override;

    // The four fog coefficients (c5) and the mode selector (c6) of a fog record: linear
    // (end - depth) / (end - start), exponential 2^(depth x c5.z), squared 2^(-(depth x c5.w)^2),
    // with the fixed-function density (negative, so exponential fog stays clear as it does there).
    static void FogConstants(const S_EFFECT_FOG& fog, float coefficients[4], float selector[4]);

private:
    friend CDX9ProgrammableEffectShader* CreateProgrammableEffectShader(CDX9GraphicsDevice* device);
    CDX9ProgrammableEffectShader() = default;
    ~CDX9ProgrammableEffectShader() override;
    bool CreatePrograms(CDX9GraphicsDevice* device);

    CDX9GraphicsDevice* m_pDevice = nullptr;
    CDX9HLVertexShader* m_apVertexPrograms[kEffVertexProgramCount] = {};
    CDX9HLPixelShader* m_apPixelPrograms[kEffPixelProgramCount] = {};
    int32_t m_nRefCount = 1;
};

// True when the device runs vertex and pixel programs of version 2.0.
bool CanUseProgrammableEffectShader(CDX9GraphicsDevice* device);
// The programmable effect shader, holding one reference; null when the device cannot run its
// programs or one of them cannot be created (draw with the fixed-function shader then).
CDX9ProgrammableEffectShader* CreateProgrammableEffectShader(CDX9GraphicsDevice* device);

} // namespace qel2
