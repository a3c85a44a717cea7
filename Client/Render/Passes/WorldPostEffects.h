#pragma once
// The off-screen world target and what is drawn through it: the world is drawn into a colour
// target of the back buffer's size when the frame needs it afterwards (the HDR chain, the
// bloom-and-star chain, multisampled antialiasing or the glare pass); the glare pass measures how
// much of the sun is visible and brightens the lens flares by it; the chosen chain then runs over
// the finished world image. The environment task feeds the tone values every frame.
#include <cstdint>

#include <d3d9.h>

#include "Client/3D_Engine/PostEffect/PostEffectBloomStar.h"
#include "Client/3D_Engine/PostEffect/PostEffectHDR.h"
#include "Client/3D_Engine/Math/VectorTypes.h"
#include "Client/Data/Resources/ResourceRef.h"
#include "Client/Render/Passes/RenderTargetCache.h"

namespace qel2 {
class CCamera;
class CDX9GraphicsDevice;
class CDX9HLPixelShader;
class CDX9HLVertexShader;
class CDX9VertexDeclaration;
class CDX9VertexStream;
} // namespace qel2

class CLensFlare;
class CSkyModule;

enum EPostEffectMode : int32_t {
    POST_EFFECT_NONE = 0,
    POST_EFFECT_BLOOM_STAR = 1,
    POST_EFFECT_HDR = 2,
};

// The HDR chain's 22 parameter words: the chain's 21 floats and a last word with every bit set.
constexpr int kHdrParameterCount = 22;

// The screen quad's vertex: position, texture coordinate, colour (32 bytes).
struct S_SCREEN_QUAD_VERTEX {
    float x, y;       // +0 clip position
    float u, v;       // +8
    float r, g, b, a; // +16
};
static_assert(sizeof(S_SCREEN_QUAD_VERTEX) == 32, "screen quad vertex is 32 bytes");

// The built-in programs the screen quad is drawn with: the screen-quad vertex program, the colour
// pixel program (its "g_vColor" constant) and the texture pixel program.
struct S_SCREEN_QUAD_PROGRAMS {
    qel2::CDX9HLVertexShader* pQuadVertex = nullptr;
    qel2::CDX9HLPixelShader* pColourPixel = nullptr;
    const char* hColour = nullptr;
    qel2::CDX9HLPixelShader* pTexturePixel = nullptr;
};

// Where the built-in programs come from: the effect drawing installs its programs here.
class IScreenQuadPrograms {
public:
    virtual ~IScreenQuadPrograms() = default;
    // Whether the effect programs were made on this device.
    virtual bool AreEffectShadersAvailable() = 0;
    // The three programs; false when one is missing.
    virtual bool GetPrograms(S_SCREEN_QUAD_PROGRAMS& out) = 0;
};

// The glare rectangle in texture coordinates around the sun's screen position (x / w, y / w),
// each bound clamped to 0..1.
struct S_GLARE_RECT {
    float uMin, vMin, uMax, vMax;
};
S_GLARE_RECT GlareRectFromSun(float x, float y, float w);

float ClampRange(float lo, float x, float hi);

class CWorldPostEffects {
public:
    CWorldPostEffects();
    ~CWorldPostEffects();
    CWorldPostEffects(const CWorldPostEffects&) = delete;
    CWorldPostEffects& operator=(const CWorldPostEffects&) = delete;

    // Set-up by the effect drawing: the shader level, the screen quad and the lens flare; false
    // when the quad cannot be made or a built-in program is missing while the effect programs
    // exist.
    bool InitPostEffects(qel2::CDX9GraphicsDevice* device, int32_t a, int32_t b);
    bool IsInitialised() const { return m_bInitialised; }
    // Everything goes: the quad, the lens flare, both world targets and both chains.
    void ReleaseAllPostEffects();
    // Only the two chains (made again on next use): the device is being reset.
    void ReleasePostEffects();

    void SetPostEffectMode(int32_t mode);
    int32_t GetPostEffectMode() const { return m_nMode; }
    bool IsHdrMode() const { return m_nMode == POST_EFFECT_HDR; }
    void SetGlareEnabled(bool on) { m_bGlare = on; }
    bool IsGlareEnabled() const { return m_bGlare; }
    bool IsHdrAllowed() const { return m_bHdrAllowed; }
    bool IsBloomAllowed() const { return m_bBloomAllowed; }
    int32_t GetPostEffectsSupported() const { return m_nSupported; }

    // The environment's tone values: bloom scale a x 1.3, bright threshold b x 0.5, tone c; the
    // HDR words 4, 3 and 18 take a, b and c.
    void SetToneParameters(float a, float b, float c);
    void SetHdrParameter12(float x);
    const qel2::S_BLOOM_STAR_PARAMS& GetBloomParameters() const { return m_Bloom; }
    const uint32_t* GetHdrWords() const { return m_anHdr; }
    float GetHdrParameter(int index) const;

