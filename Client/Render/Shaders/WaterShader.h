#pragma once
// The water surfaces' material shaders: a base class that is never made on its own and four
// classes over it (animated or scrolling surface layer, each with a plain and a projected
// variant). They put the reflection image and a second texture on the texture places after the
// file's own, project the reflection with the mirrored camera, share the water body's depth
// range with the shaders that fade under water, and turn the scene's lights and the material
// colours into the water colour rows with a model of light passing into water (Fresnel
// transmission and per-channel extinction).
#include <cstdint>

#include "Client/3D_Engine/Shaders/Shader.h"
#include "Client/3D_Engine/Math/VectorTypes.h"

namespace qel2 {
class CCamera;
class CDX9TexContext;
class CDX9Texture;
} // namespace qel2

// Rows of a water shader's own block: the nine water rows, then the class's own.
enum EWaterRow : int32_t {
    WATER_ROW_COL0 = 0,  // "wtCol0"
    WATER_ROW_COL2 = 1,  // "wtCol2"
    WATER_ROW_FAD = 2,   // "wtFad"
    WATER_ROW_FDIF = 3,  // "wtFDif"
    WATER_ROW_W2T = 4,   // "wtW2T", three rows of the second-texture projection
    WATER_ROW_W2E = 5,   // "wtW2E", three rows of the reflection projection
    WATER_ROW_AMP = 6,   // "wtAmp"
    WATER_ROW_RFIDX = 7, // "wtRfIdx"
    WATER_ROW_DEP = 8,   // "wtDep"
    WATER_ROW_CWSCL = 9, // "cwScl" (animated classes)
    WATER_ROW_SWTRS = 9, // "swTrs" (scrolling classes)
    WATER_ROW_SWSPD = 10 // "swSpd" (scrolling classes)
};

// Index of refraction of water.
constexpr float kWaterRefractiveIndex = 1.33299f;

// What the light-transmission model reads: the material's diffuse and ambient colours, the
// water depth, the mode (second word of the current material) and the scene's lights.
struct S_WATER_LIGHT_INPUT {
    float afDiffuse[4];
    float afAmbient[4];
    float fDepth;
    int32_t nMode;
    float fOpacity;                  // the mode-0 opacity
    uint32_t nDirCount;
    const S_VECTOR4* pDirLights;     // direction, colour
    uint32_t nHemiCount;
    const S_VECTOR4* pHemiLights;    // axis, upper colour, lower colour
};

// What it writes: the colour rows, plus the intermediate values for callers that check them.
struct S_WATER_COLOURS {
    float afCol0[4];
    float afCol2[4];
    float afFad[4];
    float afFDif[3];
    bool bFDif;                      // only mode 1 and up writes "wtFDif"
    float fSigma;
    float fCos;
    float fTransmission;
};

void ComputeWaterColours(const S_WATER_LIGHT_INPUT& in, S_WATER_COLOURS& out);

// A water clock: seconds within the current hour and the number of whole hours gone by, so that
// phases stay exact over long runs.
struct S_WATER_CLOCK {
    float fTime = 0.0f;
    float fWraps = 0.0f;
    void Advance(float step);
};

// The fraction of (wraps x 3600 + time) x rate, computed without the large product.
float WaterClockPhase(float rate, const S_WATER_CLOCK& clock);
// The animation frame at the clock for a period factor: floor(frames x phase), within the frames.
uint32_t WaterAnimationFrame(uint32_t frameCount, float periodFactor, const S_WATER_CLOCK& clock);

// The texture projection of a view-projection: scaled and offset into texture space by half a
// texel, transposed into rows, the third row replaced by the fourth (divide by w).
void MakeWaterTextureProjection(S_MATRIX44& out, const S_MATRIX44& viewProjection, float halfTexelU,
                                float halfTexelV);

// The camera seen through the water surface at height h: heights above the water and the field
// of view scaled by the index of refraction, the rest as the source.
void MakeRefractedCamera(qel2::CCamera& destination, const qel2::CCamera& source, float waterLevel);

// Applies material entry index of a shader's file: false without a file or for an index past
// its entries, true when it is current already.
bool SelectWaterMaterialEntry(qel2::CShader& shader, int32_t index);

class CWaterShader : public qel2::CShader {
public:
    // Takes a reference to the texture (null clears), gives up the previous one and sets the
    // half-texel offsets from its size.
    void SetReflectionTexture(qel2::CDX9Texture* texture);
    void SetSecondTexture(qel2::CDX9Texture* texture);
    // Row 0 of the depth-range block = (1 / (b - t), -t / (b - t), b - t, t); nothing when b = t.
    void SetDepthRange(float top, float bottom);
    // The reflection projection from the mirrored camera's view-projection.
    void SetProjection(const S_MATRIX44& viewProjection);
    // The second texture's projection (already in rows), written by the map-object renderer.
    void SetSecondProjection(const S_MATRIX44& rows);