    CResourceRef& GetWorldColourTarget() { return m_WorldColour; }
    CResourceRef& GetWorldDepthTarget() { return m_WorldDepth; }
    qel2::CPostEffectHDR* GetHdrEffect() const { return m_pHdr; }
    qel2::CPostEffectBloomStar* GetBloomEffect() const { return m_pBloom; }
    CLensFlare* GetLensFlare() const { return m_pLensFlare; }

    // Format index 3 (A16B16G16R16F) when the device blends into such textures after the pixel
    // shader, else 1 (A8R8G8B8) when it blends into that; false when neither.
    bool ChooseHdrFormat(int& formatIndex) const;
    // The screen quad with the colour program: only the alpha channel of the current target
    // becomes value; false (nothing drawn) without the programs.
    bool DrawScreenQuad(qel2::CDX9GraphicsDevice* device, float value);

    // Binds and clears the off-screen colour target when the frame needs one.
    void BeginWorldTarget(qel2::CDX9GraphicsDevice* device);
    // Measures the sun's visibility into alpha and draws the lens flares by it, for the camera the
    // world was drawn with.
    void DrawGlare(qel2::CDX9GraphicsDevice* device, CSkyModule* sky, int32_t cameraSlot, qel2::CCamera* camera);
    // The sun region of the world target reduced to a 4 x 4 target (out, when one was made).
    void DownsampleSunRegion(qel2::CDX9GraphicsDevice* device, S_RENDER_TARGET& out, const CResourceRef& source,
                             const S_GLARE_RECT& rect);
    // Runs the chain of the mode over the world target; the default targets are bound afterwards.
    void ApplyPostEffects(qel2::CDX9GraphicsDevice* device);
    // Whether the world target is bound now (from BeginWorldTarget to ApplyPostEffects).
    bool IsWorldTargetBound() const { return m_bTargetBound; }

    // The glare rectangle of the last DrawGlare (for tests).
    const S_GLARE_RECT& GetLastGlareRect() const { return m_LastGlare; }

    void SetPrograms(IScreenQuadPrograms* programs)
    {
        m_pPrograms = programs;
        m_Programs = S_SCREEN_QUAD_PROGRAMS();
    }

private:
    void ReleaseQuad();
    // Takes the built-in programs from the installed source once its effect programs exist.
    bool PickUpPrograms();
    // A target still held (a frame that ended before giving it back) leaves the surface cache
    // altogether and is released.
    void ReleaseColourTargetForGood();
    void ReleaseDepthTargetForGood();
    bool BindWorldTarget(qel2::CDX9GraphicsDevice* device, qel2::CDX9Surface* colour, qel2::CDX9Surface* depth);
    void PopWorldTarget(qel2::CDX9GraphicsDevice* device);
    void MakeChains(qel2::CDX9GraphicsDevice* device, uint32_t width, uint32_t height);
    void ApplyHdr(qel2::CDX9GraphicsDevice* device);
    void ApplyBloom(qel2::CDX9GraphicsDevice* device);
    qel2::S_HDR_PARAMS HdrParams() const;

    int32_t m_nMode = POST_EFFECT_NONE;
    bool m_bHdrAllowed = true;
    bool m_bBloomAllowed = true;
    int32_t m_nSupported = 0;
    bool m_bGlare = false;
    bool m_bInitialised = false;
    bool m_bTargetBound = false;
    qel2::CPostEffectHDR* m_pHdr = nullptr;
    qel2::CPostEffectBloomStar* m_pBloom = nullptr;
    CResourceRef m_WorldColour;
    CResourceRef m_WorldDepth;
    qel2::CDX9VertexDeclaration* m_pQuadDeclaration = nullptr;
    qel2::CDX9VertexStream* m_pQuadStream = nullptr;
    S_SCREEN_QUAD_PROGRAMS m_Programs;
    CLensFlare* m_pLensFlare = nullptr;
    uint32_t m_anHdr[kHdrParameterCount] = {};
    qel2::S_BLOOM_STAR_PARAMS m_Bloom;
    S_GLARE_RECT m_LastGlare = {0.0f, 0.0f, 0.0f, 0.0f};
    IScreenQuadPrograms* m_pPrograms = nullptr;
};

// The one post-effect state of the program.
extern CWorldPostEffects g_WorldPostEffects;

// Copies the whole source surface onto the destination (filter none) with depth testing forced
// off before and after; false when Direct3D refuses the copy.
bool CopySurface(qel2::CDX9GraphicsDevice* device, IDirect3DSurface9* source, IDirect3DSurface9* dest);
// Sends depth testing off even when the device's cache already holds it off.
void ForceDepthOff(qel2::CDX9GraphicsDevice* device);