    qel2::CDX9Texture* GetReflectionTexture() const { return m_pReflection; }
    qel2::CDX9Texture* GetSecondTexture() const { return m_pSecond; }
    CParamBlock* GetDepthRangeBlock() const { return m_pDepthRange; }
    const S_MATRIX44& GetProjection() const { return m_mProjection; }
    const S_MATRIX44& GetSecondProjection() const { return m_mSecondProjection; }
    float GetHalfTexelU() const { return m_fHalfTexelU; }
    float GetHalfTexelV() const { return m_fHalfTexelV; }
    // The wanted material key's first word (the creators set 3): the material is marked changed
    // when it differs.
    void SetWantedKeyWord0(uint32_t value);
    // Stage of the texture place after the file's own textures.
    int32_t GetExtraStage(int32_t place) const;

    void End() override;
    void Commit() override;
    bool OnCreate() override;
    bool IsStateCompatible(const uint8_t* constantSet, const uint8_t* requested) override;

protected:
    CWaterShader();
    ~CWaterShader() override;

    // The water Commit body; the projected classes use mode 0 and their own texture places.
    void CommitWater(bool projected);
    void SetExtraTexture(int32_t place, qel2::S_DX9_TEX_ENTRY* texture);
    // Recomputes the colour rows when an input changed since the last time.
    void UpdateColourRows(int32_t mode);

private:
    S_MATRIX44 m_mProjection;
    S_MATRIX44 m_mSecondProjection;
    qel2::CDX9Texture* m_pReflection = nullptr;
    qel2::CDX9Texture* m_pSecond = nullptr;
    CParamBlock* m_pDepthRange = nullptr;
    float m_fHalfTexelU = 0.0f;
    float m_fHalfTexelV = 0.0f;
    float m_fOpacity = 0.7f;
    // The inputs of the last colour computation; a new computation runs only when they differ.
    bool m_bColoursValid = false;
    float m_afLastInputs[20] = {};
};

// The frame animation of the animated classes.
class CWaterAnimationState {
public:
    ~CWaterAnimationState();
    // Takes a reference to the animation (null drops it) and gives up the previous one.
    void SetAnimation(qel2::CDX9TexContext* animation);
    qel2::CDX9TexContext* GetAnimation() const { return m_pAnimation; }
    void SetPeriodFactor(float factor) { m_fPeriodFactor = factor; }
    float GetPeriodFactor() const { return m_fPeriodFactor; }
    S_WATER_CLOCK& Clock() { return m_Clock; }
    // The current frame's texture, or null without an animation.
    qel2::S_DX9_TEX_ENTRY* CurrentFrame() const;

private:
    qel2::CDX9TexContext* m_pAnimation = nullptr;
    float m_fPeriodFactor = 0.0f;
    S_WATER_CLOCK m_Clock;
};

class CWaterAnimShader : public CWaterShader {
public:
    CWaterAnimShader() = default;
    CWaterAnimationState& Animation() { return m_Animation; }
    void Commit() override;
    bool OnCreate() override;

protected:
    ~CWaterAnimShader() override = default;

private:
    CWaterAnimationState m_Animation;
};

class CWaterAnimProjShader : public CWaterShader {
public:
    CWaterAnimProjShader() = default;
    CWaterAnimationState& Animation() { return m_Animation; }
    void Commit() override;
    bool OnCreate() override;

protected:
    ~CWaterAnimProjShader() override = default;

private:
    CWaterAnimationState m_Animation;
};

class CWaterScrollShader : public CWaterShader {
public:
    CWaterScrollShader() = default;
    S_WATER_CLOCK& Clock() { return m_Clock; }
    void Commit() override;
    bool OnCreate() override;

protected:
    ~CWaterScrollShader() override = default;
    // "swTrs" from "swSpd" and the clock, when "swSpd" is marked changed.
    void UpdateScroll();

    S_WATER_CLOCK m_Clock;
};

class CWaterScrollProjShader : public CWaterScrollShader {
public:
    CWaterScrollProjShader() = default;
    void Commit() override;

protected:
    ~CWaterScrollProjShader() override = default;
};

// The water class of a shader, or null (the accessory variants count as their class).
CWaterShader* AsWaterShader(qel2::CShader* shader);
CWaterAnimationState* GetWaterAnimation(qel2::CShader* shader);
S_WATER_CLOCK* GetWaterClock(qel2::CShader* shader);
